// bench_native: the native benchmarks of the two plug-ins.
//   bench_native data DIR         the cases and their operands for the
//                                 Octave side (data.cpp)
//   bench_native cases            the list of cases alone, on stdout
//   bench_native run FILE [SET]   runs a set of benchmarks (all, mt,
//                                 serial) and writes the fastest repetition
//                                 of each to FILE as records (run.cpp)
//   bench_native profile F I W N  N calls (W = call) or floor passes of
//                                 case I of function F, for callgrind
//                                 (profile.cpp)
// The report on what the runs wrote is octave/report.m.
#include <stdio.h>

#include <string>

#include "cases.h"
#include "modes.h"

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "data" && argc == 3)
        return data_main(argv[2]);
    if (mode == "cases" && argc == 2) {
        write_cases(stdout);
        return 0;
    }
    if (mode == "run" && argc >= 3) {
        bool named = argc >= 4 && argv[3][0] != '-';
        int skip = named ? 4 : 3;
        return run_main(argv[0], argv[2], named ? argv[3] : "all",
                        argc - skip, argv + skip);
    }
    if (mode == "profile" && argc == 6)
        return profile_main(argv[2], argv[3], argv[4], argv[5]);
    fprintf(stderr, "usage: bench_native data DIR | cases | run FILE "
                    "[all|mt|serial] [benchmark flags] | profile "
                    "tarvel|kemrin INDEX call|floor COUNT\n");
    return 2;
}

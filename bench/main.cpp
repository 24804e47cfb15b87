// bench_native: the native benchmarks of the two plug-ins and their report.
//   bench data DIR          writes the cases and their operands for the
//                           Octave side (data.cpp)
//   bench run FILE [SET]    runs a set of benchmarks (all, mt, build) and
//                           writes the fastest repetition of each to FILE
//                           (run.cpp)
//   bench report DIR        combines what the runs wrote into DIR into the
//                           table, results.csv and the plot's data
//                           (report.cpp)
//   bench profile F I W N   N calls (W = call) or floor passes of case I of
//                           function F, for callgrind (profile.cpp)
#include <stdio.h>

#include <string>

#include "modes.h"

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "data" && argc == 3)
        return data_main(argv[2]);
    if (mode == "run" && argc >= 3) {
        bool named = argc >= 4 && argv[3][0] != '-';
        int skip = named ? 4 : 3;
        return run_main(argv[0], argv[2], named ? argv[3] : "all",
                        argc - skip, argv + skip);
    }
    if (mode == "profile" && argc == 6)
        return profile_main(argc, argv);
    if (mode == "report" && argc == 3)
        return report_main(argv[2]);
    fprintf(stderr, "usage: bench data DIR | run FILE [all|mt|build] "
                    "[benchmark flags] | report DIR | profile tarvel|kemrin "
                    "INDEX call|floor COUNT\n");
    return 2;
}

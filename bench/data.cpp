// bench_native data DIR: the operands for the Octave side, cases.txt (see
// write_cases) and one file of raw doubles per case (the three operands in
// a row), the same values the native benchmarks make themselves.
#include <stdio.h>

#include <string>
#include <vector>

#include "cases.h"
#include "modes.h"

namespace {

bool write_doubles(const std::string& path, const std::vector<double>& v)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(v.data(), sizeof(double), v.size(), f) == v.size();
    return fclose(f) == 0 && ok;
}

} // namespace

int data_main(const std::string& dir)
{
    FILE* list = fopen((dir + "/cases.txt").c_str(), "w");
    if (!list) {
        perror(dir.c_str());
        return 1;
    }
    write_cases(list);
    bool ok = fclose(list) == 0;
    for (const fndef& d : fns)
        for (const bcase& c : d.cases)
            ok = ok && write_doubles(dir + "/" + fn_names[c.fn] + "_" +
                                         std::to_string(c.index) + ".bin",
                                     case_data(c));
    if (!ok)
        fprintf(stderr, "bench_native: cannot write the operands into %s\n",
                dir.c_str());
    return ok ? 0 : 1;
}

// bench data DIR: the operands for the Octave side, cases.txt (function,
// index, five extents, the flops of one call) and one file of raw doubles
// per case (the three operands in a row), the same values the native
// benchmarks make themselves.
#include <stdio.h>

#include <string>
#include <vector>

#include "cases.h"
#include "modes.h"

static bool write_doubles(const std::string& path, const std::vector<double>& v)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(v.data(), sizeof(double), v.size(), f) == v.size();
    return fclose(f) == 0 && ok;
}

static std::string bin(const std::string& dir, const char* fn, size_t i)
{
    return dir + "/" + fn + "_" + std::to_string(i) + ".bin";
}

int data_main(const std::string& dir)
{
    FILE* list = fopen((dir + "/cases.txt").c_str(), "w");
    if (!list) {
        perror(dir.c_str());
        return 1;
    }
    bool ok = true;
    std::vector<tshape> tc = tarvel_cases();
    for (size_t i = 0; ok && i < tc.size(); ++i) {
        const tshape& t = tc[i];
        fprintf(list, "tarvel %zu %zu %zu %zu %zu %zu %.6g\n", i, t.rx1,
                t.rc1, t.n, t.rc2, t.rx2, case_flops(t));
        ok = write_doubles(bin(dir, "tarvel", i), tarvel_data(t, i));
    }
    std::vector<kshape> kc = kemrin_cases();
    for (size_t i = 0; ok && i < kc.size(); ++i) {
        const kshape& k = kc[i];
        fprintf(list, "kemrin %zu %zu %zu %zu %zu 0 %.6g\n", i, k.rx1,
                k.rc1, k.q1, k.q2, case_flops(k));
        ok = write_doubles(bin(dir, "kemrin", i), kemrin_data(k, i));
    }
    ok = fclose(list) == 0 && ok;
    if (!ok)
        fprintf(stderr, "bench: cannot write the operands into %s\n",
                dir.c_str());
    return ok ? 0 : 1;
}

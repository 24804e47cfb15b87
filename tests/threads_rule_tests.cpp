// The Octave build's BLAS thread rule as data: the OpenBLAS release read
// from openblas_get_config's text, and the count chosen for a call's flops
// and the host's count on each release, worked out by hand from the rules
// the docs give (docs/octave-blas.md).
#include <gtest/gtest.h>

#include "../mex/blas_threads.h"

TEST(threads_rule, release_from_config_text)
{
    struct row {
        const char* text;
        long version;
    };
    const row rows[] = {
        {"OpenBLAS 0.3.21 NO_LAPACKE DYNAMIC_ARCH NO_AFFINITY Zen "
         "MAX_THREADS=64",
         321},
        {"OpenBLAS 0.3.29 NO_LAPACKE DYNAMIC_ARCH NO_AFFINITY Zen "
         "MAX_THREADS=128",
         329},
        {"OpenBLAS 0.3.34", 334},
        {"OpenBLAS 0.3.9 USE64BITINT", 309},
        {"OpenBLAS 0.3.27.dev DYNAMIC_ARCH", 327},
        {"OpenBLAS 1.2.3", 10203},
        {"OpenBLAS 12.34.56", 123456},
        // Not a release: nothing, or not of that form.
        {nullptr, 0},
        {"", 0},
        {"OpenBLAS", 0},
        {"OpenBLAS ", 0},
        {"OpenBLAS 0.3", 0},
        {"OpenBLAS 0.3.", 0},
        {"OpenBLAS 0..21", 0},
        {"OpenBLAS 0.3.x", 0},
        {"OpenBLAS 0.3.291", 0},
        {"OpenBLAS 0.3.99999999999999999999", 0},
        {"OpenBLAS 99999999999999999999.3.21", 0},
        {"OpenBLAS 100.3.21", 0},
        {"OpenBLAS v0.3.21", 0},
        {"openblas 0.3.21", 0},
        {" OpenBLAS 0.3.21", 0},
        {"OpenBLAS-0.3.21", 0},
        {"BLIS 0.9.0", 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(threads_version_of(r.text), r.version)
            << (r.text ? r.text : "(null)");
}

TEST(threads_rule, count_per_release_flops_and_host)
{
    struct row {
        const char* text;
        double flops;
        int host;
        int count;
    };
    const char* const v21 = "OpenBLAS 0.3.21 NO_LAPACKE DYNAMIC_ARCH";
    const row rows[] = {
        // 0.3.21: one thread below 128 Mflop, then one per 32 Mflop, at most
        // eight and at most the host's count.
        {v21, 0, 15, 1},
        {v21, 127.9e6, 15, 1},
        {v21, 128e6, 15, 4},
        {v21, 159.9e6, 15, 4},
        {v21, 200e6, 15, 6},
        {v21, 256e6, 15, 8},
        {v21, 1e10, 15, 8},
        {v21, 1e10, 3, 3},
        {v21, 200e6, 6, 6},
        {v21, 160e6, 5, 5},
        {v21, 100e6, 4, 1},
        {v21, 1e10, 1, 1},
        {v21, 1e10, 0, 1},
        // Releases older than 0.3.21 and texts that name no release keep
        // 0.3.21's rule.
        {"OpenBLAS 0.3.13", 100e6, 15, 1},
        {"OpenBLAS 0.3.13", 200e6, 15, 6},
        {"OpenBLAS 0.2.20", 1e10, 15, 8},
        {nullptr, 100e6, 15, 1},
        {nullptr, 200e6, 15, 6},
        {"", 1e10, 15, 8},
        {"OpenBLAS 0.3.x", 100e6, 15, 1},
        {"OpenBLAS 0.3.x", 1e10, 15, 8},
        {"openblas 0.3.34", 1e10, 15, 8},
        // Between 0.3.21 and the next release measured: 0.3.21's rule.
        {"OpenBLAS 0.3.26", 100e6, 15, 1},
        {"OpenBLAS 0.3.28", 40e6, 15, 1},
        {"OpenBLAS 0.3.28", 1e10, 15, 8},
        // 0.3.29, and the releases up to the next one measured: four
        // threads from 32 to 64 Mflop, otherwise 0.3.21's rule.
        {"OpenBLAS 0.3.29 NO_LAPACKE DYNAMIC_ARCH", 40e6, 15, 4},
        {"OpenBLAS 0.3.29", 31.9e6, 15, 1},
        {"OpenBLAS 0.3.29", 32e6, 15, 4},
        {"OpenBLAS 0.3.29", 63.9e6, 15, 4},
        {"OpenBLAS 0.3.29", 64e6, 15, 1},
        {"OpenBLAS 0.3.29", 127.9e6, 15, 1},
        {"OpenBLAS 0.3.29", 200e6, 15, 6},
        {"OpenBLAS 0.3.29", 1e10, 15, 8},
        {"OpenBLAS 0.3.29", 40e6, 2, 2},
        {"OpenBLAS 0.3.31", 40e6, 15, 4},
        {"OpenBLAS 0.3.33", 40e6, 15, 4},
        {"OpenBLAS 0.3.33", 200e6, 15, 6},
        // 0.3.34: one thread below 32 Mflop, four from 32 to 64 Mflop, one
        // again up to 128 Mflop, a thread per 32 Mflop from there, at most
        // eight; and every later release.
        {"OpenBLAS 0.3.34 NO_LAPACKE DYNAMIC_ARCH", 0, 15, 1},
        {"OpenBLAS 0.3.34", 31.9e6, 15, 1},
        {"OpenBLAS 0.3.34", 32e6, 15, 4},
        {"OpenBLAS 0.3.34", 50e6, 15, 4},
        {"OpenBLAS 0.3.34", 63.9e6, 15, 4},
        {"OpenBLAS 0.3.34", 64e6, 15, 1},
        {"OpenBLAS 0.3.34", 127.9e6, 15, 1},
        {"OpenBLAS 0.3.34", 128e6, 15, 4},
        {"OpenBLAS 0.3.34", 159.9e6, 15, 4},
        {"OpenBLAS 0.3.34", 228e6, 15, 7},
        {"OpenBLAS 0.3.34", 256e6, 15, 8},
        {"OpenBLAS 0.3.34", 1e10, 15, 8},
        {"OpenBLAS 0.3.34", 1e10, 6, 6},
        {"OpenBLAS 0.3.34", 40e6, 3, 3},
        {"OpenBLAS 0.3.34", 40e6, 1, 1},
        {"OpenBLAS 0.3.34", 40e6, 0, 1},
        {"OpenBLAS 0.3.34.dev", 40e6, 15, 4},
        {"OpenBLAS 0.3.35", 40e6, 15, 4},
        {"OpenBLAS 0.4.0", 40e6, 15, 4},
        {"OpenBLAS 1.0.0", 1e10, 15, 8},
    };
    for (const row& r : rows)
        EXPECT_EQ(threads_choice(r.text, r.flops, r.host), r.count)
            << (r.text ? r.text : "(null)") << ", " << r.flops
            << " flops, host " << r.host;
}

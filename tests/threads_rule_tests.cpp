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

// Every field of a rule but the release it holds from; a field added to
// threads_rule changes its size and stops the build here until it is
// compared too.
static_assert(sizeof(threads_rule) ==
                  sizeof(long) + 8 * sizeof(double) + 2 * sizeof(int),
              "same_rule compares every field of threads_rule");

namespace {

bool same_rule(const threads_rule& a, const threads_rule& b)
{
    return a.large == b.large && a.large_per_thread == b.large_per_thread &&
           a.band_from == b.band_from && a.band_to == b.band_to &&
           a.band_threads == b.band_threads && a.most == b.most &&
           a.block_unit == b.block_unit && a.part_least == b.part_least &&
           a.slice_most == b.slice_most && a.blas_share == b.blas_share;
}

}  // namespace

// One row per rule: two rows in turn with the same rule would be one rule
// told twice, the later row only a release it was measured on again. The
// rows hold from releases in rising order, the first from every release.
TEST(threads_rule, a_row_per_rule)
{
    const int count = sizeof threads_rules / sizeof threads_rules[0];
    EXPECT_EQ(threads_rules[0].since, 0);
    for (int k = 0; k + 1 < count; ++k) {
        EXPECT_LT(threads_rules[k].since, threads_rules[k + 1].since) << k;
        EXPECT_FALSE(same_rule(threads_rules[k], threads_rules[k + 1]))
            << "rows " << k << " and " << k + 1 << " (from "
            << threads_rules[k].since << " and " << threads_rules[k + 1].since
            << ") hold the same rule";
    }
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
        // 0.3.29, and every later release (one rule, measured alike on
        // 0.3.29 and 0.3.34): four threads from 32 to 64 Mflop, otherwise
        // 0.3.21's rule.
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
        // 0.3.34 as measured: one thread below 32 Mflop, four from 32 to 64
        // Mflop, one again up to 128 Mflop, a thread per 32 Mflop from
        // there, at most eight; and every later release.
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

// The pool's rule, worked out by hand: a block of rx1 = 16, rc1 = 8 is
// 2*256*8 + 2/3*4096 = 6827 flops, sqrt(6827 / 1700) = 2.0; rx1 = 24, 18432
// flops, 3.29; rx1 = 32, 38229 flops, 4.74; rx1 = 64, 240299 flops, 11.9;
// rx1 = 128, 1.66 Mflop, 31.3. Then at most one thread per 0.5 Mflop of
// the call, the blocks, the host's count and the most, spread evenly.
TEST(threads_rule, pool_threads_for_kemrin_blocks)
{
    struct row {
        double rx1, rc1, blocks;
        int host, most, count;
    };
    const row rows[] = {
        {128, 8, 256, 15, 64, 15}, {128, 8, 16, 15, 64, 8},
        {128, 8, 16, 4, 64, 4},    {128, 8, 256, 15, 6, 6},
        {64, 8, 256, 15, 64, 11},  {64, 8, 16, 15, 64, 6},
        {32, 8, 256, 15, 64, 4},   {32, 8, 4096, 15, 64, 4},
        {24, 8, 1024, 15, 64, 3},  {16, 8, 256, 15, 64, 2},
        {16, 8, 4096, 15, 64, 2},  {16, 8, 36, 15, 64, 1},
        {12, 8, 4096, 15, 64, 1},  {8, 8, 4096, 15, 64, 1},
        {2, 8, 256, 15, 64, 1},    {128, 8, 1, 15, 64, 1},
        {128, 8, 3, 15, 64, 3},    {128, 8, 256, 1, 64, 1},
        {128, 8, 256, 0, 64, 1},   {128, 1, 7, 15, 64, 7},
    };
    for (const row& r : rows)
        EXPECT_EQ(pool_blocks(threads_rule_of(321), r.rx1, r.rc1, r.blocks,
                              r.host, r.most),
                  r.count)
            << "rx1 " << r.rx1 << " rc1 " << r.rc1 << " blocks " << r.blocks
            << " host " << r.host << " most " << r.most;
}

// tarvel: a slice a thread, at most one per 0.5 Mflop, the host's count and
// the most, spread evenly; none where that is under half the BLAS's own
// count, or where a slice has 100 Mflop or more.
TEST(threads_rule, pool_threads_for_tarvel_slices)
{
    struct row {
        double flops, n;
        int blas, host, most, count;
    };
    const row rows[] = {
        {276.8e6, 4, 8, 15, 64, 4}, {4.7e6, 4, 1, 15, 64, 4},
        {0.7e6, 4, 1, 15, 64, 1},   {1.2e6, 4, 1, 15, 64, 2},
        {1107e6, 16, 8, 15, 64, 8}, {142e6, 16, 4, 15, 64, 8},
        {2181e6, 2, 8, 15, 64, 1},  {138e6, 2, 4, 15, 64, 2},
        {2181e6, 4, 8, 15, 64, 1},  {399e6, 4, 8, 15, 64, 4},
        {400e6, 4, 8, 15, 64, 1},   {240e6, 3, 8, 15, 64, 1},
        {1e9, 1, 8, 15, 64, 1},     {1e9, 100, 8, 15, 64, 15},
        {1e9, 100, 8, 15, 10, 10},  {1e8, 4, 8, 3, 64, 1},
        {1e8, 4, 1, 3, 64, 2},      {1e8, 4, 1, 1, 64, 1},
        {1e8, 4, 1, 0, 64, 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(pool_slices(threads_rule_of(321), r.flops, r.n, r.blas,
                              r.host, r.most),
                  r.count)
            << r.flops << " flops, n " << r.n << " blas " << r.blas << " host "
            << r.host << " most " << r.most;
}

// The pool's rule per OpenBLAS release: kemrin's alike on every release;
// tarvel's slices from 0.3.29 on only where there are as many as the BLAS's
// own threads would be, before 0.3.21 and where no release is known as on
// 0.3.21, between two releases as on the older.
TEST(threads_rule, pool_rule_per_release)
{
    struct row {
        long version;
        double flops, n;
        int blas, count;
    };
    const row rows[] = {
        {321, 276.8e6, 4, 8, 4},   {0, 276.8e6, 4, 8, 4},
        {213, 276.8e6, 4, 8, 4},   {328, 276.8e6, 4, 8, 4},
        {329, 276.8e6, 4, 8, 1},   {334, 276.8e6, 4, 8, 1},
        {10000, 276.8e6, 4, 8, 1}, {329, 40e6, 4, 4, 4},
        {334, 4.7e6, 4, 1, 4},     {334, 1107e6, 16, 8, 8},
        {334, 276.8e6, 8, 8, 8},   {334, 276.8e6, 7, 8, 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(pool_slices(threads_rule_of(r.version), r.flops, r.n, r.blas,
                              15, 64),
                  r.count)
            << "release " << r.version << ", " << r.flops << " flops, n " << r.n
            << " blas " << r.blas;
    for (long v : {0L, 321L, 329L, 334L, 10000L}) {
        EXPECT_EQ(pool_blocks(threads_rule_of(v), 128, 8, 256, 15, 64), 15)
            << v;
        EXPECT_EQ(pool_blocks(threads_rule_of(v), 32, 8, 256, 15, 64), 4) << v;
        EXPECT_EQ(pool_blocks(threads_rule_of(v), 12, 8, 4096, 15, 64), 1) << v;
    }
}

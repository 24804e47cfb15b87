// The tiled transposing copies of the Octave builds against the dcopy calls
// of the MATLAB builds' copy steps, bit for bit: each copy step alone on
// buffers full of NaN payloads, infinities, signed zeros and subnormals,
// and the whole projection, its copy steps made the tiled way as the Octave
// builds make them, on every shape of the table and on random shapes. The
// dcopy build is checked against the closed form in tarvel_kernel_tests.
#include <gtest/gtest.h>

#include <float.h>
#include <stdint.h>
#include <string.h>

#include <random>

#include "helpers.h"
#include "tables.h"
#include "../kernels/tarvel_kernel.h"
#include "../kernels/tiled_transpose.h"

namespace {

// Values a copy must keep bit for bit.
const uint64_t specials[] = {
    0x7ff8000000000000,  // the default quiet NaN
    0x7ff8000000000001,  // quiet NaNs with payloads, one of them negative
    0x7ff80000deadbeef, 0xfff8000000000123,
    0x7ff0000000000001,  // signalling NaNs
    0xfff4000000000abc,
    0x7ff0000000000000,  // +Inf and -Inf
    0xfff0000000000000,
    0x8000000000000000,  // -0 and +0
    0x0000000000000000,
    0x0000000000000001,  // subnormals: the smallest, the largest negative,
    0x800fffffffffffff,  // one in between
    0x0008000000000000,
    0x0010000000000000,  // DBL_MIN and -DBL_MAX
    0xffefffffffffffff,
};
const size_t nspecial = sizeof specials / sizeof specials[0];

double of_bits(uint64_t b)
{
    double d;
    memcpy(&d, &b, sizeof d);
    return d;
}

// count values, every third one special and the others distinct random
// numbers, so that a value put in the wrong place shows as well as a bit
// lost.
void fill(double* v, size_t count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (size_t e = 0; e < count; ++e)
        v[e] = e % 3 == 0 ? of_bits(specials[(e / 3) % nspecial]) : u(gen);
}

// Step c or e of slice i as the Octave builds make it: the tiled copy on
// the buffers and extents of the dcopy step (w2 to w1 as rx2 x rx1*rc2,
// w2 from w1 as rx2 x rx2*rc2); any other step as the kernel makes it.
void tiled_step(int step, const tarvel_args* a, const tarvel_scratch* s,
                extent i)
{
    if (step == tarvel_copy_c)
        tiled_transpose(a->rx2, a->rx1 * a->rc2, s->w2, s->w1, true);
    else if (step == tarvel_copy_e)
        tiled_transpose(a->rx2, a->rx2 * a->rc2, s->w1, s->w2, false);
    else
        tarvel_step(step, a, s, i);
}

// Both buffers of one build's scratch after one copy step on work buffers
// filled the same way, and the dcopy calls it made.
struct after {
    vec w1, w2;
    long dcopies, bad;
};

// The copy step of the dcopy build (tiled false) or the tiled build on the
// slice shape of a: work buffer 2 holds the source, work buffer 1 starts
// with other values, both of the plan's full size.
after copy_step(int step, const tarvel_args& a, bool tiled_build)
{
    const tarvel_plan p = tarvel_plan_of(&a);
    tarvel_scratch s;
    after r{};
    if (!tarvel_take(&p, &s))
        return r;
    fill(s.w1, p.ws, 5);
    fill(s.w2, p.ws, 6);
    standin_blas_reset();
    if (tiled_build)
        tiled_step(step, &a, &s, 0);
    else
        tarvel_step(step, &a, &s, 0);
    r.dcopies = standin_blas_count("dcopy");
    r.bad = standin_blas_bad();
    r.w1.assign(s.w1, s.w1 + p.ws);
    r.w2.assign(s.w2, s.w2 + p.ws);
    tarvel_free(&p, &s);
    return r;
}

// The first element (as a double) where two buffers differ in a bit, or
// the count when none does.
size_t first_diff(const vec& a, const vec& b)
{
    for (size_t e = 0; e < a.size() && e < b.size(); ++e)
        if (memcmp(&a[e], &b[e], sizeof(double)) != 0)
            return e;
    return a.size() == b.size() ? a.size() : 0;
}

// Steps c and e alone: step c transposes an rx2 x (rx1*rc2) matrix, step e
// an (rx2*rc2) x rx2 one. Extents of 1, on both sides of 16 and 64, and
// rc2 = 0 (no element); strides that take whole rows (7, 15, 17, 33, 65,
// 100) and strides that take chunks (16 and 32: 256 and 128 columns; 64:
// 64; 96: 128; 128: 32), with row lengths from one chunk and a part to
// several: the whole of both work buffers comes out the same bits, and only
// the dcopy build calls dcopy, once per row.
TEST(tiled_transpose, copy_steps_keep_every_bit)
{
    const mwSize rx2s[] = {1, 2, 7, 15, 16, 17, 31, 32, 33, 64, 65, 96, 100, 128};
    const mwSize rx1s[] = {1, 3, 16, 17, 40, 70};
    const mwSize rc2s[] = {0, 1, 2, 5};
    const double dummy[1] = {0};
    for (mwSize rx2 : rx2s)
        for (mwSize rx1 : rx1s)
            for (mwSize rc2 : rc2s)
                for (int step : {tarvel_copy_c, tarvel_copy_e}) {
                    SCOPED_TRACE(
                        ::testing::Message()
                        << (step == tarvel_copy_c ? "step c" : "step e")
                        << " rx1=" << rx1 << " rc2=" << rc2 << " rx2=" << rx2);
                    const tarvel_args a = {dummy, dummy, dummy, rx1,    2,
                                           1,     rc2,   rx2,   nullptr};
                    const after d = copy_step(step, a, false);
                    const after t = copy_step(step, a, true);
                    ASSERT_FALSE(d.w1.empty());
                    EXPECT_EQ(first_diff(d.w1, t.w1), d.w1.size());
                    EXPECT_EQ(first_diff(d.w2, t.w2), d.w2.size());
                    EXPECT_EQ(d.dcopies, (long)rx2);
                    EXPECT_EQ(t.dcopies, 0);
                    EXPECT_EQ(d.bad + t.bad, 0);
                }
}

// One whole call of either build into a fresh output with guards behind it;
// the dcopy calls it made.
vec run_build(const tarvel_args& base, size_t count, bool tiled_build,
              long* dcopies)
{
    vec y = guarded(count, 0.0);
    tarvel_args a = base;
    a.y = y.data();
    standin_blas_reset();
    const tarvel_plan p = tarvel_plan_of(&a);
    tarvel_scratch s;
    if (!tarvel_take(&p, &s))
        return {};
    if (!tiled_build) {
        tarvel_run(&a, &p, &s);
    } else if (p.work) {
        // tarvel_run's order of steps.
        tiled_step(tarvel_gather_x, &a, &s, 0);
        tiled_step(tarvel_gather_c, &a, &s, 0);
        for (extent i = 0; i < a.n; ++i)
            for (int st = tarvel_dgemm_a; st <= tarvel_daxpy_f; ++st)
                tiled_step(st, &a, &s, i);
    }
    tarvel_free(&p, &s);
    *dcopies = standin_blas_count("dcopy");
    return y;
}

// Both builds on one shape: random operands with a special value in every
// 17th element of x, the same bits in the whole output and its guards; the
// tiled build calls dcopy only for the two gathers.
void expect_same(const tshape& s, unsigned seed)
{
    SCOPED_TRACE(::testing::Message()
                 << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " n=" << s.n
                 << " rc2=" << s.rc2 << " rx2=" << s.rx2 << " " << s.what);
    const vec xax1 = rnd(s.rx1 * s.rx1 * s.rc1, seed);
    const vec c = rnd(s.rc1 * s.n * s.rc2, seed + 1);
    vec x = rnd(s.rx1 * s.n * s.rx2, seed + 2);
    for (size_t e = 0; e < x.size(); e += 17)
        x[e] = of_bits(specials[(e / 17) % nspecial]);
    const tarvel_args a = {ptr(xax1), ptr(c), ptr(x), s.rx1,  s.rc1,
                           s.n,       s.rc2,  s.rx2,  nullptr};
    const size_t count = s.rx2 * s.rx2 * s.rc2;
    long dd = 0, td = 0;
    const vec d = run_build(a, count, false, &dd);
    const vec t = run_build(a, count, true, &td);
    ASSERT_EQ(d.size(), count + nguard);
    EXPECT_EQ(first_diff(d, t), d.size());
    const bool work = s.n && s.rx1 && s.rc1 && s.rx2;
    const long gathers = work ? (long)(s.n * (s.rx2 + s.rc2)) : 0;
    EXPECT_EQ(dd, gathers + (work ? (long)(2 * s.n * s.rx2) : 0));
    EXPECT_EQ(td, gathers);
}

TEST(tiled_transpose, table_shapes_same_bits)
{
    unsigned seed = 100;
    for (const tshape& s : tarvel_table())
        expect_same(s, seed += 3);
}

// Random shapes, extents from 1 (rc2 from 0) to 70: one tile and more each
// way for any tile from 8 to 64.
TEST(tiled_transpose, random_shapes_same_bits)
{
    std::mt19937 gen(2027);
    auto pick = [&](mwSize lo, mwSize hi) {
        return std::uniform_int_distribution<mwSize>(lo, hi)(gen);
    };
    for (int k = 0; k < 60; ++k) {
        tshape s = {pick(1, 40), pick(1, 4),  pick(1, 3),
                    pick(0, 4),  pick(1, 70), "random"};
        expect_same(s, 500 + 3 * k);
    }
}

}  // namespace

// The projection kernel against the closed form computed by naive loops,
// with the stand-in BLAS counting every call and refusing illegal
// arguments.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include "../kernels/tarvel_kernel.h"
#include "helpers.h"
#include "reference.h"
#include "tables.h"

// Beside the shape's type, outside the anonymous namespace below, where
// Google Test's printer finds it by argument-dependent lookup.
static void PrintTo(const tshape& s, std::ostream* os)
{
    *os << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " n=" << s.n
        << " rc2=" << s.rc2 << " rx2=" << s.rx2 << " (" << s.what << ")";
}

namespace {

struct tdata {
    tshape s;
    vec xax1, c, x;
};

tdata tmake(const tshape& s, unsigned seed)
{
    return {s, rnd(s.rx1 * s.rx1 * s.rc1, seed),
            rnd(s.rc1 * s.n * s.rc2, seed + 1),
            rnd(s.rx1 * s.n * s.rx2, seed + 2)};
}

size_t tcount(const tshape& s) { return s.rx2 * s.rx2 * s.rc2; }

tarvel_args args_of(const tdata& d, double* y)
{
    const tshape& s = d.s;
    return {ptr(d.xax1), ptr(d.c), ptr(d.x), s.rx1, s.rc1,
            s.n,         s.rc2,    s.rx2,    y};
}

// One call as the plug-in makes it, into y with fresh counters: plan, take
// the scratch, run, free. -1 when the scratch could not be had (nothing
// run). y is always a real address, even for an empty output.
int trun(const tarvel_args& a)
{
    standin_blas_reset();
    const tarvel_plan p = tarvel_plan_of(&a);
    tarvel_scratch s;
    if (!tarvel_take(&p, &s))
        return -1;
    tarvel_run(&a, &p, &s);
    tarvel_free(&p, &s);
    return 0;
}

int trun(const tdata& d, vec& y) { return trun(args_of(d, y.data())); }

// Each element against the closed form, within a rounding bound scaled by
// the same sum taken over absolute values.
void expect_tarvel(const tdata& d, const vec& y)
{
    const tshape& s = d.s;
    vec want = ref_tarvel(d.xax1.data(), d.c.data(), d.x.data(), s.rx1, s.rc1,
                          s.n, s.rc2, s.rx2);
    vec ax = absof(d.xax1), ac = absof(d.c), axx = absof(d.x);
    vec bound = ref_tarvel(ax.data(), ac.data(), axx.data(), s.rx1, s.rc1, s.n,
                           s.rc2, s.rx2);
    const double terms = 2.0 * s.rx1 + s.rc1 + s.n + 4;
    for (size_t e = 0; e < want.size(); ++e)
        EXPECT_NEAR(y[e], want[e], 4 * terms * DBL_EPSILON * bound[e] + 1e-300)
            << "element " << e;
}

class tarvel_shapes : public ::testing::TestWithParam<tshape>
{
};

// Every shape of the table: the result (zeros where a sum is empty), the
// calls made (none without work, so no BLAS routine sees a zero leading
// dimension), no illegal argument, nothing written past the output even
// when it has no elements. Empty operands come with null data pointers, as
// the host gives them.
TEST_P(tarvel_shapes, matches_closed_form)
{
    const tshape s = GetParam();
    tdata d = tmake(s, 11 + (unsigned)(s.rx1 * 7 + s.rc2 * 3 + s.rx2));
    vec y = guarded(tcount(s), 0.0);
    ASSERT_EQ(trun(d, y), 0);
    expect_tarvel(d, y);
    EXPECT_EQ(written_past(y, tcount(s)), y.size());

    const bool work = s.n && s.rx1 && s.rc1 && s.rx2;
    const long n = work ? (long)s.n : 0;
    EXPECT_EQ(standin_blas_count("dgemm"), 3 * n);
    EXPECT_EQ(standin_blas_count("daxpy"), n);
    EXPECT_EQ(standin_blas_count("dcopy"),
              n * (long)(s.rx2 + s.rc2 + 2 * s.rx2));
    EXPECT_EQ(standin_blas_count("dgemv") + standin_blas_count("dgesv"), 0);
    EXPECT_EQ(standin_blas_bad(), 0);
}

INSTANTIATE_TEST_SUITE_P(table, tarvel_shapes,
                         ::testing::ValuesIn(tarvel_table()));

// rx1 = rx2 = 2, one slice, C = 1: x_0' * XAX1 * x_0 with XAX1 rows (1, 2),
// (3, 4) and x_0 rows (1, 1), (0, 1). The swapped orientation would give
// 1, 3, 4, 10.
TEST(tarvel, orientation)
{
    tdata d{{2, 1, 1, 1, 2, ""}, {1, 3, 2, 4}, {1}, {1, 0, 1, 1}};
    vec y = guarded(4, 0.0);
    ASSERT_EQ(trun(d, y), 0);
    EXPECT_EQ(y[0], 1);
    EXPECT_EQ(y[1], 4);
    EXPECT_EQ(y[2], 3);
    EXPECT_EQ(y[3], 10);
    EXPECT_EQ(written_past(y, 4), y.size());
}

// The result for n slices is the sum of the one-slice results, added into
// the output in increasing slice order; this also needs the kernel to add
// into what the output holds rather than overwrite it.
TEST(tarvel, slices_add)
{
    const tshape s{3, 2, 4, 3, 2, ""};
    tdata d = tmake(s, 77);
    vec all = guarded(tcount(s), 0.0);
    ASSERT_EQ(trun(d, all), 0);

    vec acc = guarded(tcount(s), 0.0);
    for (size_t i = 0; i < s.n; ++i) {
        tdata one{{s.rx1, s.rc1, 1, s.rc2, s.rx2, ""},
                  d.xax1,
                  vec(s.rc1 * s.rc2),
                  vec(s.rx1 * s.rx2)};
        for (size_t c = 0; c < s.rc2; ++c)
            for (size_t r = 0; r < s.rc1; ++r)
                one.c[r + s.rc1 * c] = d.c[r + s.rc1 * (i + s.n * c)];
        for (size_t k = 0; k < s.rx2; ++k)
            for (size_t r = 0; r < s.rx1; ++r)
                one.x[r + s.rx1 * k] = d.x[r + s.rx1 * (i + s.n * k)];
        vec before(acc);
        ASSERT_EQ(trun(one, acc), 0);
        vec single = guarded(tcount(s), 0.0);
        ASSERT_EQ(trun(one, single), 0);
        expect_tarvel(one, single);
        for (size_t e = 0; e < tcount(s); ++e)
            EXPECT_NEAR(acc[e], before[e] + single[e],
                        2 * DBL_EPSILON * (fabs(before[e]) + fabs(single[e])))
                << "slice " << i << " element " << e;
    }
    for (size_t e = 0; e < tcount(s); ++e)
        EXPECT_NEAR(all[e], acc[e], 1e-12 * (1 + fabs(acc[e])))
            << "element " << e;
    expect_tarvel(d, all);
    EXPECT_EQ(written_past(all, tcount(s)), all.size());
}

// Scratch that cannot be had (stores far beyond the address space, for
// extents that still fit): -1 and the output untouched. The inputs are one
// double each; nothing may read them beyond what was gathered before the
// failed allocation.
TEST(tarvel, allocation_failure)
{
    const size_t huge = (size_t)1 << 56;
    const tshape cases[] = {{huge, 1, 1, 1, 1, "the x store"},
                            {1, huge, 1, 1, 1, "the C store"}};
    const double dummy[1] = {0.5};
    for (const tshape& s : cases) {
        SCOPED_TRACE(::testing::PrintToString(s));
        const tarvel_args a = {dummy, dummy, dummy, s.rx1,  s.rc1,
                               s.n,   s.rc2, s.rx2, nullptr};
        ASSERT_TRUE(tarvel_fits(&a, INT64_MAX));
        vec y = guarded(0, 0.0);
        EXPECT_EQ(trun({dummy, dummy, dummy, s.rx1, s.rc1, s.n, s.rc2, s.rx2,
                        y.data()}),
                  -1);
        EXPECT_EQ(written_past(y, 0), y.size());
        EXPECT_EQ(standin_blas_count("dgemm") + standin_blas_count("daxpy"), 0);
    }
}

// Which extents fit, with the 64-bit BLAS integer of the MATLAB builds and
// with a 32-bit one (Octave's usual): with 32 bits every count a call hands
// over must be at most 2^31 - 1, checked here up to that value and one past
// it, without any array of that size.
TEST(tarvel, fits)
{
    const size_t p = (size_t)1 << 62, w = ((size_t)1 << 32) + 1;
    const size_t b = INT32_MAX, b1 = b + 1;
    const uint64_t i64 = INT64_MAX, i32 = INT32_MAX;
    const struct {
        tshape s;
        uint64_t most;
        bool fits;
    } cases[] = {
        {{7, 5, 6, 4, 8, ""}, i64, true},
        {{w, 1, 1, 1, w, "rows rx2*rx2 wrap to a small value"}, i64, false},
        {{1, 1, 1, 0, w, "... also for an empty output"}, i64, false},
        {{1, 1, 1, (size_t)1 << 40, (size_t)1 << 20, "elements"}, i64, false},
        {{(size_t)1 << 40, 1, (size_t)1 << 40, 1, 1, "x store"}, i64, false},
        {{1, (size_t)1 << 31, 1, (size_t)1 << 31, 1, "C store"}, i64, false},
        {{(size_t)1 << 25, (size_t)1 << 20, 1, 1, (size_t)1 << 20, "scratch"},
         i64,
         false},
        // Zero factors: the result is empty or all zeros and nothing is
        // computed, however large the other extents.
        {{p, p, 0, 1, 1, "n = 0"}, i64, true},
        {{0, p, p, 1, 1, "rx1 = 0"}, i64, true},
        {{p, 0, p, 1, 1, "rc1 = 0"}, i64, true},
        {{p, p, p, p, 0, "rx2 = 0"}, i64, true},
        {{(size_t)1 << 56, 1, 1, 1, 1, "fits, but cannot be allocated"},
         i64,
         true},
        // 32 bits: each extent handed over, up to 2^31 - 1 and past it.
        {{b, 1, 1, 1, 1, "rx1 = 2^31 - 1"}, i32, true},
        {{b1, 1, 1, 1, 1, "rx1 = 2^31"}, i32, false},
        {{b1, 1, 1, 1, 1, "rx1 = 2^31, 64 bits"}, i64, true},
        {{1, b, 1, 1, 1, "rc1 = 2^31 - 1"}, i32, true},
        {{1, b1, 1, 1, 1, "rc1 = 2^31"}, i32, false},
        {{1, 1, 1, b, 1, "rc2 = 2^31 - 1"}, i32, true},
        {{1, 1, 1, b1, 1, "rc2 = 2^31"}, i32, false},
        {{1, 1, 1, b1, 1, "rc2 = 2^31, 64 bits"}, i64, true},
        {{1, 1, b1, 1, 1, "n is only a loop count"}, i32, true},
        // ... and each product handed over, just below and just past.
        {{46340, 1, 1, 1, 46340, "rx1*rx2 and rx2*rx2 below"}, i32, true},
        {{1, 1, 1, 1, 46341, "rx2*rx2 (rx2*rx2*rc2) past"}, i32, false},
        {{1, 1, 1, 1, 46341, "rx2*rx2 past, 64 bits"}, i64, true},
        {{1, 1, 1, 1, 65536, "tarvel(1, 1, ones(1, 1, 65536))"}, i32, false},
        {{1, 1, 1, 1, 65536, "... 64 bits"}, i64, true},
        {{65536, 32767, 1, 1, 1, "rx1*rc1 below"}, i32, true},
        {{65536, 32768, 1, 1, 1, "rx1*rc1 = 2^31"}, i32, false},
        {{65536, 1, 1, 32768, 1, "rx1*rc2 = 2^31"}, i32, false},
        {{65536, 1, 1, 1, 32768, "rx1*rx2 = 2^31"}, i32, false},
        {{1, 1, 1, 65536, 32768, "rx2*rc2 = 2^31"}, i32, false},
        {{1, 1, 1, 65536, 32767, "rx2*rc2 below, rx2*rx2*rc2 past"}, i32,
         false},
        {{1, 1, 1, 2, 32767, "rx2*rx2*rc2 below"}, i32, true},
        // No work: nothing is handed over, whatever the width.
        {{b1, b1, 0, b1, 1, "n = 0, 32 bits"}, i32, true},
    };
    for (const auto& c : cases) {
        const tshape& s = c.s;
        const tarvel_args a = {nullptr, nullptr, nullptr, s.rx1,  s.rc1,
                               s.n,     s.rc2,   s.rx2,   nullptr};
        EXPECT_EQ(tarvel_fits(&a, c.most), c.fits)
            << ::testing::PrintToString(s) << " most " << c.most;
    }
}

}  // namespace

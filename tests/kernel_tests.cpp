// The two host-free kernels against the closed forms computed by naive
// loops, with the stand-in BLAS counting every call and refusing illegal
// arguments.
#include <gtest/gtest.h>

#include <float.h>
#include <malloc.h>
#include <math.h>

#include <random>
#include <vector>

#include "../kernels/kemrin_kernel.h"
#include "../kernels/tarvel_kernel.h"
#include "../stand/controls.h"
#include "reference.h"

typedef std::vector<double> vec;

// Fresh heap memory comes back filled with 0x7f bytes (about 1.4e306) and
// freed memory with 0x80 bytes, so a kernel that reads scratch it has not
// written shows in its results instead of reading zeros from new pages.
// (Under AddressSanitizer its own malloc fill does the same.)
static const int perturbed = mallopt(M_PERTURB, 0x80);

static const double guardval = 1234.5;
static const size_t nguard = 8;

static vec rnd(size_t count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    vec v(count);
    for (double& e : v)
        e = u(gen);
    return v;
}

static vec absof(const vec& v)
{
    vec a(v);
    for (double& e : a)
        e = fabs(e);
    return a;
}

// Data pointer of an operand as the host hands it: null when it is empty.
static const double* ptr(const vec& v) { return v.empty() ? nullptr : v.data(); }

// One call of a kernel as the plug-in makes it: plan, take the scratch, run,
// free. -1 when the scratch could not be had (nothing run).
static int run_tarvel(const double* xax1, const double* c, const double* x,
                      size_t rx1, size_t rc1, size_t n, size_t rc2,
                      size_t rx2, double* y)
{
    const tarvel_args a = {xax1, c, x, rx1, rc1, n, rc2, rx2, y};
    const tarvel_plan p = tarvel_plan_of(&a);
    tarvel_scratch s;
    if (!tarvel_take(&p, &s))
        return -1;
    tarvel_run(&a, &p, &s);
    tarvel_free(&p, &s);
    return 0;
}

static bool fits_tarvel(size_t rx1, size_t rc1, size_t n, size_t rc2,
                        size_t rx2)
{
    const tarvel_args a = {nullptr, nullptr, nullptr, rx1, rc1, n, rc2, rx2,
                           nullptr};
    return tarvel_fits(&a);
}

static int run_kemrin(const double* xax1, const double* cxc2,
                      const double* rhs, size_t rx1, size_t rc1, size_t q1,
                      size_t q2, double* y)
{
    const kemrin_args a = {xax1, cxc2, rhs, rx1, rc1, q1, q2, y, nullptr};
    kemrin_scratch s;
    if (!kemrin_take(&a, &s))
        return -1;
    kemrin_run(&a, &s);
    kemrin_free(&s);
    return 0;
}

static long blas_calls()
{
    return sx_blas_count("dcopy") + sx_blas_count("dgemm") +
           sx_blas_count("daxpy") + sx_blas_count("dgemv") +
           sx_blas_count("dgesv");
}

// ---------------------------------------------------------------- tarvel

struct tshape {
    size_t rx1, rc1, n, rc2, rx2;
};

static void PrintTo(const tshape& s, std::ostream* os)
{
    *os << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " n=" << s.n
        << " rc2=" << s.rc2 << " rx2=" << s.rx2;
}

struct tdata {
    tshape s;
    vec xax1, c, x;
};

static tdata tmake(tshape s, unsigned seed)
{
    return {s, rnd(s.rx1 * s.rx1 * s.rc1, seed), rnd(s.rc1 * s.n * s.rc2, seed + 1),
            rnd(s.rx1 * s.n * s.rx2, seed + 2)};
}

static size_t tcount(const tshape& s) { return s.rx2 * s.rx2 * s.rc2; }

// Runs the kernel into y with fresh counters; y holds the output followed by
// nguard guard values.
static int trun(const tdata& d, vec& y)
{
    sx_blas_reset();
    const tshape& s = d.s;
    return run_tarvel(ptr(d.xax1), ptr(d.c), ptr(d.x), s.rx1, s.rc1, s.n,
                         s.rc2, s.rx2, y.data());
}

static vec zeros_guarded(size_t count)
{
    vec y(count + nguard, guardval);
    std::fill(y.begin(), y.begin() + count, 0.0);
    return y;
}

static void expect_guard(const vec& y, size_t count)
{
    for (size_t e = count; e < y.size(); ++e)
        EXPECT_EQ(y[e], guardval) << "written past the output at " << e;
}

// Each element against the closed form, within a rounding bound scaled by
// the same sum taken over absolute values.
static void expect_tarvel(const tdata& d, const vec& y)
{
    const tshape& s = d.s;
    vec want = ref_tarvel(d.xax1.data(), d.c.data(), d.x.data(), s.rx1,
                          s.rc1, s.n, s.rc2, s.rx2);
    vec ax = absof(d.xax1), ac = absof(d.c), axx = absof(d.x);
    vec bound = ref_tarvel(ax.data(), ac.data(), axx.data(), s.rx1, s.rc1,
                           s.n, s.rc2, s.rx2);
    const double terms = 2.0 * s.rx1 + s.rc1 + s.n + 4;
    for (size_t e = 0; e < want.size(); ++e)
        EXPECT_NEAR(y[e], want[e], 4 * terms * DBL_EPSILON * bound[e] + 1e-300)
            << "element " << e;
}

class tarvel_shapes : public ::testing::TestWithParam<tshape> {};

// Random shapes: the result, the calls made, nothing written past the end.
TEST_P(tarvel_shapes, matches_closed_form)
{
    const tshape s = GetParam();
    tdata d = tmake(s, 11 + (unsigned)(s.rx1 * 7 + s.rc2 * 3 + s.rx2));
    vec y = zeros_guarded(tcount(s));
    ASSERT_EQ(trun(d, y), 0);
    expect_tarvel(d, y);
    expect_guard(y, tcount(s));

    EXPECT_EQ(sx_blas_count("dgemm"), (long)(3 * s.n));
    EXPECT_EQ(sx_blas_count("daxpy"), (long)s.n);
    EXPECT_EQ(sx_blas_count("dcopy"),
              (long)(s.n * s.rx2 + s.n * s.rc2 + 2 * s.rx2 * s.n));
    EXPECT_EQ(sx_blas_count("dgemv") + sx_blas_count("dgesv"), 0);
    EXPECT_EQ(sx_blas_bad(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    table, tarvel_shapes,
    ::testing::Values(tshape{1, 1, 1, 1, 1},
                      tshape{2, 3, 2, 2, 4},   // rx1 < rx2, rc1 > rc2
                      tshape{5, 2, 3, 4, 3},   // rx1 > rx2, rc1 < rc2
                      tshape{2, 2, 3, 5, 6},   // both smaller: S = rx2*rx2*rc2
                      tshape{6, 4, 2, 2, 3},   // both larger: S = rx2*rx1*rc1
                      tshape{3, 3, 2, 3, 3},   // equal extents
                      tshape{4, 2, 3, 3, 1},   // rx2 = 1
                      tshape{1, 3, 4, 2, 5},   // rx1 = 1
                      tshape{3, 2, 2, 1, 7},   // rc2 = 1
                      tshape{7, 5, 6, 4, 8}));

// rx1 = rx2 = 2, one slice, C = 1: x_0' * XAX1 * x_0 with XAX1 rows (1, 2),
// (3, 4) and x_0 rows (1, 1), (0, 1). The swapped orientation would give
// 1, 3, 4, 10.
TEST(tarvel, orientation)
{
    tdata d{{2, 1, 1, 1, 2}, {1, 3, 2, 4}, {1}, {1, 0, 1, 1}};
    vec y = zeros_guarded(4);
    ASSERT_EQ(trun(d, y), 0);
    EXPECT_EQ(y[0], 1);
    EXPECT_EQ(y[1], 4);
    EXPECT_EQ(y[2], 3);
    EXPECT_EQ(y[3], 10);
    expect_guard(y, 4);
}

// The result for n slices is the sum of the one-slice results, added into
// the output in increasing slice order; this also needs the kernel to add
// into what the output holds rather than overwrite it.
TEST(tarvel, slices_add)
{
    const tshape s{3, 2, 4, 3, 2};
    tdata d = tmake(s, 77);
    vec all = zeros_guarded(tcount(s));
    ASSERT_EQ(trun(d, all), 0);

    vec acc = zeros_guarded(tcount(s));
    for (size_t i = 0; i < s.n; ++i) {
        tdata one{{s.rx1, s.rc1, 1, s.rc2, s.rx2}, d.xax1,
                  vec(s.rc1 * s.rc2), vec(s.rx1 * s.rx2)};
        for (size_t c = 0; c < s.rc2; ++c)
            for (size_t r = 0; r < s.rc1; ++r)
                one.c[r + s.rc1 * c] = d.c[r + s.rc1 * (i + s.n * c)];
        for (size_t k = 0; k < s.rx2; ++k)
            for (size_t r = 0; r < s.rx1; ++r)
                one.x[r + s.rx1 * k] = d.x[r + s.rx1 * (i + s.n * k)];
        vec before(acc);
        ASSERT_EQ(trun(one, acc), 0);
        vec single = zeros_guarded(tcount(s));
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
    expect_guard(all, tcount(s));
}

class tarvel_empty : public ::testing::TestWithParam<tshape> {};

// Zero extents: empty operands come with null data pointers as the host
// gives them; the output keeps its zeros (or has none), and no BLAS routine
// sees an illegal argument such as a zero leading dimension.
TEST_P(tarvel_empty, zeros_without_illegal_calls)
{
    const tshape s = GetParam();
    tdata d = tmake(s, 5);
    const size_t count = tcount(s);
    vec y = zeros_guarded(count);
    sx_blas_reset();
    int rc = run_tarvel(ptr(d.xax1), ptr(d.c), ptr(d.x), s.rx1, s.rc1,
                           s.n, s.rc2, s.rx2, count ? y.data() : nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(sx_blas_bad(), 0);
    for (size_t e = 0; e < count; ++e)
        EXPECT_EQ(y[e], 0.0) << "element " << e;
    expect_guard(y, count);
}

INSTANTIATE_TEST_SUITE_P(
    table, tarvel_empty,
    ::testing::Values(tshape{3, 2, 0, 2, 3},   // n = 0
                      tshape{3, 2, 2, 0, 3},   // rc2 = 0: no elements
                      tshape{0, 2, 2, 3, 2},   // rx1 = 0: zeros
                      tshape{3, 0, 2, 3, 2},   // rc1 = 0: zeros
                      tshape{3, 2, 2, 3, 0},   // rx2 = 0: no elements
                      tshape{0, 0, 1, 1, 1},
                      tshape{0, 0, 0, 0, 0}));

// Scratch that cannot be had (stores far beyond the address space, for
// extents that still fit): -1 and the output untouched. The inputs are one
// double each; nothing may read them beyond what was gathered before the
// failed allocation.
TEST(tarvel, allocation_failure)
{
    const size_t huge = (size_t)1 << 56;
    const tshape cases[] = {{huge, 1, 1, 1, 1},    // the x store
                            {1, huge, 1, 1, 1}};   // the C store
    for (const tshape& s : cases) {
        SCOPED_TRACE(::testing::PrintToString(s));
        ASSERT_TRUE(fits_tarvel(s.rx1, s.rc1, s.n, s.rc2, s.rx2));
        const double dummy[1] = {0.5};
        vec y(1 + nguard, guardval);
        sx_blas_reset();
        EXPECT_EQ(run_tarvel(dummy, dummy, dummy, s.rx1, s.rc1, s.n, s.rc2,
                                s.rx2, y.data()),
                  -1);
        expect_guard(y, 0);
        EXPECT_EQ(sx_blas_count("dgemm") + sx_blas_count("daxpy"), 0);
    }
}

struct tfit {
    tshape s;
    bool fits;
};

static void PrintTo(const tfit& f, std::ostream* os)
{
    PrintTo(f.s, os);
    *os << (f.fits ? " fits" : " too large");
}

TEST(tarvel, fits)
{
    const size_t p = (size_t)1 << 62, w = ((size_t)1 << 32) + 1;
    const tfit cases[] = {
        {{7, 5, 6, 4, 8}, true},
        {{w, 1, 1, 1, w}, false},        // rows rx2*rx2 wrap to a small value
        {{1, 1, 1, 0, w}, false},        // ... also for an empty output
        {{1, 1, 1, (size_t)1 << 40, (size_t)1 << 20}, false},  // elements
        {{(size_t)1 << 40, 1, (size_t)1 << 40, 1, 1}, false},  // x store
        {{1, (size_t)1 << 31, 1, (size_t)1 << 31, 1}, false},  // C store
        {{(size_t)1 << 25, (size_t)1 << 20, 1, 1, (size_t)1 << 20}, false},  // S
        // Zero factors: the result is empty or all zeros and nothing is
        // computed, however large the other extents.
        {{p, p, 0, 1, 1}, true},
        {{0, p, p, 1, 1}, true},
        {{p, 0, p, 1, 1}, true},
        {{p, p, p, p, 0}, true},
        {{(size_t)1 << 56, 1, 1, 1, 1}, true},
    };
    for (const tfit& f : cases)
        EXPECT_EQ(fits_tarvel(f.s.rx1, f.s.rc1, f.s.n, f.s.rc2, f.s.rx2), f.fits)
            << ::testing::PrintToString(f);
}

// ---------------------------------------------------------------- kemrin

struct kshape {
    size_t rx1, rc1, q1, q2;
};

static void PrintTo(const kshape& s, std::ostream* os)
{
    *os << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " q1=" << s.q1
        << " q2=" << s.q2;
}

struct kdata {
    kshape s;
    vec xax1, cxc2, rhs;
};

static kdata kmake(kshape s, unsigned seed)
{
    return {s, rnd(s.rx1 * s.rx1 * s.rc1, seed), rnd(s.rc1 * s.q1 * s.q2, seed + 1),
            rnd(s.rx1 * s.q1 * s.q2, seed + 2)};
}

static size_t kcount(const kshape& s) { return s.rx1 * s.q1 * s.q2; }

// Runs the kernel into y, which starts as NaN (as a new host matrix does)
// followed by guard values.
static int krun(const kdata& d, vec& y)
{
    const kshape& s = d.s;
    const size_t count = kcount(s);
    y.assign(count + nguard, guardval);
    std::fill(y.begin(), y.begin() + count, NAN);
    sx_blas_reset();
    return run_kemrin(ptr(d.xax1), ptr(d.cxc2), ptr(d.rhs), s.rx1, s.rc1,
                         s.q1, s.q2, count ? y.data() : nullptr);
}

// A_j = sum over s of CXC2(s, a, b) XAX1(:, :, s), block j = a + q1*b.
static vec block_matrix(const kdata& d, size_t a, size_t b)
{
    const kshape& s = d.s;
    vec m(s.rx1 * s.rx1, 0.0);
    for (size_t r = 0; r < s.rx1; ++r)
        for (size_t p = 0; p < s.rx1; ++p)
            for (size_t t = 0; t < s.rc1; ++t)
                m[r + s.rx1 * p] += d.cxc2[t + s.rc1 * (a + s.q1 * b)] *
                                    d.xax1[r + s.rx1 * (p + s.rx1 * t)];
    return m;
}

class kemrin_shapes : public ::testing::TestWithParam<kshape> {};

// Random shapes: each block against an independent elimination and by its
// residual; one dcopy per call, one dgemv and one dgesv per block.
TEST_P(kemrin_shapes, solves_every_block)
{
    const kshape s = GetParam();
    kdata d = kmake(s, 3 + (unsigned)(s.rx1 * 5 + s.q2));
    vec y;
    ASSERT_EQ(krun(d, y), 0);
    EXPECT_EQ(sx_blas_count("dcopy"), 1);
    EXPECT_EQ(sx_blas_count("dgemv"), (long)(s.q1 * s.q2));
    EXPECT_EQ(sx_blas_count("dgesv"), (long)(s.q1 * s.q2));
    EXPECT_EQ(sx_blas_count("dgemm") + sx_blas_count("daxpy"), 0);
    EXPECT_EQ(sx_blas_bad(), 0);
    expect_guard(y, kcount(s));

    vec want = ref_kemrin(d.xax1.data(), d.cxc2.data(), d.rhs.data(), s.rx1,
                          s.rc1, s.q1, s.q2);
    for (size_t b = 0; b < s.q2; ++b)
        for (size_t a = 0; a < s.q1; ++a) {
            const size_t j = a + s.q1 * b, o = j * s.rx1;
            vec m = block_matrix(d, a, b);
            double ymax = 0, anorm = 0, res = 0, bmax = 0;
            for (size_t r = 0; r < s.rx1; ++r) {
                ymax = fmax(ymax, fabs(y[o + r]));
                bmax = fmax(bmax, fabs(d.rhs[o + r]));
                double row = 0, ay = 0;
                for (size_t p = 0; p < s.rx1; ++p) {
                    row += fabs(m[r + s.rx1 * p]);
                    ay += m[r + s.rx1 * p] * y[o + p];
                }
                anorm = fmax(anorm, row);
                res = fmax(res, fabs(ay - d.rhs[o + r]));
            }
            EXPECT_LE(res, 16 * s.rx1 * DBL_EPSILON * (anorm * ymax + bmax))
                << "residual of block " << j;
            for (size_t r = 0; r < s.rx1; ++r)
                EXPECT_NEAR(y[o + r], want[o + r], 1e-9 * fmax(ymax, 1.0))
                    << "block " << j << " row " << r;
        }
}

INSTANTIATE_TEST_SUITE_P(
    table, kemrin_shapes,
    ::testing::Values(kshape{1, 1, 1, 1}, kshape{2, 3, 2, 2},
                      kshape{5, 1, 3, 1}, kshape{4, 6, 1, 3},
                      kshape{7, 2, 2, 2}, kshape{3, 3, 3, 3},
                      kshape{12, 4, 2, 3}));

struct kexact {
    const char* what;
    kdata d;
    vec want;
};

// Small systems whose solutions are exact in floating point.
TEST(kemrin, exact_cases)
{
    const kexact cases[] = {
        // Block 0 has the zero matrix and keeps its rhs; block 1 diag(2, 1).
        {"worked example", {{2, 1, 2, 1}, {2, 0, 0, 1}, {0, 1}, {5, 6, 7, 8}},
         {5, 6, 3.5, 8}},
        // A zero in the leading position: only a row interchange solves it.
        {"permutation", {{2, 1, 1, 1}, {0, 1, 1, 0}, {1}, {3, 4}}, {4, 3}},
        // Rows (0, 2) and (1, 0): its transpose would give 2, 3.
        {"non-symmetric permutation", {{2, 1, 1, 1}, {0, 1, 2, 0}, {1}, {3, 4}},
         {4, 1.5}},
        // Scalar blocks: y_j = rhs_j / (2 w0 + 3 w1); the middle one is 0.
        {"rx1 = 1, zero denominator",
         {{1, 2, 3, 1}, {2, 3}, {1, 0, 3, -2, 0, 1}, {4, 5, 6}}, {2, 5, 2}},
        // rc1 = 1: A_j = w_j XAX1; the zero weight leaves the block alone.
        {"rc1 = 1, zero weight",
         {{2, 1, 1, 3}, {4, 0, 0, 1}, {2, 0, -1}, {8, 2, 7, 3, 4, 6}},
         {1, 1, 7, 3, -1, -6}},
    };
    for (const kexact& c : cases) {
        SCOPED_TRACE(c.what);
        vec y;
        ASSERT_EQ(krun(c.d, y), 0);
        for (size_t e = 0; e < c.want.size(); ++e)
            EXPECT_EQ(y[e], c.want[e]) << "element " << e;
        expect_guard(y, c.want.size());
        EXPECT_EQ(sx_blas_bad(), 0);
    }
}

// rx1 = 3, rc1 = 2, q1 = 4, q2 = 5: the 12 x 5 output holds the solution for
// CXC2(:, a, b) and rhs(:, a, b) in rows 3a to 3a+2 of column b.
TEST(kemrin, block_layout)
{
    const kshape s{3, 2, 4, 5};
    kdata d = kmake(s, 21);
    vec y;
    ASSERT_EQ(krun(d, y), 0);
    const size_t rows = s.rx1 * s.q1;
    for (size_t b = 0; b < s.q2; ++b)
        for (size_t a = 0; a < s.q1; ++a) {
            double rhs[3];
            for (size_t r = 0; r < 3; ++r)
                rhs[r] = d.rhs[r + s.rx1 * (a + s.q1 * b)];
            ASSERT_TRUE(ref_solve(block_matrix(d, a, b), 3, rhs));
            for (size_t r = 0; r < 3; ++r)
                EXPECT_NEAR(y[3 * a + r + rows * b], rhs[r],
                            1e-10 * (1 + fabs(rhs[r])))
                    << "a=" << a << " b=" << b << " r=" << r;
        }
}

// Block j reads only rhs_j and column j of CXC2: changing either changes
// block j of the output and leaves every other block bit for bit.
TEST(kemrin, blocks_are_independent)
{
    const kshape s{3, 2, 2, 3};
    kdata base = kmake(s, 31);
    vec y0;
    ASSERT_EQ(krun(base, y0), 0);
    const size_t blocks = s.q1 * s.q2;
    for (int which = 0; which < 2; ++which)
        for (size_t j = 0; j < blocks; ++j) {
            SCOPED_TRACE((which ? "CXC2 column " : "rhs block ") +
                         std::to_string(j));
            kdata d = base;
            if (which)
                d.cxc2[j * s.rc1] += 0.75;
            else
                d.rhs[j * s.rx1 + 1] += 0.75;
            vec y;
            ASSERT_EQ(krun(d, y), 0);
            for (size_t k = 0; k < blocks; ++k) {
                bool same = true;
                for (size_t r = 0; r < s.rx1; ++r)
                    same = same && y[k * s.rx1 + r] == y0[k * s.rx1 + r];
                EXPECT_EQ(same, k != j) << "block " << k;
            }
        }
}

// q1*q2 = 0 (empty output, null pointers), rx1 = 0 (no call at all) and
// rc1 = 0 (every block keeps its rhs; nothing is assembled or solved).
TEST(kemrin, empty_and_zero_extents)
{
    for (kshape s : {kshape{3, 2, 0, 4}, kshape{3, 2, 4, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(s));
        kdata d = kmake(s, 41);
        vec y;
        EXPECT_EQ(krun(d, y), 0);
        EXPECT_EQ(sx_blas_count("dgemv") + sx_blas_count("dgesv"), 0);
        EXPECT_EQ(sx_blas_bad(), 0);
    }
    {
        kdata d = kmake({0, 2, 2, 3}, 43);
        vec y;
        EXPECT_EQ(krun(d, y), 0);
        EXPECT_EQ(blas_calls(), 0);
    }
    {
        kdata d = kmake({3, 0, 2, 2}, 47);
        vec y;
        EXPECT_EQ(krun(d, y), 0);
        for (size_t e = 0; e < d.rhs.size(); ++e)
            EXPECT_EQ(y[e], d.rhs[e]) << "element " << e;
        expect_guard(y, d.rhs.size());
        EXPECT_EQ(sx_blas_count("dgemv") + sx_blas_count("dgesv"), 0);
        EXPECT_EQ(sx_blas_bad(), 0);
    }
}

// A block matrix of 2^46 doubles (512 TB, beyond the address space) cannot
// be had: -1, and no routine called, so nothing reaches the output. The
// inputs are one double each.
TEST(kemrin, allocation_failure)
{
    const size_t rx1 = (size_t)1 << 23;
    ASSERT_TRUE(kemrin_fits(rx1, 0, 3));
    const double dummy[1] = {0.5};
    sx_blas_reset();
    EXPECT_EQ(run_kemrin(dummy, dummy, nullptr, rx1, 1, 0, 3, nullptr), -1);
    EXPECT_EQ(blas_calls(), 0);
}

TEST(kemrin, fits)
{
    const size_t w = ((size_t)1 << 32) + 1;
    struct {
        kshape s;
        bool fits;
    } const cases[] = {
        {{3, 2, 4, 5}, true},
        {{1, 1, w, w}, false},                                // rx1*q1*q2 wraps
        {{(size_t)1 << 20, 1, (size_t)1 << 20, (size_t)1 << 30}, false},
        {{(size_t)1 << 20, 1, (size_t)1 << 45, 0}, false},   // rows rx1*q1
        {{w, 1, 0, 0}, false},                                // rx1*rx1 wraps
        {{(size_t)1 << 31, 1, 1, 1}, false},                  // rx1*rx1 too large
        {{0, 1, (size_t)1 << 62, (size_t)1 << 62}, true},
        {{(size_t)1 << 25, 1, 0, (size_t)1 << 62}, true},
        {{(size_t)1 << 23, 1, 0, 3}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kemrin_fits(c.s.rx1, c.s.q1, c.s.q2), c.fits)
            << ::testing::PrintToString(c.s);
}

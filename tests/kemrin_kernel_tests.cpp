// The block-solve kernel against an independent elimination, with the
// stand-in BLAS counting every call and refusing illegal arguments: the
// solutions, the outcome of each block (the INFO of its solve), and what
// the kernel writes.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include "../kernels/kemrin_kernel.h"
#include "helpers.h"
#include "reference.h"
#include "tables.h"

// Beside the shape's type, outside the anonymous namespace below, where
// Google Test's printer finds it by argument-dependent lookup.
static void PrintTo(const kshape& s, std::ostream* os)
{
    *os << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " q1=" << s.q1
        << " q2=" << s.q2 << " (" << s.what << ")";
}

namespace {

struct kdata {
    kshape s;
    vec xax1, cxc2, rhs;
};

kdata kmake(const kshape& s, unsigned seed)
{
    return {s, rnd(s.rx1 * s.rx1 * s.rc1, seed),
            rnd(s.rc1 * s.q1 * s.q2, seed + 1),
            rnd(s.rx1 * s.q1 * s.q2, seed + 2)};
}

size_t kcount(const kshape& s) { return s.rx1 * s.q1 * s.q2; }
size_t kblocks(const kshape& s) { return s.q1 * s.q2; }

// One call as the plug-in makes it (take the scratch, run, free) with fresh
// counters. y starts as NaN, as a new host matrix does, and so does *info
// when given; both are followed by guard values, and both are real
// addresses even when they have no elements. -1 when the scratch could not
// be had.
int krun(const kdata& d, vec& y, vec* info)
{
    const kshape& s = d.s;
    y = guarded(kcount(s), NAN);
    if (info)
        *info = guarded(kblocks(s), NAN);
    const kemrin_args a = {
        ptr(d.xax1), ptr(d.cxc2), ptr(d.rhs),
        s.rx1,       s.rc1,       s.q1,
        s.q2,        y.data(),    info ? info->data() : nullptr};
    standin_blas_reset();
    kemrin_scratch sc;
    if (!kemrin_take(&a, &sc))
        return -1;
    kemrin_run(&a, &sc);
    kemrin_free(&sc);
    return 0;
}

// A_j = sum over s of CXC2(s, a, b) XAX1(:, :, s), block j = a + q1*b.
vec block_matrix(const kdata& d, size_t j)
{
    const kshape& s = d.s;
    vec m(s.rx1 * s.rx1, 0.0);
    for (size_t e = 0; e < s.rx1 * s.rx1; ++e)
        for (size_t t = 0; t < s.rc1; ++t)
            m[e] += d.cxc2[t + s.rc1 * j] * d.xax1[e + s.rx1 * s.rx1 * t];
    return m;
}

// y and info against the reference elimination: each block's outcome
// exactly; a block left unsolved holds its right-hand side bit for bit; a
// solved one is close to the reference solution and has a small residual.
void expect_blocks(const kdata& d, const vec& y, const vec& info)
{
    const kshape& s = d.s;
    vec want_info;
    vec want = ref_kemrin(d.xax1.data(), d.cxc2.data(), d.rhs.data(), s.rx1,
                          s.rc1, s.q1, s.q2, &want_info);
    for (size_t j = 0; j < kblocks(s); ++j) {
        SCOPED_TRACE("block " + std::to_string(j));
        EXPECT_EQ(info[j], want_info[j]);
        const size_t o = j * s.rx1;
        if (want_info[j] != 0) {
            for (size_t r = 0; r < s.rx1; ++r)
                EXPECT_EQ(y[o + r], d.rhs[o + r]) << "row " << r;
            continue;
        }
        vec m = block_matrix(d, j);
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
            << "residual";
        for (size_t r = 0; r < s.rx1; ++r)
            EXPECT_NEAR(y[o + r], want[o + r], 1e-9 * fmax(ymax, 1.0))
                << "row " << r;
    }
}

class kemrin_shapes : public ::testing::TestWithParam<kshape>
{
};

// Every shape of the table, without and with the outcomes: the same
// solutions bit for bit and the same calls either way (one dcopy per call,
// one dgemv and one dgesv per block; none at all for rx1 = 0, and no solve
// for rc1 = 0, where every block is the zero matrix and keeps its
// right-hand side with outcome 1); nothing written past either output.
TEST_P(kemrin_shapes, solves_every_block)
{
    const kshape s = GetParam();
    kdata d = kmake(s, 3 + (unsigned)(s.rx1 * 5 + s.q2));
    const size_t blocks = kblocks(s);
    const long dcopy = s.rx1 ? 1 : 0;
    const long solves = s.rx1 && s.rc1 ? (long)blocks : 0;

    vec y0;
    ASSERT_EQ(krun(d, y0, nullptr), 0);
    EXPECT_EQ(standin_blas_count("dcopy"), dcopy);
    EXPECT_EQ(standin_blas_count("dgemv"), solves);
    EXPECT_EQ(standin_blas_count("dgesv"), solves);
    EXPECT_EQ(blas_calls(), dcopy + 2 * solves);
    EXPECT_EQ(standin_blas_bad(), 0);

    vec y, info;
    ASSERT_EQ(krun(d, y, &info), 0);
    EXPECT_EQ(standin_blas_count("dcopy"), dcopy);
    EXPECT_EQ(standin_blas_count("dgesv"), solves);
    EXPECT_EQ(blas_calls(), dcopy + 2 * solves);
    EXPECT_EQ(standin_blas_bad(), 0);

    EXPECT_TRUE(same_bits(y, y0)) << "the outcomes changed the solutions";
    EXPECT_EQ(written_past(y0, kcount(s)), y0.size());
    EXPECT_EQ(written_past(y, kcount(s)), y.size());
    EXPECT_EQ(written_past(info, blocks), info.size());
    expect_blocks(d, y, info);
    for (size_t j = 0; j < blocks; ++j)
        EXPECT_EQ(info[j], s.rx1 == 0   ? 0.0
                           : s.rc1 == 0 ? 1.0
                                        : 0.0)
            << "block " << j;
}

INSTANTIATE_TEST_SUITE_P(table, kemrin_shapes,
                         ::testing::ValuesIn(kemrin_table()));

// An n x n matrix written row by row, in column-major order.
vec from_rows(size_t n, const vec& rows)
{
    vec m(n * n);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            m[r + n * c] = rows[c + n * r];
    return m;
}

struct known {
    const char* what;
    vec rows;     // the block matrix, row by row
    double info;  // the step at which it fails, 0 if none
};

// Blocks built to fail at a known step of the elimination, four of the
// same size to a call, laid out as q1 = q2 = 2: the outcome lands at the
// block's own position, and the reference elimination agrees. Every value
// met on the way is exact in binary, so that the zero pivots are exact.
TEST(kemrin, outcome_at_known_step)
{
    const vec r2 = rnd(4, 61), r4 = rnd(16, 62);
    const struct {
        size_t rx1;
        known b[4];
    } groups[] = {
        {2,
         {{"[1 2; 2 4]: U(2, 2) = 0", {1, 2, 2, 4}, 2},
          {"zero first column", {0, 3, 0, -1}, 1},
          {"a permutation", {0, 1, 1, 0}, 0},
          {"random", r2, 0}}},
        {4,
         {{"zero first column",
           {0, 1, 2, 3, 0, -2, 1, 1, 0, 1, 1, 4, 0, 3, 0, 2},
           1},
          // L*U with L(i, j) in {0.25, 0.5} below the diagonal and U(3, 3)
          // = 0: no interchange, zero pivot at step 3.
          {"singular at step 3",
           {4, 2, 1, 3, 2, 3, 1.5, 0.5, 1, 1.5, 0.75, 2.25, 2, 1.5, 0.75, 3.25},
           3},
          // The last row the sum of the others: every pivot a tie, taken
          // from the first row, until the last one is zero.
          {"singular at the last pivot",
           {1, 0, 0, 2, 0, 1, 0, -1, 0, 0, 1, 3, 1, 1, 1, 4},
           4},
          {"random", r4, 0}}},
    };
    for (const auto& g : groups) {
        const size_t n = g.rx1;
        kdata d = {{n, 4, 2, 2, ""}, vec(), vec(16, 0.0), rnd(4 * n, 63)};
        for (size_t j = 0; j < 4; ++j) {
            vec m = from_rows(n, g.b[j].rows);
            d.xax1.insert(d.xax1.end(), m.begin(), m.end());
            d.cxc2[j + 4 * j] = 1.0;  // block j is slice j
        }
        vec y, info;
        ASSERT_EQ(krun(d, y, &info), 0);
        EXPECT_EQ(standin_blas_bad(), 0);
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ(info[j], g.b[j].info)
                << "rx1=" << n << " block " << j << ": " << g.b[j].what;
        SCOPED_TRACE("rx1=" + std::to_string(n));
        expect_blocks(d, y, info);
        EXPECT_EQ(written_past(info, 4), info.size());
    }
}

struct kexact {
    const char* what;
    kdata d;
    vec want, info;
};

// Small systems whose solutions are exact in floating point.
TEST(kemrin, exact_cases)
{
    const kexact cases[] = {
        // Block 0 has the zero matrix and keeps its rhs; block 1 diag(2, 1).
        {"worked example",
         {{2, 1, 2, 1, ""}, {2, 0, 0, 1}, {0, 1}, {5, 6, 7, 8}},
         {5, 6, 3.5, 8},
         {1, 0}},
        // A zero in the leading position: only a row interchange solves it.
        {"permutation",
         {{2, 1, 1, 1, ""}, {0, 1, 1, 0}, {1}, {3, 4}},
         {4, 3},
         {0}},
        // Rows (0, 2) and (1, 0): its transpose would give 2, 3.
        {"non-symmetric permutation",
         {{2, 1, 1, 1, ""}, {0, 1, 2, 0}, {1}, {3, 4}},
         {4, 1.5},
         {0}},
        // Scalar blocks: y_j = rhs_j / (2 w0 + 3 w1); the middle one is 0.
        {"rx1 = 1, zero denominator",
         {{1, 2, 3, 1, ""}, {2, 3}, {1, 0, 3, -2, 0, 1}, {4, 5, 6}},
         {2, 5, 2},
         {0, 1, 0}},
        // rc1 = 1: A_j = w_j XAX1; the zero weight leaves the block alone.
        {"rc1 = 1, zero weight",
         {{2, 1, 1, 3, ""}, {4, 0, 0, 1}, {2, 0, -1}, {8, 2, 7, 3, 4, 6}},
         {1, 1, 7, 3, -1, -6},
         {0, 1, 0}},
    };
    for (const kexact& c : cases) {
        SCOPED_TRACE(c.what);
        vec y, info;
        ASSERT_EQ(krun(c.d, y, &info), 0);
        for (size_t e = 0; e < c.want.size(); ++e)
            EXPECT_EQ(y[e], c.want[e]) << "element " << e;
        for (size_t j = 0; j < c.info.size(); ++j)
            EXPECT_EQ(info[j], c.info[j]) << "block " << j;
        EXPECT_EQ(written_past(y, c.want.size()), y.size());
        EXPECT_EQ(written_past(info, c.info.size()), info.size());
        EXPECT_EQ(standin_blas_bad(), 0);
    }
}

// rx1 = 3, rc1 = 2, q1 = 4, q2 = 5: the 12 x 5 output holds the solution for
// CXC2(:, a, b) and rhs(:, a, b) in rows 3a to 3a+2 of column b.
TEST(kemrin, block_layout)
{
    const kshape s{3, 2, 4, 5, ""};
    kdata d = kmake(s, 21);
    vec y;
    ASSERT_EQ(krun(d, y, nullptr), 0);
    const size_t rows = s.rx1 * s.q1;
    for (size_t b = 0; b < s.q2; ++b)
        for (size_t a = 0; a < s.q1; ++a) {
            double rhs[3];
            for (size_t r = 0; r < 3; ++r)
                rhs[r] = d.rhs[r + s.rx1 * (a + s.q1 * b)];
            ASSERT_EQ(ref_solve(block_matrix(d, a + s.q1 * b), 3, rhs), 0u);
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
    const kshape s{3, 2, 2, 3, ""};
    kdata base = kmake(s, 31);
    vec y0;
    ASSERT_EQ(krun(base, y0, nullptr), 0);
    const size_t blocks = kblocks(s);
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
            ASSERT_EQ(krun(d, y, nullptr), 0);
            for (size_t k = 0; k < blocks; ++k) {
                bool same = true;
                for (size_t r = 0; r < s.rx1; ++r)
                    same = same && y[k * s.rx1 + r] == y0[k * s.rx1 + r];
                EXPECT_EQ(same, k != j) << "block " << k;
            }
        }
}

// A block matrix of 2^46 doubles (512 TB, beyond the address space) cannot
// be had: nothing taken and no routine called. The inputs are one double
// each.
TEST(kemrin, allocation_failure)
{
    const size_t rx1 = (size_t)1 << 23;
    const double dummy[1] = {0.5};
    const kemrin_args a = {dummy, dummy, nullptr, rx1,    1,
                           1,     1,     nullptr, nullptr};
    ASSERT_TRUE(kemrin_fits(&a, INT64_MAX));
    standin_blas_reset();
    kemrin_scratch sc = {nullptr, nullptr};
    EXPECT_FALSE(kemrin_take(&a, &sc));
    EXPECT_EQ(sc.a, nullptr);
    EXPECT_EQ(sc.piv, nullptr);
    EXPECT_EQ(blas_calls(), 0);
}

// Where no block is solved, no scratch is taken, however large the block
// matrix would be: rc1 = 0 (every block keeps its right-hand side), no
// blocks, rx1 = 0.
TEST(kemrin, no_scratch_without_a_solve)
{
    const size_t big = (size_t)1 << 23;
    const kshape cases[] = {{big, 0, 3, 1, "rc1 = 0"},
                            {big, 1, 0, 3, "q1 = 0"},
                            {big, 1, 3, 0, "q2 = 0"},
                            {0, 5, 3, 2, "rx1 = 0"}};
    const double dummy[1] = {0.5};
    for (const kshape& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const kemrin_args a = {dummy, dummy, nullptr, c.rx1,  c.rc1,
                               c.q1,  c.q2,  nullptr, nullptr};
        ASSERT_TRUE(kemrin_fits(&a, INT64_MAX));
        double stale = 0;
        kemrin_scratch sc = {&stale, nullptr};
        EXPECT_TRUE(kemrin_take(&a, &sc));
        EXPECT_EQ(sc.a, nullptr);
        EXPECT_EQ(sc.piv, nullptr);
        kemrin_free(&sc);
    }

    // rc1 = 0 with blocks of 2^16 rows: y is rhs and every block reports 1,
    // from a copy alone.
    const size_t r = 65536;
    vec rhs(3 * r), y(3 * r, -1.0);
    for (size_t k = 0; k < rhs.size(); ++k)
        rhs[k] = (double)k - 7.5;
    double info[3] = {-1, -1, -1};
    const kemrin_args a = {dummy, dummy, rhs.data(), r, 0, 3, 1, y.data(),
                           info};
    kemrin_scratch sc;
    standin_blas_reset();
    ASSERT_TRUE(kemrin_take(&a, &sc));
    kemrin_run(&a, &sc);
    kemrin_free(&sc);
    EXPECT_EQ(y, rhs);
    EXPECT_EQ(std::vector<double>(info, info + 3), std::vector<double>(3, 1.0));
    EXPECT_EQ(standin_blas_count("dcopy"), 1);
    EXPECT_EQ(blas_calls(), 1);
}

// Which extents fit, with the 64-bit BLAS integer of the MATLAB builds and
// with a 32-bit one: there the copy of rhs (rx1*q1*q2), and where blocks are
// solved the block matrix (rx1*rx1) and rc1, must be at most 2^31 - 1,
// checked up to that value and one past it without any array of that size.
TEST(kemrin, fits)
{
    const size_t w = ((size_t)1 << 32) + 1;
    const size_t b = INT32_MAX, b1 = b + 1;
    const uint64_t i64 = INT64_MAX, i32 = INT32_MAX;
    const struct {
        kshape s;
        uint64_t most;
        bool fits;
    } cases[] = {
        {{3, 2, 4, 5, ""}, i64, true},
        {{1, 1, w, w, "rx1*q1*q2 wraps"}, i64, false},
        {{(size_t)1 << 20, 1, (size_t)1 << 20, (size_t)1 << 30, "elements"},
         i64,
         false},
        {{(size_t)1 << 20, 1, (size_t)1 << 45, 0, "rows rx1*q1"}, i64, false},
        {{w, 1, 0, 0, "rx1*rx1 wraps"}, i64, false},
        {{(size_t)1 << 31, 1, 1, 1, "rx1*rx1 too large"}, i64, false},
        {{0, 1, (size_t)1 << 62, (size_t)1 << 62, "rx1 = 0"}, i64, true},
        {{(size_t)1 << 25, 1, 0, (size_t)1 << 62, "q1 = 0"}, i64, true},
        {{(size_t)1 << 23, 1, 0, 3, "fits, but cannot be allocated"}, i64,
         true},
        // 32 bits: the copy of rhs.
        {{1, 1, b, 1, "rx1*q1*q2 = 2^31 - 1"}, i32, true},
        {{1, 1, b1, 1, "rx1*q1*q2 = 2^31"}, i32, false},
        {{1, 0, b1, 1, "... with no solve too"}, i32, false},
        {{1, 1, b1, 1, "rx1*q1*q2 = 2^31, 64 bits"}, i64, true},
        {{65536, 1, 32768, 1, "rx1*q1*q2 = 2^31, as a product"}, i32, false},
        // rc1 and the block matrix, where a block is solved.
        {{1, b, 1, 1, "rc1 = 2^31 - 1"}, i32, true},
        {{1, b1, 1, 1, "rc1 = 2^31"}, i32, false},
        {{1, b1, 1, 1, "rc1 = 2^31, 64 bits"}, i64, true},
        {{46340, 1, 1, 1, "rx1*rx1 below"}, i32, true},
        {{46341, 1, 1, 1, "rx1*rx1 past"}, i32, false},
        {{46341, 1, 1, 1, "rx1*rx1 past, 64 bits"}, i64, true},
        // Nothing solved: the block matrix is never formed.
        {{65536, 0, 3, 1, "rc1 = 0"}, i32, true},
        {{(size_t)1 << 29, 0, 0, 1, "no blocks"}, i32, true},
        {{1, b1, 0, 1, "rc1 = 2^31, no blocks"}, i32, true},
        {{0, b1, b1, b1, "rx1 = 0"}, i32, true},
    };
    for (const auto& c : cases) {
        const kemrin_args a = {nullptr, nullptr, nullptr, c.s.rx1, c.s.rc1,
                               c.s.q1,  c.s.q2,  nullptr, nullptr};
        EXPECT_EQ(kemrin_fits(&a, c.most), c.fits)
            << ::testing::PrintToString(c.s) << " most " << c.most;
    }
}

}  // namespace

// The reference routines (standin/refblas.cpp) against Debian's ILP64
// OpenBLAS on random inputs: same results to rounding, same pivots, same
// INFO, and nothing written outside the target or where the routine must
// not write.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "../standin/blas_backend.h"
#include "../standin/refblas.h"
#include "helpers.h"

namespace {

// The OpenBLAS side of each comparison; the ref_ routines are the side under test.
const standin_fns* ob(void) { return standin_backend(); }

// The sizes, shapes and seeds of the random cases.
std::mt19937_64 gen(20240611);

// n values in [-1, 1), new ones on every call.
vec draw(size_t n) { return rnd(n, (unsigned)gen()); }

// Both ends are included, so pick(0, 9) can give the empty size 0. Each call advances gen, as draw
// does, so an added or moved call changes the cases drawn after it.
blasint pick(blasint lo, blasint hi)
{
    return std::uniform_int_distribution<blasint>(lo, hi)(gen);
}

// Every element within tol of the other's; NaN nowhere.
void expect_close(const vec& got, const vec& want, double tol, const char* what)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // A NaN left in got shows that a target preset to NaN under BETA = 0 was read or skipped.
        // A NaN in want fails the next check, since no difference from NaN is within tol.
        ASSERT_FALSE(isnan(got[i])) << what << " element " << i;
        ASSERT_NEAR(got[i], want[i], tol) << what << " element " << i;
    }
}

TEST(refblas, backend_is_openblas) { EXPECT_STREQ(ob()->name, "openblas64"); }

// op(A) is m x k, op(B) is k x n, C is m x n; every leading dimension has
// padding rows, which no routine may write.
TEST(refblas, dgemm_matches_openblas)
{
    // Letters of either case count, and for real matrices 'C' means the same as 'T'.
    const char ops[] = {'N', 'T', 'n', 't', 'C'};
    const double betas[] = {0.0, 1.0, 0.5};
    const double alphas[] = {1.0, -0.75, 0.0};
    for (char ta : ops)
        for (char tb : ops)
            for (double beta : betas)
                for (double alpha : alphas) {
                    // k may be 0: the product is then empty and C is only scaled by BETA.
                    blasint m = pick(1, 9), n = pick(1, 9), k = pick(0, 9);
                    bool na = ta == 'N' || ta == 'n',
                         nb = tb == 'N' || tb == 'n';
                    // The shapes as stored, before op. With ta = 'T', m = 4 and k = 2, A is stored
                    // as 2 x 4.
                    blasint ra = na ? m : k, ca = na ? k : m;
                    blasint rb = nb ? k : n, cb = nb ? n : k;
                    // With k = 0 a stored matrix can have no rows, yet BLAS wants a leading
                    // dimension of at least 1: lda gets there by its padding, ldb by the max.
                    blasint lda = ra + pick(1, 3),
                            ldb = std::max<blasint>(1, rb + pick(0, 2)),
                            ldc = m + pick(1, 2);
                    vec a = draw(lda * ca), b = draw(ldb * cb),
                        c0 = draw(ldc * n);
                    // BETA = 0: the target is not read, so NaN there vanishes.
                    if (beta == 0.0)
                        for (blasint j = 0; j < n; ++j)
                            for (blasint i = 0; i < m; ++i)
                                c0[i + j * ldc] = NAN;
                    // Only the m rows of C were set to NaN; the padding stays finite, so that
                    // expect_close can run over the whole vector. c0 is kept as the record of what
                    // the padding held.
                    vec c1 = c0, c2 = c0;
                    ref_dgemm(&ta, &tb, &m, &n, &k, &alpha, a.data(), &lda,
                              b.data(), &ldb, &beta, c1.data(), &ldc);
                    ob()->dgemm(&ta, &tb, &m, &n, &k, &alpha, a.data(), &lda,
                                b.data(), &ldb, &beta, c2.data(), &ldc);
                    SCOPED_TRACE(testing::Message()
                                 << ta << tb << " m=" << m << " n=" << n
                                 << " k=" << k << " alpha=" << alpha
                                 << " beta=" << beta);
                    // With m = 4 and ldc = 6, rows 4 and 5 of each column must be exactly as
                    // before, not merely close.
                    for (blasint j = 0; j < n; ++j)
                        for (blasint i = m; i < ldc; ++i)
                            ASSERT_EQ(c1[i + j * ldc], c0[i + j * ldc])
                                << "padding written";
                    // Inputs, ALPHA and BETA are at most 1 in size, so an element sums k products
                    // and one old value, each at most 1. The tolerance grows with that count:
                    // 2e-14 for k = 0, 1.1e-13 for k = 9.
                    expect_close(c1, c2, 1e-14 * (k + 2), "C");
                }
}

TEST(refblas, dgemm_one_variable_for_m_lda_ldc)
{
    // The arguments go by address, so a routine that used its M as a work variable would change K
    // and the leading dimensions with it.
    blasint m = 5, n = 3;
    const double one = 1.0, zero = 0.0;
    const char cT = 'T', cN = 'N';
    vec a = draw(m * m), b = draw(m * n), c1(m * n, NAN), c2(m * n, NAN);
    // C = A' * B with A m x m: M, K, LDA, LDB and LDC all one variable.
    ref_dgemm(&cT, &cN, &m, &n, &m, &one, a.data(), &m, b.data(), &m, &zero,
              c1.data(), &m);
    ob()->dgemm(&cT, &cN, &m, &n, &m, &one, a.data(), &m, b.data(), &m, &zero,
                c2.data(), &m);
    expect_close(c1, c2, 1e-14 * (m + 2), "C");
}

TEST(refblas, dgemv_matches_openblas)
{
    const char ops[] = {'N', 'T', 'n', 't'};
    // With a negative increment BLAS starts at the far end: three elements at -3 lie at indices 6,
    // 3 and 0.
    const blasint incs[] = {1, 2, -1, -3};
    const double betas[] = {0.0, 1.0, 0.5};
    for (char tr : ops)
        for (blasint incx : incs)
            for (blasint incy : incs)
                for (double beta : betas)
                    for (double alpha : {1.0, 0.0}) {
                        blasint m = pick(1, 9), n = pick(1, 9),
                                lda = m + pick(0, 2);
                        bool notr = tr == 'N' || tr == 'n';
                        // x has as many elements as op(A) has columns, y as many as it has rows.
                        blasint lx = notr ? n : m, ly = notr ? m : n;
                        vec a = draw(lda * n),
                            x = draw(1 + (lx - 1) * llabs(incx));
                        // Two spare elements follow y's last one. expect_close covers them and the
                        // gaps between strided elements, so a stray write by one routine can show.
                        vec y0 = draw(1 + (ly - 1) * llabs(incy) + 2);
                        // The sign of incy changes the order of the elements, not the places they
                        // take, so llabs finds them all.
                        if (beta == 0.0)
                            for (blasint i = 0; i < ly; ++i)
                                y0[i * llabs(incy)] = NAN;
                        vec y1 = y0, y2 = y0;
                        ref_dgemv(&tr, &m, &n, &alpha, a.data(), &lda, x.data(),
                                  &incx, &beta, y1.data(), &incy);
                        ob()->dgemv(&tr, &m, &n, &alpha, a.data(), &lda,
                                    x.data(), &incx, &beta, y2.data(), &incy);
                        SCOPED_TRACE(testing::Message()
                                     << tr << " m=" << m << " n=" << n
                                     << " incx=" << incx << " incy=" << incy
                                     << " alpha=" << alpha << " beta=" << beta);
                        expect_close(y1, y2, 1e-14 * (m + n + 2), "y");
                    }
}

TEST(refblas, dcopy_daxpy_match_openblas)
{
    const blasint incs[] = {1, 2, -1, -3};
    for (blasint n : {0, 1, 7})
        for (blasint incx : incs)
            for (blasint incy : incs)
                for (double alpha : {1.0, -2.5, 0.0}) {
                    // Seven elements at stride 3 end at index 18, so the 22 here fit the longest
                    // case and leave a few behind it.
                    vec x = draw(1 + 7 * 3), y0 = draw(1 + 7 * 3);
                    vec y1 = y0, y2 = y0;
                    SCOPED_TRACE(testing::Message()
                                 << "n=" << n << " incx=" << incx
                                 << " incy=" << incy << " alpha=" << alpha);
                    ref_dcopy(&n, x.data(), &incx, y1.data(), &incy);
                    ob()->dcopy(&n, x.data(), &incx, y2.data(), &incy);
                    // A copy does no arithmetic, so the bits must agree, in the gaps between
                    // elements too.
                    EXPECT_TRUE(same_bits(y1, y2)) << "dcopy";
                    if (n == 0) {
                        EXPECT_TRUE(same_bits(y1, y0))
                            << "dcopy with N = 0 wrote";
                    }

                    // dcopy has overwritten both targets, so daxpy starts again from y0.
                    y1 = y0, y2 = y0;
                    ref_daxpy(&n, &alpha, x.data(), &incx, y1.data(), &incy);
                    ob()->daxpy(&n, &alpha, x.data(), &incx, y2.data(), &incy);
                    // A fused multiply-add rounds once where a separate product and sum round
                    // twice, so the last bits may differ here.
                    expect_close(y1, y2, 1e-15 * 4, "daxpy");
                    if (n == 0 || alpha == 0.0) {
                        EXPECT_TRUE(same_bits(y1, y0)) << "daxpy changed y";
                    }
                }
}

// Sizes of zero and illegal arguments: the target keeps every bit, as with
// OpenBLAS (for the legal ones).
TEST(refblas, empty_and_illegal_calls_write_nothing)
{
    const double one = 1.0, zero = 0.0;
    const char cN = 'N', cX = 'X';
    // C starts as NaN and BETA is 0, so a routine that cleared C before checking its arguments
    // would leave zeros and be seen.
    vec a = draw(16), b = draw(16), c0(16, NAN);
    // The first two rows are legal but empty. The others each break one rule: lda below m, ldb
    // below k, ldc below m, a negative m, and an unknown letter for TRANSA.
    struct {
        char ta;
        blasint m, n, k, lda, ldb, ldc;
        bool legal;
    } g[] = {
        {cN, 0, 3, 2, 1, 2, 1, true},  {cN, 3, 0, 2, 3, 2, 3, true},
        {cN, 3, 3, 2, 2, 2, 3, false}, {cN, 3, 3, 2, 3, 1, 3, false},
        {cN, 3, 3, 2, 3, 2, 2, false}, {cN, -1, 3, 2, 3, 2, 3, false},
        {cX, 3, 3, 2, 3, 2, 3, false},
    };
    for (auto& t : g) {
        vec c1 = c0, c2 = c0;
        ref_dgemm(&t.ta, &cN, &t.m, &t.n, &t.k, &one, a.data(), &t.lda,
                  b.data(), &t.ldb, &zero, c1.data(), &t.ldc);
        EXPECT_TRUE(same_bits(c1, c0))
            << "dgemm m=" << t.m << " n=" << t.n << " lda=" << t.lda
            << " ldb=" << t.ldb << " ldc=" << t.ldc;
        // Only the legal rows go to OpenBLAS; an illegal argument would end in the BLAS error
        // handler, xerbla.
        if (t.legal) {
            ob()->dgemm(&t.ta, &cN, &t.m, &t.n, &t.k, &one, a.data(), &t.lda,
                        b.data(), &t.ldb, &zero, c2.data(), &t.ldc);
            EXPECT_TRUE(same_bits(c2, c0)) << "OpenBLAS disagrees";
        }
    }
    // dgemv with M or N = 0 returns before BETA = 0 would clear y.
    for (blasint m : {0, 3}) {
        // The pairs are m = 0 with n = 3, and m = 3 with n = 0. In the second y does have three
        // elements, and they must still stay NaN.
        blasint n = m ? 0 : 3, lda = 3, inc = 1;
        vec y1 = c0, y2 = c0;
        ref_dgemv(&cN, &m, &n, &one, a.data(), &lda, b.data(), &inc, &zero,
                  y1.data(), &inc);
        ob()->dgemv(&cN, &m, &n, &one, a.data(), &lda, b.data(), &inc, &zero,
                    y2.data(), &inc);
        EXPECT_TRUE(same_bits(y1, c0)) << "dgemv m=" << m << " n=" << n;
        EXPECT_TRUE(same_bits(y2, c0)) << "OpenBLAS disagrees";
    }
    // K = 0 with BETA = 0 clears C (the product is empty).
    blasint m = 3, n = 2, k = 0, ld = 3;
    // Unlike an empty C, an empty product leaves work to do: the 3 x 2 target becomes zero, while
    // the ten elements behind it stay NaN.
    vec c1 = c0, c2 = c0;
    ref_dgemm(&cN, &cN, &m, &n, &k, &one, a.data(), &ld, b.data(), &ld, &zero,
              c1.data(), &ld);
    ob()->dgemm(&cN, &cN, &m, &n, &k, &one, a.data(), &ld, b.data(), &ld, &zero,
                c2.data(), &ld);
    EXPECT_TRUE(same_bits(c1, c2));
    // The comparison above would also pass if both routines had left C alone, so one element is
    // checked for the zero itself.
    EXPECT_EQ(c1[0], 0.0);
}

// The integer arguments are read in all 64 bits: a negative count whose
// low half reads as 3 copies nothing.
TEST(refblas, integers_are_64_bits)
{
    // As a signed 64-bit integer this is -4294967293.
    blasint n = (blasint)0xFFFFFFFF00000003ULL, one = 1, info = 0;
    vec x = draw(4), y0 = draw(4), y = y0;
    ref_dcopy(&n, x.data(), &one, y.data(), &one);
    EXPECT_TRUE(same_bits(y, y0));
    blasint piv[4];
    vec a = draw(16);
    // N is the first argument, hence -1. A routine that read only the low half would take N as 3,
    // accept it and complain of LDA = 1 with -4 instead.
    ref_dgesv(&n, &one, a.data(), &one, piv, y.data(), &one, &info);
    EXPECT_EQ(info, -1);
}

// What dgesv leaves: the factors in a, the solution in b, the pivots as row numbers from 1, and
// INFO.
struct solved {
    vec a, b;
    std::vector<blasint> piv;
    blasint info;
};

// A null f selects the reference routine. The inputs are copied, so both routines can be given the
// same a and b, and the caller can compare with the originals.
solved solve(const standin_fns* f, blasint n, blasint nrhs, const vec& a,
             blasint lda, const vec& b, blasint ldb)
{
    // The fill values cannot be results: pivots are 1 to n, and INFO is never as low as -99. The
    // extra entry guards the end of piv; with n = -1 the vector is simply empty.
    solved s{a, b, std::vector<blasint>(n + 1, -7), -99};
    (f ? f->dgesv : ref_dgesv)(&n, &nrhs, s.a.data(), &lda, s.piv.data(),
                               s.b.data(), &ldb, &s.info);
    return s;
}

// P*A = L*U from the factors and pivots that dgesv left (n x n, lda).
void expect_factors(const vec& a0, const solved& s, blasint n, blasint lda)
{
    // The swaps are applied one after another, in the order of the factorisation. Pivots 3, 3, 3
    // swap rows 0 and 2, then rows 1 and 2, then nothing.
    vec pa = a0;
    for (blasint i = 0; i < n; ++i) {
        blasint p = s.piv[i] - 1;
        // Column i takes its pivot from row i or below, as the rows above are finished. The checks
        // also keep the swap inside the matrix.
        ASSERT_GE(p, i);
        ASSERT_LT(p, n);
        for (blasint c = 0; c < n; ++c)
            std::swap(pa[i + c * lda], pa[p + c * lda]);
    }
    for (blasint i = 0; i < n; ++i)
        for (blasint j = 0; j < n; ++j) {
            // L and U share one array and L's unit diagonal is not stored, so l == i stands for 1.
            // Element (2,1) is L(2,0)*U(0,1) + L(2,1)*U(1,1); element (1,2) is L(1,0)*U(0,2) +
            // U(1,2).
            double v = 0;
            for (blasint l = 0; l <= std::min(i, j); ++l)
                v += (l == i ? 1.0 : s.a[i + l * lda]) * s.a[l + j * lda];
            EXPECT_NEAR(v, pa[i + j * lda], 1e-12 * n)
                << "(" << i << "," << j << ")";
        }
}

TEST(refblas, dgesv_random_matches_openblas)
{
    for (int trial = 0; trial < 60; ++trial) {
        blasint n = pick(1, 12), nrhs = pick(1, 3);
        blasint lda = n + pick(0, 2), ldb = n + pick(0, 2);
        vec a = draw(lda * n), b = draw(ldb * nrhs);
        solved r = solve(nullptr, n, nrhs, a, lda, b, ldb);
        solved o = solve(ob(), n, nrhs, a, lda, b, ldb);
        SCOPED_TRACE(testing::Message() << "n=" << n << " nrhs=" << nrhs);
        // Without INFO = 0 there would be no solution in B to compare, so the test stops here.
        ASSERT_EQ(r.info, 0);
        ASSERT_EQ(o.info, 0);
        // Random entries make a tie for the largest element unlikely, so rounding should not
        // change the choice and the pivots can be compared exactly.
        EXPECT_EQ(r.piv, o.piv);
        EXPECT_EQ(r.piv[n], -7) << "pivot written past N";
        expect_close(r.a, o.a, 1e-11, "factors");
        // A nearly singular matrix gives large solutions with large errors, so the tolerance grows
        // with the value: 1e-6 for an element of 1000.
        for (size_t i = 0; i < r.b.size(); ++i)
            EXPECT_NEAR(r.b[i], o.b[i], 1e-9 * std::max(1.0, fabs(o.b[i])))
                << i;
        // This check rests on the input alone and not on OpenBLAS's result.
        expect_factors(a, r, n, lda);
        // Padding rows keep their bits.
        for (blasint j = 0; j < nrhs; ++j)
            for (blasint i = n; i < ldb; ++i)
                EXPECT_EQ(r.b[i + j * ldb], b[i + j * ldb]);
    }
}

// Permutation matrices: the pivots undo the permutation, the solution is
// exact (a permutation of B) and the same bits as OpenBLAS's.
TEST(refblas, dgesv_permutation)
{
    for (blasint n : {1, 2, 3, 5, 8}) {
        std::vector<blasint> p(n);
        for (blasint i = 0; i < n; ++i)
            p[i] = i;
        std::shuffle(p.begin(), p.end(), gen);
        vec a(n * n, 0.0), b = draw(n);
        // With p = {2, 0, 1} and b = {5, 6, 7} the solution is {7, 5, 6}.
        for (blasint j = 0; j < n; ++j)
            a[p[j] + j * n] = 1.0;  // A e_j = e_p[j]: x[j] = b[p[j]]
        solved r = solve(nullptr, n, 1, a, n, b, n);
        solved o = solve(ob(), n, 1, a, n, b, n);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.piv, o.piv) << "n=" << n;
        // Each pivot is 1 and each multiplier 0, so nothing is rounded and the bits can be
        // compared.
        EXPECT_TRUE(same_bits(r.b, o.b)) << "n=" << n;
        for (blasint j = 0; j < n; ++j)
            EXPECT_EQ(r.b[j], b[p[j]]) << "n=" << n << " j=" << j;
    }
}

// An exactly zero pivot: INFO names its column, the factorisation runs to
// the end (same factors and pivots as OpenBLAS) and B keeps every bit.
TEST(refblas, dgesv_singular)
{
    // zero_col counts from 1, as INFO does; 0 asks for a matrix of zeros. A zero column stays
    // exactly zero during elimination, since swaps only reorder it and updates subtract multiples
    // of zero.
    struct {
        blasint n, zero_col;
    } g[] = {{1, 1}, {3, 1}, {4, 2}, {6, 6}, {7, 4}, {5, 0}};
    for (auto& t : g) {
        blasint n = t.n, nrhs = 2;
        vec a = draw(n * n), b = draw(n * nrhs);
        if (t.zero_col)
            for (blasint i = 0; i < n; ++i)
                a[i + (t.zero_col - 1) * n] = 0.0;
        else
            a.assign(n * n, 0.0);  // the zero matrix: INFO = 1, pivots 1..n
        solved r = solve(nullptr, n, nrhs, a, n, b, n);
        solved o = solve(ob(), n, nrhs, a, n, b, n);
        SCOPED_TRACE(testing::Message()
                     << "n=" << n << " zero column " << t.zero_col);
        // INFO reports the first zero pivot, so the zero matrix gives 1 although all its pivots
        // are zero.
        EXPECT_EQ(r.info, t.zero_col ? t.zero_col : 1);
        EXPECT_EQ(r.info, o.info);
        EXPECT_TRUE(same_bits(r.b, b)) << "B changed";
        EXPECT_EQ(r.piv, o.piv);
        expect_close(r.a, o.a, 1e-11, "factors");
        // The product still holds for a singular matrix, because the factorisation goes on past
        // the zero pivot; only the solve is left out.
        expect_factors(a, r, n, n);
    }
}

// Illegal arguments: INFO = -(position), nothing written; N = 0 does
// nothing and succeeds.
TEST(refblas, dgesv_arguments)
{
    // The last field is the expected INFO. N, NRHS, LDA and LDB are arguments 1, 2, 4 and 7, and
    // both leading dimensions must be at least 1 even when n is 0.
    struct {
        blasint n, nrhs, lda, ldb, info;
    } g[] = {
        {-1, 1, 1, 1, -1}, {2, -1, 2, 2, -2}, {3, 1, 2, 3, -4},
        {3, 1, 3, 2, -7},  {0, 1, 0, 1, -4},  {0, 1, 1, 0, -7},
        {0, 1, 1, 1, 0},   {0, 0, 1, 1, 0},   {2, 0, 2, 2, 0},
    };
    for (auto& t : g) {
        vec a = draw(16), b = draw(16);
        solved r = solve(nullptr, t.n, t.nrhs, a, t.lda, b, t.ldb);
        SCOPED_TRACE(testing::Message()
                     << "n=" << t.n << " nrhs=" << t.nrhs << " lda=" << t.lda
                     << " ldb=" << t.ldb);
        EXPECT_EQ(r.info, t.info);
        EXPECT_TRUE(same_bits(r.b, b));
        // The one row left out is n = 2 with no right-hand sides: A is still factored there and
        // its pivots are set, while B stays as it was.
        if (t.info != 0 || t.n == 0) {
            EXPECT_TRUE(same_bits(r.a, a));
            for (blasint p : r.piv)
                EXPECT_EQ(p, -7);
        }
    }
}

}  // namespace

// The BLAS and LAPACK routines as the plug-ins reach them: through our own
// declarations, by address, with 64-bit integers, into the stand-in
// libraries and on to their ILP64 backend.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "../common/blas.h"
#include "../standin/controls.h"
#include "helpers.h"

namespace {

const blasint sentinel = (blasint)0x7777777777777777LL;

// Column-major m x n product of op(a) (m x k) and b (k x n), naive loops.
vec naive_gemm(bool ta, const vec& a, const vec& b, size_t m, size_t n,
               size_t k)
{
    vec c(m * n, 0.0);
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < m; ++i)
            for (size_t l = 0; l < k; ++l)
                c[i + m * j] +=
                    (ta ? a[l + k * i] : a[i + m * l]) * b[l + k * j];
    return c;
}

vec seq(size_t count, double start, double step)
{
    vec v(count);
    for (size_t e = 0; e < count; ++e)
        v[e] = start + step * (double)e;
    return v;
}

class blas : public ::testing::Test
{
  protected:
    void SetUp() override { standin_blas_reset(); }
    void TearDown() override
    {
        standin_blas_dry(false);
        EXPECT_EQ(standin_blas_bad(), 0);
    }
};

TEST_F(blas, backend_is_ilp64_openblas)
{
    EXPECT_STREQ(standin_blas_backend(), "openblas64");
}

// With BETA = dzero the target's former contents (NaN here) are not read.
TEST_F(blas, zero_beta_ignores_nan_target)
{
    const size_t m = 3, n = 4, k = 5;
    vec a = seq(m * k, -1.0, 0.25), b = seq(k * n, 2.0, -0.5);
    vec c(m * n, NAN);
    F77(dgemm)(&cN, &cN, I(&m), I(&n), I(&k), &done, a.data(), I(&m), b.data(),
               I(&k), &dzero, c.data(), I(&m));
    vec want = naive_gemm(false, a, b, m, n, k);
    for (size_t e = 0; e < c.size(); ++e)
        EXPECT_DOUBLE_EQ(c[e], want[e]) << "dgemm element " << e;

    vec x = seq(n, 1.0, 1.0), y(m, NAN);
    F77(dgemv)(&cN, I(&m), I(&n), &done, want.data(), I(&m), x.data(), &ione,
               &dzero, y.data(), &ione);
    vec wy = naive_gemm(false, want, x, m, 1, n);
    for (size_t e = 0; e < m; ++e)
        EXPECT_DOUBLE_EQ(y[e], wy[e]) << "dgemv element " << e;
    EXPECT_EQ(standin_blas_count("dgemm"), 1);
    EXPECT_EQ(standin_blas_count("dgemv"), 1);
}

// An option is one character: the byte after the 'T' is not looked at.
TEST_F(blas, option_is_one_character)
{
    const size_t m = 2, n = 3, k = 4;
    const char tx[2] = {'T', 'X'};
    vec a = seq(k * m, 1.0, 1.0), b = seq(k * n, 0.5, 0.5), c(m * n, NAN);
    F77(dgemm)(tx, &cN, I(&m), I(&n), I(&k), &done, a.data(), I(&k), b.data(),
               I(&k), &dzero, c.data(), I(&m));
    vec want = naive_gemm(true, a, b, m, n, k);
    for (size_t e = 0; e < c.size(); ++e)
        EXPECT_DOUBLE_EQ(c[e], want[e]) << "element " << e;
}

// One variable as M, LDA and LDC gives what three variables give, and the
// routine leaves it as it was.
TEST_F(blas, one_variable_for_several_arguments)
{
    size_t m = 4, n = 3, k = 2;
    vec a = seq(m * k, -2.0, 0.75), b = seq(k * n, 1.0, -0.25);
    vec c1(m * n, NAN), c3(m * n, NAN);
    F77(dgemm)(&cN, &cN, I(&m), I(&n), I(&k), &done, a.data(), I(&m), b.data(),
               I(&k), &dzero, c1.data(), I(&m));
    size_t mm = 4, lda = 4, ldc = 4;
    F77(dgemm)(&cN, &cN, I(&mm), I(&n), I(&k), &done, a.data(), I(&lda),
               b.data(), I(&k), &dzero, c3.data(), I(&ldc));
    EXPECT_EQ(m, 4u);
    EXPECT_EQ(memcmp(c1.data(), c3.data(), c1.size() * sizeof(double)), 0);
    vec want = naive_gemm(false, a, b, m, n, k);
    for (size_t e = 0; e < c1.size(); ++e)
        EXPECT_DOUBLE_EQ(c1[e], want[e]) << "element " << e;
}

// Extents of 2^31 and more reach the routines unchanged (not carried out).
// The stand-in records the integers it was given; they are compared with
// literals, so that an integer narrowed anywhere on the way shows.
TEST_F(blas, large_extents_reach_the_routine)
{
    const size_t m = (size_t)1 << 31, n = ((size_t)1 << 32) + 5,
                 k = ((size_t)3 << 40) + 1;
    double dummy = 0;
    standin_blas_dry(true);
    F77(dgemm)(&cT, &cN, I(&m), I(&n), I(&k), &done, &dummy, I(&k), &dummy,
               I(&k), &dzero, &dummy, I(&m));
    EXPECT_EQ(standin_blas_last(0), 2147483648LL);
    EXPECT_EQ(standin_blas_last(1), 4294967301LL);
    EXPECT_EQ(standin_blas_last(2), 3298534883329LL);
    EXPECT_EQ(standin_blas_last(3), 3298534883329LL);
    EXPECT_EQ(standin_blas_last(4), 3298534883329LL);
    EXPECT_EQ(standin_blas_last(5), 2147483648LL);
    F77(dcopy)(I(&n), &dummy, &ione, &dummy, I(&m));
    EXPECT_EQ(standin_blas_last(0), 4294967301LL);
    EXPECT_EQ(standin_blas_last(1), 1LL);
    EXPECT_EQ(standin_blas_last(2), 2147483648LL);
    EXPECT_EQ(standin_blas_count("dgemm"), 1);
    EXPECT_EQ(standin_blas_count("dcopy"), 1);
}

// What the stand-in records: the last call's integers in order, 0 for a
// position that call did not have (dcopy has three after dgemm's six) and
// for any position out of range.
TEST_F(blas, last_integers_and_their_bounds)
{
    const size_t m = 2, n = 3, k = 4;
    vec a(8, 1.0), b(12, 1.0), c(6, 0.0);
    F77(dgemm)(&cN, &cN, I(&m), I(&n), I(&k), &done, a.data(), I(&m), b.data(),
               I(&k), &dzero, c.data(), I(&m));
    const long long after_dgemm[] = {2, 3, 4, 2, 4, 2, 0, 0};
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(standin_blas_last(p), after_dgemm[p]) << "position " << p;
    F77(dcopy)(I(&n), b.data(), &ione, c.data(), I(&m));
    const long long after_dcopy[] = {3, 1, 2, 0, 0, 0, 0, 0};
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(standin_blas_last(p), after_dcopy[p]) << "position " << p;
    for (int p : {-1, -8, 8, 9, 1 << 30})
        EXPECT_EQ(standin_blas_last(p), 0) << "position " << p;
}

// An illegal argument: INFO = -i for the first illegal argument i, as the
// reference routine reports it, the call counted as refused, and nothing
// else touched (A, the pivots, B).
TEST_F(blas, dgesv_illegal_arguments)
{
    const struct {
        blasint n, nrhs, lda, ldb, info;
    } cases[] = {
        {-1, 1, 1, 1, -1},  {2, -1, 2, 2, -2}, {3, 1, 2, 3, -4},
        {3, 1, 3, 2, -7},   {0, 1, 0, 1, -4},  {0, 1, 1, 0, -7},
        {-1, -1, 0, 0, -1}, {2, -1, 1, 1, -2}, {2, 1, 1, 1, -4},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "n=" << t.n << " nrhs=" << t.nrhs << " lda=" << t.lda
                     << " ldb=" << t.ldb);
        const vec a0 = seq(16, 1.0, 0.5), b0 = seq(8, -2.0, 0.25);
        vec a = a0, b = b0;
        blasint piv[4] = {sentinel, sentinel, sentinel, sentinel};
        blasint info = sentinel;
        standin_blas_reset();
        F77(dgesv)(&t.n, &t.nrhs, a.data(), &t.lda, piv, b.data(), &t.ldb,
                   &info);
        EXPECT_EQ(info, t.info);
        EXPECT_EQ(standin_blas_count("dgesv"), 1);
        EXPECT_EQ(standin_blas_bad(), 1);
        EXPECT_TRUE(same_bits(a, a0));
        EXPECT_TRUE(same_bits(b, b0));
        for (blasint p : piv)
            EXPECT_EQ(p, sentinel);
    }
    standin_blas_reset();
}

// An exactly singular matrix: INFO > 0 (the full 64-bit value) and B as it
// was. Rows (1, 2) and (2, 4): elimination gives an exact zero in U(2, 2).
TEST_F(blas, dgesv_singular_keeps_b)
{
    const size_t n = 2;
    vec a = {1, 2, 2, 4}, b = {5, -7};
    blasint piv[2] = {sentinel, sentinel}, info = sentinel;
    F77(dgesv)(I(&n), &ione, a.data(), I(&n), piv, b.data(), I(&n), &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(b[1], -7);
    EXPECT_EQ(standin_blas_count("dgesv"), 1);
}

// The pivots and INFO come back as whole 8-byte integers: a library with
// 32-bit integers would write only half of each (and pack the pivots).
// Rows (0, 0, 1), (1, 0, 0), (0, 1, 0): pivots 2, 3, 3.
TEST_F(blas, dgesv_pivots_are_64_bit)
{
    const size_t n = 3;
    vec a = {0, 1, 0, 0, 0, 1, 1, 0, 0}, b = {7, 8, 9};
    blasint piv[4] = {sentinel, sentinel, sentinel, sentinel};
    blasint info = sentinel;
    F77(dgesv)(I(&n), &ione, a.data(), I(&n), piv, b.data(), I(&n), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(piv[0], 2);
    EXPECT_EQ(piv[1], 3);
    EXPECT_EQ(piv[2], 3);
    EXPECT_EQ(piv[3], sentinel) << "written past the pivot array";
    // y with y2 = 7, y0 = 8, y1 = 9.
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[1], 9);
    EXPECT_EQ(b[2], 7);
}

// N = 0 copies nothing. An N that is negative as a 64-bit value but 3 in
// its low 32 bits also copies nothing, as only a 64-bit reading gives.
TEST_F(blas, dcopy_counts_are_64_bit)
{
    const vec x = {1, 2, 3, 4};
    vec y(4, -1.0);
    const size_t zero = 0;
    F77(dcopy)(I(&zero), x.data(), &ione, y.data(), &ione);
    const blasint neg = (blasint)0xffffffff00000003ULL;
    F77(dcopy)(&neg, x.data(), &ione, y.data(), &ione);
    for (size_t e = 0; e < y.size(); ++e)
        EXPECT_EQ(y[e], -1.0) << "element " << e;
    const size_t three = 3;
    F77(dcopy)(I(&three), x.data(), &ione, y.data(), &ione);
    EXPECT_EQ(y[2], 3);
    EXPECT_EQ(y[3], -1);
    EXPECT_EQ(standin_blas_count("dcopy"), 3);
}

}  // namespace

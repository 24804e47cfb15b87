// Independent references for the tests: the closed forms as naive loops.
#ifndef REFERENCE_H
#define REFERENCE_H

#include <math.h>
#include <stddef.h>

#include <vector>

// Y(k, a, c) = sum over i, r, p, s of x(r,i,k) XAX1(r,p,s) C(s,i,c) x(p,i,a),
// returned as rx2*rx2*rc2 values in column-major order.
static inline std::vector<double> ref_tarvel(const double* xax1,
                                             const double* c, const double* x,
                                             size_t rx1, size_t rc1, size_t n,
                                             size_t rc2, size_t rx2)
{
    std::vector<double> y(rx2 * rx2 * rc2, 0.0);
    for (size_t cc = 0; cc < rc2; ++cc)
        for (size_t a = 0; a < rx2; ++a)
            for (size_t k = 0; k < rx2; ++k) {
                double sum = 0;
                for (size_t i = 0; i < n; ++i)
                    for (size_t s = 0; s < rc1; ++s)
                        for (size_t p = 0; p < rx1; ++p)
                            for (size_t r = 0; r < rx1; ++r)
                                sum += x[r + rx1 * (i + n * k)] *
                                       xax1[r + rx1 * (p + rx1 * s)] *
                                       c[s + rc1 * (i + n * cc)] *
                                       x[p + rx1 * (i + n * a)];
                y[k + rx2 * (a + rx2 * cc)] = sum;
            }
    return y;
}

// Solves the n x n system a*y = b (a column-major, destroyed) by Gaussian
// elimination with partial pivoting, the pivot being the first element of
// largest magnitude in its column. Returns 0, or the column (from 1) of the
// first pivot that is exactly zero, leaving b as it was; that is the first
// column that depends on those before it, which LAPACK reports in INFO.
static inline size_t ref_solve(std::vector<double> a, size_t n, double* b)
{
    std::vector<double> y(b, b + n);
    for (size_t col = 0; col < n; ++col) {
        size_t piv = col;
        for (size_t r = col + 1; r < n; ++r)
            if (fabs(a[r + n * col]) > fabs(a[piv + n * col]))
                piv = r;
        if (a[piv + n * col] == 0.0)
            return col + 1;
        if (piv != col) {
            for (size_t j = 0; j < n; ++j) {
                double t = a[col + n * j];
                a[col + n * j] = a[piv + n * j];
                a[piv + n * j] = t;
            }
            double t = y[col];
            y[col] = y[piv];
            y[piv] = t;
        }
        for (size_t r = col + 1; r < n; ++r) {
            double f = a[r + n * col] / a[col + n * col];
            for (size_t j = col; j < n; ++j)
                a[r + n * j] -= f * a[col + n * j];
            y[r] -= f * y[col];
        }
    }
    for (size_t col = n; col-- > 0;) {
        double sum = y[col];
        for (size_t j = col + 1; j < n; ++j)
            sum -= a[col + n * j] * y[j];
        y[col] = sum / a[col + n * col];
    }
    for (size_t r = 0; r < n; ++r)
        b[r] = y[r];
    return 0;
}

// The block solve: block j = a + q1*b solves A_j y = rhs(j*rx1 ...), with
// A_j = sum over s of CXC2(s, j) XAX1(:, :, s); an exactly singular block
// keeps its right-hand side. info, when given, receives each block's
// outcome as ref_solve reports it.
static inline std::vector<double>
ref_kemrin(const double* xax1, const double* cxc2, const double* rhs,
           size_t rx1, size_t rc1, size_t q1, size_t q2,
           std::vector<double>* info = nullptr)
{
    std::vector<double> y(rhs, rhs + rx1 * q1 * q2);
    if (info)
        info->assign(q1 * q2, 0.0);
    for (size_t j = 0; j < q1 * q2; ++j) {
        std::vector<double> a(rx1 * rx1, 0.0);
        for (size_t s = 0; s < rc1; ++s)
            for (size_t e = 0; e < rx1 * rx1; ++e)
                a[e] += cxc2[s + rc1 * j] * xax1[e + rx1 * rx1 * s];
        const size_t r = ref_solve(a, rx1, y.data() + j * rx1);
        if (info)
            (*info)[j] = (double)r;
    }
    return y;
}

#endif

// The reference routines as straight loops, in the order of operations of
// the published reference BLAS and LAPACK (unblocked: dgesv factorises
// column by column as dgetf2 does), so that any build of this file gives
// the same bits. An illegal argument makes a routine return untouched;
// dgesv also reports it in INFO.
#include "refblas.h"

#include <float.h>
#include <math.h>

namespace {

bool is(char c, char upper) { return c == upper || c == upper + 32; }
bool trans_ok(char c) { return is(c, 'N') || is(c, 'T') || is(c, 'C'); }
blasint max1(blasint v) { return v > 1 ? v : 1; }

// Offset of the first element visited along a vector of n elements with
// increment inc (a negative increment runs from the far end).
blasint start(blasint n, blasint inc) { return inc < 0 ? (1 - n) * inc : 0; }

}  // namespace

void ref_dcopy(const blasint* n, const double* x, const blasint* incx,
               double* y, const blasint* incy)
{
    const blasint nn = *n, ix = *incx, iy = *incy;
    if (nn <= 0)
        return;
    blasint jx = start(nn, ix), jy = start(nn, iy);
    for (blasint i = 0; i < nn; ++i, jx += ix, jy += iy)
        y[jy] = x[jx];
}

void ref_daxpy(const blasint* n, const double* alpha, const double* x,
               const blasint* incx, double* y, const blasint* incy)
{
    const blasint nn = *n, ix = *incx, iy = *incy;
    const double da = *alpha;
    if (nn <= 0 || da == 0.0)
        return;
    blasint jx = start(nn, ix), jy = start(nn, iy);
    for (blasint i = 0; i < nn; ++i, jx += ix, jy += iy)
        y[jy] = y[jy] + da * x[jx];
}

namespace {

// C(:, j) := beta * C(:, j), written without reading C when beta is 0.
void scale_col(double* c, blasint m, double beta)
{
    if (beta == 0.0)
        for (blasint i = 0; i < m; ++i)
            c[i] = 0.0;
    else if (beta != 1.0)
        for (blasint i = 0; i < m; ++i)
            c[i] = beta * c[i];
}

}  // namespace

void ref_dgemm(const char* transa, const char* transb, const blasint* m,
               const blasint* n, const blasint* k, const double* alpha,
               const double* a, const blasint* lda, const double* b,
               const blasint* ldb, const double* beta, double* c,
               const blasint* ldc)
{
    const bool nota = is(*transa, 'N'), notb = is(*transb, 'N');
    const blasint mm = *m, nn = *n, kk = *k, la = *lda, lb = *ldb, lc = *ldc;
    const double al = *alpha, be = *beta;
    const blasint rowa = nota ? mm : kk, rowb = notb ? kk : nn;
    if (!trans_ok(*transa) || !trans_ok(*transb) || mm < 0 || nn < 0 ||
        kk < 0 || la < max1(rowa) || lb < max1(rowb) || lc < max1(mm))
        return;
    if (mm == 0 || nn == 0 || ((al == 0.0 || kk == 0) && be == 1.0))
        return;

    if (al == 0.0) {
        for (blasint j = 0; j < nn; ++j)
            scale_col(c + j * lc, mm, be);
        return;
    }

    for (blasint j = 0; j < nn; ++j) {
        double* cj = c + j * lc;
        if (nota) {
            // C(:, j) += alpha * op(B)(l, j) * A(:, l), l = 0 .. K-1.
            scale_col(cj, mm, be);
            for (blasint l = 0; l < kk; ++l) {
                const double temp = al * (notb ? b[l + j * lb] : b[j + l * lb]);
                const double* acol = a + l * la;
                for (blasint i = 0; i < mm; ++i)
                    cj[i] = cj[i] + temp * acol[i];
            }
        } else {
            // C(i, j) = alpha * A(:, i)' * op(B)(:, j) + beta * C(i, j).
            for (blasint i = 0; i < mm; ++i) {
                const double* ai = a + i * la;
                double temp = 0.0;
                for (blasint l = 0; l < kk; ++l)
                    temp = temp + ai[l] * (notb ? b[l + j * lb] : b[j + l * lb]);
                cj[i] = be == 0.0 ? al * temp : al * temp + be * cj[i];
            }
        }
    }
}

void ref_dgemv(const char* trans, const blasint* m, const blasint* n,
               const double* alpha, const double* a, const blasint* lda,
               const double* x, const blasint* incx, const double* beta,
               double* y, const blasint* incy)
{
    const blasint mm = *m, nn = *n, la = *lda, ix = *incx, iy = *incy;
    const double al = *alpha, be = *beta;
    if (!trans_ok(*trans) || mm < 0 || nn < 0 || la < max1(mm) || ix == 0 ||
        iy == 0)
        return;
    if (mm == 0 || nn == 0 || (al == 0.0 && be == 1.0))
        return;

    const bool notr = is(*trans, 'N');
    const blasint lenx = notr ? nn : mm, leny = notr ? mm : nn;
    const blasint kx = start(lenx, ix), ky = start(leny, iy);

    // y := beta * y, written without reading y when beta is 0.
    if (be != 1.0)
        for (blasint i = 0, jy = ky; i < leny; ++i, jy += iy)
            y[jy] = be == 0.0 ? 0.0 : be * y[jy];
    if (al == 0.0)
        return;

    if (notr) {
        for (blasint j = 0, jx = kx; j < nn; ++j, jx += ix) {
            const double temp = al * x[jx];
            const double* aj = a + j * la;
            for (blasint i = 0, jy = ky; i < mm; ++i, jy += iy)
                y[jy] = y[jy] + temp * aj[i];
        }
    } else {
        for (blasint j = 0, jy = ky; j < nn; ++j, jy += iy) {
            const double* aj = a + j * la;
            double temp = 0.0;
            for (blasint i = 0, jx = kx; i < mm; ++i, jx += ix)
                temp = temp + aj[i] * x[jx];
            y[jy] = y[jy] + al * temp;
        }
    }
}

namespace {

// LU factorisation of the n x n matrix a with partial pivoting, column by
// column: pivot on the first element of largest magnitude, swap whole rows,
// scale the column below the pivot, update the trailing matrix. Returns
// the first column with an exactly zero pivot (from 1), or 0; the
// factorisation goes on past it.
blasint getf2(blasint n, double* a, blasint lda, blasint* ipiv)
{
    blasint info = 0;
    for (blasint j = 0; j < n; ++j) {
        double* aj = a + j * lda;
        blasint p = j;
        double big = fabs(aj[j]);
        for (blasint i = j + 1; i < n; ++i)
            if (fabs(aj[i]) > big) {
                big = fabs(aj[i]);
                p = i;
            }
        ipiv[j] = p + 1;

        if (aj[p] != 0.0) {
            if (p != j)
                for (blasint c = 0; c < n; ++c) {
                    const double t = a[j + c * lda];
                    a[j + c * lda] = a[p + c * lda];
                    a[p + c * lda] = t;
                }
            if (fabs(aj[j]) >= DBL_MIN) {
                const double r = 1.0 / aj[j];
                for (blasint i = j + 1; i < n; ++i)
                    aj[i] = r * aj[i];
            } else {
                for (blasint i = j + 1; i < n; ++i)
                    aj[i] = aj[i] / aj[j];
            }
        } else if (info == 0) {
            info = j + 1;
        }

        // A(j+1:, j+1:) -= A(j+1:, j) * A(j, j+1:); a zero multiplier row
        // entry leaves its column alone.
        for (blasint c = j + 1; c < n; ++c) {
            double* ac = a + c * lda;
            if (ac[j] != 0.0) {
                const double temp = -ac[j];
                for (blasint i = j + 1; i < n; ++i)
                    ac[i] = ac[i] + aj[i] * temp;
            }
        }
    }
    return info;
}

// B := U \ (L \ (P * B)) with the factors left by getf2.
void getrs(blasint n, blasint nrhs, const double* a, blasint lda,
           const blasint* ipiv, double* b, blasint ldb)
{
    for (blasint i = 0; i < n; ++i) {
        const blasint p = ipiv[i] - 1;
        if (p != i)
            for (blasint c = 0; c < nrhs; ++c) {
                const double t = b[i + c * ldb];
                b[i + c * ldb] = b[p + c * ldb];
                b[p + c * ldb] = t;
            }
    }
    for (blasint c = 0; c < nrhs; ++c) {
        double* bc = b + c * ldb;
        // Unit lower triangle, forwards.
        for (blasint k = 0; k < n; ++k)
            if (bc[k] != 0.0)
                for (blasint i = k + 1; i < n; ++i)
                    bc[i] = bc[i] - bc[k] * a[i + k * lda];
        // Upper triangle, backwards.
        for (blasint k = n - 1; k >= 0; --k)
            if (bc[k] != 0.0) {
                bc[k] = bc[k] / a[k + k * lda];
                for (blasint i = 0; i < k; ++i)
                    bc[i] = bc[i] - bc[k] * a[i + k * lda];
            }
    }
}

}  // namespace

void ref_dgesv(const blasint* n, const blasint* nrhs, double* a,
               const blasint* lda, blasint* ipiv, double* b,
               const blasint* ldb, blasint* info)
{
    const blasint nn = *n, nr = *nrhs;
    if (nn < 0)
        *info = -1;
    else if (nr < 0)
        *info = -2;
    else if (*lda < max1(nn))
        *info = -4;
    else if (*ldb < max1(nn))
        *info = -7;
    else
        *info = getf2(nn, a, *lda, ipiv);
    if (*info == 0 && nn > 0 && nr > 0)
        getrs(nn, nr, a, *lda, ipiv, b, *ldb);
}

#include "tarvel_kernel.h"

#include <stdlib.h>

#include "../common/blas.h"
#include "../common/sizes.h"

static mwSize maxof(mwSize a, mwSize b) { return a > b ? a : b; }

// With a zero rx1, rc1 or rx2, or no slices, every sum is empty or there is
// no output element: nothing to compute, and no BLAS call may see a zero
// leading dimension.
static bool has_work(mwSize rx1, mwSize rc1, mwSize n, mwSize rx2)
{
    return n != 0 && rx1 != 0 && rc1 != 0 && rx2 != 0;
}

// Scratch doubles per work buffer: enough for x_i' * XAX1 (rx2*rx1*rc1),
// its product with C_i (rx2*rx1*rc2) and the slice result (rx2*rx2*rc2).
static mwSize scratch(mwSize rx1, mwSize rc1, mwSize rc2, mwSize rx2)
{
    return rx2 * maxof(rx1, rx2) * maxof(rc1, rc2);
}

bool tarvel_fits(mwSize rx1, mwSize rc1, mwSize n, mwSize rc2, mwSize rx2)
{
    mwSize rows, count, t;
    if (!mulfit(rx2, rx2, &rows) || !mulfit3(rows, rc2, 1, &count))
        return false;
    if (!has_work(rx1, rc1, n, rx2))
        return true;
    return mulfit3(n, rx1, rx2, &t) && mulfit3(n, rc1, rc2, &t) &&
           mulfit3(rx2, maxof(rx1, rx2), maxof(rc1, rc2), &t);
}

// malloc of count doubles; a zero count still gives a pointer to free.
static double* take(mwSize count)
{
    return (double*)malloc((count ? count : 1) * sizeof(double));
}

// A count of doubles rounded up to whole 64-byte lines.
static mwSize lines(mwSize count) { return (count + 7) / 8 * 8; }

// Scratch up to this many doubles (256 KiB) is taken as one block.
static const mwSize one_block = 32768;

// Gathers the n slices z(:, i, :) of a d1 x n x d3 array into contiguous
// d1 x d3 matrices, slice i from element i*d1*d3 of the store.
static void gather(const double* z, mwSize d1, mwSize n, mwSize d3,
                   double* store)
{
    for (mwSize i = 0; i < n; ++i)
        for (mwSize k = 0; k < d3; ++k)
            dcopy(I(d1), z + d1 * (i + n * k), &ione,
                  store + (i * d3 + k) * d1, &ione);
}

// Adds the contribution of one slice to y, through the work buffers w1, w2.
static void slice(const double* xax1, const double* ci, const double* xi,
                  mwSize rx1, mwSize rc1, mwSize rc2, mwSize rx2, double* w1,
                  double* w2, double* y)
{
    mwSize m;

    // w1 = xi' * XAX1, rx2 x (rx1*rc1): element (k, p, s).
    m = rx1 * rc1;
    dgemm(&cT, &cN, I(rx2), I(m), I(rx1), &done, xi, I(rx1), xax1, I(rx1),
          &dzero, w1, I(rx2));

    // w2 = w1 * ci, (rx2*rx1) x rc2: element (k, p, c).
    m = rx1 * rx2;
    dgemm(&cN, &cN, I(m), I(rc2), I(rc1), &done, w1, I(m), ci, I(rc1),
          &dzero, w2, I(m));

    // w1 = transpose of w2 as rx2 x (rx1*rc2): element (p, c, k).
    m = rx1 * rc2;
    for (mwSize j = 0; j < rx2; ++j)
        dcopy(I(m), w2 + j, I(rx2), w1 + j * m, &ione);

    // w2 = xi' * w1, rx2 x (rc2*rx2): element (a, c, k).
    m = rx2 * rc2;
    dgemm(&cT, &cN, I(rx2), I(m), I(rx1), &done, xi, I(rx1), w1, I(rx1),
          &dzero, w2, I(rx2));

    // w1 = transpose of w2 as (rx2*rc2) x rx2: element (k, a, c).
    for (mwSize j = 0; j < rx2; ++j)
        dcopy(I(m), w2 + j * m, &ione, w1 + j, I(rx2));

    m = rx2 * rx2 * rc2;
    daxpy(I(m), &done, w1, &ione, y, &ione);
}

int tarvel_kernel(const double* xax1, const double* c, const double* x,
                  mwSize rx1, mwSize rc1, mwSize n, mwSize rc2, mwSize rx2,
                  double* y)
{
    if (!has_work(rx1, rc1, n, rx2))
        return 0;

    const mwSize xs = rx1 * rx2, cs = rc1 * rc2;
    const mwSize s = scratch(rx1, rc1, rc2, rx2);

    // Small scratch is one block holding the x store, the C store and the
    // two work buffers, each a whole number of 64-byte lines from its start:
    // one malloc and one free instead of four, which makes small calls
    // measurably cheaper. Larger scratch stays four blocks, each of which the
    // C library can keep on its heap from call to call; one block beyond its
    // mmap threshold would come as fresh pages, faulted in on every call.
    // (Each count is at most maxcount, so the sum cannot wrap.)
    const mwSize nx = lines(n * xs), nc = lines(n * cs), ns = lines(s);
    const bool one = nx + nc + 2 * ns <= one_block;
    double* xst = take(one ? nx + nc + 2 * ns : n * xs);
    double* cst = one ? nullptr : take(n * cs);
    double* w1 = one ? nullptr : take(s);
    double* w2 = one ? nullptr : take(s);
    int status = 0;
    if (one && xst) {
        cst = xst + nx;
        w1 = cst + nc;
        w2 = w1 + ns;
    }
    if (xst && cst && w1 && w2) {
        gather(x, rx1, n, rx2, xst);
        gather(c, rc1, n, rc2, cst);
        for (mwSize i = 0; i < n; ++i)
            slice(xax1, cst + i * cs, xst + i * xs, rx1, rc1, rc2, rx2, w1,
                  w2, y);
    } else {
        status = -1;
    }
    if (!one) {
        free(w1);
        free(w2);
        free(cst);
    }
    free(xst);
    return status;
}

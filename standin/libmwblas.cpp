// Stand-in for the host's BLAS library: the four BLAS routines under the
// names the plug-ins bind to, each counted and checked for the arguments the
// BLAS standard forbids (a refused call computes nothing, as after the
// standard's error handler), then carried out by the backend.
#include <string.h>

#include "blas_backend.h"
#include "controls.h"

namespace {

// Counters, dry mode and last arguments belong to the calling thread: calls made on a pool thread
// do not show on the thread that started it.
thread_local long counts[standin_routines];
thread_local long bad;
thread_local bool dry;
thread_local blasint last[8];

// In the order of the routine enum, because the index of a name found here is used directly on
// counts.
const char* names[standin_routines] = {"dcopy", "dgemm", "daxpy", "dgemv",
                                       "dgesv"};

bool trans_ok(char t)
{
    return t == 'N' || t == 'n' || t == 'T' || t == 't' || t == 'C' || t == 'c';
}

// The least leading dimension allowed for v rows: 1 even when there are none.
blasint max1(blasint v) { return v > 1 ? v : 1; }

}  // namespace

extern "C" {

// A call is counted and its arguments kept even when it is refused or dry mode is on; only the
// result tells the caller whether to compute.
bool standin_blas_note(int routine, bool illegal, int nint, const blasint* ints)
{
    ++counts[routine];
    // Positions past nint are cleared, so the six values of a dgemm do not linger behind the three
    // of a later dcopy. At most eight are kept.
    for (int k = 0; k < 8; ++k)
        last[k] = k < nint ? ints[k] : 0;
    if (illegal)
        ++bad;
    return !illegal && !dry;
}

long standin_blas_count(const char* routine)
{
    for (int r = 0; r < standin_routines; ++r)
        if (strcmp(routine, names[r]) == 0)
            return counts[r];
    // An unknown name gives -1, which a routine that was not called (0) cannot be mistaken for.
    return -1;
}

long standin_blas_bad(void) { return bad; }
void standin_blas_dry(bool on) { dry = on; }
// 0 for a position the last call did not have, or one out of range.
blasint standin_blas_last(int k) { return k >= 0 && k < 8 ? last[k] : 0; }
const char* standin_blas_backend(void) { return standin_backend()->name; }

// Dry mode and the last arguments survive a reset; dry mode has to be turned off by its own call.
void standin_blas_reset(void)
{
    memset(counts, 0, sizeof counts);
    bad = 0;
}

void F77(dcopy)(const blasint* n, const double* x, const blasint* incx, double* y,
           const blasint* incy)
{
    // No argument of dcopy is refused, not even a negative n or a zero increment; such calls reach
    // the backend.
    blasint v[3] = {*n, *incx, *incy};
    if (standin_blas_note(standin_dcopy, false, 3, v))
        standin_backend()->dcopy(n, x, incx, y, incy);
}

void F77(daxpy)(const blasint* n, const double* alpha, const double* x,
           const blasint* incx, double* y, const blasint* incy)
{
    blasint v[3] = {*n, *incx, *incy};
    if (standin_blas_note(standin_daxpy, false, 3, v))
        standin_backend()->daxpy(n, alpha, x, incx, y, incy);
}

void F77(dgemm)(const char* transa, const char* transb, const blasint* m,
           const blasint* n, const blasint* k, const double* alpha,
           const double* a, const blasint* lda, const double* b,
           const blasint* ldb, const double* beta, double* c,
           const blasint* ldc)
{
    bool ta = *transa != 'N' && *transa != 'n';
    bool tb = *transb != 'N' && *transb != 'n';
    // Rows of A and B as stored, which is what lda and ldb must cover. With transa 'T', m = 2 and
    // k = 5, A is stored 5 x 2 and lda must be at least 5; with 'N' it is 2 x 5 and 2 is enough.
    blasint rowa = ta ? *k : *m, rowb = tb ? *n : *k;
    bool illegal = !trans_ok(*transa) || !trans_ok(*transb) || *m < 0 ||
                   *n < 0 || *k < 0 || *lda < max1(rowa) ||
                   *ldb < max1(rowb) || *ldc < max1(*m);
    blasint v[6] = {*m, *n, *k, *lda, *ldb, *ldc};
    if (standin_blas_note(standin_dgemm, illegal, 6, v))
        standin_backend()->dgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb,
                                 beta, c, ldc);
}

void F77(dgemv)(const char* trans, const blasint* m, const blasint* n,
           const double* alpha, const double* a, const blasint* lda,
           const double* x, const blasint* incx, const double* beta,
           double* y, const blasint* incy)
{
    // A is stored m x n whether transposed or not, so lda is held against m alone. Unlike in dcopy
    // and daxpy, a zero increment is refused.
    bool illegal = !trans_ok(*trans) || *m < 0 || *n < 0 ||
                   *lda < max1(*m) || *incx == 0 || *incy == 0;
    blasint v[5] = {*m, *n, *lda, *incx, *incy};
    if (standin_blas_note(standin_dgemv, illegal, 5, v))
        standin_backend()->dgemv(trans, m, n, alpha, a, lda, x, incx, beta, y,
                                 incy);
}
}

// Binding of the BLAS and LAPACK routines the kernels use, and the pool of
// constants whose addresses the calls pass. Every argument goes by address
// and every integer is 64 bits wide (the ILP64 interface).
#ifndef BLAS_H
#define BLAS_H

#include <stddef.h>
#include <stdint.h>

#include "mex_api.h"

typedef int64_t blasint;

// The symbol of routine name on this platform: Linux binds the Fortran
// names with one trailing underscore, Windows imports the bare names from
// the host's DLLs.
#ifndef _WIN32
#define F77(name) name##_
#define BLAS_API
#elif defined(BLAS_BUILD)
#define F77(name) name
#define BLAS_API __declspec(dllexport)
#else
#define F77(name) name
#define BLAS_API __declspec(dllimport)
#endif

extern "C" {
BLAS_API void F77(dcopy)(const blasint* n, const double* x, const blasint* incx,
                         double* y, const blasint* incy);
BLAS_API void F77(daxpy)(const blasint* n, const double* alpha, const double* x,
                         const blasint* incx, double* y, const blasint* incy);
BLAS_API void F77(dgemm)(const char* transa, const char* transb,
                         const blasint* m, const blasint* n, const blasint* k,
                         const double* alpha, const double* a,
                         const blasint* lda, const double* b,
                         const blasint* ldb, const double* beta, double* c,
                         const blasint* ldc);
BLAS_API void F77(dgemv)(const char* trans, const blasint* m, const blasint* n,
                         const double* alpha, const double* a,
                         const blasint* lda, const double* x,
                         const blasint* incx, const double* beta, double* y,
                         const blasint* incy);
BLAS_API void F77(dgesv)(const blasint* n, const blasint* nrhs, double* a,
                         const blasint* lda, blasint* ipiv, double* b,
                         const blasint* ldb, blasint* info);
}

// An extent (unsigned 64-bit) handed over as a BLAS integer: the routine
// reads the same 8 bytes as signed, the same number below 2^63. Only the
// address of an extent variable is accepted, so that nothing narrower can
// be passed by mistake.
static_assert(sizeof(mwSize) == sizeof(blasint),
              "an extent must have the width of a BLAS integer");

static inline const blasint* I(const mwSize* v)
{
    return reinterpret_cast<const blasint*>(v);
}

// The constant pool. Internal to each plug-in; a constant that a plug-in
// never passes is not emitted into it.
static const double done = 1.0;
static const double dzero = 0.0;
static const blasint ione = 1;
static const char cN = 'N';
static const char cT = 'T';

#endif

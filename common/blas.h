// Binding of the BLAS and LAPACK routines the kernels use, and the pool of
// constants whose addresses the calls pass. Every argument goes by address.
//
// The integers are those of the host's libraries: 64 bits wide for MATLAB's
// (the ILP64 interface), and in the GNU Octave build (OCTAVE_MEX) the width
// of Octave's own Fortran integer, which its BLAS and LAPACK take.
#ifndef BLAS_H
#define BLAS_H

#include <stddef.h>
#include <stdint.h>

#ifdef OCTAVE_MEX
#include <octave/octave-config.h>
#if OCTAVE_SIZEOF_F77_INT_TYPE == 4
#define BLAS_INT32
#elif OCTAVE_SIZEOF_F77_INT_TYPE != 8
#error "Octave's Fortran integer is neither 32 nor 64 bits wide"
#endif
#endif

// blasint is the routines' integer; bsize, the unsigned integer of the same
// width, holds the extents and counts a kernel hands them, each checked
// beforehand to be at most blas_max.
#ifdef BLAS_INT32
typedef int32_t blasint;
typedef uint32_t bsize;
static const uint64_t blas_max = INT32_MAX;
#else
typedef int64_t blasint;
typedef uint64_t bsize;
static const uint64_t blas_max = INT64_MAX;
#endif

// The symbol of routine name on this platform: the Fortran names with one
// trailing underscore, except for MATLAB on Windows, which exports the bare
// names from its DLLs.
#if !defined(_WIN32) || defined(OCTAVE_MEX)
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

// An extent or count handed over as a BLAS integer: the routine reads the
// same bytes as signed, the same number up to blas_max. Only the address of
// a bsize variable is accepted, so that nothing of another width can be
// passed by mistake.
static_assert(sizeof(bsize) == sizeof(blasint),
              "a count must have the width of a BLAS integer");

static inline const blasint* I(const bsize* v)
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

// A small reference BLAS and LAPACK: the five routines the plug-ins call,
// with 64-bit integers and the published reference semantics, as plain
// loops. The backend of the stand-in libraries where no ILP64 OpenBLAS
// exists (Windows), and a second flavour of them on Linux, so that both
// platforms can run the same arithmetic in the same order.
#ifndef REFBLAS_H
#define REFBLAS_H

#include "../common/blas.h"

// Y := X, element by element along the increments.
void ref_dcopy(const blasint* n, const double* x, const blasint* incx,
               double* y, const blasint* incy);

// Y := ALPHA*X + Y.
void ref_daxpy(const blasint* n, const double* alpha, const double* x,
               const blasint* incx, double* y, const blasint* incy);

// C := ALPHA*op(A)*op(B) + BETA*C, op given by "N" or "T" ("C" reads as
// "T"). With BETA = 0, C is written without being read.
void ref_dgemm(const char* transa, const char* transb, const blasint* m,
               const blasint* n, const blasint* k, const double* alpha,
               const double* a, const blasint* lda, const double* b,
               const blasint* ldb, const double* beta, double* c,
               const blasint* ldc);

// Y := ALPHA*op(A)*X + BETA*Y, A an M x N matrix. With BETA = 0, Y is
// written without being read.
void ref_dgemv(const char* trans, const blasint* m, const blasint* n,
               const double* alpha, const double* a, const blasint* lda,
               const double* x, const blasint* incx, const double* beta,
               double* y, const blasint* incy);

// Solves A*X = B by LU factorisation with partial pivoting (row
// interchanges). A receives L and U, IPIV the pivot rows counted from 1.
// INFO = -i for an illegal argument i (nothing touched), i > 0 when
// U(i, i) is exactly zero (factorisation completed, B unchanged), else 0.
void ref_dgesv(const blasint* n, const blasint* nrhs, double* a,
               const blasint* lda, blasint* ipiv, double* b,
               const blasint* ldb, blasint* info);

#endif

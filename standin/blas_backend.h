// The implementation behind the stand-in BLAS and LAPACK: Debian's ILP64
// OpenBLAS, loaded privately so that its names never enter the global
// scope, or (built with STANDIN_REFBLAS) our own reference routines.
#ifndef BLAS_BACKEND_H
#define BLAS_BACKEND_H

#include "../common/blas.h"

struct standin_fns {
    void (*dcopy)(const blasint*, const double*, const blasint*, double*,
                  const blasint*);
    void (*daxpy)(const blasint*, const double*, const double*,
                  const blasint*, double*, const blasint*);
    void (*dgemm)(const char*, const char*, const blasint*, const blasint*,
                  const blasint*, const double*, const double*,
                  const blasint*, const double*, const blasint*,
                  const double*, double*, const blasint*);
    void (*dgemv)(const char*, const blasint*, const blasint*, const double*,
                  const double*, const blasint*, const double*,
                  const blasint*, const double*, double*, const blasint*);
    void (*dgesv)(const blasint*, const blasint*, double*, const blasint*,
                  blasint*, double*, const blasint*, blasint*);
    const char* name;
};

const standin_fns* standin_backend(void);

#endif

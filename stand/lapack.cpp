// Stand-in for the host's LAPACK library: dgesv, counted and checked like
// the stand-in BLAS routines, then carried out by the backend.
#include "backend.h"
#include "sx.h"

extern "C" void dgesv(const blasint* n, const blasint* nrhs, double* a,
                      const blasint* lda, blasint* ipiv, double* b,
                      const blasint* ldb, blasint* info)
{
    bool illegal = *n < 0 || *nrhs < 0 || *lda < (*n > 1 ? *n : 1) ||
                   *ldb < (*n > 1 ? *n : 1);
    blasint v[4] = {*n, *nrhs, *lda, *ldb};
    if (sx_blas_note(sx_dgesv, illegal, 4, v))
        sx_backend()->dgesv(n, nrhs, a, lda, ipiv, b, ldb, info);
    else if (illegal)
        *info = -1;
}

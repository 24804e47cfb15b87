// Stand-in for the host's LAPACK library: dgesv, counted and checked like
// the stand-in BLAS routines, then carried out by the backend.
#include "blas_backend.h"
#include "controls.h"

namespace {

// The position of the first illegal argument, as the routine reports it
// in INFO (-i for argument i), or 0.
blasint illegal_arg(const blasint* n, const blasint* nrhs, const blasint* lda,
                    const blasint* ldb)
{
    const blasint rows = *n > 1 ? *n : 1;
    if (*n < 0)
        return 1;
    if (*nrhs < 0)
        return 2;
    if (*lda < rows)
        return 4;
    if (*ldb < rows)
        return 7;
    return 0;
}

}  // namespace

extern "C" void F77(dgesv)(const blasint* n, const blasint* nrhs, double* a,
                           const blasint* lda, blasint* ipiv, double* b,
                           const blasint* ldb, blasint* info)
{
    const blasint arg = illegal_arg(n, nrhs, lda, ldb);
    blasint v[4] = {*n, *nrhs, *lda, *ldb};
    if (standin_blas_note(standin_dgesv, arg != 0, 4, v))
        standin_backend()->dgesv(n, nrhs, a, lda, ipiv, b, ldb, info);
    else if (arg != 0)
        *info = -arg;
}

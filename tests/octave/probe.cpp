// [piv, info, y] = probe(A, b): solves A * y = b with dgesv through the same
// binding as the plug-ins, with the pivot array and INFO filled beforehand
// with a sentinel. piv is n x 2 and info 1 x 2: the low and the high 32 bits
// of each 64-bit integer the routine left there. A LAPACK with 64-bit
// integers writes whole entries (high halves 0); one with 32-bit integers
// packs its pivots into the first half of the array and writes only the low
// half of INFO, so the sentinel shows.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "../../common/blas.h"
#include "../../common/mex_api.h"

static const uint64_t sentinel = 0x5a5a5a5a5a5a5a5aULL;

static void halves(uint64_t v, double* lo, double* hi)
{
    *lo = (double)(v & 0xffffffffULL);
    *hi = (double)(v >> 32);
}

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    if (nlhs != 3 || nrhs < 2 || !mxIsDouble(prhs[0]) || !mxIsDouble(prhs[1]) ||
        mxGetNumberOfDimensions(prhs[0]) != 2 ||
        mxGetDimensions(prhs[0])[0] != mxGetDimensions(prhs[0])[1] ||
        mxGetDimensions(prhs[1])[0] != mxGetDimensions(prhs[0])[0] ||
        mxGetDimensions(prhs[0])[0] == 0) {
        mexPrintf("usage: [piv, info, y] = probe(A, b), A n x n, b n x 1\n");
        return;
    }
    mwSize n = mxGetDimensions(prhs[0])[0];

    double* a = (double*)malloc(n * n * sizeof(double));
    blasint* piv = (blasint*)malloc(n * sizeof(blasint));
    memcpy(a, mxGetPr(prhs[0]), n * n * sizeof(double));
    for (mwSize i = 0; i < n; ++i)
        memcpy(&piv[i], &sentinel, sizeof(blasint));
    blasint info;
    memcpy(&info, &sentinel, sizeof(blasint));

    plhs[2] = mxCreateDoubleMatrix(n, 1, mxREAL);
    double* y = mxGetPr(plhs[2]);
    memcpy(y, mxGetPr(prhs[1]), n * sizeof(double));

    F77(dgesv)(I(&n), &ione, a, I(&n), piv, y, I(&n), &info);

    plhs[0] = mxCreateDoubleMatrix(n, 2, mxREAL);
    double* p = mxGetPr(plhs[0]);
    for (mwSize i = 0; i < n; ++i)
        halves((uint64_t)piv[i], &p[i], &p[i + n]);
    plhs[1] = mxCreateDoubleMatrix(1, 2, mxREAL);
    double* f = mxGetPr(plhs[1]);
    halves((uint64_t)info, &f[0], &f[1]);

    free(piv);
    free(a);
}

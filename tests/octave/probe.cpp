// [piv, info, y, width] = probe(A, b): solves A * y = b with dgesv through
// the same binding and build as the plug-ins. The pivot array and INFO are
// each followed by as many guard entries, all filled beforehand with a
// sentinel. piv is n x 2: the pivots, and whether each guard entry after
// them still holds the sentinel (1) or not (0); info is 1 x 2 likewise;
// width is the bits of the binding's integer. A LAPACK whose integer is
// wider than the binding's writes past the pivots into the guard; one that
// is narrower leaves parts of each entry unwritten, which shows as wrong
// pivot values.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "../../common/blas.h"
#include "../../common/mex_api.h"

namespace {

const uint64_t sentinel = 0x5a5a5a5a5a5a5a5aULL;

void fill(blasint* v, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        memcpy(&v[i], &sentinel, sizeof(blasint));
}

bool intact(const blasint* v)
{
    return memcmp(v, &sentinel, sizeof(blasint)) == 0;
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    if (nlhs != 4 || nrhs < 2 || !mxIsDouble(prhs[0]) || !mxIsDouble(prhs[1]) ||
        mxGetNumberOfDimensions(prhs[0]) != 2 ||
        mxGetDimensions(prhs[0])[0] != mxGetDimensions(prhs[0])[1] ||
        mxGetDimensions(prhs[1])[0] != mxGetDimensions(prhs[0])[0] ||
        mxGetDimensions(prhs[0])[0] == 0) {
        mexPrintf("usage: [piv, info, y, width] = probe(A, b), A n x n, b n x 1\n");
        return;
    }
    const size_t n = mxGetDimensions(prhs[0])[0];
    const bsize nb = (bsize)n;

    double* a = (double*)malloc(n * n * sizeof(double));
    blasint* piv = (blasint*)malloc(2 * n * sizeof(blasint));
    blasint info[2];
    memcpy(a, mxGetPr(prhs[0]), n * n * sizeof(double));
    fill(piv, 2 * n);
    fill(info, 2);

    plhs[2] = mxCreateDoubleMatrix(n, 1, mxREAL);
    double* y = mxGetPr(plhs[2]);
    memcpy(y, mxGetPr(prhs[1]), n * sizeof(double));

    F77(dgesv)(I(&nb), &ione, a, I(&nb), piv, y, I(&nb), info);

    plhs[0] = mxCreateDoubleMatrix(n, 2, mxREAL);
    double* p = mxGetPr(plhs[0]);
    for (size_t i = 0; i < n; ++i) {
        p[i] = (double)piv[i];
        p[i + n] = intact(&piv[n + i]);
    }
    plhs[1] = mxCreateDoubleMatrix(1, 2, mxREAL);
    mxGetPr(plhs[1])[0] = (double)info[0];
    mxGetPr(plhs[1])[1] = intact(&info[1]);
    plhs[3] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[3])[0] = 8.0 * sizeof(blasint);

    free(piv);
    free(a);
}

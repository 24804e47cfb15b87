// Y = twice(X): 2*X for a real full double matrix X, the smallest plug-in
// the tree can hold; the test of how a plug-in is added builds it.
#include "../common/blas.h"
#include "../common/mex_api.h"
#include "../kernels/twice_kernel.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    (void)nlhs;
    if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) ||
        mxIsSparse(prhs[0]) || mxGetNumberOfDimensions(prhs[0]) != 2) {
        mexPrintf("X is not a real full double matrix!\n");
        return;
    }
    const mwSize* d = mxGetDimensions(prhs[0]);
    extent count;
    if (!twice_fits(d[0], d[1], blas_max, &count)) {
        mexPrintf("X is too large!\n");
        return;
    }
    plhs[0] = mxCreateDoubleMatrix(d[0], d[1], mxREAL);
    twice_run(mxGetPr(prhs[0]), count, mxGetPr(plhs[0]));
}

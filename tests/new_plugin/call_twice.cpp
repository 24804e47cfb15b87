// call_twice PLUGIN: calls the twice plug-in at PLUGIN through the stand-in
// host on a 3 x 2 matrix; exits 0 when Y is 2*X element for element.
#include <stdio.h>

#include "common/mex_api.h"
#include "standin/loader.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: call_twice PLUGIN\n");
        return 2;
    }
    mexfn fn = load_mex(argv[1]);
    mxArray* x = mxCreateDoubleMatrix(3, 2, mxREAL);
    double* v = mxGetPr(x);
    for (int k = 0; k < 6; ++k)
        v[k] = 0.5 * k - 1.25;
    mxArray* plhs[1] = {nullptr};
    const mxArray* prhs[1] = {x};
    fn(1, plhs, 1, prhs);
    if (!plhs[0] || mxGetNumberOfDimensions(plhs[0]) != 2 ||
        mxGetDimensions(plhs[0])[0] != 3 || mxGetDimensions(plhs[0])[1] != 2) {
        fprintf(stderr, "twice returned no 3 x 2 matrix\n");
        return 1;
    }
    const double* y = mxGetPr(plhs[0]);
    for (int k = 0; k < 6; ++k)
        if (y[k] != 2 * v[k]) {
            fprintf(stderr, "twice: Y(%d) is %g, not %g\n", k + 1, y[k], 2 * v[k]);
            return 1;
        }
    printf("twice through the stand-in host: Y = 2*X\n");
    mxDestroyArray(plhs[0]);
    mxDestroyArray(x);
    return 0;
}

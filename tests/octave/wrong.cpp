// A deliberately wrong plug-in, built only for the test that shows
// chainops_test can fail. It stands first on the path under the name of the
// real function NAME, calls the real plug-in (copied beside it as
// NAME_real) and then spoils one thing, chosen when it is built:
//   WRONG_Y       perturbs the last element of Y
//   WRONG_INFO    reports info = 0 for every block, singular ones included
//   WRONG_ONE     changes Y by one unit in the last place, with one output only
//   WRONG_INPUT   adds 1 to the first element of the third input
//   WRONG_REFUSAL with fewer than three inputs prints another line and
//                 returns an empty matrix
// Build: mkoctfile --mex -DNAME=tarvel -DWRONG_Y wrong.cpp -o DIR/tarvel.mex
#include <cmath>
#include <cstring>

#include "mex.h"

#define STR2(s) #s
#define STR(s) STR2(s)

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
#ifdef WRONG_REFUSAL
    if (nrhs < 3) {
        mexPrintf("Specify at least three inputs\n");
        plhs[0] = mxCreateDoubleMatrix(0, 0, mxREAL);
        return;
    }
#endif
    // A real call with nlhs = 0 still gives its first output.
    const int want = nlhs < 1 ? 1 : nlhs;
    mxArray* out[2] = {nullptr, nullptr};
    mexCallMATLAB(want, out, nrhs, const_cast<mxArray**>(prhs), STR(NAME) "_real");
    for (int k = 0; k < want && k < 2; k++)
        plhs[k] = out[k];
    const size_t count = mxGetNumberOfElements(out[0]);
    double* y = mxIsDouble(out[0]) ? mxGetPr(out[0]) : nullptr;
#ifdef WRONG_Y
    if (y && count > 0)
        y[count - 1] += 1e-6 * (1 + std::fabs(y[count - 1]));
#endif
#ifdef WRONG_INFO
    if (nlhs >= 2 && out[1] && mxIsDouble(out[1])) {
        double* info = mxGetPr(out[1]);
        for (size_t k = 0; k < mxGetNumberOfElements(out[1]); k++)
            info[k] = 0;
    }
#endif
#ifdef WRONG_ONE
    if (nlhs <= 1 && y && count > 0)
        y[0] = std::nextafter(y[0], INFINITY);
#endif
#ifdef WRONG_INPUT
    if (nrhs >= 3 && mxIsDouble(prhs[2]) && mxGetNumberOfElements(prhs[2]) > 0)
        mxGetPr(prhs[2])[0] += 1;
#endif
    (void)count;
    (void)y;
}

// n = set_threads(k): sets the thread count of the process's OpenBLAS to k
// (openblas_set_num_threads, looked up at run time as the plug-ins do) and
// returns the count it then reports; set_threads() only reads it. -1 where
// the process's BLAS is not OpenBLAS. For the thread measurements.
#include <dlfcn.h>

#include "../../common/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    (void)nlhs;
    typedef int (*get_fn)(void);
    typedef void (*set_fn)(int);
    get_fn get = (get_fn)dlsym(RTLD_DEFAULT, "openblas_get_num_threads");
    set_fn set = (set_fn)dlsym(RTLD_DEFAULT, "openblas_set_num_threads");
    if (get && set && nrhs >= 1)
        set((int)mxGetPr(prhs[0])[0]);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = get && set ? get() : -1;
}

// n = nthreads(): the thread count of the process's BLAS, as OpenBLAS's
// openblas_get_num_threads reports it (looked up at run time, as the
// plug-ins do), or -1 where the process's BLAS is not OpenBLAS.
#include <dlfcn.h>

#include "../../common/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    (void)nlhs;
    (void)nrhs;
    (void)prhs;
    typedef int (*get_fn)(void);
    get_fn get = (get_fn)dlsym(RTLD_DEFAULT, "openblas_get_num_threads");
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = get ? get() : -1;
}

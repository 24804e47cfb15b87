// n = nthreads(): the thread count of the process's BLAS, as OpenBLAS's
// openblas_get_num_threads reports it (looked up at run time, as the
// plug-ins do), or -1 where the process's BLAS is not OpenBLAS.
// n = nthreads(k) first sets that count to k (openblas_set_num_threads).
// [n, kind] = nthreads(...) also gives openblas_get_parallel(): 0 for a
// build without threads, 1 on its own threads, 2 on OpenMP's; -1 where the
// BLAS is not OpenBLAS.
#include <dlfcn.h>

#include "../../common/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    typedef int (*get_fn)(void);
    typedef void (*set_fn)(int);
    get_fn get = (get_fn)dlsym(RTLD_DEFAULT, "openblas_get_num_threads");
    set_fn set = (set_fn)dlsym(RTLD_DEFAULT, "openblas_set_num_threads");
    get_fn kind = (get_fn)dlsym(RTLD_DEFAULT, "openblas_get_parallel");
    if (nrhs >= 1 && set)
        set((int)mxGetPr(prhs[0])[0]);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[0])[0] = get ? get() : -1;
    if (nlhs >= 2) {
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        mxGetPr(plhs[1])[0] = kind ? kind() : -1;
    }
}

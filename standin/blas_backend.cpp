#include "blas_backend.h"

#include <stdio.h>
#include <stdlib.h>

#ifdef STANDIN_REFBLAS
#include "refblas.h"

const standin_fns* standin_backend(void)
{
    static const standin_fns fns = {ref_dcopy, ref_daxpy, ref_dgemm,
                                    ref_dgemv, ref_dgesv, "reference"};
    return &fns;
}

#else
#include <dlfcn.h>

namespace {

void* need(void* lib, const char* name)
{
    void* f = dlsym(lib, name);
    if (!f) {
        fprintf(stderr, "stand-in BLAS: %s missing in OpenBLAS64\n", name);
        abort();
    }
    return f;
}

standin_fns load(void)
{
    void* lib = dlopen("libopenblas64.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "stand-in BLAS: %s\n", dlerror());
        abort();
    }
    standin_fns f;
    f.dcopy = (decltype(f.dcopy))need(lib, "dcopy_");
    f.daxpy = (decltype(f.daxpy))need(lib, "daxpy_");
    f.dgemm = (decltype(f.dgemm))need(lib, "dgemm_");
    f.dgemv = (decltype(f.dgemv))need(lib, "dgemv_");
    f.dgesv = (decltype(f.dgesv))need(lib, "dgesv_");
    f.name = "openblas64";
    return f;
}

}  // namespace

const standin_fns* standin_backend(void)
{
    // Filled on the first call, and only once even if threads race to it; the library is never
    // closed, so the pointers stay valid.
    static const standin_fns fns = load();
    return &fns;
}
#endif

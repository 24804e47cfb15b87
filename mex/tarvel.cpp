// Y = tarvel(XAX1, C, x): the projection of an operator held as chained
// three-way arrays onto the basis x, as an (rx2*rx2) x rc2 matrix.
#include <string.h>

#include "../common/blas.h"
#include "../common/mex_api.h"
#include "../common/operands.h"
#include "../kernels/tarvel_kernel.h"

#ifdef BLAS_THREADS
#include "../kernels/pool.h"
#include "blas_threads.h"

namespace {

// Flops of the three products of each slice, over all slices.
double flops(const tarvel_args* a)
{
    const double r1 = a->rx1, c1 = a->rc1, c2 = a->rc2, r2 = a->rx2;
    return 2.0 * (double)a->n *
           (r2 * r1 * r1 * c1 + r2 * r1 * c1 * c2 + r2 * r2 * r1 * c2);
}

// The slices on count threads of the pool, which the caller holds.
void run_pool(const tarvel_args* a, const tarvel_plan* p,
              const tarvel_scratch* s, int host, int count)
{
    tarvel_scratch more[pool_most];
    more[0] = *s;
    for (int k = 1; k < count; ++k)
        tarvel_work_at(p, s, pool_memory(k), &more[k]);
    const int changed = threads_use(host, 1);
    tarvel_run_on(a, p, more, count);
    threads_restore(changed);
    pool_end();
    // The pool's threads end before the file is unloaded.
    mexAtExit(pool_stop);
}

// The projection with its slices on the pool's threads, where the rule
// gives them and scratch can be had for them, each thread with the BLAS at
// one thread; otherwise on the calling thread with the BLAS's own count.
void run_threads(const tarvel_args* a, const tarvel_plan* p,
                 const tarvel_scratch* s)
{
    const int host = threads_host();
    const double f = flops(a);
    const threads_rule* rule = threads_rule_of(threads_version());
    const int blas = threads_for(rule, f, host);
    const int want = p->work && threads_pool(host)
                         ? pool_slices(rule, f, (double)a->n, blas, host,
                                       pool_most)
                         : 1;
    const int count = want > 1 ? pool_begin(want, tarvel_work_bytes(p)) : 1;
    if (count > 1) {
        run_pool(a, p, s, host, count);
        return;
    }
    const int changed = threads_use(host, blas);
    tarvel_run(a, p, s);
    threads_restore(changed);
}

}  // namespace
#endif

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    (void)nlhs;
    if (nrhs < 3) {
        mexPrintf("Specify at least XAX1,C,x\n");
        return;
    }

    mwSize d[3];
    const double *xax1, *c, *x;

    mwSize rx1, rc1;
    if (!read_xax1(prhs[0], &rx1, &rc1, &xax1))
        return;

    if (!read_operand(prhs[1], "C is not a real full double array!\n",
                      "C has more than three dimensions!\n", d, &c))
        return;
    if (d[0] != rc1) {
        mexPrintf("rc1 in XAX1 and C are not consistent!\n");
        return;
    }
    const mwSize n = d[1], rc2 = d[2];

    if (!read_operand(prhs[2], "x is not a real full double array!\n",
                      "x has more than three dimensions!\n", d, &x))
        return;
    if (d[0] != rx1) {
        mexPrintf("rx1 in XAX1 and x are not consistent!\n");
        return;
    }
    if (d[1] != n) {
        mexPrintf("n in C and x are not consistent!\n");
        return;
    }
    const mwSize rx2 = d[2];

    tarvel_args a = {xax1, c, x, rx1, rc1, n, rc2, rx2, nullptr};
    if (!tarvel_fits(&a, blas_max)) {
        mexPrintf("XAX1, C and x are too large!\n");
        return;
    }

    mxArray* given = plhs[0];
    plhs[0] = mxCreateDoubleMatrix(rx2 * rx2, rc2, mxREAL);
    a.y = mxGetPr(plhs[0]);
    if (rx2 * rx2 * rc2 != 0)
        memset(a.y, 0, rx2 * rx2 * rc2 * sizeof(double));

    const tarvel_plan p = tarvel_plan_of(&a);
    tarvel_scratch s;
    if (!tarvel_take(&p, &s)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = given;
        mexPrintf("Out of memory in tarvel!\n");
        return;
    }
#ifdef BLAS_THREADS
    run_threads(&a, &p, &s);
#else
    tarvel_run(&a, &p, &s);
#endif
    tarvel_free(&p, &s);
}

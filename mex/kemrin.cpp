// [Y, info] = kemrin(XAX1, CXC2, rhs): solves the block-diagonal system
// whose q1*q2 blocks are assembled from XAX1 and the columns of CXC2, as an
// (rx1*q1) x q2 matrix; with a second output, also the q1 x q2 matrix of
// each block's outcome (0 solved, i > 0 exactly singular at pivot i).
#include "../common/blas.h"
#include "../common/mex_api.h"
#include "../common/operands.h"
#include "../common/sizes.h"
#include "../kernels/kemrin_kernel.h"

#ifdef BLAS_THREADS
#include "../kernels/pool.h"
#include "blas_threads.h"

namespace {

// The blocks on count threads of the pool, which the caller holds.
void run_pool(const kemrin_args* a, const kemrin_scratch* s, int host,
              int count)
{
    kemrin_scratch more[pool_most];
    more[0] = *s;
    for (int k = 1; k < count; ++k)
        kemrin_scratch_at(a, pool_memory(k), &more[k]);
    const int changed = threads_use(host, 1);
    kemrin_run_on(a, more, count);
    threads_restore(changed);
    pool_end();
    // The pool's threads end before the file is unloaded.
    mexAtExit(pool_stop);
}

// The solve on as many threads as the rule gives and scratch can be had
// for, down to the calling thread alone; each with the BLAS at one thread.
void run_threads(const kemrin_args* a, const kemrin_scratch* s)
{
    const int host = threads_host();
    const int want = threads_pool(host)
                         ? pool_blocks(threads_rule_of(threads_version()),
                                       (double)a->rx1, (double)a->rc1,
                                       (double)(a->q1 * a->q2), host, pool_most)
                         : 1;
    const int count = want > 1 ? pool_begin(want, kemrin_scratch_bytes(a)) : 1;
    if (count > 1) {
        run_pool(a, s, host, count);
        return;
    }
    // Many small solves lose time to the BLAS's threads: one thread while
    // they run.
    const int changed = threads_use(host, 1);
    kemrin_run(a, s);
    threads_restore(changed);
}

}  // namespace
#endif

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                       const mxArray* prhs[])
{
    if (nrhs < 3) {
        mexPrintf("Specify at least XAX1,CXC2, rhs\n");
        return;
    }

    mwSize d[3];
    const double *xax1, *cxc2, *rhs;

    mwSize rx1, rc1;
    if (!read_xax1(prhs[0], &rx1, &rc1, &xax1))
        return;

    if (!read_operand(prhs[1], "CXC2 is not a real full double array!\n",
                      "CXC2 has more than three dimensions!\n", d, &cxc2))
        return;
    if (d[0] != rc1) {
        mexPrintf("rc1 in XAX1 and C are not consistent!\n");
        return;
    }
    const mwSize q1 = d[1], q2 = d[2];

    if (!read_operand(prhs[2], "rhs is not a real full double array!\n",
                      "rhs has more than three dimensions!\n", d, &rhs))
        return;
    // Element counts are compared exactly; a count too large to form cannot
    // be that of an array in memory, so it never matches.
    extent have = 0, need = 0;
    bool hfit = mulfit3(d[0], d[1], d[2], &have);
    bool nfit = mulfit3(rx1, q1, q2, &need);
    if (!hfit || !nfit || have != need) {
        mexPrintf("RHS size is not consistent!\n");
        return;
    }

    // The second output only when asked for: with one, the call is what it
    // always was.
    const bool want_info = nlhs >= 2;
    kemrin_args a = {xax1, cxc2, rhs, rx1, rc1, q1, q2, nullptr, nullptr};
    if (!kemrin_fits(&a, blas_max) || (want_info && !kemrin_info_fits(q1, q2))) {
        mexPrintf("XAX1, CXC2 and rhs are too large!\n");
        return;
    }

    mxArray* given[2] = {plhs[0], want_info ? plhs[1] : nullptr};
    plhs[0] = mxCreateDoubleMatrix(rx1 * q1, q2, mxREAL);
    a.y = mxGetPr(plhs[0]);
    if (want_info) {
        plhs[1] = mxCreateDoubleMatrix(q1, q2, mxREAL);
        a.info = mxGetPr(plhs[1]);
    }

    kemrin_scratch s;
    if (!kemrin_take(&a, &s)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = given[0];
        if (want_info) {
            mxDestroyArray(plhs[1]);
            plhs[1] = given[1];
        }
        mexPrintf("Out of memory in kemrin!\n");
        return;
    }
#ifdef BLAS_THREADS
    run_threads(&a, &s);
#else
    kemrin_run(&a, &s);
#endif
    kemrin_free(&s);
}

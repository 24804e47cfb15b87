// Calling the built plug-ins through the stand-in host: operands made from
// plain values, one call with a sentinel in the output slots, and what the
// call left behind (output, message, host calls, arrays made, BLAS calls).
#ifndef HARNESS_H
#define HARNESS_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "../standin/controls.h"
#include "../standin/loader.h"
#include "helpers.h"
#include "tables.h"

static inline mexfn tarvel_fn()
{
    static const mexfn f = load_mex(PLUGIN_DIR "/tarvel.mexa64");
    return f;
}

static inline mexfn kemrin_fn()
{
    static const mexfn f = load_mex(PLUGIN_DIR "/kemrin.mexa64");
    return f;
}

// Extent i as the plug-in reads it: missing trailing extents are 1.
static inline mwSize ext_at(const ext& d, size_t i)
{
    return i < d.size() ? d[i] : 1;
}

static inline mwSize count_of(const ext& d)
{
    mwSize c = 1;
    for (mwSize e : d)
        c *= e;
    return c;
}

// A real double array with extents d holding v (zeros when v is empty).
static inline mxArray* darray(const ext& d, const vec& v = vec())
{
    mxArray* a =
        standin_array(standin_double, false, false, d.size(), d.data());
    if (!v.empty())
        memcpy(mxGetPr(a), v.data(), v.size() * sizeof(double));
    return a;
}

// What the host put in the output slots before the call; never dereferenced.
static mxArray* const sentinel = (mxArray*)(uintptr_t)0x5e471e;

struct outcome {
    mxArray* out;   // plhs[0] after the call
    mxArray* out2;  // plhs[1]: written only by kemrin asked for two outputs
    mxArray* out3;  // plhs[2], which no call may write
    std::string msg;
    int prints;
    long made;  // arrays alive after the call less those before it
    std::vector<std::pair<std::string, const mxArray*>> log;
    long blas;  // BLAS and LAPACK calls
    long bad;   // of which refused for an illegal argument
};

// One entry with the output slots holding the sentinel.
static inline outcome call(mexfn f, int nrhs, const mxArray** prhs,
                           int nlhs = 1)
{
    mxArray* plhs[3] = {sentinel, sentinel, sentinel};
    const long live = standin_live();
    standin_log_clear();
    standin_print_clear();
    standin_blas_reset();
    f(nlhs, plhs, nrhs, prhs);
    outcome r;
    r.out = plhs[0];
    r.out2 = plhs[1];
    r.out3 = plhs[2];
    r.msg = standin_printed();
    r.prints = standin_print_count();
    r.made = standin_live() - live;
    for (int i = 0; i < standin_log_count(); ++i)
        r.log.push_back({standin_log_name(i), standin_log_arg(i)});
    r.blas = blas_calls();
    r.bad = standin_blas_bad();
    return r;
}

// True when some host call of the entry named a.
static inline bool touched(const outcome& r, const mxArray* a)
{
    for (const auto& e : r.log)
        if (e.second == a)
            return true;
    return false;
}

static inline bool logged(const outcome& r, const char* name)
{
    for (const auto& e : r.log)
        if (e.first == name)
            return true;
    return false;
}

// Extents and values of an array (read after the call, so the log of the
// call is not disturbed).
static inline ext dims_of(const mxArray* a)
{
    const mwSize* d = mxGetDimensions(a);
    return ext(d, d + mxGetNumberOfDimensions(a));
}

static inline vec values_of(const mxArray* a)
{
    const double* p = mxGetPr(a);
    mwSize c = count_of(dims_of(a));
    return c ? vec(p, p + c) : vec();
}

// Operands of kemrin whose blocks are well conditioned: each XAX1 slice is
// rx1 times the identity plus values in [-1, 1), each weight in [0.5, 1.5).
static inline vec kemrin_xax1(mwSize rx1, mwSize rc1, unsigned seed)
{
    vec v = rnd(rx1 * rx1 * rc1, seed);
    for (mwSize s = 0; s < rc1; ++s)
        for (mwSize i = 0; i < rx1; ++i)
            v[i + rx1 * (i + rx1 * s)] += (double)rx1;
    return v;
}

static inline vec kemrin_cxc2(mwSize count, unsigned seed)
{
    return rnd(count, seed, 0.5, 1.5);
}

#endif

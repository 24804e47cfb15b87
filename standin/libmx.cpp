// Stand-in for the host's array library: arrays of every class the tests
// need, the five host operations, and a log of every call made.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>
#include <vector>

#include "controls.h"

// An array owns dims, pr and pi, which mxDestroyArray frees with it. pr is null when there are no
// elements, and pi also when the array is real.
struct mxArray_tag {
    int cls;
    bool complex;
    bool sparse;
    mwSize nd;
    mwSize* dims;
    void* pr;
    void* pi;
};

namespace {

// Entries hold bare pointers: the name must outlive the log, and an array may since have been
// destroyed, so compare it but do not read through it.
thread_local std::vector<std::pair<const char*, const mxArray*>> calls;
thread_local long live;
// Shared by all threads, unlike the log and the live count.
bool fill = true;

size_t elsize(int cls)
{
    switch (cls) {
    case standin_double: return 8;
    case standin_single: return 4;
    case standin_int32: return 4;
    case standin_uint8: return 1;
    case standin_logical: return 1;
    case standin_char: return 2;
    default: return 8;
    }
}

void fail(const char* what)
{
    fprintf(stderr, "stand-in host: %s\n", what);
    abort();
}

// Element storage, or null for an empty array (as the host gives it).
void* storage(mwSize count, size_t size)
{
    if (count == 0)
        return nullptr;
    // The byte count can wrap although the element count fits: 2^61 doubles need 2^64 bytes, which
    // would become 0.
    mwSize bytes;
    if (__builtin_mul_overflow(count, size, &bytes))
        fail("array too large");
    // The memory is not cleared here; each caller of make fills it as it needs.
    void* p = malloc(bytes);
    if (!p)
        fail("out of memory");
    return p;
}

mxArray* make(int cls, bool complex, bool sparse, mwSize nd, const mwSize* dims)
{
    mxArray* a = (mxArray*)calloc(1, sizeof(mxArray));
    a->cls = cls;
    a->complex = complex;
    a->sparse = sparse;
    // There are at least two extents, the absent ones being 1: a single extent of 5 gives a 5 x 1
    // array.
    a->nd = nd < 2 ? 2 : nd;
    a->dims = (mwSize*)calloc(a->nd, sizeof(mwSize));
    mwSize count = 1;
    for (mwSize i = 0; i < a->nd; ++i) {
        a->dims[i] = i < nd ? dims[i] : 1;
        if (__builtin_mul_overflow(count, a->dims[i], &count))
            count = 0;  // only an empty array can have such extents
    }
    for (mwSize i = 0; i < a->nd; ++i)
        if (a->dims[i] == 0)
            count = 0;
    // A sparse array keeps only its nonzeros: one slot here.
    if (sparse && count)
        count = 1;
    a->pr = storage(count, elsize(cls));
    a->pi = complex ? storage(count, elsize(cls)) : nullptr;
    ++live;
    return a;
}

}  // namespace

extern "C" {

void standin_log_add(const char* name, const mxArray* a)
{
    calls.push_back({name, a});
}
void standin_log_clear(void) { calls.clear(); }
int standin_log_count(void) { return (int)calls.size(); }
// An index outside the log makes at() throw instead of reading past the end.
const char* standin_log_name(int i) { return calls.at(i).first; }
const mxArray* standin_log_arg(int i) { return calls.at(i).second; }
long standin_live(void) { return live; }
void standin_output_fill(bool on) { fill = on; }

mxArray* standin_array(int cls, bool complex, bool sparse, mwSize nd,
                       const mwSize* dims)
{
    mxArray* a = make(cls, complex, sparse, nd, dims);
    mwSize count = 1;
    for (mwSize i = 0; i < a->nd; ++i)
        count *= a->dims[i];
    // The product above may have wrapped, but make gives such extents no storage, so the null test
    // also keeps a wrong count from being used.
    if (a->pr)
        memset(a->pr, 0, (sparse ? 1 : count) * elsize(cls));
    if (a->pi)
        memset(a->pi, 0, (sparse ? 1 : count) * elsize(cls));
    return a;
}

mxArray* standin_fake(mwSize nd, const mwSize* dims)
{
    // Built as an empty array first, so that make allocates no elements; the reported extents and
    // the single double are put in afterwards.
    mwSize none = 0;
    mxArray* a = make(standin_double, false, false, 1, &none);
    free(a->dims);
    a->nd = nd;
    // One slot even for nd of 0, since nd is kept as given here and not raised to two.
    a->dims = (mwSize*)calloc(nd ? nd : 1, sizeof(mwSize));
    memcpy(a->dims, dims, nd * sizeof(mwSize));
    a->pr = calloc(1, sizeof(double));
    return a;
}

double* mxGetPr(const mxArray* a)
{
    standin_log_add("mxGetPr", a);
    return (double*)a->pr;
}

mwSize mxGetNumberOfDimensions(const mxArray* a)
{
    standin_log_add("mxGetNumberOfDimensions", a);
    return a->nd;
}

const mwSize* mxGetDimensions(const mxArray* a)
{
    standin_log_add("mxGetDimensions", a);
    return a->dims;
}

// A new matrix is filled with NaN, so that an element the plug-in leaves
// unwritten shows in the result (unless standin_output_fill turned that off).
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, int flag)
{
    if (flag != mxREAL)
        fail("mxCreateDoubleMatrix: only real matrices are asked for");
    mwSize count;
    // The product is checked before it is used: m = n = 2^32 would wrap to 0 and pass for an empty
    // matrix.
    if (__builtin_mul_overflow(m, n, &count) || count > ((mwSize)1 << 60))
        fail("mxCreateDoubleMatrix: size wrapped around or too large");
    mwSize dims[2] = {m, n};
    mxArray* a = make(standin_double, false, false, 2, dims);
    // An empty matrix has a null pr, which the loop never touches as count is 0. With fill off the
    // elements stay as malloc left them, not zero.
    for (mwSize i = 0; fill && i < count; ++i)
        ((double*)a->pr)[i] = NAN;
    // Logged last, unlike the other operations, because the entry carries the new array.
    standin_log_add("mxCreateDoubleMatrix", a);
    return a;
}

void mxDestroyArray(mxArray* a)
{
    // Logged before the null test, so destroying null shows in the log but leaves the live count
    // alone.
    standin_log_add("mxDestroyArray", a);
    if (!a)
        return;
    free(a->pr);
    free(a->pi);
    free(a->dims);
    free(a);
    --live;
}

bool mxIsDouble(const mxArray* a)
{
    standin_log_add("mxIsDouble", a);
    return a->cls == standin_double;
}

bool mxIsComplex(const mxArray* a)
{
    // Answers from the flag set at creation, not from pi, so an empty complex array still counts
    // as complex.
    standin_log_add("mxIsComplex", a);
    return a->complex;
}

bool mxIsSparse(const mxArray* a)
{
    standin_log_add("mxIsSparse", a);
    return a->sparse;
}
}

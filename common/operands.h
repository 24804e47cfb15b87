// The operand reader of the entry points: turns one input of the host into
// its data pointer and exactly three extents.
#ifndef OPERANDS_H
#define OPERANDS_H

#include "mex_api.h"

// Missing trailing extents read as 1. Returns false, leaving the three
// entries filled, when the array has a fourth or later extent other than 1,
// which three extents cannot describe.
static bool matlab_size3(const mxArray* a, mwSize d[3], const double** data)
{
    *data = mxGetPr(a);
    mwSize k = mxGetNumberOfDimensions(a);
    const mwSize* e = mxGetDimensions(a);
    for (mwSize i = 0; i < 3; ++i)
        d[i] = i < k ? e[i] : 1;
    for (mwSize i = 3; i < k; ++i)
        if (e[i] != 1)
            return false;
    return true;
}

// Only real, full double arrays carry the dense doubles the kernels read.
static bool is_real_double(const mxArray* a)
{
    return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

// Reads operand a for the entry point: refuses (printing the given line) an
// array of another kind or with more than three dimensions.
static bool read_operand(const mxArray* a, const char* notdouble,
                         const char* toomany, mwSize d[3], const double** data)
{
    if (!is_real_double(a)) {
        mexPrintf(notdouble);
        return false;
    }
    if (!matlab_size3(a, d, data)) {
        mexPrintf(toomany);
        return false;
    }
    return true;
}

// XAX1, the first operand of both plug-ins: an rx1 x rx1 x rc1 array.
static bool read_xax1(const mxArray* a, mwSize* rx1, mwSize* rc1,
                      const double** data)
{
    mwSize d[3];
    if (!read_operand(a, "XAX1 is not a real full double array!\n",
                      "XAX1 has more than three dimensions!\n", d, data))
        return false;
    if (d[1] != d[0]) {
        mexPrintf("XAX1 is not square!\n");
        return false;
    }
    *rx1 = d[0];
    *rc1 = d[2];
    return true;
}

#endif

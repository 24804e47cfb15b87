// Products of extents, checked. A count "fits" when it can be a BLAS
// integer and its size in bytes can be a size_t: at most 2^63 / 8.
#ifndef SIZES_H
#define SIZES_H

#include <stdint.h>

#include "mex_api.h"

static const mwSize maxcount = (mwSize)INT64_MAX / sizeof(double);

// r = a * b; false when the product does not fit.
static inline bool mulfit(mwSize a, mwSize b, mwSize* r)
{
    if (a != 0 && b > maxcount / a)
        return false;
    *r = a * b;
    return true;
}

// r = a * b * c exactly: 0 when any factor is 0, however large the others.
static inline bool mulfit3(mwSize a, mwSize b, mwSize c, mwSize* r)
{
    if (a == 0 || b == 0 || c == 0) {
        *r = 0;
        return true;
    }
    return mulfit(a, b, r) && mulfit(*r, c, r);
}

#endif

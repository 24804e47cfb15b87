// Extents and their products, checked. The kernels take their extents as
// `extent`, the host's 64-bit size; a product that a kernel forms must fit
// before it runs: a count of doubles its size in bytes as a size_t (at most
// 2^63 / 8), a count handed to the BLAS its integer as well (blas_max).
#ifndef SIZES_H
#define SIZES_H

#include <stdint.h>

typedef uint64_t extent;

static const extent maxcount = (extent)INT64_MAX / sizeof(double);

// r = a * b; false when the product is above most.
static inline bool mulmost(extent a, extent b, extent most, extent* r)
{
    if (a != 0 && b > most / a)
        return false;
    *r = a * b;
    return true;
}

static inline bool mulfit(extent a, extent b, extent* r)
{
    return mulmost(a, b, maxcount, r);
}

// r = a * b * c exactly: 0 when any factor is 0, however large the others.
static inline bool mulmost3(extent a, extent b, extent c, extent most,
                            extent* r)
{
    if (a == 0 || b == 0 || c == 0) {
        *r = 0;
        return true;
    }
    return mulmost(a, b, most, r) && mulmost(*r, c, most, r);
}

static inline bool mulfit3(extent a, extent b, extent c, extent* r)
{
    return mulmost3(a, b, c, maxcount, r);
}

#endif

// y = 2*x for count doubles: a copy of x, then x added to it (daxpy).
#ifndef TWICE_KERNEL_H
#define TWICE_KERNEL_H

#include "../common/sizes.h"

// True when X's element count m*n, which it sets, fits and is at most
// `most`, the BLAS integer's largest value.
bool twice_fits(extent m, extent n, extent most, extent* count);

void twice_run(const double* x, extent count, double* y);

#endif

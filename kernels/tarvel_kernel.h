// The projection: for every c, Y(:, :, c) = sum over slices i of
// x_i' * A_ic * x_i with A_ic = sum over s of C(s, i, c) * XAX1(:, :, s).
#ifndef TARVEL_KERNEL_H
#define TARVEL_KERNEL_H

#include "../common/host.h"

// True when every count the projection forms for these extents fits: the
// output's rows and elements, and (when there is work) the stores and the
// scratch size.
bool tarvel_fits(mwSize rx1, mwSize rc1, mwSize n, mwSize rc2, mwSize rx2);

// Adds the projection into y, (rx2*rx2) x rc2 doubles holding zeros.
// Returns 0, or -1 when scratch memory could not be had (y untouched).
int tarvel_kernel(const double* xax1, const double* c, const double* x,
                  mwSize rx1, mwSize rc1, mwSize n, mwSize rc2, mwSize rx2,
                  double* y);

#endif

// The block-diagonal solve: for each block j of q1*q2, A_j * y_j = rhs_j with
// A_j = sum over s of CXC2(s, j) * XAX1(:, :, s), an rx1 x rx1 matrix.
#ifndef KEMRIN_KERNEL_H
#define KEMRIN_KERNEL_H

#include "../common/host.h"

// True when every count the solve forms for these extents fits: rx1*q1*q2,
// the output's rows rx1*q1 and the block matrix rx1*rx1.
bool kemrin_fits(mwSize rx1, mwSize q1, mwSize q2);

// Writes the solutions into y, rx1*q1*q2 doubles. A block whose matrix is
// exactly singular keeps its right-hand side. Returns 0, or -1 when scratch
// memory could not be had (y untouched).
int kemrin_kernel(const double* xax1, const double* cxc2, const double* rhs,
                  mwSize rx1, mwSize rc1, mwSize q1, mwSize q2, double* y);

#endif

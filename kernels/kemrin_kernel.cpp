#include "kemrin_kernel.h"

#include <stdlib.h>

#include "../common/blas.h"
#include "../common/sizes.h"

bool kemrin_fits(mwSize rx1, mwSize q1, mwSize q2)
{
    mwSize t;
    return mulfit3(rx1, q1, q2, &t) && mulfit3(rx1, q1, 1, &t) &&
           mulfit3(rx1, rx1, 1, &t);
}

int kemrin_kernel(const double* xax1, const double* cxc2, const double* rhs,
                  mwSize rx1, mwSize rc1, mwSize q1, mwSize q2, double* y)
{
    // rx1 = 0: every block is a 0 x 0 system and y has no elements.
    if (rx1 == 0)
        return 0;

    const mwSize mm = rx1 * rx1;
    const mwSize total = rx1 * q1 * q2;
    double* a = (double*)malloc(mm * sizeof(double));
    blasint* piv = (blasint*)malloc(rx1 * sizeof(blasint));
    if (!a || !piv) {
        free(piv);
        free(a);
        return -1;
    }

    // Each block of y starts as its right-hand side; the solve replaces it.
    dcopy(I(total), rhs, &ione, y, &ione);

    // rc1 = 0 makes every A_j the zero matrix, exactly singular: every block
    // keeps its right-hand side, and the solve is not reached.
    if (rc1 != 0) {
        const mwSize blocks = q1 * q2;
        blasint info;
        for (mwSize j = 0; j < blocks; ++j) {
            dgemv(&cN, I(mm), I(rc1), &done, xax1, I(mm), cxc2 + j * rc1,
                  &ione, &dzero, a, &ione);
            dgesv(I(rx1), &ione, a, I(rx1), piv, y + j * rx1, I(rx1), &info);
        }
    }

    free(piv);
    free(a);
    return 0;
}

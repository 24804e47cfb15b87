/*
 * Doubles an array through BLAS; twice_fits must pass first, so that twice_run's cast of count
 * keeps its value.
 */
#include "twice_kernel.h"

#include "../common/blas.h"

bool twice_fits(extent m, extent n, extent most, extent* count)
{
    return mulfit(m, n, count) && *count <= most;
}

void twice_run(const double* x, extent count, double* y)
{
    if (count == 0)
        return;
    const bsize n = (bsize)count;
    F77(dcopy)(I(&n), x, &ione, y, &ione);
    F77(daxpy)(I(&n), &done, x, &ione, y, &ione);
}

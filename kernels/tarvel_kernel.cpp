#include "tarvel_kernel.h"

#include <stdlib.h>

#include "../common/blas.h"
#include "../common/sizes.h"
#ifdef OCTAVE_MEX
#include "tiled_transpose.h"
#endif

namespace {

extent maxof(extent a, extent b) { return a > b ? a : b; }

// With a zero rx1, rc1 or rx2, or no slices, every sum is empty or there is
// no output element: nothing to compute, and no BLAS call may see a zero
// leading dimension.
bool has_work(const tarvel_args* a)
{
    return a->n != 0 && a->rx1 != 0 && a->rc1 != 0 && a->rx2 != 0;
}

// Scratch doubles per work buffer: enough for x_i' * XAX1 (rx2*rx1*rc1),
// its product with C_i (rx2*rx1*rc2) and the slice result (rx2*rx2*rc2).
extent scratch(const tarvel_args* a)
{
    return a->rx2 * maxof(a->rx1, a->rx2) * maxof(a->rc1, a->rc2);
}

// The counts the calls of a slice take: the extents, rx1*rc1, rx1*rx2,
// rx1*rc2, rx2*rc2 and rx2*rx2*rc2. Each is at most the scratch size or the
// output's element count, so with 64-bit BLAS integers this only matters
// when most is smaller. With work, rx1, rc1 and rx2 are at least 1, so each
// extent is at most one of the products and needs no check of its own.
bool blas_fits(const tarvel_args* a, extent most)
{
    const extent rx1 = a->rx1, rc1 = a->rc1, rc2 = a->rc2, rx2 = a->rx2;
    extent t;
    return mulmost(rx1, rc1, most, &t) && mulmost(rx1, rx2, most, &t) &&
           mulmost(rx1, rc2, most, &t) && mulmost(rx2, rc2, most, &t) &&
           mulmost3(rx2, rx2, rc2, most, &t);
}

}  // namespace

bool tarvel_fits(const tarvel_args* a, extent most)
{
    extent rows, count, t;
    if (!mulfit(a->rx2, a->rx2, &rows) || !mulfit3(rows, a->rc2, 1, &count))
        return false;
    if (!has_work(a))
        return true;
    return mulfit3(a->n, a->rx1, a->rx2, &t) &&
           mulfit3(a->n, a->rc1, a->rc2, &t) &&
           mulfit3(a->rx2, maxof(a->rx1, a->rx2), maxof(a->rc1, a->rc2), &t) &&
           blas_fits(a, most);
}

namespace {

// A count of doubles rounded up to whole 64-byte lines.
extent lines(extent count) { return (count + 7) / 8 * 8; }

// Scratch up to this many doubles (256 KiB) is taken as one block: one
// malloc and one free instead of four, which makes small calls measurably
// cheaper. Larger scratch stays four blocks, each of which the C library
// can keep on its heap from call to call; one block beyond its mmap
// threshold would come as fresh pages, faulted in on every call.
const extent one_block = 32768;

}  // namespace

tarvel_plan tarvel_plan_of(const tarvel_args* a)
{
    tarvel_plan p = {false, 0, 0, 0, false};
    if (!has_work(a))
        return p;
    // Each count is at most maxcount (tarvel_fits), so the sum cannot wrap.
    p.work = true;
    p.xs = lines(a->n * a->rx1 * a->rx2);
    p.cs = lines(a->n * a->rc1 * a->rc2);
    p.ws = lines(scratch(a));
    p.one = p.xs + p.cs + 2 * p.ws <= one_block;
    return p;
}

namespace {

// malloc of count doubles; a zero count still gives a pointer to free.
double* take(extent count)
{
    return (double*)malloc((count ? count : 1) * sizeof(double));
}

}  // namespace

bool tarvel_take(const tarvel_plan* p, tarvel_scratch* s)
{
    *s = {nullptr, nullptr, nullptr, nullptr};
    if (!p->work)
        return true;
    if (p->one) {
        s->xs = take(p->xs + p->cs + 2 * p->ws);
        if (!s->xs)
            return false;
        s->cs = s->xs + p->xs;
        s->w1 = s->cs + p->cs;
        s->w2 = s->w1 + p->ws;
        return true;
    }
    s->xs = take(p->xs);
    s->cs = take(p->cs);
    s->w1 = take(p->ws);
    s->w2 = take(p->ws);
    if (s->xs && s->cs && s->w1 && s->w2)
        return true;
    tarvel_free(p, s);
    return false;
}

void tarvel_free(const tarvel_plan* p, tarvel_scratch* s)
{
    if (!p->one) {
        free(s->w1);
        free(s->w2);
        free(s->cs);
    }
    free(s->xs);
    *s = {nullptr, nullptr, nullptr, nullptr};
}

namespace {

// Gathers the n slices z(:, i, :) of a d1 x n x d3 array into contiguous
// d1 x d3 matrices, slice i from element i*d1*d3 of the store. Offsets are
// counted in extents: the store may hold more than a BLAS count.
void gather(const double* z, bsize d1, extent n, extent d3, double* store)
{
    for (extent i = 0; i < n; ++i)
        for (extent k = 0; k < d3; ++k)
            F77(dcopy)(I(&d1), z + d1 * (i + n * k), &ione,
                       store + (i * d3 + k) * d1, &ione);
}

// Steps c and e: a slice's products as a "wide" rx2 x m matrix (leading
// dimension rx2) and as its transpose, the "tall" m x rx2 matrix (leading
// dimension m). Step c makes tall from wide, step e wide from tall. The two
// counts come by address, as the BLAS takes them.
#ifndef OCTAVE_MEX
// rx2 dcopy calls of m elements, one per row of wide, which steps through
// memory with stride rx2. The MATLAB builds keep this chain exactly.
void transpose(const bsize* rx2, const bsize* m, double* wide, double* tall,
               bool to_tall)
{
    for (extent j = 0; j < *rx2; ++j)
        if (to_tall)
            F77(dcopy)(I(m), wide + j, I(rx2), tall + j * *m, &ione);
        else
            F77(dcopy)(I(m), tall + j * *m, &ione, wide + j, I(rx2));
}
#else
// The Octave builds make the same copies in cache-sized chunks
// (tiled_transpose.cpp), with the same bits.
void transpose(const bsize* rx2, const bsize* m, double* wide, double* tall,
               bool to_tall)
{
    tiled_transpose(*rx2, *m, wide, tall, to_tall);
}
#endif

}  // namespace

void tarvel_step(int step, const tarvel_args* a, const tarvel_scratch* s,
                 extent i)
{
    // The extents as BLAS counts (tarvel_fits has checked them and their
    // products); offsets into the stores stay extents.
    const bsize rx1 = (bsize)a->rx1, rc1 = (bsize)a->rc1, rc2 = (bsize)a->rc2,
                rx2 = (bsize)a->rx2;
    const double* xi = s->xs + i * rx1 * rx2;
    const double* ci = s->cs + i * rc1 * rc2;
    double *w1 = s->w1, *w2 = s->w2;
    bsize m;

    switch (step) {
    case tarvel_gather_x:
        gather(a->x, rx1, a->n, a->rx2, s->xs);
        break;
    case tarvel_gather_c:
        gather(a->c, rc1, a->n, a->rc2, s->cs);
        break;
    case tarvel_dgemm_a:
        // w1 = xi' * XAX1, rx2 x (rx1*rc1): element (k, p, s).
        m = rx1 * rc1;
        F77(dgemm)(&cT, &cN, I(&rx2), I(&m), I(&rx1), &done, xi, I(&rx1),
                   a->xax1, I(&rx1), &dzero, w1, I(&rx2));
        break;
    case tarvel_dgemm_b:
        // w2 = w1 * ci, (rx2*rx1) x rc2: element (k, p, c).
        m = rx1 * rx2;
        F77(dgemm)(&cN, &cN, I(&m), I(&rc2), I(&rc1), &done, w1, I(&m), ci,
                   I(&rc1), &dzero, w2, I(&m));
        break;
    case tarvel_copy_c:
        // w1 = transpose of w2 as rx2 x (rx1*rc2): element (p, c, k).
        m = rx1 * rc2;
        transpose(&rx2, &m, w2, w1, true);
        break;
    case tarvel_dgemm_d:
        // w2 = xi' * w1, rx2 x (rc2*rx2): element (a, c, k).
        m = rx2 * rc2;
        F77(dgemm)(&cT, &cN, I(&rx2), I(&m), I(&rx1), &done, xi, I(&rx1), w1,
                   I(&rx1), &dzero, w2, I(&rx2));
        break;
    case tarvel_copy_e:
        // w1 = transpose of w2 as (rx2*rc2) x rx2: element (k, a, c), the
        // slice's contribution in the layout of the output.
        m = rx2 * rc2;
        transpose(&rx2, &m, w1, w2, false);
        break;
    case tarvel_daxpy_f:
        m = rx2 * rx2 * rc2;
        F77(daxpy)(I(&m), &done, w1, &ione, a->y, &ione);
        break;
    }
}

void tarvel_run(const tarvel_args* a, const tarvel_plan* p,
                const tarvel_scratch* s)
{
    if (!p->work)
        return;
    tarvel_step(tarvel_gather_x, a, s, 0);
    tarvel_step(tarvel_gather_c, a, s, 0);
    for (extent i = 0; i < a->n; ++i)
        for (int st = tarvel_dgemm_a; st <= tarvel_daxpy_f; ++st)
            tarvel_step(st, a, s, i);
}

#ifdef BLAS_THREADS

#include "pool.h"

size_t tarvel_work_bytes(const tarvel_plan* p)
{
    return 2 * p->ws * sizeof(double);
}

void tarvel_work_at(const tarvel_plan* p, const tarvel_scratch* base,
                    void* memory, tarvel_scratch* s)
{
    double* w = (double*)memory;
    *s = {base->xs, base->cs, w, w + p->ws};
}

namespace {

struct wave {
    const tarvel_args* a;
    const tarvel_scratch* s;
    extent first;
};

// Steps a to e of slice first + p on the work buffers of s[p], whichever
// thread takes it: the slice's contribution is left in s[p].w1 for step f.
void slice_part(void* ctx, int p, int slot)
{
    (void)slot;
    const wave* w = (const wave*)ctx;
    for (int st = tarvel_dgemm_a; st <= tarvel_copy_e; ++st)
        tarvel_step(st, w->a, &w->s[p], w->first + p);
}

}  // namespace

void tarvel_run_on(const tarvel_args* a, const tarvel_plan* p,
                   const tarvel_scratch* s, int count)
{
    if (count <= 1 || a->n < 2) {
        tarvel_run(a, p, s);
        return;
    }
    if (!p->work)
        return;
    tarvel_step(tarvel_gather_x, a, s, 0);
    tarvel_step(tarvel_gather_c, a, s, 0);
    for (extent first = 0; first < a->n; first += (extent)count) {
        const extent left = a->n - first;
        const int m = left < (extent)count ? (int)left : count;
        wave w = {a, s, first};
        pool_run(m, m, slice_part, &w);
        // Step f in slice order, as the serial run adds them.
        for (int k = 0; k < m; ++k)
            tarvel_step(tarvel_daxpy_f, a, &s[k], first + k);
    }
}

#endif

#include "kemrin_kernel.h"

#include <stdlib.h>

#include "../common/sizes.h"

namespace {

// True when the run solves blocks: rx1, rc1 and the block count nonzero.
bool kemrin_solves(const kemrin_args* a)
{
    return a->rx1 != 0 && a->rc1 != 0 && a->q1 != 0 && a->q2 != 0;
}

}  // namespace

bool kemrin_fits(const kemrin_args* a, extent most)
{
    const extent rx1 = a->rx1, q1 = a->q1, q2 = a->q2;
    extent total, t;
    if (!mulfit3(rx1, q1, q2, &total) || !mulfit3(rx1, q1, 1, &t) ||
        !mulfit3(rx1, rx1, 1, &t))
        return false;
    // rx1 = 0 makes no call; otherwise the copy of rhs takes total, and
    // each block's dgemv rx1*rx1 and rc1 (rx1 itself is at most rx1*rx1).
    if (rx1 != 0 && total > most)
        return false;
    return !kemrin_solves(a) || (rx1 * rx1 <= most && a->rc1 <= most);
}

bool kemrin_take(const kemrin_args* a, kemrin_scratch* s)
{
    *s = {nullptr, nullptr};
    if (!kemrin_solves(a))
        return true;
    s->a = (double*)malloc(a->rx1 * a->rx1 * sizeof(double));
    s->piv = (blasint*)malloc(a->rx1 * sizeof(blasint));
    if (s->a && s->piv)
        return true;
    kemrin_free(s);
    return false;
}

void kemrin_free(kemrin_scratch* s)
{
    free(s->piv);
    free(s->a);
    *s = {nullptr, nullptr};
}

namespace {

// Every block's outcome set to v, where no solve runs.
void fill(double* info, extent blocks, double v)
{
    for (extent j = 0; info && j < blocks; ++j)
        info[j] = v;
}

}  // namespace

void kemrin_run(const kemrin_args* a, const kemrin_scratch* s)
{
    const extent blocks = a->q1 * a->q2;

    // rx1 = 0: every block is a 0 x 0 system, solved; y has no elements.
    if (a->rx1 == 0) {
        fill(a->info, blocks, 0.0);
        return;
    }

    // The counts of the calls, which kemrin_fits has checked; offsets into
    // the operands stay extents.
    const bsize rx1 = (bsize)a->rx1, rc1 = (bsize)a->rc1;
    const bsize total = (bsize)(a->rx1 * blocks);

    // Each block of y starts as its right-hand side; the solve replaces it.
    F77(dcopy)(I(&total), a->rhs, &ione, a->y, &ione);

    // rc1 = 0 makes every A_j the zero matrix, exactly singular at its first
    // pivot: every block keeps its right-hand side, and the solve is not
    // reached.
    if (rc1 == 0) {
        fill(a->info, blocks, 1.0);
        return;
    }

    const bsize mm = rx1 * rx1;
    blasint info;
    for (extent j = 0; j < blocks; ++j) {
        F77(dgemv)(&cN, I(&mm), I(&rc1), &done, a->xax1, I(&mm),
                   a->cxc2 + j * a->rc1, &ione, &dzero, s->a, &ione);
        F77(dgesv)(I(&rx1), &ione, s->a, I(&rx1), s->piv, a->y + j * a->rx1,
                   I(&rx1), &info);
        if (a->info)
            a->info[j] = (double)info;
    }
}

#ifdef BLAS_THREADS

#include "pool.h"

namespace {

struct runs {
    const kemrin_args* a;
    const kemrin_scratch* s;
    int count;
};

// Run p of the blocks, on the scratch of the thread that takes it: the
// blocks from blocks*p/count up to the next run's first, solved as a call of
// their own would solve them. Their right-hand sides, outcomes and
// solutions are contiguous runs of the operands, so the call sees them as
// q1 = the run's length, q2 = 1.
void solve_run(void* ctx, int p, int slot)
{
    const runs* r = (const runs*)ctx;
    const kemrin_args* a = r->a;
    const extent blocks = a->q1 * a->q2;
    const extent j0 = blocks * p / r->count, j1 = blocks * (p + 1) / r->count;
    kemrin_args part = *a;
    part.cxc2 = a->cxc2 + j0 * a->rc1;
    part.rhs = a->rhs + j0 * a->rx1;
    part.y = a->y + j0 * a->rx1;
    part.info = a->info ? a->info + j0 : nullptr;
    part.q1 = j1 - j0;
    part.q2 = 1;
    kemrin_run(&part, &r->s[slot]);
}

}  // namespace

size_t kemrin_scratch_bytes(const kemrin_args* a)
{
    return a->rx1 * a->rx1 * sizeof(double) + a->rx1 * sizeof(blasint);
}

void kemrin_scratch_at(const kemrin_args* a, void* memory, kemrin_scratch* s)
{
    s->a = (double*)memory;
    s->piv = (blasint*)(s->a + a->rx1 * a->rx1);
}

void kemrin_run_on(const kemrin_args* a, const kemrin_scratch* s, int count)
{
    const extent blocks = a->q1 * a->q2;
    if (count <= 1 || blocks < 2) {
        kemrin_run(a, s);
        return;
    }
    // Four runs a thread, so that a thread that comes late leaves the
    // others a share to take; at most a run a block.
    const extent runs_of = (extent)count * 4;
    runs r = {a, s, (int)(runs_of < blocks ? runs_of : blocks)};
    pool_run(r.count, count, solve_run, &r);
}

#endif

// The block-diagonal solve: for each block j of q1*q2, A_j * y_j = rhs_j with
// A_j = sum over s of CXC2(s, j) * XAX1(:, :, s), an rx1 x rx1 matrix.
//
// A call is given its scratch (one block matrix and one pivot array, reused
// by every block), run, and its scratch freed; the plug-in does all three
// in turn, the benchmark runs the same code on scratch taken once.
#ifndef KEMRIN_KERNEL_H
#define KEMRIN_KERNEL_H

#include <stddef.h>

#include "../common/blas.h"
#include "../common/sizes.h"

// The operands, their extents and the output, rx1*q1*q2 doubles, which the
// run overwrites; info, when not null, receives for each of the q1*q2
// blocks the INFO of its solve (0 solved, i > 0 when U(i, i) was exactly
// zero and the block kept its right-hand side).
struct kemrin_args {
    const double *xax1, *cxc2, *rhs;
    extent rx1, rc1, q1, q2;
    double* y;
    double* info;
};

struct kemrin_scratch {
    double* a;     // rx1 x rx1
    blasint* piv;  // rx1
};

// True when every count the solve forms for these extents fits: rx1*q1*q2,
// the output's rows rx1*q1 and the block matrix rx1*rx1 as counts of
// doubles; and every count a BLAS or LAPACK call of the run takes, at most
// `most` (blas_max of the build): rx1*q1*q2 for the copy of rhs, and where
// blocks are solved rx1*rx1 and rc1.
bool kemrin_fits(const kemrin_args* a, extent most);

// True when the block count q1*q2 fits, which the outcomes (info, q1 x q2)
// take as their count of doubles: checked where they are asked for. Without
// them a call that solves no block needs no block count (rx1 = 0 leaves
// q1*q2 unformed by any check above).
static inline bool kemrin_info_fits(extent q1, extent q2)
{
    extent blocks;
    return mulfit(q1, q2, &blocks);
}

// Takes the scratch from the heap, and nothing where no block is solved;
// false, with nothing taken, when it cannot be had.
bool kemrin_take(const kemrin_args* a, kemrin_scratch* s);
void kemrin_free(kemrin_scratch* s);

// Writes the solutions into a->y (and the outcome of each block into
// a->info). A block whose matrix is exactly singular keeps its right-hand
// side.
void kemrin_run(const kemrin_args* a, const kemrin_scratch* s);

#ifdef BLAS_THREADS
// The scratch of one more thread, laid out in memory of
// kemrin_scratch_bytes (on 64-byte lines).
size_t kemrin_scratch_bytes(const kemrin_args* a);
void kemrin_scratch_at(const kemrin_args* a, void* memory, kemrin_scratch* s);

// The same solve on count threads of the pool, which the caller holds
// (pool_begin): the blocks in contiguous runs, four a thread (at most one a
// block), each taken by whichever thread is free and solved on that
// thread's scratch s[slot]: s[0] from kemrin_take, the others from
// kemrin_scratch_at. Each run makes the calls the serial solve makes for its
// blocks, so with the BLAS at one thread the results are the same bits.
void kemrin_run_on(const kemrin_args* a, const kemrin_scratch* s, int count);
#endif

#endif

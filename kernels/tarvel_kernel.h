// The projection: for every c, Y(:, :, c) = sum over slices i of
// x_i' * A_ic * x_i with A_ic = sum over s of C(s, i, c) * XAX1(:, :, s).
//
// A call is planned (the scratch it needs), given scratch, run, and its
// scratch freed; the plug-in does all four in turn, the benchmark runs the
// same code on scratch taken once.
#ifndef TARVEL_KERNEL_H
#define TARVEL_KERNEL_H

#include <stddef.h>

#include "../common/sizes.h"

// The operands, their extents and the output, (rx2*rx2) x rc2 doubles
// holding zeros, into which the projection is added.
struct tarvel_args {
    const double *xax1, *c, *x;
    extent rx1, rc1, n, rc2, rx2;
    double* y;
};

// The scratch of one call, in doubles: the x store (the n slices of x, each
// rx1 x rx2), the C store (each slice rc1 x rc2) and two work buffers of
// the same size. Small scratch comes as one block (one allocation), each
// part on its own 64-byte lines. No work (a zero rx1, rc1, rx2 or n) needs
// no scratch at all.
struct tarvel_plan {
    bool work;
    extent xs, cs, ws;  // parts, each rounded up to whole 64-byte lines
    bool one;           // all four parts in one block
};

struct tarvel_scratch {
    double *xs, *cs, *w1, *w2;
};

// True when every count the projection forms for these extents fits: the
// output's rows and elements, and (when there is work) the stores, the
// scratch size and every count a BLAS call takes, at most `most` (blas_max
// of the build).
bool tarvel_fits(const tarvel_args* a, extent most);

tarvel_plan tarvel_plan_of(const tarvel_args* a);

// Takes the scratch from the heap; false, with nothing taken, when it
// cannot be had.
bool tarvel_take(const tarvel_plan* p, tarvel_scratch* s);
void tarvel_free(const tarvel_plan* p, tarvel_scratch* s);

// Adds the projection into a->y on the given scratch.
void tarvel_run(const tarvel_args* a, const tarvel_plan* p,
                const tarvel_scratch* s);

#ifdef BLAS_THREADS
// The work buffers of one more thread, from memory of tarvel_work_bytes
// (on 64-byte lines): two of its own, sized as the plan's, beside the
// stores of base.
size_t tarvel_work_bytes(const tarvel_plan* p);
void tarvel_work_at(const tarvel_plan* p, const tarvel_scratch* base,
                    void* memory, tarvel_scratch* s);

// The same projection with the slices on count threads of the pool, which
// the caller holds (pool_begin): s[0] from tarvel_take, s[1] to
// s[count - 1] from tarvel_work_at. The slices go in waves of count, slice
// first + k of a wave on s[k] through steps a to e, whichever thread takes
// it; then the calling thread adds the wave's contributions into the
// output in slice order (step f). Each slice makes the calls of the serial
// run, so with the BLAS at one thread the results are the same bits.
void tarvel_run_on(const tarvel_args* a, const tarvel_plan* p,
                   const tarvel_scratch* s, int count);
#endif

// The steps of a run, in their order: the two gathers, then steps a to f for
// each slice. tarvel_step runs one of them (a gather ignores the slice i).
enum {
    tarvel_gather_x,
    tarvel_gather_c,
    tarvel_dgemm_a,
    tarvel_dgemm_b,
    tarvel_copy_c,
    tarvel_dgemm_d,
    tarvel_copy_e,
    tarvel_daxpy_f,
    tarvel_steps
};

void tarvel_step(int step, const tarvel_args* a, const tarvel_scratch* s,
                 extent i);

#endif

// What the native benchmarks time: a call of a plug-in through the stand-in
// host, and its floor, the kernel's own run on scratch taken once.
//
// A call goes through the stand-in host: load_mex of the .mexa64, stand-in
// arrays, mexFunction (gateway, checks, output, kernel), mxDestroyArray of
// the result. The floor is the same kernel code (tarvel_run, kemrin_run)
// without gateway and allocation. Both reach OpenBLAS through the same
// stand-in forwarders of libmwblas/libmwlapack, which count and check every
// call, so the ratio compares like with like.
#ifndef BENCH_WORK_H
#define BENCH_WORK_H

#include "../kernels/kemrin_kernel.h"
#include "../kernels/tarvel_kernel.h"
#include "cases.h"

// Loads the plug-ins of this build, or those in $BENCH_PLUGIN_DIR (to
// compare another build of them).
void load_plugins();

// One call of the case's plug-in as the host makes it, on the case's
// operands (made at first use and kept for the run); the result is freed
// as the host frees it once the caller lets go of it.
void call(const bcase& c);

// Where tarvel's floor keeps its scratch: where the kernel takes it
// (tarvel_take), or its four parts in blocks aligned to 64 bytes, a page,
// or 2 MiB with transparent huge pages asked for. kemrin's is the kernel's.
enum { pl_kernel, pl_a64, pl_page, pl_huge, pl_kinds };
extern const char* place_names[pl_kinds];

// A floor's state: the kernel's arguments, its scratch and an output of its
// own, into which each run writes.
struct floor_state {
    const bcase* c;
    int place;
    tarvel_args ta;
    tarvel_plan tp;
    tarvel_scratch ts;
    kemrin_args ka;
    kemrin_scratch ks;
};

floor_state floor_take(const bcase& c, int place);
void floor_run(floor_state& b);
// One of tarvel's steps over all slices (a gather once).
void floor_step(floor_state& b, int step);
void floor_free(floor_state& b);

// Once per case, before it is timed: the floor issues as many calls of each
// routine as one call of the plug-in and gives the same bits; exits with a
// message otherwise.
void check(const bcase& c);

#endif

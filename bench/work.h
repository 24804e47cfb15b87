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

#include <stddef.h>

#include <vector>

#include "../kernels/kemrin_kernel.h"
#include "../kernels/tarvel_kernel.h"
#include "../standin/loader.h"
#include "cases.h"

extern const std::vector<tshape> tcases;
extern const std::vector<kshape> kcases;
extern mexfn tarvel_fn, kemrin_fn;

// Loads the plug-ins of this build, or those in $BENCH_PLUGIN_DIR (to
// compare another build of them).
void load_plugins();

// The three operands of a case as stand-in arrays, made at first use and
// kept for the run.
struct operands {
    mxArray* a[3];
    const double* p[3];
};

operands* tops(size_t i);
operands* kops(size_t i);

// One call of a plug-in as the host makes it; the result is freed as the
// host frees it once the caller lets go of it.
void call(mexfn fn, const operands* o);

// Where the floor's scratch lives: where the kernel takes it (tarvel_take),
// or its four parts in blocks aligned to 64 bytes, a page, or 2 MiB with
// transparent huge pages asked for.
enum { pl_kernel, pl_a64, pl_page, pl_huge, pl_kinds };
extern const char* place_names[pl_kinds];

// A floor's state: the kernel's arguments, its scratch and an output of its
// own, into which each run adds.
struct tbufs {
    tarvel_args a;
    tarvel_plan p;
    tarvel_scratch s;
    int place;
};

struct kbufs {
    kemrin_args a;
    kemrin_scratch s;
};

tbufs tb_take(size_t i, int place);
void tb_free(tbufs& b);
void tfloor(tbufs& b);
// One step of the run, over all slices (a gather once).
void tstep_all(int step, tbufs& b);

kbufs kb_take(size_t i);
void kb_free(kbufs& b);
void kfloor(kbufs& b);

// Once per case, before it is timed: the floor issues as many calls of each
// routine as one call of the plug-in and gives the same bits; exits with a
// message otherwise.
void tcheck(size_t i);
void kcheck(size_t i);

#endif

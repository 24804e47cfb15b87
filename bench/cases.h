// The cases the benchmarks run and the sets of benchmarks each run takes of
// them, one table per function; their flops and operand data, which both
// the native benchmarks and the Octave side work on.
#ifndef BENCH_CASES_H
#define BENCH_CASES_H

#include <stdio.h>

#include <vector>

#include "../common/mex_api.h"
#include "../kernels/tarvel_kernel.h"

enum { tarvel_fn, kemrin_fn, functions };
extern const char* fn_names[functions];

// What a case is, as bits: every case has any_case; big, the largest
// (tarvel at rx >= 64 with rc1 = 8 and n = 4, kemrin at rx1 >= 32 with
// rc1 = 8 and q = 64); small, the smallest; focus, tarvel's case broken
// down by step and scratch placement (rx = 256, rc = 8, n = 4); few,
// kemrin's cases with the fewest blocks (q = 4).
enum { any_case = 1, big = 2, small = 4, focus = 8, few = 16 };

// One case: its function, its index among that function's cases, its
// extents (tarvel rx1 rc1 n rc2 rx2; kemrin rx1 rc1 q1 q2 0) and its bits.
struct bcase {
    int fn;
    size_t index;
    mwSize e[5];
    unsigned is;
};

// Which benchmarks of a case a set runs: each kind for the cases that have
// any of its bits (0: none).
struct pick {
    unsigned call, floor, dry, steps, places;
};

// The sets: "all" with one BLAS thread, "mt" with the BLAS's default
// threads, "serial" on Debian's serial OpenBLAS build.
enum { set_all, set_mt, set_serial, sets };
extern const char* set_names[sets];

struct fndef {
    std::vector<bcase> cases;
    pick set[sets];
};

// The table of each function.
extern const fndef fns[functions];

double case_flops(const bcase& c);
// The extents of the three operands, and the count of the result.
void operand_dims(const bcase& c, mwSize d[3][3]);
size_t result_count(const bcase& c);
// "rx1=4 rc1=2 n=2 rc2=2 rx2=4", for messages.
const char* case_name(const bcase& c);

// The names of tarvel's eight steps, in its order.
extern const char* step_names[tarvel_steps];

// Operand data, deterministic per function and case index: uniform values
// in [-0.5, 0.5); for kemrin, XAX1 slices with rx1 added on the diagonal
// and positive CXC2 weights in [0.5, 1.5), so every block is diagonally
// dominant. The three operands follow one another in one vector.
std::vector<double> case_data(const bcase& c);

// One line a case: function, index, five extents, the flops of one call.
void write_cases(FILE* f);

#endif

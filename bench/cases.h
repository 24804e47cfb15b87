// The sizes the benchmarks run, their names, their flop counts and the data
// both the native benchmarks and the Octave peers work on.
#ifndef BENCH_CASES_H
#define BENCH_CASES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "../common/mex_api.h"
#include "../kernels/tarvel_kernel.h"

struct tshape {
    mwSize rx1, rc1, n, rc2, rx2;
};

struct kshape {
    mwSize rx1, rc1, q1, q2;
};

std::vector<tshape> tarvel_cases();
std::vector<kshape> kemrin_cases();

// The largest cases (tarvel at rx >= 64 with rc1 = 8 and n = 4, kemrin at
// rx1 >= 32 with rc1 = 8 and q = 64) and the smallest ones, which the runs
// with other BLAS threading and builds cover besides those of every case.
bool big_case(const tshape& t);
bool big_case(const kshape& k);
bool small_case(const tshape& t);
bool small_case(const kshape& k);

// The tarvel case broken down by scratch placement: rx = 256, rc = 8, n = 4.
size_t focus_case();

std::string case_name(const tshape& t);
std::string case_name(const kshape& k);

// Flops of the closed form's chain. tarvel: the three dgemm of each slice,
// 2*rx2*rx1*rx1*rc1 + 2*rx2*rx1*rc1*rc2 + 2*rx2*rx1*rx2*rc2, times n.
// kemrin, per block: dgemv 2*rx1^2*rc1, LU 2/3 rx1^3 - 1/2 rx1^2 + 5/6 rx1,
// solve with one right-hand side 2*rx1^2 - rx1; times q1*q2.
double case_flops(const tshape& t);
double case_flops(const kshape& k);

// The names of the kernel's eight steps, in its order.
extern const char* step_names[tarvel_steps];

// Operand data, deterministic per function and case index: uniform values
// in [-0.5, 0.5); for kemrin, XAX1 slices with rx1 added on the diagonal and
// positive CXC2 weights in [0.5, 1.5), so every block is diagonally dominant.
// The three operands follow one another in one vector.
std::vector<double> tarvel_data(const tshape& t, size_t index);
std::vector<double> kemrin_data(const kshape& k, size_t index);

#endif

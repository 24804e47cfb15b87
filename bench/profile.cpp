// bench_native profile tarvel|kemrin INDEX call|floor COUNT: a fixed number
// of calls or floor passes without the benchmark library, to run under
//   valgrind --tool=callgrind --toggle-collect='*profile_loop*'
// (or perf record), after one round outside the profiled function.
// BENCH_DRY set: the BLAS calls are counted and checked, not carried out.
#include <stdlib.h>
#include <string.h>

#include "../standin/controls.h"
#include "modes.h"
#include "work.h"

namespace {

void rounds(const bcase& c, bool floor, long count)
{
    floor_state b = floor_take(c, pl_kernel);
    for (long k = 0; k < count; ++k)
        if (floor)
            floor_run(b);
        else
            call(c);
    floor_free(b);
}

__attribute__((noinline)) void profile_loop(const bcase& c, bool floor,
                                            long count)
{
    rounds(c, floor, count);
}

} // namespace

int profile_main(const char* fn, const char* index, const char* what,
                 const char* count)
{
    int f = 0;
    while (f < functions && strcmp(fn, fn_names[f]) != 0)
        ++f;
    const size_t i = strtoul(index, nullptr, 10);
    const bool floor = strcmp(what, "floor") == 0;
    const long n = strtol(count, nullptr, 10);
    if (f == functions || i >= fns[f].cases.size() || n < 0 ||
        (!floor && strcmp(what, "call") != 0))
        return 2;
    standin_output_fill(false);
    load_plugins();
    if (getenv("BENCH_DRY"))
        standin_blas_dry(true);
    // One round first, outside the profile: loading OpenBLAS, first touches.
    rounds(fns[f].cases[i], floor, 1);
    profile_loop(fns[f].cases[i], floor, n);
    return 0;
}

// bench profile tarvel|kemrin INDEX call|floor COUNT: a fixed number of
// calls or floor passes without the benchmark library, to run under
//   valgrind --tool=callgrind --toggle-collect='*profile_loop*'
// (or perf record), after one round outside the profiled function.
// BENCH_DRY set: the BLAS calls are counted and checked, not carried out.
#include <stdlib.h>
#include <string.h>

#include "../standin/controls.h"
#include "modes.h"
#include "work.h"

static void rounds(bool tarvel, bool floor, size_t i, long count)
{
    if (tarvel) {
        operands* o = tops(i);
        tbufs b = tb_take(i, pl_kernel);
        for (long k = 0; k < count; ++k)
            if (floor)
                tfloor(b);
            else
                call(tarvel_fn, o);
        tb_free(b);
    } else {
        operands* o = kops(i);
        kbufs b = kb_take(i);
        for (long k = 0; k < count; ++k)
            if (floor)
                kfloor(b);
            else
                call(kemrin_fn, o);
        kb_free(b);
    }
}

__attribute__((noinline)) static void profile_loop(bool tarvel, bool floor,
                                                  size_t i, long count)
{
    rounds(tarvel, floor, i, count);
}

int profile_main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    bool tarvel = strcmp(argv[2], "tarvel") == 0;
    size_t i = strtoul(argv[3], nullptr, 10);
    bool floor = strcmp(argv[4], "floor") == 0;
    long count = strtol(argv[5], nullptr, 10);
    if (!tarvel && strcmp(argv[2], "kemrin") != 0)
        return 2;
    if (!floor && strcmp(argv[4], "call") != 0)
        return 2;
    if (i >= (tarvel ? tcases.size() : kcases.size()) || count < 0)
        return 2;
    standin_output_fill(false);
    load_plugins();
    if (getenv("BENCH_DRY"))
        standin_blas_dry(true);
    // One round first, outside the profile: loading OpenBLAS, first touches.
    rounds(tarvel, floor, i, 1);
    profile_loop(tarvel, floor, i, count);
    return 0;
}

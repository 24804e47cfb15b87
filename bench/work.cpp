#include "work.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "../standin/controls.h"
#include "../standin/loader.h"

const char* place_names[pl_kinds] = {"kernel", "align64", "align4k",
                                     "huge2m"};

namespace {

mexfn plugin[functions];

[[noreturn]] void out_of_memory()
{
    fprintf(stderr, "bench: out of memory\n");
    exit(1);
}

struct operands {
    mxArray* a[3];
};

// The case's three operands as stand-in arrays, made at first use.
const operands& ops(const bcase& c)
{
    static std::map<std::pair<int, size_t>, operands> made;
    auto key = std::make_pair(c.fn, c.index);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    mwSize d[3][3];
    operand_dims(c, d);
    std::vector<double> v = case_data(c);
    operands o;
    size_t off = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t count = d[k][0] * d[k][1] * d[k][2];
        o.a[k] = standin_array(standin_double, false, false, 3, d[k]);
        if (count)
            memcpy(mxGetPr(o.a[k]), v.data() + off, count * sizeof(double));
        off += count;
    }
    standin_log_clear();
    return made[key] = o;
}

// count doubles (at least one) placed as asked.
double* grab(size_t count, int place)
{
    size_t bytes = (count ? count : 1) * sizeof(double);
    size_t align = place == pl_a64 ? 64 : place == pl_page ? 4096 : 2 << 20;
    size_t len = (bytes + align - 1) / align * align;
    void* p = aligned_alloc(align, len);
    if (!p)
        out_of_memory();
    if (place == pl_huge)
        madvise(p, len, MADV_HUGEPAGE);
    return (double*)p;
}

double* output(const bcase& c)
{
    double* y = (double*)calloc(result_count(c) + 1, sizeof(double));
    if (!y)
        out_of_memory();
    return y;
}

// The calls of each routine counted since the last reset.
std::vector<long> counted()
{
    std::vector<long> n;
    for (const char* r : {"dcopy", "dgemm", "daxpy", "dgemv", "dgesv"})
        n.push_back(standin_blas_count(r));
    return n;
}

} // namespace

void load_plugins()
{
    const char* env = getenv("BENCH_PLUGIN_DIR");
    std::string dir = env && *env ? env : PLUGIN_DIR;
    for (int f = 0; f < functions; ++f)
        plugin[f] = load_mex((dir + "/" + fn_names[f] + ".mexa64").c_str());
}

void call(const bcase& c)
{
    const operands& o = ops(c);
    mxArray* plhs[1] = {nullptr};
    const mxArray* prhs[3] = {o.a[0], o.a[1], o.a[2]};
    plugin[c.fn](1, plhs, 3, prhs);
    mxDestroyArray(plhs[0]);
    standin_log_clear();
}

floor_state floor_take(const bcase& c, int place)
{
    const operands& o = ops(c);
    const double* p[3] = {mxGetPr(o.a[0]), mxGetPr(o.a[1]), mxGetPr(o.a[2])};
    const mwSize* e = c.e;
    floor_state b = {};
    b.c = &c;
    b.place = c.fn == tarvel_fn ? place : pl_kernel;
    if (c.fn == kemrin_fn) {
        b.ka = {p[0], p[1], p[2], e[0], e[1], e[2], e[3], output(c), nullptr};
        if (!kemrin_take(&b.ka, &b.ks))
            out_of_memory();
        return b;
    }
    b.ta = {p[0], p[1], p[2], e[0], e[1], e[2], e[3], e[4], output(c)};
    b.tp = tarvel_plan_of(&b.ta);
    if (b.place == pl_kernel) {
        if (!tarvel_take(&b.tp, &b.ts))
            out_of_memory();
    } else {
        b.ts.xs = grab(b.tp.xs, place);
        b.ts.cs = grab(b.tp.cs, place);
        b.ts.w1 = grab(b.tp.ws, place);
        b.ts.w2 = grab(b.tp.ws, place);
    }
    return b;
}

void floor_run(floor_state& b)
{
    if (b.c->fn == tarvel_fn)
        tarvel_run(&b.ta, &b.tp, &b.ts);
    else
        kemrin_run(&b.ka, &b.ks);
}

void floor_step(floor_state& b, int step)
{
    if (step == tarvel_gather_x || step == tarvel_gather_c)
        tarvel_step(step, &b.ta, &b.ts, 0);
    else
        for (mwSize i = 0; i < b.ta.n; ++i)
            tarvel_step(step, &b.ta, &b.ts, i);
}

void floor_free(floor_state& b)
{
    if (b.c->fn == kemrin_fn) {
        kemrin_free(&b.ks);
        free(b.ka.y);
        return;
    }
    if (b.place == pl_kernel) {
        tarvel_free(&b.tp, &b.ts);
    } else {
        free(b.ts.xs);
        free(b.ts.cs);
        free(b.ts.w1);
        free(b.ts.w2);
    }
    free(b.ta.y);
}

void check(const bcase& c)
{
    static std::set<std::pair<int, size_t>> done;
    if (!done.insert(std::make_pair(c.fn, c.index)).second)
        return;
    const operands& o = ops(c);
    const mxArray* prhs[3] = {o.a[0], o.a[1], o.a[2]};
    mxArray* y = nullptr;
    standin_blas_reset();
    standin_print_clear();
    plugin[c.fn](1, &y, 3, prhs);
    const std::vector<long> by_call = counted();
    bool ok = standin_blas_bad() == 0 && standin_print_count() == 0 && y;
    floor_state b = floor_take(c, pl_kernel);
    standin_blas_reset();
    floor_run(b);
    const double* mine = c.fn == tarvel_fn ? b.ta.y : b.ka.y;
    ok = ok && counted() == by_call &&
         memcmp(mxGetPr(y), mine, result_count(c) * sizeof(double)) == 0;
    if (!ok) {
        fprintf(stderr, "bench: %s %s: the floor does not match the call\n",
                fn_names[c.fn], case_name(c));
        exit(1);
    }
    floor_free(b);
    mxDestroyArray(y);
    standin_log_clear();
}

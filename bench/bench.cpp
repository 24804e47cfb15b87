// Native benchmarks of the two plug-ins.
//   bench data DIR          writes the cases and their operands for the peers
//   bench run FILE [SET]    runs a set of benchmarks (all, mt, build) and
//                           writes the fastest repetition of each to FILE
//   bench report DIR        combines DIR/*.csv into the table and results.csv
//   bench profile F I W N   N calls (W = call) or floor passes of case I of
//                           function F, for callgrind
//
// A call goes through the stand-in host: load_mex of the .mexa64, stand-in
// arrays, mexFunction (gateway, checks, output, kernel), mxDestroyArray of the
// result. The floor issues exactly the kernel's BLAS/LAPACK calls on ready
// buffers. Both reach OpenBLAS through the same stand-in forwarders of
// libmwblas/libmwlapack, which count and check every call, so the ratio
// compares like with like.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <map>
#include <string>
#include <vector>

#include "../common/blas.h"
#include "../stand/loader.h"
#include "../stand/controls.h"
#include "../kernels/kemrin_kernel.h"
#include "../kernels/tarvel_kernel.h"
#include "cases.h"

int report_main(const char* dir);

static std::vector<tshape> tcases = tarvel_cases();
static std::vector<kshape> kcases = kemrin_cases();
static mexfn tarvel_fn, kemrin_fn;
static int reps = 5;
static double mintime = 0.03;

// ---------------------------------------------------------------------------
// Operands, made once per case as stand-in arrays and kept for the run.

struct operands {
    mxArray* a[3];
    const double* p[3];
};

static mxArray* array3(mwSize d1, mwSize d2, mwSize d3, const double* v)
{
    mwSize dims[3] = {d1, d2, d3};
    mxArray* a = sx_array(sx_double, false, false, 3, dims);
    if (d1 * d2 * d3 != 0)
        memcpy(mxGetPr(a), v, d1 * d2 * d3 * sizeof(double));
    return a;
}

static operands* make_ops(const mwSize d[3][3], const std::vector<double>& v)
{
    operands* o = new operands;
    size_t off = 0;
    for (int k = 0; k < 3; ++k) {
        o->a[k] = array3(d[k][0], d[k][1], d[k][2], v.data() + off);
        o->p[k] = mxGetPr(o->a[k]);
        off += d[k][0] * d[k][1] * d[k][2];
    }
    sx_log_clear();
    return o;
}

static operands* tops(size_t i)
{
    static std::map<size_t, operands*> made;
    operands*& o = made[i];
    if (!o) {
        const tshape& t = tcases[i];
        const mwSize d[3][3] = {{t.rx1, t.rx1, t.rc1}, {t.rc1, t.n, t.rc2},
                                {t.rx1, t.n, t.rx2}};
        o = make_ops(d, tarvel_data(t, i));
    }
    return o;
}

static operands* kops(size_t i)
{
    static std::map<size_t, operands*> made;
    operands*& o = made[i];
    if (!o) {
        const kshape& k = kcases[i];
        const mwSize d[3][3] = {{k.rx1, k.rx1, k.rc1}, {k.rc1, k.q1, k.q2},
                                {k.rx1, k.q1, k.q2}};
        o = make_ops(d, kemrin_data(k, i));
    }
    return o;
}

// One call of a plug-in as the host makes it; the result is freed as the
// host frees it once the caller lets go of it.
static void call(mexfn fn, operands* o)
{
    mxArray* plhs[1] = {nullptr};
    const mxArray* prhs[3] = {o->a[0], o->a[1], o->a[2]};
    fn(1, plhs, 3, prhs);
    mxDestroyArray(plhs[0]);
    sx_log_clear();
}

// ---------------------------------------------------------------------------
// Scratch placement: the kernel's (malloc), or blocks aligned to 64 bytes,
// a page, or 2 MiB with transparent huge pages asked for.

enum { pl_heap, pl_a64, pl_page, pl_huge, pl_kinds };
static const char* place_names[pl_kinds] = {"heap", "align64", "align4k",
                                            "huge2m"};

static double* grab(size_t count, int place)
{
    size_t bytes = (count ? count : 1) * sizeof(double);
    void* p = nullptr;
    switch (place) {
    case pl_heap: p = malloc(bytes); break;
    case pl_a64: p = aligned_alloc(64, (bytes + 63) / 64 * 64); break;
    case pl_page: p = aligned_alloc(4096, (bytes + 4095) / 4096 * 4096); break;
    case pl_huge: {
        size_t huge = (size_t)2 << 20;
        size_t len = (bytes + huge - 1) / huge * huge;
        p = aligned_alloc(huge, len);
        if (p)
            madvise(p, len, MADV_HUGEPAGE);
        break;
    }
    }
    if (!p) {
        fprintf(stderr, "bench: out of memory\n");
        exit(1);
    }
    return (double*)p;
}

// ---------------------------------------------------------------------------
// The floors: the kernels' own code on scratch taken once, outside the
// timing. Each holds the kernel's arguments, its scratch and an output of
// its own.

struct tbufs {
    tarvel_args a;
    tarvel_plan p;
    tarvel_scratch s;
    bool own;  // scratch placed here, else taken by the kernel
};

static tarvel_args targs(const tshape& t, const operands* o, double* y)
{
    return {o->p[0], o->p[1], o->p[2], t.rx1, t.rc1, t.n, t.rc2, t.rx2, y};
}

// The kernel's scratch as the kernel takes it (pl_heap), or its four parts
// placed as asked.
static tbufs tb_take(const tshape& t, const operands* o, int place)
{
    tbufs b;
    double* y = (double*)calloc(t.rx2 * t.rx2 * t.rc2 + 1, sizeof(double));
    b.a = targs(t, o, y);
    b.p = tarvel_plan_of(&b.a);
    b.own = place != pl_heap;
    if (!b.own) {
        if (!tarvel_take(&b.p, &b.s)) {
            fprintf(stderr, "bench: out of memory\n");
            exit(1);
        }
    } else {
        b.s.xs = grab(b.p.xs, place);
        b.s.cs = grab(b.p.cs, place);
        b.s.w1 = grab(b.p.ws, place);
        b.s.w2 = grab(b.p.ws, place);
    }
    return b;
}

static void tb_free(tbufs& b)
{
    if (b.own) {
        free(b.s.xs);
        free(b.s.cs);
        free(b.s.w1);
        free(b.s.w2);
    } else {
        tarvel_free(&b.p, &b.s);
    }
    free(b.a.y);
}

static void tfloor(tbufs& b) { tarvel_run(&b.a, &b.p, &b.s); }

// One step over all slices, as it runs inside the floor.
static void tstep_all(int st, tbufs& b)
{
    if (st <= tarvel_gather_c)
        tarvel_step(st, &b.a, &b.s, 0);
    else
        for (mwSize i = 0; i < b.a.n; ++i)
            tarvel_step(st, &b.a, &b.s, i);
}

struct kbufs {
    kemrin_args a;
    kemrin_scratch s;
};

static kbufs kb_take(const kshape& k, const operands* o)
{
    kbufs b;
    double* y = (double*)malloc((k.rx1 * k.q1 * k.q2 + 1) * sizeof(double));
    b.a = {o->p[0], o->p[1], o->p[2], k.rx1, k.rc1, k.q1, k.q2, y, nullptr};
    if (!kemrin_take(&b.a, &b.s)) {
        fprintf(stderr, "bench: out of memory\n");
        exit(1);
    }
    return b;
}

static void kb_free(kbufs& b)
{
    kemrin_free(&b.s);
    free(b.a.y);
}

static void kfloor(kbufs& b) { kemrin_run(&b.a, &b.s); }

// ---------------------------------------------------------------------------
// Checks, once per case before it is timed: the floor issues as many calls
// of each routine as one call of the plug-in and gives the same bits.

static const char* routines[] = {"dcopy", "dgemm", "daxpy", "dgemv", "dgesv"};

static void counts(long c[5])
{
    for (int r = 0; r < 5; ++r)
        c[r] = sx_blas_count(routines[r]);
}

static void check_same(const char* fn, const std::string& name,
                       const long a[5], const long b[5], const double* ya,
                       const double* yb, size_t count)
{
    bool ok = sx_blas_bad() == 0 && sx_print_count() == 0;
    for (int r = 0; r < 5; ++r)
        ok = ok && a[r] == b[r];
    ok = ok && memcmp(ya, yb, count * sizeof(double)) == 0;
    if (!ok) {
        fprintf(stderr, "bench: %s %s: the floor does not match the call\n",
                fn, name.c_str());
        exit(1);
    }
}

static void tcheck(size_t i)
{
    static std::vector<bool> done_(tcases.size());
    if (done_[i])
        return;
    done_[i] = true;
    const tshape& t = tcases[i];
    operands* o = tops(i);
    long a[5], b[5];
    sx_blas_reset();
    sx_print_clear();
    mxArray* plhs[1] = {nullptr};
    const mxArray* prhs[3] = {o->a[0], o->a[1], o->a[2]};
    tarvel_fn(1, plhs, 3, prhs);
    counts(a);
    tbufs tb = tb_take(t, o, pl_heap);
    sx_blas_reset();
    tfloor(tb);
    counts(b);
    check_same("tarvel", case_name(t), a, b, mxGetPr(plhs[0]), tb.a.y,
               t.rx2 * t.rx2 * t.rc2);
    tb_free(tb);
    mxDestroyArray(plhs[0]);
    sx_log_clear();
}

static void kcheck(size_t i)
{
    static std::vector<bool> done_(kcases.size());
    if (done_[i])
        return;
    done_[i] = true;
    const kshape& k = kcases[i];
    operands* o = kops(i);
    long a[5], b[5];
    sx_blas_reset();
    sx_print_clear();
    mxArray* plhs[1] = {nullptr};
    const mxArray* prhs[3] = {o->a[0], o->a[1], o->a[2]};
    kemrin_fn(1, plhs, 3, prhs);
    counts(a);
    kbufs kb = kb_take(k, o);
    sx_blas_reset();
    kfloor(kb);
    counts(b);
    check_same("kemrin", case_name(k), a, b, mxGetPr(plhs[0]), kb.a.y,
               k.rx1 * k.q1 * k.q2);
    kb_free(kb);
    mxDestroyArray(plhs[0]);
    sx_log_clear();
}

// ---------------------------------------------------------------------------
// The benchmarks. Each does one untimed pass first, so that first-touch page
// faults of new buffers stay out of the figures.

static void bm_tcall(benchmark::State& s, size_t i)
{
    tcheck(i);
    operands* o = tops(i);
    call(tarvel_fn, o);
    for (auto _ : s)
        call(tarvel_fn, o);
}

static void bm_tfloor(benchmark::State& s, size_t i, int place)
{
    tcheck(i);
    const tshape& t = tcases[i];
    operands* o = tops(i);
    tbufs b = tb_take(t, o, place);
    tfloor(b);
    for (auto _ : s)
        tfloor(b);
    tb_free(b);
}

static void bm_tstep(benchmark::State& s, size_t i, int st, int place)
{
    const tshape& t = tcases[i];
    operands* o = tops(i);
    tbufs b = tb_take(t, o, place);
    tfloor(b);
    for (auto _ : s)
        tstep_all(st, b);
    tb_free(b);
}

// The same with the BLAS in dry mode (calls counted and checked, not
// carried out): what the gateway, the checks, the output and the kernel's
// own code cost beyond the BLAS work, call against floor.
static void bm_dry(benchmark::State& s, void (*bm)(benchmark::State&, size_t),
                   void (*check)(size_t), size_t i)
{
    check(i);
    sx_blas_dry(true);
    bm(s, i);
    sx_blas_dry(false);
}

static void bm_tfloor_heap(benchmark::State& s, size_t i)
{
    bm_tfloor(s, i, pl_heap);
}

static void bm_kcall(benchmark::State& s, size_t i)
{
    kcheck(i);
    operands* o = kops(i);
    call(kemrin_fn, o);
    for (auto _ : s)
        call(kemrin_fn, o);
}

static void bm_kfloor(benchmark::State& s, size_t i)
{
    kcheck(i);
    const kshape& k = kcases[i];
    operands* o = kops(i);
    kbufs b = kb_take(k, o);
    kfloor(b);
    for (auto _ : s)
        kfloor(b);
    kb_free(b);
}

// Square dgemm, C = A*B with n x n operands: the machine's rate for this
// BLAS.
static void bm_peak(benchmark::State& s, mwSize n)
{
    std::vector<double> a(n * n), b(n * n), c(n * n);
    uint64_t seed = 12345;
    for (size_t i = 0; i < n * n; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        a[i] = (double)(seed >> 11) * 0x1.0p-53;
        b[i] = 1.0 - a[i];
    }
    F77(dgemm)(&cN, &cN, I(&n), I(&n), I(&n), &done, a.data(), I(&n), b.data(), I(&n),
          &dzero, c.data(), I(&n));
    for (auto _ : s)
        F77(dgemm)(&cN, &cN, I(&n), I(&n), I(&n), &done, a.data(), I(&n), b.data(),
              I(&n), &dzero, c.data(), I(&n));
}

static size_t registered;

template <class F>
static void reg(const std::string& name, F f)
{
    ++registered;
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->UseRealTime()
        ->Repetitions(reps)
        ->MinTime(mintime)
        ->Unit(benchmark::kMicrosecond);
}

// The case at which the floor is broken down by scratch placement.
static size_t focus_case()
{
    for (size_t i = 0; i < tcases.size(); ++i) {
        const tshape& t = tcases[i];
        if (t.rx1 == 256 && t.rx2 == 256 && t.rc1 == 8 && t.rc2 == 8 &&
            t.n == 4)
            return i;
    }
    return 0;
}

// The cases the "mt" and "build" sets run.
static bool big_t(const tshape& t)
{
    return t.rx1 >= 64 && t.rx1 == t.rx2 && t.rc1 == 8 && t.n == 4;
}

static bool big_k(const kshape& k)
{
    return k.rx1 >= 32 && k.rc1 == 8 && k.q1 == 64;
}

static bool small_t(const tshape& t)
{
    return t.rx1 == 4 && t.rx2 == 4 && t.rc1 == 2 && t.n == 2;
}

static bool small_k(const kshape& k)
{
    return k.rx1 == 2 && k.rc1 == 2 && k.q1 == 16;
}

// set "all": everything, single-threaded. "mt": the peak and the largest
// cases, for a run with several BLAS threads. "build": a few small and large
// cases and the focus case by step, for a run on another OpenBLAS build.
static void register_set(const std::string& set)
{
    const bool all = set == "all", mt = set == "mt";
    reg("peak/dgemm2000", [](benchmark::State& s) { bm_peak(s, 2000); });
    if (all) {
        reg("peak/dgemm256", [](benchmark::State& s) { bm_peak(s, 256); });
        reg("peak/dgemm64", [](benchmark::State& s) { bm_peak(s, 64); });
    }
    const size_t f = focus_case();
    for (size_t i = 0; i < tcases.size(); ++i) {
        const tshape& t = tcases[i];
        bool pick = all || big_t(t) || (!mt && small_t(t));
        if (!pick)
            continue;
        std::string id = std::to_string(i);
        reg("tarvel/call/" + id, [i](benchmark::State& s) { bm_tcall(s, i); });
        reg("tarvel/floor/" + id,
            [i](benchmark::State& s) { bm_tfloor(s, i, pl_heap); });
        if (all) {
            reg("tarvel/calldry/" + id,
                [i](benchmark::State& s) { bm_dry(s, bm_tcall, tcheck, i); });
            reg("tarvel/floordry/" + id,
                [i](benchmark::State& s) { bm_dry(s, bm_tfloor_heap, tcheck, i); });
        }
        if (all || i == f)
            for (int st = 0; st < tarvel_steps; ++st)
                reg("tarvel/" + std::string(step_names[st]) + "/" + id,
                    [i, st](benchmark::State& s) {
                        bm_tstep(s, i, st, pl_heap);
                    });
    }
    if (all)
        for (int pl = pl_a64; pl < pl_kinds; ++pl) {
            std::string p = place_names[pl];
            reg("place/" + p + "/floor",
                [f, pl](benchmark::State& s) { bm_tfloor(s, f, pl); });
            for (int st = 0; st < tarvel_steps; ++st)
                reg("place/" + p + "/" + step_names[st],
                    [f, st, pl](benchmark::State& s) {
                        bm_tstep(s, f, st, pl);
                    });
        }
    for (size_t i = 0; i < kcases.size(); ++i) {
        const kshape& k = kcases[i];
        bool pick = all || big_k(k) || (!mt && small_k(k));
        if (!pick)
            continue;
        std::string id = std::to_string(i);
        reg("kemrin/call/" + id, [i](benchmark::State& s) { bm_kcall(s, i); });
        reg("kemrin/floor/" + id,
            [i](benchmark::State& s) { bm_kfloor(s, i); });
        if (all) {
            reg("kemrin/calldry/" + id,
                [i](benchmark::State& s) { bm_dry(s, bm_kcall, kcheck, i); });
            reg("kemrin/floordry/" + id,
                [i](benchmark::State& s) { bm_dry(s, bm_kfloor, kcheck, i); });
        }
    }
}

// ---------------------------------------------------------------------------
// Keeps the fastest repetition of every benchmark, and shows progress.

struct keeper : benchmark::BenchmarkReporter {
    std::map<std::string, double> best;
    size_t total = 0, done = 0;
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        bool finished = false;
        for (const Run& r : runs) {
            // The aggregates come once all repetitions have run.
            finished = finished || r.run_type == Run::RT_Aggregate;
            if (r.run_type != Run::RT_Iteration || r.error_occurred ||
                r.iterations == 0)
                continue;
            double us = r.real_accumulated_time / (double)r.iterations * 1e6;
            auto it = best.find(r.run_name.function_name);
            if (it == best.end() || us < it->second)
                best[r.run_name.function_name] = us;
        }
        if (finished && (++done % 50 == 0 || done == total))
            fprintf(stderr, "  %zu of %zu benchmarks done\n", done, total);
    }
};

// Which OpenBLAS the stand-in BLAS forwards to, and its configuration.
static std::string blas_info()
{
    void* lib = dlopen("libopenblas64.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return "unknown";
    std::string info;
    Dl_info di;
    void* f = dlsym(lib, "dgemm_");
    if (f && dladdr(f, &di) && di.dli_fname)
        info = di.dli_fname;
    typedef char* (*cfgfn)(void);
    typedef int (*intfn)(void);
    cfgfn cfg = (cfgfn)dlsym(lib, "openblas_get_config");
    cfgfn core = (cfgfn)dlsym(lib, "openblas_get_corename");
    intfn threads = (intfn)dlsym(lib, "openblas_get_num_threads");
    if (cfg)
        info += std::string(" | ") + cfg();
    if (core)
        info += std::string(" | core ") + core();
    if (threads)
        info += " | threads " + std::to_string(threads());
    return info;
}

// The plug-ins of this build, or those in $BENCH_PLUGIN_DIR (to compare
// another build of them).
static void load_plugins()
{
    const char* env = getenv("BENCH_PLUGIN_DIR");
    std::string dir = env && *env ? env : PLUGIN_DIR;
    tarvel_fn = load_mex((dir + "/tarvel.mexa64").c_str());
    kemrin_fn = load_mex((dir + "/kemrin.mexa64").c_str());
}

// Runs the benchmarks of a set; argv holds argc flags for the benchmark
// library.
static int run_main(char* self, const char* file, const std::string& set,
                    int argc, char** argv)
{
    if (getenv("BENCH_QUICK")) {
        reps = 2;
        mintime = 0.005;
    }
    sx_output_fill(false);
    sx_print_echo(false);
    load_plugins();
    register_set(set);

    // Repetitions in random order, so that slow phases of a shared machine
    // spread over all benchmarks instead of hitting one.
    std::vector<char*> args = {self};
    static char inter[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(inter);
    for (int k = 0; k < argc; ++k)
        args.push_back(argv[k]);
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());

    keeper k;
    k.total = registered;
    benchmark::RunSpecifiedBenchmarks(&k);

    std::string info = blas_info();
    FILE* out = fopen(file, "w");
    if (!out) {
        perror(file);
        return 1;
    }
    fprintf(out, "# blas %s\n", info.c_str());
    fprintf(out, "name,us\n");
    for (auto& e : k.best)
        fprintf(out, "%s,%.6g\n", e.first.c_str(), e.second);
    fclose(out);
    fprintf(stderr, "  blas: %s\n", info.c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// The operands for the Octave peers: cases.txt (function, index, extents)
// and one file of raw doubles per case (the three operands in a row).

static bool write_doubles(const std::string& path, const std::vector<double>& v)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(v.data(), sizeof(double), v.size(), f) == v.size();
    return fclose(f) == 0 && ok;
}

static int data_main(const std::string& dir)
{
    FILE* list = fopen((dir + "/cases.txt").c_str(), "w");
    if (!list) {
        perror(dir.c_str());
        return 1;
    }
    for (size_t i = 0; i < tcases.size(); ++i) {
        const tshape& t = tcases[i];
        fprintf(list, "tarvel %zu %zu %zu %zu %zu %zu\n", i, t.rx1, t.rc1,
                t.n, t.rc2, t.rx2);
        if (!write_doubles(dir + "/tarvel_" + std::to_string(i) + ".bin",
                           tarvel_data(t, i)))
            return 1;
    }
    for (size_t i = 0; i < kcases.size(); ++i) {
        const kshape& k = kcases[i];
        fprintf(list, "kemrin %zu %zu %zu %zu %zu 0\n", i, k.rx1, k.rc1,
                k.q1, k.q2);
        if (!write_doubles(dir + "/kemrin_" + std::to_string(i) + ".bin",
                           kemrin_data(k, i)))
            return 1;
    }
    return fclose(list) == 0 ? 0 : 1;
}

// A fixed number of calls or floor passes without the benchmark library, to
// run under valgrind --tool=callgrind --toggle-collect='*profile_loop*' (or
// perf record), after one round outside the profiled function.
static void rounds(bool tarvel, bool floor, size_t i, long count)
{
    if (tarvel) {
        operands* o = tops(i);
        tbufs b = tb_take(tcases[i], o, pl_heap);
        for (long k = 0; k < count; ++k)
            if (floor)
                tfloor(b);
            else
                call(tarvel_fn, o);
        tb_free(b);
    } else {
        operands* o = kops(i);
        kbufs b = kb_take(kcases[i], o);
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

static int profile_main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    bool tarvel = strcmp(argv[2], "tarvel") == 0;
    size_t i = strtoul(argv[3], nullptr, 10);
    bool floor = strcmp(argv[4], "floor") == 0;
    long count = strtol(argv[5], nullptr, 10);
    if (i >= (tarvel ? tcases.size() : kcases.size()))
        return 2;
    sx_output_fill(false);
    load_plugins();
    if (getenv("BENCH_DRY"))
        sx_blas_dry(true);
    // One round first, outside the profile: loading OpenBLAS, first touches.
    rounds(tarvel, floor, i, 1);
    profile_loop(tarvel, floor, i, count);
    return 0;
}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "data" && argc == 3)
        return data_main(argv[2]);
    if (mode == "run" && argc >= 3) {
        bool named = argc >= 4 && argv[3][0] != '-';
        int skip = named ? 4 : 3;
        return run_main(argv[0], argv[2], named ? argv[3] : "all",
                        argc - skip, argv + skip);
    }
    if (mode == "profile")
        return profile_main(argc, argv);
    if (mode == "report" && argc == 3)
        return report_main(argv[2]);
    fprintf(stderr, "usage: bench data DIR | run FILE [all|mt|build] "
                    "[benchmark flags] | report DIR | profile tarvel|kemrin "
                    "INDEX call|floor COUNT\n");
    return 2;
}

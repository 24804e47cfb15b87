// bench run FILE [SET]: the native benchmarks of a set, the fastest
// repetition of each written to FILE as name,us lines.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "../common/blas.h"
#include "../standin/controls.h"
#include "modes.h"
#include "work.h"

static int reps = 5;
static double mintime = 0.03;

// ---------------------------------------------------------------------------
// The benchmarks. Each does one untimed pass first, so that first-touch page
// faults of new buffers stay out of the figures. A benchmark whose first
// pass takes more than the limit is timed by that pass alone, and its other
// repetitions are skipped: with the BLAS's default threads on a busy
// machine a pass of kemrin can take a thousand times its one-thread time.

static const double limit_us = 2e6;
static std::string current;                  // the benchmark running
static std::map<std::string, double> single; // its one pass, when that long

static double now_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The untimed pass; false when the benchmark is not to be timed further.
template <class F>
static bool first_pass(benchmark::State& s, F pass)
{
    if (single.count(current)) {
        s.SkipWithError("timed by one pass");
        return false;
    }
    double t0 = now_us();
    pass();
    double us = now_us() - t0;
    if (us <= limit_us)
        return true;
    single[current] = us;
    s.SkipWithError("timed by one pass");
    return false;
}

static void bm_tcall(benchmark::State& s, size_t i)
{
    tcheck(i);
    operands* o = tops(i);
    if (!first_pass(s, [o] { call(tarvel_fn, o); }))
        return;
    for (auto _ : s)
        call(tarvel_fn, o);
}

static void bm_tfloor(benchmark::State& s, size_t i, int place)
{
    tcheck(i);
    tbufs b = tb_take(i, place);
    if (first_pass(s, [&b] { tfloor(b); }))
        for (auto _ : s)
            tfloor(b);
    tb_free(b);
}

static void bm_tfloor_kernel(benchmark::State& s, size_t i)
{
    bm_tfloor(s, i, pl_kernel);
}

static void bm_tstep(benchmark::State& s, size_t i, int step, int place)
{
    tbufs b = tb_take(i, place);
    if (first_pass(s, [&b] { tfloor(b); }))
        for (auto _ : s)
            tstep_all(step, b);
    tb_free(b);
}

static void bm_kcall(benchmark::State& s, size_t i)
{
    kcheck(i);
    operands* o = kops(i);
    if (!first_pass(s, [o] { call(kemrin_fn, o); }))
        return;
    for (auto _ : s)
        call(kemrin_fn, o);
}

static void bm_kfloor(benchmark::State& s, size_t i)
{
    kcheck(i);
    kbufs b = kb_take(i);
    if (first_pass(s, [&b] { kfloor(b); }))
        for (auto _ : s)
            kfloor(b);
    kb_free(b);
}

// The same with the BLAS in dry mode (calls counted and checked, not
// carried out): what the gateway, the checks, the output and the kernel's
// own code cost beyond the BLAS work, call against floor.
static void bm_dry(benchmark::State& s, void (*bm)(benchmark::State&, size_t),
                   void (*check)(size_t), size_t i)
{
    check(i);
    standin_blas_dry(true);
    bm(s, i);
    standin_blas_dry(false);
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
    F77(dgemm)(&cN, &cN, I(&n), I(&n), I(&n), &done, a.data(), I(&n),
                   b.data(), I(&n), &dzero, c.data(), I(&n));
    for (auto _ : s)
        F77(dgemm)(&cN, &cN, I(&n), I(&n), I(&n), &done, a.data(), I(&n),
                   b.data(), I(&n), &dzero, c.data(), I(&n));
}

// ---------------------------------------------------------------------------
// The sets.

static size_t registered;

template <class F>
static void reg(const std::string& name, F f)
{
    ++registered;
    auto named = [name, f](benchmark::State& s) {
        current = name;
        f(s);
    };
    benchmark::RegisterBenchmark(name.c_str(), named)
        ->UseRealTime()
        ->Repetitions(reps)
        ->MinTime(mintime)
        ->Unit(benchmark::kMicrosecond);
}

// Which benchmarks of a case a set runs.
struct pick {
    bool call, floor, dry, steps;
};

static pick pick_t(const std::string& set, size_t i)
{
    const tshape& t = tcases[i];
    const bool big = big_case(t), f = i == focus_case();
    if (set == "all")
        return {true, true, true, true};
    if (set == "mt")
        return {big, true, false, f};
    const bool some = big || small_case(t);
    return {some, some, false, f};
}

// kemrin solves its blocks one after the other, so what threads do to it
// shows in the cases with the fewest blocks (q = 4), the only ones of the
// "mt" set: there a pass of the larger ones can take minutes.
static pick pick_k(const std::string& set, size_t i)
{
    const kshape& k = kcases[i];
    const bool big = big_case(k);
    if (set == "all")
        return {true, true, true, false};
    if (set == "mt")
        return {false, k.q1 == 4, false, false};
    const bool some = big || small_case(k);
    return {some, some, false, false};
}

static void register_tarvel(size_t i, const pick& p)
{
    std::string id = "/" + std::to_string(i);
    if (p.call)
        reg("tarvel/call" + id, [i](benchmark::State& s) { bm_tcall(s, i); });
    if (p.floor)
        reg("tarvel/floor" + id,
            [i](benchmark::State& s) { bm_tfloor(s, i, pl_kernel); });
    if (p.dry) {
        reg("tarvel/calldry" + id,
            [i](benchmark::State& s) { bm_dry(s, bm_tcall, tcheck, i); });
        reg("tarvel/floordry" + id, [i](benchmark::State& s) {
            bm_dry(s, bm_tfloor_kernel, tcheck, i);
        });
    }
    if (p.steps)
        for (int st = 0; st < tarvel_steps; ++st)
            reg("tarvel/" + std::string(step_names[st]) + id,
                [i, st](benchmark::State& s) {
                    bm_tstep(s, i, st, pl_kernel);
                });
}

// The focus case's floor and steps with the scratch placed otherwise.
static void register_places()
{
    const size_t f = focus_case();
    for (int pl = pl_a64; pl < pl_kinds; ++pl) {
        std::string p = std::string("place/") + place_names[pl] + "/";
        reg(p + "floor", [f, pl](benchmark::State& s) { bm_tfloor(s, f, pl); });
        for (int st = 0; st < tarvel_steps; ++st)
            reg(p + step_names[st], [f, st, pl](benchmark::State& s) {
                bm_tstep(s, f, st, pl);
            });
    }
}

static void register_kemrin(size_t i, const pick& p)
{
    std::string id = "/" + std::to_string(i);
    if (p.call)
        reg("kemrin/call" + id, [i](benchmark::State& s) { bm_kcall(s, i); });
    if (p.floor)
        reg("kemrin/floor" + id, [i](benchmark::State& s) { bm_kfloor(s, i); });
    if (p.dry) {
        reg("kemrin/calldry" + id,
            [i](benchmark::State& s) { bm_dry(s, bm_kcall, kcheck, i); });
        reg("kemrin/floordry" + id,
            [i](benchmark::State& s) { bm_dry(s, bm_kfloor, kcheck, i); });
    }
}

// "all": everything, for the run with one BLAS thread. "mt": the peak, the
// floor of every tarvel case, the calls of the largest, the focus case by
// step and kemrin's floors with 16 blocks, for the run with the BLAS's
// default threads. "build": the peak, a few small and large cases and
// the focus case by step, for a run on another OpenBLAS build.
static void register_set(const std::string& set)
{
    const bool all = set == "all";
    reg("peak/dgemm2000", [](benchmark::State& s) { bm_peak(s, 2000); });
    if (all) {
        reg("peak/dgemm256", [](benchmark::State& s) { bm_peak(s, 256); });
        reg("peak/dgemm64", [](benchmark::State& s) { bm_peak(s, 64); });
        register_places();
    }
    for (size_t i = 0; i < tcases.size(); ++i)
        register_tarvel(i, pick_t(set, i));
    for (size_t i = 0; i < kcases.size(); ++i)
        register_kemrin(i, pick_k(set, i));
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

// The machine's load average over the last minute, as /proc/loadavg says.
static std::string load()
{
    char s[32] = "?";
    FILE* f = fopen("/proc/loadavg", "r");
    if (f) {
        if (fscanf(f, "%31s", s) != 1)
            s[0] = '?', s[1] = 0;
        fclose(f);
    }
    return s;
}

// The fastest repetition of each benchmark, or its one pass; the comment
// line describes the BLAS and the machine's load before and after.
static int write_best(const char* file, const keeper& k,
                      const std::string& load0)
{
    std::string info = blas_info() + " | load " + load0 + " to " + load();
    FILE* out = fopen(file, "w");
    if (!out) {
        perror(file);
        return 1;
    }
    fprintf(out, "# blas %s\n", info.c_str());
    fprintf(out, "name,us\n");
    std::map<std::string, double> all = single;
    for (auto& e : k.best)
        all[e.first] = e.second;
    for (auto& e : all)
        fprintf(out, "%s,%.6g\n", e.first.c_str(), e.second);
    if (!single.empty())
        fprintf(stderr, "  %zu benchmarks timed by one pass of more than "
                        "%.0f s\n", single.size(), limit_us / 1e6);
    fprintf(stderr, "  blas: %s\n", info.c_str());
    return fclose(out) == 0 ? 0 : 1;
}

int run_main(char* self, const char* file, const std::string& set, int argc,
             char** argv)
{
    if (set != "all" && set != "mt" && set != "build") {
        fprintf(stderr, "bench: no set %s (all, mt, build)\n", set.c_str());
        return 2;
    }
    if (getenv("BENCH_QUICK")) {
        reps = 2;
        mintime = 0.005;
    }
    const std::string load0 = load();
    standin_output_fill(false);
    standin_print_echo(false);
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
    return write_best(file, k, load0);
}

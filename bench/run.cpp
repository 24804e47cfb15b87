// bench_native run FILE [SET]: the native benchmarks of a set, the fastest
// repetition of each written to FILE as records function,index,code,us,0
// (the floor gives the call's bits, so maxrel is 0), with "# key value"
// lines: the BLAS, the machine's load, tarvel's steps, the scratch
// placements and the case they are timed on.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../common/blas.h"
#include "../standin/controls.h"
#include "modes.h"
#include "work.h"

namespace {

int reps = 5;
double mintime = 0.03;

// ---------------------------------------------------------------------------
// The benchmarks. Each does one untimed pass first, so that first-touch page
// faults of new buffers stay out of the figures. A benchmark whose first
// pass takes more than the limit is timed by that pass alone, and its other
// repetitions are skipped: with the BLAS's default threads on a busy
// machine a pass of kemrin can take a thousand times its one-thread time.

const double limit_us = 2e6;
std::string current;                  // the benchmark running
std::map<std::string, double> single; // its one pass, when that long

double now_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The untimed pass; false when the benchmark is not to be timed further.
template <class F>
bool first_pass(benchmark::State& s, F pass)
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

// Times body(), after check(c) and the untimed pass.
template <class F>
void timed(benchmark::State& s, const bcase& c, F body)
{
    check(c);
    if (first_pass(s, body))
        for (auto _ : s)
            body();
}

void bm_call(benchmark::State& s, const bcase& c)
{
    timed(s, c, [&c] { call(c); });
}

// The floor (step < 0) or one step of it, its scratch placed as asked.
void bm_floor(benchmark::State& s, const bcase& c, int step, int place)
{
    floor_state b = floor_take(c, place);
    if (step < 0)
        timed(s, c, [&b] { floor_run(b); });
    else
        timed(s, c, [&b, step] { floor_step(b, step); });
    floor_free(b);
}

// Square dgemm, C = A*B with n x n operands: the machine's rate for this
// BLAS.
void bm_peak(benchmark::State& s, mwSize n)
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
// The sets. A benchmark's name is its record's key, function,index,code.

size_t registered;

template <class F>
void reg(const std::string& name, F f)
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

// The same with the BLAS in dry mode (calls counted and checked, not
// carried out): what the gateway, the checks, the output and the kernel's
// own code cost beyond the BLAS work, call against floor.
template <class F>
void reg_dry(const std::string& name, const bcase& c, F f)
{
    reg(name, [&c, f](benchmark::State& s) {
        check(c);
        standin_blas_dry(true);
        f(s);
        standin_blas_dry(false);
    });
}

// What the set's table picks of case c.
void register_case(const bcase& c, const pick& p)
{
    const std::string id =
        std::string(fn_names[c.fn]) + "," + std::to_string(c.index) + ",";
    auto call_ = [&c](benchmark::State& s) { bm_call(s, c); };
    auto floor_ = [&c](benchmark::State& s) { bm_floor(s, c, -1, pl_kernel); };
    if (c.is & p.call)
        reg(id + "call", call_);
    if (c.is & p.floor)
        reg(id + "floor", floor_);
    if (c.is & p.dry) {
        reg_dry(id + "calldry", c, call_);
        reg_dry(id + "floordry", c, floor_);
    }
    for (int pl = pl_kernel; pl < pl_kinds; ++pl) {
        const bool own = pl == pl_kernel;
        if (!(c.is & (own ? p.steps : p.places)))
            continue;
        const std::string at = own ? "" : std::string("@") + place_names[pl];
        if (!own)
            reg(id + "floor" + at, [&c, pl](benchmark::State& s) {
                bm_floor(s, c, -1, pl);
            });
        for (int st = 0; st < tarvel_steps; ++st)
            reg(id + step_names[st] + at, [&c, st, pl](benchmark::State& s) {
                bm_floor(s, c, st, pl);
            });
    }
}

void register_set(int set)
{
    for (mwSize n : {2000, 256, 64})
        if (n == 2000 || set == set_all)
            reg("peak," + std::to_string(n) + ",dgemm",
                [n](benchmark::State& s) { bm_peak(s, n); });
    for (const fndef& d : fns)
        for (const bcase& c : d.cases)
            register_case(c, d.set[set]);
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
std::string blas_info()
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
std::string load()
{
    std::string s = "?";
    std::ifstream("/proc/loadavg") >> s;
    return s;
}

// The fastest repetition of each benchmark, or its one pass, after the key
// lines.
int write_best(const char* file, const keeper& k, const std::string& load0)
{
    const std::string info = blas_info();
    FILE* out = fopen(file, "w");
    if (!out) {
        perror(file);
        return 1;
    }
    fprintf(out, "# blas %s\n# load %s to %s\n# steps", info.c_str(),
            load0.c_str(), load().c_str());
    for (const char* s : step_names)
        fprintf(out, " %s", s);
    fprintf(out, "\n# places");
    for (int pl = pl_a64; pl < pl_kinds; ++pl)
        fprintf(out, " %s", place_names[pl]);
    for (const bcase& c : fns[tarvel_fn].cases)
        if (c.is & focus)
            fprintf(out, "\n# focus %zu", c.index);
    fprintf(out, "\nfunction,index,code,us,maxrel\n");
    std::map<std::string, double> all = single;
    for (auto& e : k.best)
        all[e.first] = e.second;
    for (auto& e : all)
        fprintf(out, "%s,%.6g,0\n", e.first.c_str(), e.second);
    if (!single.empty())
        fprintf(stderr, "  %zu benchmarks timed by one pass of more than "
                        "%.0f s\n", single.size(), limit_us / 1e6);
    fprintf(stderr, "  blas: %s\n", info.c_str());
    return fclose(out) == 0 ? 0 : 1;
}

} // namespace

int run_main(char* self, const char* file, const std::string& name, int argc,
             char** argv)
{
    int set = 0;
    while (set < sets && name != set_names[set])
        ++set;
    if (set == sets) {
        fprintf(stderr, "bench_native: no set %s (all, mt, serial)\n",
                name.c_str());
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

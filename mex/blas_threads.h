// The BLAS thread count of the GNU Octave build, which calls the host's own
// BLAS and so shares its thread count with Octave. Where that BLAS is
// OpenBLAS, found at run time by its two public routines
// openblas_get_num_threads and openblas_set_num_threads, a call sets the
// count its work calls for and gives the host back its own count before it
// returns. How many threads a call's work calls for depends on the OpenBLAS
// release, which openblas_get_config names: threads_rules below holds the
// rules measured, each from the oldest release it was measured on. With
// any other BLAS, or on a platform without a run-time lookup, the count is
// left alone and the calls below do nothing.
//
// The plug-ins also run independent parts of a call (kemrin's blocks,
// tarvel's slices) on threads of their own (kernels/pool.h), with the BLAS
// held at one thread, where threads_rules below says that is faster.
//
// Compiled only with BLAS_THREADS (Octave on Linux and macOS).
#ifndef BLAS_THREADS_H
#define BLAS_THREADS_H

#include <dlfcn.h>
#include <math.h>
#include <string.h>

typedef int (*threads_get_fn)(void);
typedef void (*threads_set_fn)(int);

// The two routines, looked up once, in every library the process has
// loaded; null when the process's BLAS is not OpenBLAS.
static inline threads_get_fn threads_get()
{
    static const threads_get_fn f =
        (threads_get_fn)dlsym(RTLD_DEFAULT, "openblas_get_num_threads");
    return f;
}

static inline threads_set_fn threads_set()
{
    static const threads_set_fn f =
        (threads_set_fn)dlsym(RTLD_DEFAULT, "openblas_set_num_threads");
    return f;
}

// The host's count, 0 when it cannot be read or set.
static inline int threads_host()
{
    return threads_get() && threads_set() ? threads_get()() : 0;
}

// Sets count for a call when the host's count differs and can be set;
// returns what threads_restore needs to undo it (0 when nothing changed).
static inline int threads_use(int host, int count)
{
    if (host <= 0 || count == host)
        return 0;
    threads_set()(count);
    return host;
}

static inline void threads_restore(int changed)
{
    if (changed > 0)
        threads_set()(changed);
}

// The OpenBLAS release, major * 10000 + minor * 100 + patch, from the
// start of what openblas_get_config returns ("OpenBLAS 0.3.21 NO_LAPACKE
// ..."); 0 when the text is missing or does not start that way.
static inline long threads_version_of(const char* config)
{
    static const char prefix[] = "OpenBLAS ";
    if (!config || strncmp(config, prefix, sizeof prefix - 1) != 0)
        return 0;
    const char* p = config + sizeof prefix - 1;
    long v = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0 && *p++ != '.')
            return 0;
        // At most two digits a part; a third one refuses the text.
        int num = 0, digits = 0;
        for (; digits < 3 && *p >= '0' && *p <= '9'; ++p, ++digits)
            num = num * 10 + (*p - '0');
        if (digits == 0 || digits > 2)
            return 0;
        v = v * 100 + num;
    }
    return v;
}

typedef const char* (*threads_config_fn)(void);

// The release of the process's OpenBLAS, read once; 0 when unknown.
static inline long threads_version()
{
    static const threads_config_fn f =
        (threads_config_fn)dlsym(RTLD_DEFAULT, "openblas_get_config");
    static const long v = f ? threads_version_of(f()) : 0;
    return v;
}

// A thread rule. On the BLAS's own threads (tarvel): calls of large flops
// or more run on a thread per large_per_thread flops, calls from band_from
// up to band_to flops on band_threads threads, all others on one thread;
// at most most threads. On the plug-ins' own threads (pool_blocks and
// pool_slices below): kemrin's blocks on at most sqrt(block flops /
// block_unit) threads, tarvel's slices only where they are at least
// blas_share of the BLAS's own count and each has under slice_most flops;
// for both at most one thread per part_least flops of the call.
struct threads_rule {
    long since;  // the oldest OpenBLAS release it is for
    double large;
    double large_per_thread;
    double band_from;
    double band_to;
    int band_threads;
    int most;
    double block_unit;
    double part_least;
    double slice_most;
    double blas_share;
};

// The rules per OpenBLAS release, oldest first, one row per rule measured,
// each from the oldest release it was measured on (docs/octave-blas.md): a
// release takes the rule of the nearest row at or below it, and a release
// older than all of them, or one that cannot be read, the first.
static const threads_rule threads_rules[] = {
    // 0.3.21: calls below about 128 Mflop ran no faster on several
    // threads, two or three threads were often slower than one, and past
    // eight the largest calls gained under 10% (and lost on a busy
    // machine) for twice the processor time.
    {0, 128e6, 32e6, 0, 0, 1, 8, 1.7e3, 0.5e6, 100e6, 0.5},
    // 0.3.29 and 0.3.34, measured alike: from 32 to 64 Mflop four threads
    // took 0.89 of one thread's time at each shape of the thread-count run
    // on 0.3.29 (the plug-in with them 0.68 to 1.02 of its time with one,
    // side by side in two runs) and 0.63 to 0.91 in every run on 0.3.34;
    // more threads gained less and lost under load. Elsewhere below 128
    // Mflop threads helped some shapes and slowed others by as much
    // (rx = 64, rc = 16: up to 1.15 on 0.3.34); from 128 Mflop on 0.3.21's
    // counts were as fast or faster (at rx = 192, rc = 2 seven threads beat
    // eight by 10 to 15% on 0.3.34).
    {329, 128e6, 32e6, 32e6, 64e6, 4, 8, 1.7e3, 0.5e6, 100e6, 1.0},
};

static inline const threads_rule* threads_rule_of(long version)
{
    const int count = sizeof threads_rules / sizeof threads_rules[0];
    int k = 0;
    while (k + 1 < count && threads_rules[k + 1].since <= version)
        ++k;
    return &threads_rules[k];
}

// The count for a call of this many flops under rule r, at most the host's
// own count.
static inline int threads_for(const threads_rule* r, double flops, int host)
{
    const int cap = host < r->most ? host : r->most;
    double want = 1;
    if (flops >= r->large)
        want = flops / r->large_per_thread;
    else if (flops >= r->band_from && flops < r->band_to)
        want = r->band_threads;
    if (want < 1 || cap <= 1)
        return 1;
    return want >= cap ? cap : (int)want;
}

// The count for a call of this many flops on the OpenBLAS release whose
// openblas_get_config text is config.
static inline int threads_choice(const char* config, double flops, int host)
{
    return threads_for(threads_rule_of(threads_version_of(config)), flops,
                       host);
}

typedef int (*threads_kind_fn)(void);

// How the process's OpenBLAS runs threads (openblas_get_parallel): 0 in a
// build without threads, 1 on threads of its own, 2 on OpenMP's; -1 when
// the BLAS is not OpenBLAS.
static inline int threads_kind()
{
    static const threads_kind_fn f =
        (threads_kind_fn)dlsym(RTLD_DEFAULT, "openblas_get_parallel");
    return f ? f() : -1;
}

// True when a call may run its parts on the pool's threads: the host's
// count is above one and is the whole process's, so that the count of one
// set for the call holds in every thread. An OpenMP build takes each
// thread's count from that thread's own OpenMP setting, so there the calls
// stay on the calling thread.
static inline bool threads_pool(int host)
{
    return host > 1 && threads_kind() == 1;
}

// When a call's parts run on the pool's threads, each with the BLAS at one
// thread: the last four fields of threads_rules, measured on 0.3.21, 0.3.29
// and 0.3.34 (docs/octave-blas.md):
// - kemrin: every solve takes a lock inside OpenBLAS (its buffer allocator)
//   two or three times, so small solves on several threads queue on it.
//   The count that ran fastest grew as the square root of a block's flops
//   (assembly and solve): 2 threads at rx1 = 16, 4 at 24 and 32, 8 to 15 at
//   64, all 15 at 128; at rx1 = 12 and below every count lost; alike on
//   0.3.21, 0.3.29 and 0.3.34. So at most sqrt(block flops / block_unit)
//   threads, and one per part_least flops of the call.
// - tarvel: a slice on each thread, at most one per part_least flops, beat
//   one thread from rx = 32 (rc = 8, n = 4) on. Against the BLAS's own
//   threads it needs at least blas_share of their count: a call timed right
//   after a call on the BLAS's threads, whose idle threads then spin for
//   about 90 ms, ran its slices as fast as on one thread from 0.3.29 on
//   (rx = 128, rc = 8: 0.45 to 0.51 of the time of 8 BLAS threads; 1.8
//   times as fast where the BLAS took four), while on 0.3.21 four slices
//   still beat 8 BLAS threads there (1.25). And a slice must have under
//   slice_most flops: larger ones went faster on the BLAS's threads in
//   some processes and slower in others (rx = 256, rc = 8, 545 Mflop a
//   slice: four slices took 0.9 to 1.4 times the time of 8 BLAS threads).
//   Slices on our threads also leave no BLAS thread spinning after the
//   call, which slowed the calls that came next.

// count threads for parts, spread evenly: the fewest that take as many
// rounds as count would (16 blocks or slices on 15 threads take two rounds,
// as on 8).
static inline int pool_even(double parts, int count)
{
    const double rounds = ceil(parts / count);
    return (int)ceil(parts / rounds);
}

// The threads for kemrin's blocks of rx1 x rx1 assembled from rc1 slices:
// at most the host's count, the blocks and most; 1 for the serial solve.
static inline int pool_blocks(const threads_rule* r, double rx1, double rc1,
                              double blocks, int host, int most)
{
    const double block = 2 * rx1 * rx1 * rc1 + 2.0 / 3.0 * rx1 * rx1 * rx1;
    double want = floor(sqrt(block / r->block_unit));
    want = fmin(want, floor(block * blocks / r->part_least));
    want = fmin(fmin(want, blocks), fmin((double)host, (double)most));
    return want < 2 ? 1 : pool_even(blocks, (int)want);
}

// The threads for tarvel's n slices in a call of this many flops, where the
// BLAS's own count for it is blas (threads_for): a slice a thread, at most
// the host's count and most; 1 where one thread or the BLAS's own threads
// serve better (too little work, too few slices, or slices too large).
static inline int pool_slices(const threads_rule* r, double flops, double n,
                              int blas, int host, int most)
{
    double want = fmin(n, floor(flops / r->part_least));
    want = fmin(want, fmin((double)host, (double)most));
    if (want < 2 || want < blas * r->blas_share || flops >= r->slice_most * n)
        return 1;
    return pool_even(n, (int)want);
}

#endif

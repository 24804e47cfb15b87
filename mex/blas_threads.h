// The BLAS thread count of the GNU Octave build, which calls the host's own
// BLAS and so shares its thread count with Octave. Where that BLAS is
// OpenBLAS, found at run time by its two public routines
// openblas_get_num_threads and openblas_set_num_threads, a call sets the
// count its work calls for and gives the host back its own count before it
// returns. How many threads a call's work calls for depends on the OpenBLAS
// release, which openblas_get_config names: threads_rules below holds the
// rule of each release measured. With any other BLAS, or on a platform
// without a run-time lookup, the count is left alone and the calls below do
// nothing.
//
// Compiled only with BLAS_THREADS (Octave on Linux and macOS).
#ifndef BLAS_THREADS_H
#define BLAS_THREADS_H

#include <dlfcn.h>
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

// A thread rule: calls of large flops or more run on a thread per
// large_per_thread flops, calls from band_from up to band_to flops on
// band_threads threads, all others on one thread; at most most threads.
struct threads_rule {
    long since;  // the oldest OpenBLAS release it is for
    double large;
    double large_per_thread;
    double band_from;
    double band_to;
    int band_threads;
    int most;
};

// The rules per OpenBLAS release, oldest first, each measured on the
// release it names (docs/octave-blas.md): a release takes the rule of the
// nearest one at or below it, and a release older than all of them, or
// one that cannot be read, the first.
static const threads_rule threads_rules[] = {
    // 0.3.21: calls below about 128 Mflop ran no faster on several
    // threads, two or three threads were often slower than one, and past
    // eight the largest calls gained under 10% (and lost on a busy
    // machine) for twice the processor time.
    {0, 128e6, 32e6, 0, 0, 1, 8},
    // 0.3.29: as 0.3.21, but from 32 to 64 Mflop four threads took 0.89
    // of one thread's time at each shape of the thread-count run, and the
    // plug-in with them 0.68 to 1.02 of its time with one, side by side
    // in two runs; elsewhere below 128 Mflop threads helped some shapes
    // and slowed others by as much.
    {329, 128e6, 32e6, 32e6, 64e6, 4, 8},
    // 0.3.34: from 32 to 64 Mflop four threads took 0.63 to 0.91 of one
    // thread's time in every run, more threads gained less and lost under
    // load; from 64 to 128 Mflop some shapes lost with threads (rx = 64,
    // rc = 16: up to 1.15), below 32 Mflop too; from 128 Mflop on 0.3.21's
    // counts were as fast or faster (at rx = 192, rc = 2 seven threads beat
    // eight by 10 to 15%).
    {334, 128e6, 32e6, 32e6, 64e6, 4, 8},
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

#endif

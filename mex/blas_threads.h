// The BLAS thread count of the GNU Octave build, which calls the host's own
// BLAS and so shares its thread count with Octave. Where that BLAS is
// OpenBLAS, found at run time by its two public routines
// openblas_get_num_threads and openblas_set_num_threads, a call sets the
// count its work calls for and gives the host back its own count before it
// returns. With any other BLAS, or on a platform without a run-time lookup,
// the count is left alone and the calls below do nothing.
//
// Compiled only with BLAS_THREADS (Octave on Linux and macOS).
#ifndef BLAS_THREADS_H
#define BLAS_THREADS_H

#include <dlfcn.h>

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

// The work a call needs per BLAS thread, and the fewest and the most
// threads worth waking. All measured: calls below about 128 Mflop ran no
// faster on several threads, two or three threads were often slower than
// one, and past eight the largest calls gained under 10% (and lost on a
// busy machine) for twice the processor time.
static const double flops_per_thread = 32e6;
static const int fewest_threads = 4;
static const int most_threads = 8;

// The count for a call of this many flops: one below fewest_threads
// threads' worth of work, else a thread per flops_per_thread, at most
// most_threads and at most the host's own count.
static inline int threads_for(double flops, int host)
{
    const int cap = host < most_threads ? host : most_threads;
    const double want = flops / flops_per_thread;
    if (want < fewest_threads || cap <= 1)
        return 1;
    return want >= cap ? cap : (int)want;
}

#endif

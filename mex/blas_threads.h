// The BLAS thread count of tarvel's GNU Octave build, compiled only with
// OCTAVE_BLAS_THREADS. That build carries a private static copy of Debian's
// pthread OpenBLAS (make.m), whose constructor would start one worker per
// core when the plug-in loads. The code here keeps it at one thread until a
// call has enough work to gain from more, and then asks for the threads
// that work can keep busy, never more than the environment allows.
#ifndef BLAS_THREADS_H
#define BLAS_THREADS_H

extern "C" {
// The library's own thread counts and the routines that fill them from the
// environment, reachable because the archive is linked in (and kept local
// to the plug-in with it).
extern int blas_num_threads;
extern int blas_cpu_number;
void openblas_read_env(void);
int blas_get_cpu_number(void);
void openblas_set_num_threads(int count);
}

// The work a call needs per BLAS thread, and the fewest and the most
// threads worth waking. All measured: calls below about 128 Mflop ran no
// faster on several threads, two or three threads were often slower than
// one, and past eight the largest calls gained under 10% (and lost on a
// busy machine) for twice the processor time.
static const double flops_per_thread = 32e6;
static const int fewest_threads = 4;
static const int most_threads = 8;

// The most threads a call may use: OPENBLAS_NUM_THREADS, else
// GOTO_NUM_THREADS, else OMP_NUM_THREADS, else the usable cores, as the
// library itself counts them at load, and at most most_threads. Written
// once, when the plug-in loads.
static int thread_cap = 1;

// Runs before the library's constructor (a constructor with a priority runs
// ahead of those without): reads the count the environment allows, then
// sets the library to one thread, so that its constructor starts no worker.
// openblas_set_num_threads starts workers the first time a call asks.
__attribute__((constructor(101))) static void threads_at_load(void)
{
    openblas_read_env();
    thread_cap = blas_get_cpu_number();
    if (thread_cap > most_threads)
        thread_cap = most_threads;
    blas_num_threads = 1;
    blas_cpu_number = 1;
}

// Sets the thread count for a call of this many flops.
static void threads_for(double flops)
{
    const double want = flops / flops_per_thread;
    int count = (int)want;
    if (want < fewest_threads)
        count = 1;
    else if (want >= thread_cap)
        count = thread_cap;
    openblas_set_num_threads(count);
}

#endif

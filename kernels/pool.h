// A pool of threads kept from call to call, on which a kernel runs parts of
// its work that are independent of one another (kemrin's runs of blocks,
// tarvel's slices). Starting a thread costs far more than a small call
// (about 80 us with the BLAS's buffers for it), so the threads are started
// on first need and then kept, watching for the next call for a short
// while and then asleep. Each thread also keeps its scratch memory from
// call to call: taken afresh in each call, large scratch comes as new pages
// from the system every time, and faulting them in cost more than the
// threads gained.
//
// A call takes the pool (pool_begin), runs its parts (pool_run, any number
// of times) and gives it back (pool_end). Everything is freed and joined by
// pool_stop, when the plug-in is unloaded.
//
// Compiled only with BLAS_THREADS (the GNU Octave builds on Linux and
// macOS, and the native tests of the threaded kernels).
#ifndef POOL_H
#define POOL_H

#ifdef BLAS_THREADS

#include <stddef.h>

// Part p of the parts of ctx, run by the thread of slot `slot` (0 the
// calling thread, k the pool's thread k): the slot says whose scratch the
// part may use.
typedef void (*pool_job)(void* ctx, int p, int slot);

// The most threads a call runs on.
enum { pool_most = 64 };

// Takes the pool for a call on up to count threads (the calling one
// included), with scratch of bytes for each thread after the first:
// returns the threads the call can run on, at most count and pool_most.
// Returns 1, holding nothing, when another caller has the pool or not even
// one thread or its scratch can be had; otherwise the caller holds the pool
// until pool_end. The threads block
// every signal, so that a signal reaches the host's own threads.
int pool_begin(int count, size_t bytes);

// The scratch of thread k (1 <= k < what pool_begin returned), on 64-byte
// lines, while the pool is held.
void* pool_memory(int k);

// Runs job(ctx, p, slot) once for every part p below parts, on the
// calling thread (slot 0) and the pool's threads 1 to count - 1 (count at
// most what pool_begin returned), and returns when all have returned. The
// parts are taken in turn by whichever thread is free, so that a thread
// that comes late, off its core while the BLAS's own idle threads spin,
// holds up nothing it has not taken: the caller takes the parts that are
// left, and waits only for parts already taken.
void pool_run(int parts, int count, pool_job job, void* ctx);

void pool_end();

// Ends and joins the pool's threads and frees their scratch; a later
// pool_begin starts them afresh.
void pool_stop();

// The pool's threads running now.
int pool_threads();

#endif

#endif

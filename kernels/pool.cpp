#include "pool.h"

#ifdef BLAS_THREADS

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>

namespace {

// Waking a sleeping thread takes tens of microseconds on these machines, as
// long as a small call's whole work. So a thread that has run its parts
// watches for the next round for a while before it sleeps (the next call of
// a loop, or tarvel's next wave of slices), and the caller watches for the
// round's end the same way. Watching ends after `watch_ns`, far shorter than
// the BLAS's own threads' (about 90 ms).
const long watch_ns = 100000;
const long wait_ns = 2000000;  // the caller, whose core has nothing else to do

long now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000000000L + t.tv_nsec;
}

// One step of watching: a pause for the first steps, then the core given
// up to any other thread that wants it. The BLAS's own idle threads spin
// for about 90 ms after a threaded call, often on every core; watching
// with pauses alone then kept the threads that had work off the cores, and
// a small call took eight times as long.
inline void relax(int* steps)
{
    if (++*steps > 64) {
        sched_yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Plain pthread objects with static initialisers: nothing to construct or
// destroy when the plug-in is loaded or unloaded or the process exits.
pthread_mutex_t owner = PTHREAD_MUTEX_INITIALIZER;  // held for a whole call
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;   // guards sleeping
pthread_cond_t done = PTHREAD_COND_INITIALIZER;     // the last part ended

struct thread {
    pthread_t id;
    void* memory;  // its scratch, kept from call to call
    size_t bytes;
    pthread_cond_t wake;   // go changed, or quit
    std::atomic<long> go;  // the last round it was called to
    long seen;             // the last round it ran (its own)
    bool asleep;           // waiting on wake (under lock)
};

thread threads[pool_most];   // thread k at threads[k], k from 1
int started = 0;             // threads 1 .. started run (under owner)
long round = 0;              // one more each round (under owner)
std::atomic<long> open(-1);  // the round whose parts may be taken, or -1
std::atomic<int> next(0);    // the next part to take
std::atomic<int> inside(0);  // the threads inside a round
std::atomic<bool> quit(false);
bool waiting = false;  // the caller waits on done (under lock)

// The round's work, written before the round is opened and read after it
// is seen open.
pool_job job_now;
void* ctx_now;
int parts_now;

// Takes and runs parts of the open round until none is left.
void take_parts(pool_job job, void* ctx, int parts, int slot)
{
    for (int p; (p = next.fetch_add(1)) < parts;)
        job(ctx, p, slot);
}

void* worker(void* arg)
{
    const int k = (int)(intptr_t)arg;
    thread* t = &threads[k];
    for (;;) {
        long r = t->go.load(std::memory_order_acquire);
        const long until = now_ns() + watch_ns;
        int steps = 0;
        while (r == t->seen && !quit.load(std::memory_order_acquire) &&
               now_ns() < until) {
            relax(&steps);
            r = t->go.load(std::memory_order_acquire);
        }
        if (r == t->seen) {
            pthread_mutex_lock(&lock);
            t->asleep = true;
            while ((r = t->go.load(std::memory_order_acquire)) == t->seen &&
                   !quit.load(std::memory_order_acquire))
                pthread_cond_wait(&t->wake, &lock);
            t->asleep = false;
            pthread_mutex_unlock(&lock);
        }
        if (r == t->seen)
            break;  // quit
        t->seen = r;
        // Inside first, then the round: the caller closes it first, then
        // counts who is inside, so that either it waits for this thread or
        // this thread sees the round closed and touches none of its work.
        inside.fetch_add(1);
        if (open.load() == r)
            take_parts(job_now, ctx_now, parts_now, k);
        if (inside.fetch_sub(1) == 1) {
            pthread_mutex_lock(&lock);
            if (waiting)
                pthread_cond_signal(&done);
            pthread_mutex_unlock(&lock);
        }
    }
    return nullptr;
}

// Starts threads up to thread count - 1, with every signal blocked (a new
// thread takes the mask of the thread that makes it). Called with owner
// held, between rounds.
void grow(int count)
{
    if (started >= count - 1)
        return;
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    while (started < count - 1) {
        const int k = started + 1;
        thread* t = &threads[k];
        pthread_cond_init(&t->wake, nullptr);
        t->go.store(round, std::memory_order_relaxed);
        t->seen = round;
        t->asleep = false;
        t->memory = nullptr;
        t->bytes = 0;
        if (pthread_create(&t->id, nullptr, worker, (void*)(intptr_t)k)) {
            pthread_cond_destroy(&t->wake);
            break;
        }
        started = k;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Thread k's scratch of at least bytes, on 64-byte lines; false when it
// cannot be had.
bool memory_of(thread* t, size_t bytes)
{
    if (t->bytes >= bytes)
        return true;
    free(t->memory);
    t->memory = nullptr;
    t->bytes = 0;
    if (posix_memalign(&t->memory, 64, bytes ? bytes : 1) != 0) {
        t->memory = nullptr;
        return false;
    }
    t->bytes = bytes;
    return true;
}

}  // namespace

int pool_begin(int count, size_t bytes)
{
    if (count <= 1 || pthread_mutex_trylock(&owner) != 0)
        return 1;
    if (count > pool_most)
        count = pool_most;
    grow(count);
    int on = started + 1 < count ? started + 1 : count;
    for (int k = 1; k < on; ++k)
        if (!memory_of(&threads[k], bytes))
            on = k;
    if (on <= 1)
        pthread_mutex_unlock(&owner);
    return on;
}

void* pool_memory(int k) { return threads[k].memory; }

void pool_end() { pthread_mutex_unlock(&owner); }

void pool_run(int parts, int count, pool_job job, void* ctx)
{
    job_now = job;
    ctx_now = ctx;
    parts_now = parts;
    next.store(0);
    ++round;
    open.store(round);
    pthread_mutex_lock(&lock);
    for (int k = 1; k < count; ++k) {
        threads[k].go.store(round, std::memory_order_release);
        if (threads[k].asleep)
            pthread_cond_signal(&threads[k].wake);
    }
    pthread_mutex_unlock(&lock);

    // The caller takes parts too, and closes the round when none is left:
    // a thread that comes later (asleep, or off its core) finds it closed,
    // so that the call waits only for parts already taken.
    take_parts(job, ctx, parts, 0);
    open.store(-1);

    const long until = now_ns() + wait_ns;
    int steps = 0;
    while (inside.load() > 0 && now_ns() < until)
        relax(&steps);
    if (inside.load() > 0) {
        pthread_mutex_lock(&lock);
        waiting = true;
        while (inside.load() > 0)
            pthread_cond_wait(&done, &lock);
        waiting = false;
        pthread_mutex_unlock(&lock);
    }
}

void pool_stop()
{
    pthread_mutex_lock(&owner);
    pthread_mutex_lock(&lock);
    quit.store(true, std::memory_order_release);
    for (int k = 1; k <= started; ++k)
        pthread_cond_signal(&threads[k].wake);
    pthread_mutex_unlock(&lock);
    for (int k = 1; k <= started; ++k) {
        pthread_join(threads[k].id, nullptr);
        pthread_cond_destroy(&threads[k].wake);
        free(threads[k].memory);
    }
    started = 0;
    quit.store(false, std::memory_order_release);
    pthread_mutex_unlock(&owner);
}

int pool_threads()
{
    pthread_mutex_lock(&owner);
    const int n = started;
    pthread_mutex_unlock(&owner);
    return n;
}

#endif

// The kernels as the Octave builds run them, with their parts on the pool's
// threads: kemrin's runs of blocks and tarvel's slices give the serial
// run's bits, on the shape tables and on random shapes, on 1, 2, 3 and 15
// threads and on more threads than there are blocks or slices, with an
// exactly singular block in every kemrin case. And the pool itself: every
// part runs once, on a thread of its own, with every signal blocked; a busy
// pool or scratch that cannot be had leaves the call on fewer threads.
//
// Built with BLAS_THREADS (the copies are the dcopy calls: the tiled ones
// have their own test, tiled_transpose_tests); run
// under the sanitizers, memcheck and ThreadSanitizer too.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "../kernels/kemrin_kernel.h"
#include "../kernels/pool.h"
#include "../kernels/tarvel_kernel.h"
#include "helpers.h"
#include "tables.h"

// Beside the shapes' types, outside the anonymous namespace below, where
// Google Test's printer finds them by argument-dependent lookup.
static void PrintTo(const kshape& s, std::ostream* os)
{
    *os << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " q1=" << s.q1
        << " q2=" << s.q2 << " (" << s.what << ")";
}

static void PrintTo(const tshape& s, std::ostream* os)
{
    *os << "rx1=" << s.rx1 << " rc1=" << s.rc1 << " n=" << s.n
        << " rc2=" << s.rc2 << " rx2=" << s.rx2 << " (" << s.what << ")";
}

namespace {

// The pool's threads joined before the program ends, as the plug-ins join
// them before they are unloaded.
struct stop_pool : ::testing::Environment {
    void TearDown() override { pool_stop(); }
};
::testing::Environment* const stopper =
    ::testing::AddGlobalTestEnvironment(new stop_pool);

const int counts[] = {1, 2, 3, 15};

// The thread counts a case runs on: the fixed ones and one more than its
// parts (blocks or slices).
std::vector<int> counts_for(size_t parts)
{
    std::vector<int> c(counts, counts + 4);
    c.push_back((int)parts + 1);
    return c;
}

// --- kemrin ---

struct kcase {
    kshape s;
    vec xax1, cxc2, rhs;
};

// Random operands; the middle block and every seventh from the fourth have
// all-zero weights, so that their matrices are exactly zero and they keep
// their right-hand sides.
kcase kcase_of(const kshape& s, unsigned seed)
{
    kcase c = {s, rnd(s.rx1 * s.rx1 * s.rc1, seed),
               rnd(s.rc1 * s.q1 * s.q2, seed + 1),
               rnd(s.rx1 * s.q1 * s.q2, seed + 2)};
    // A diagonal that dominates, so that the other blocks are regular.
    for (size_t t = 0; t < s.rc1; ++t)
        for (size_t r = 0; r < s.rx1; ++r)
            c.xax1[r * (s.rx1 + 1) + t * s.rx1 * s.rx1] += 2.0 * (double)s.rx1;
    for (size_t j = 0; j < s.q1 * s.q2; ++j)
        if (j % 7 == 3 || j == s.q1 * s.q2 / 2)
            for (size_t t = 0; t < s.rc1; ++t)
                c.cxc2[t + s.rc1 * j] = 0.0;
    return c;
}

// The solve on `threads` parts (1: the serial kemrin_run); y and the
// outcomes follow their guards. Returns the parts the pool gave.
int ksolve(const kcase& c, int threads, vec& y, vec& info)
{
    const kshape& s = c.s;
    y = guarded(s.rx1 * s.q1 * s.q2, NAN);
    info = guarded(s.q1 * s.q2, NAN);
    const kemrin_args a = {ptr(c.xax1), ptr(c.cxc2), ptr(c.rhs),
                           s.rx1,       s.rc1,       s.q1,
                           s.q2,        y.data(),    info.data()};
    kemrin_scratch sc[pool_most];
    EXPECT_TRUE(kemrin_take(&a, &sc[0]));
    int count = 1;
    if (threads == 1) {
        kemrin_run(&a, &sc[0]);
    } else {
        count = pool_begin(threads, kemrin_scratch_bytes(&a));
        for (int k = 1; k < count; ++k)
            kemrin_scratch_at(&a, pool_memory(k), &sc[k]);
        kemrin_run_on(&a, sc, count);
        if (count > 1)
            pool_end();
    }
    kemrin_free(&sc[0]);
    return count;
}

void expect_kemrin_same(const kcase& c)
{
    vec y0, info0;
    ksolve(c, 1, y0, info0);
    for (int t : counts_for(c.s.q1 * c.s.q2)) {
        SCOPED_TRACE("threads " + std::to_string(t));
        vec y, info;
        EXPECT_EQ(ksolve(c, t, y, info), t < pool_most ? t : pool_most);
        EXPECT_TRUE(same_bits(y, y0)) << "solutions";
        EXPECT_TRUE(same_bits(info, info0)) << "outcomes";
    }
}

class kemrin_threads : public ::testing::TestWithParam<kshape>
{
};

TEST_P(kemrin_threads, serial_bits_on_every_count)
{
    const kshape s = GetParam();
    SCOPED_TRACE(std::string(s.what));
    expect_kemrin_same(kcase_of(s, 11 + (unsigned)(s.rx1 * 3 + s.q1)));
}

INSTANTIATE_TEST_SUITE_P(table, kemrin_threads,
                         ::testing::ValuesIn(kemrin_table()));

TEST(kemrin_threads, serial_bits_on_random_shapes)
{
    std::mt19937 g(2027);
    auto u = [&](int lo, int hi) {
        return (size_t)std::uniform_int_distribution<int>(lo, hi)(g);
    };
    for (int r = 0; r < 40; ++r) {
        const kshape s = {u(1, 24), u(1, 6), u(1, 40), u(1, 5), "random"};
        SCOPED_TRACE(
            "rx1=" + std::to_string(s.rx1) + " rc1=" + std::to_string(s.rc1) +
            " q1=" + std::to_string(s.q1) + " q2=" + std::to_string(s.q2));
        expect_kemrin_same(kcase_of(s, 100 + r));
    }
}

// --- tarvel ---

struct tcase {
    tshape s;
    vec xax1, c, x;
};

tcase tcase_of(const tshape& s, unsigned seed)
{
    return {s, rnd(s.rx1 * s.rx1 * s.rc1, seed),
            rnd(s.rc1 * s.n * s.rc2, seed + 1),
            rnd(s.rx1 * s.n * s.rx2, seed + 2)};
}

int tproject(const tcase& c, int threads, vec& y)
{
    const tshape& s = c.s;
    const size_t count = s.rx2 * s.rx2 * s.rc2;
    y = guarded(count, 0.0);
    const tarvel_args a = {ptr(c.xax1), ptr(c.c), ptr(c.x), s.rx1,   s.rc1,
                           s.n,         s.rc2,    s.rx2,    y.data()};
    const tarvel_plan p = tarvel_plan_of(&a);
    tarvel_scratch sc[pool_most];
    EXPECT_TRUE(tarvel_take(&p, &sc[0]));
    int got = 1;
    if (threads == 1) {
        tarvel_run(&a, &p, &sc[0]);
    } else {
        got = pool_begin(threads, tarvel_work_bytes(&p));
        for (int k = 1; k < got; ++k)
            tarvel_work_at(&p, &sc[0], pool_memory(k), &sc[k]);
        tarvel_run_on(&a, &p, sc, got);
        if (got > 1)
            pool_end();
    }
    tarvel_free(&p, &sc[0]);
    return got;
}

void expect_tarvel_same(const tcase& c)
{
    vec y0;
    tproject(c, 1, y0);
    for (int t : counts_for(c.s.n)) {
        SCOPED_TRACE("threads " + std::to_string(t));
        vec y;
        tproject(c, t, y);
        EXPECT_TRUE(same_bits(y, y0));
    }
}

class tarvel_threads : public ::testing::TestWithParam<tshape>
{
};

TEST_P(tarvel_threads, serial_bits_on_every_count)
{
    const tshape s = GetParam();
    SCOPED_TRACE(std::string(s.what));
    expect_tarvel_same(tcase_of(s, 21 + (unsigned)(s.rx1 * 5 + s.n)));
}

INSTANTIATE_TEST_SUITE_P(table, tarvel_threads,
                         ::testing::ValuesIn(tarvel_table()));

// Slices of very different sizes of contribution (values from 1e-8 to 1e8),
// so that adding them in another order changes the last bits.
TEST(tarvel_threads, serial_bits_on_random_shapes)
{
    std::mt19937 g(2028);
    auto u = [&](int lo, int hi) {
        return (size_t)std::uniform_int_distribution<int>(lo, hi)(g);
    };
    for (int r = 0; r < 40; ++r) {
        const tshape s = {u(1, 9), u(1, 4), u(3, 20),
                          u(1, 4), u(1, 9), "random"};
        SCOPED_TRACE(
            "rx1=" + std::to_string(s.rx1) + " rc1=" + std::to_string(s.rc1) +
            " n=" + std::to_string(s.n) + " rc2=" + std::to_string(s.rc2) +
            " rx2=" + std::to_string(s.rx2));
        tcase c = tcase_of(s, 200 + r);
        for (size_t i = 0; i < s.n; ++i)
            for (size_t k = 0; k < s.rx2; ++k)
                for (size_t e = 0; e < s.rx1; ++e)
                    c.x[e + s.rx1 * (i + s.n * k)] *=
                        pow(10.0, (double)(i % 5) * 2 - 4);
        expect_tarvel_same(c);
    }
}

// --- the pool ---

struct seen_parts {
    std::atomic<int> runs[4 * pool_most];
    int slot[4 * pool_most];
    pthread_t who[4 * pool_most];
    bool blocked[4 * pool_most];
};

void note_part(void* ctx, int p, int slot)
{
    seen_parts* s = (seen_parts*)ctx;
    s->runs[p].fetch_add(1);
    s->slot[p] = slot;
    s->who[p] = pthread_self();
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    s->blocked[p] = sigismember(&now, SIGINT) == 1 &&
                    sigismember(&now, SIGTERM) == 1 &&
                    sigismember(&now, SIGCHLD) == 1;
}

// Every part runs once; the calling thread has slot 0 and each other slot
// below the count one thread of its own, with every signal blocked.
void expect_parts(const seen_parts& s, int parts, int count)
{
    pthread_t of[pool_most];
    bool have[pool_most] = {};
    for (int p = 0; p < 4 * pool_most; ++p) {
        ASSERT_EQ(s.runs[p].load(), p < parts ? 1 : 0) << "part " << p;
        if (p >= parts)
            continue;
        const int k = s.slot[p];
        ASSERT_TRUE(k >= 0 && k < count) << "part " << p << " in slot " << k;
        EXPECT_EQ(pthread_equal(s.who[p], pthread_self()) != 0, k == 0)
            << "part " << p << " in slot " << k;
        if (k > 0) {
            EXPECT_TRUE(s.blocked[p]) << "signals reach slot " << k;
        }
        if (have[k]) {
            EXPECT_TRUE(pthread_equal(of[k], s.who[p])) << "slot " << k;
        }
        of[k] = s.who[p];
        have[k] = true;
    }
    for (int k = 1; k < count; ++k)
        for (int m = 1; m < k; ++m) {
            if (have[k] && have[m]) {
                EXPECT_FALSE(pthread_equal(of[k], of[m]));
            }
        }
}

void reset(seen_parts* s)
{
    for (int p = 0; p < 4 * pool_most; ++p)
        s->runs[p] = 0;
}

TEST(pool, every_part_once_on_a_thread_of_its_slot)
{
    for (int count : {2, 3, 15, (int)pool_most}) {
        SCOPED_TRACE("threads " + std::to_string(count));
        ASSERT_EQ(pool_begin(count + 5, 64),
                  count + 5 < pool_most ? count + 5 : (int)pool_most);
        for (int parts : {1, count - 1, count, 4 * count}) {
            SCOPED_TRACE("parts " + std::to_string(parts));
            seen_parts s;
            reset(&s);
            pool_run(parts, count, note_part, &s);
            expect_parts(s, parts, count);
        }
        pool_end();
    }
    EXPECT_GE(pool_threads(), (int)pool_most - 1);
    pool_stop();
    EXPECT_EQ(pool_threads(), 0);
    // Started afresh after a stop.
    ASSERT_EQ(pool_begin(4, 64), 4);
    seen_parts s;
    reset(&s);
    pool_run(9, 4, note_part, &s);
    pool_end();
    expect_parts(s, 9, 4);
    pool_stop();
}

// While one caller holds the pool, another gets one part: the call runs on
// its own thread alone.
TEST(pool, busy_pool_gives_one_part)
{
    ASSERT_EQ(pool_begin(3, 64), 3);
    int other = 0;
    std::thread t([&] { other = pool_begin(3, 64); });
    t.join();
    EXPECT_EQ(other, 1);
    pool_end();
    ASSERT_EQ(pool_begin(3, 64), 3);
    pool_end();
}

// Scratch that cannot be had: no thread beyond the caller's.
TEST(pool, no_scratch_no_threads)
{
    EXPECT_EQ(pool_begin(4, (size_t)1 << 62), 1);
    // And then the pool is free again.
    ASSERT_EQ(pool_begin(2, 64), 2);
    pool_end();
}

// A kemrin call whose scratch runs out past two threads still gives the
// serial bits on what it got.
TEST(pool, kemrin_bits_on_a_pool_with_no_scratch)
{
    const kshape s = {5, 2, 6, 3, "memory"};
    const kcase c = kcase_of(s, 77);
    vec y0, info0, y, info;
    ksolve(c, 1, y0, info0);
    EXPECT_EQ(pool_begin(3, (size_t)1 << 62), 1);
    kemrin_scratch sc[1];
    y = guarded(s.rx1 * s.q1 * s.q2, NAN);
    info = guarded(s.q1 * s.q2, NAN);
    const kemrin_args a = {ptr(c.xax1), ptr(c.cxc2), ptr(c.rhs),
                           s.rx1,       s.rc1,       s.q1,
                           s.q2,        y.data(),    info.data()};
    ASSERT_TRUE(kemrin_take(&a, &sc[0]));
    kemrin_run_on(&a, sc, 1);
    kemrin_free(&sc[0]);
    EXPECT_TRUE(same_bits(y, y0));
    EXPECT_TRUE(same_bits(info, info0));
}

}  // namespace

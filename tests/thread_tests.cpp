// Both plug-ins entered from several threads at once, each thread on its own
// data of varied shapes (kemrin asked for one output or two), against
// references computed beforehand on the main thread. The stand-in's log,
// message capture and array count are per thread, so each thread also sees that
// its calls printed nothing, touched only its own arrays and left nothing
// behind.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "harness.h"
#include "reference.h"

namespace {

struct job {
    bool kem;  // kemrin, else tarvel
    int nlhs;  // kemrin: 2 asks for the outcomes too
    ext d[3];
    vec v[3];
    vec ref, info;
    mwSize rows, cols;
    double tol;
};

job tarvel_job(std::mt19937& g)
{
    auto u = [&](int lo, int hi) {
        return (mwSize)std::uniform_int_distribution<int>(lo, hi)(g);
    };
    const mwSize rx1 = u(1, 12), rc1 = u(1, 4), n = u(1, 5), rc2 = u(1, 4),
                 rx2 = u(1, 12);
    job j;
    j.kem = false;
    j.nlhs = 1;
    j.d[0] = {rx1, rx1, rc1};
    j.d[1] = {rc1, n, rc2};
    j.d[2] = {rx1, n, rx2};
    for (int k = 0; k < 3; ++k)
        j.v[k] = rnd(count_of(j.d[k]), g());
    j.ref = ref_tarvel(j.v[0].data(), j.v[1].data(), j.v[2].data(), rx1, rc1, n,
                       rc2, rx2);
    j.rows = rx2 * rx2;
    j.cols = rc2;
    j.tol = 1e-12;
    return j;
}

job kemrin_job(std::mt19937& g)
{
    auto u = [&](int lo, int hi) {
        return (mwSize)std::uniform_int_distribution<int>(lo, hi)(g);
    };
    const mwSize rx1 = u(1, 10), rc1 = u(1, 4), q1 = u(1, 5), q2 = u(1, 4);
    job j;
    j.kem = true;
    j.nlhs = (int)u(1, 2);
    j.d[0] = {rx1, rx1, rc1};
    j.d[1] = {rc1, q1, q2};
    // rhs as a column, a matrix or a three-way array
    const ext shapes[] = {{rx1 * q1 * q2}, {rx1 * q1, q2}, {rx1, q1, q2}};
    j.d[2] = shapes[u(0, 2)];
    j.v[0] = kemrin_xax1(rx1, rc1, g());
    j.v[1] = kemrin_cxc2(rc1 * q1 * q2, g());
    j.v[2] = rnd(rx1 * q1 * q2, g());
    j.ref = ref_kemrin(j.v[0].data(), j.v[1].data(), j.v[2].data(), rx1, rc1,
                       q1, q2, &j.info);
    j.rows = rx1 * q1;
    j.cols = q2;
    j.tol = 1e-10;
    return j;
}

// Runs every job `rounds` times; returns what went wrong, one line each.
std::vector<std::string> work(const std::vector<job>& jobs, int rounds,
                              std::atomic<int>& ready, int threads)
{
    std::vector<std::string> wrong;
    auto fault = [&](size_t i, const std::string& what) {
        wrong.push_back("job " + std::to_string(i) + ": " + what);
    };
    ++ready;
    while (ready < threads)
        std::this_thread::yield();

    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < jobs.size(); ++i) {
            const job& j = jobs[i];
            const mxArray* in[3];
            for (int k = 0; k < 3; ++k)
                in[k] = darray(j.d[k], j.v[k]);
            outcome r = call(j.kem ? kemrin_fn() : tarvel_fn(), 3, in, j.nlhs);
            mxArray* info = j.nlhs == 2 ? r.out2 : nullptr;
            if (r.prints != 0)
                fault(i, "printed " + r.msg);
            if (r.bad != 0)
                fault(i, "illegal BLAS argument");
            if (r.out == sentinel || r.out == nullptr ||
                (j.nlhs == 2 && (info == sentinel || info == nullptr))) {
                fault(i, "no output");
            } else {
                if (dims_of(r.out) != ext{j.rows, j.cols})
                    fault(i, "output extents");
                double e = reldiff(values_of(r.out), j.ref);
                if (!(e <= j.tol))
                    fault(i, "off by " + std::to_string(e));
                if (info && values_of(info) != j.info)
                    fault(i, "outcomes");
                for (const auto& c : r.log)
                    if (c.second != in[0] && c.second != in[1] &&
                        c.second != in[2] && c.second != r.out &&
                        (!info || c.second != info) && c.first != "mexPrintf")
                        fault(i, c.first + " on an array not of this call");
                mxDestroyArray(r.out);
                if (info)
                    mxDestroyArray(info);
            }
            for (int k = 0; k < 3; ++k)
                mxDestroyArray((mxArray*)in[k]);
        }
    if (standin_live() != 0)
        wrong.push_back(std::to_string(standin_live()) + " arrays left alive");
    return wrong;
}

TEST(threads, both_plugins_at_once)
{
    const int threads = 8, perthread = 24, rounds = 10;
    std::mt19937 g(2024);
    std::vector<std::vector<job>> jobs(threads);
    for (auto& list : jobs)
        for (int i = 0; i < perthread; ++i)
            list.push_back(i % 2 ? kemrin_job(g) : tarvel_job(g));

    // Load both before the threads start, as the host does.
    tarvel_fn();
    kemrin_fn();

    std::atomic<int> ready(0);
    std::vector<std::vector<std::string>> wrong(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [&, t] { wrong[t] = work(jobs[t], rounds, ready, threads); });
    for (auto& th : pool)
        th.join();

    for (int t = 0; t < threads; ++t)
        for (const std::string& w : wrong[t])
            ADD_FAILURE() << "thread " << t << ", " << w;
}

}  // namespace

// The two plug-ins through the stand-in host: the messages and their order,
// what a refused call leaves behind, the host calls of an accepted one, and
// the results (kemrin's outcomes too) against the naive references.
#include <gtest/gtest.h>

#include "harness.h"
#include "reference.h"

namespace {

// Arrays a test made, destroyed when it ends.
std::vector<mxArray*> pool;

mxArray* keep(mxArray* a)
{
    pool.push_back(a);
    return a;
}

class entry : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        for (mxArray* a : pool)
            mxDestroyArray(a);
        pool.clear();
    }
};

// Inputs for one accepted call, with the results they must give.
struct prepared {
    const mxArray* in[5];
    vec ref;
    mwSize rows, cols;
    double tol;     // relative to 1 + |ref|; 0 where the closed form is exact
    bool outcomes;  // kemrin: a second output when asked for
    vec info;       // ... its values
    ext info_dims;  // ... and extents, q1 x q2
};

prepared prep_tarvel(const ext d[3], unsigned seed)
{
    vec a = rnd(count_of(d[0]), seed), c = rnd(count_of(d[1]), seed + 1),
        x = rnd(count_of(d[2]), seed + 2);
    const mwSize rx1 = ext_at(d[0], 0), rc1 = ext_at(d[0], 2),
                 n = ext_at(d[1], 1), rc2 = ext_at(d[1], 2),
                 rx2 = ext_at(d[2], 2);
    return {{keep(darray(d[0], a)), keep(darray(d[1], c)),
             keep(darray(d[2], x)), nullptr, nullptr},
            ref_tarvel(a.data(), c.data(), x.data(), rx1, rc1, n, rc2, rx2),
            rx2 * rx2,
            rc2,
            n * rx1 * rc1 * rx2 != 0 ? 1e-12 : 0.0,
            false,
            vec(),
            ext()};
}

prepared prep_kemrin(const ext d[3], unsigned seed)
{
    const mwSize rx1 = ext_at(d[0], 0), rc1 = ext_at(d[0], 2),
                 q1 = ext_at(d[1], 1), q2 = ext_at(d[1], 2);
    vec a = kemrin_xax1(rx1, rc1, seed),
        c = kemrin_cxc2(count_of(d[1]), seed + 1),
        r = rnd(count_of(d[2]), seed + 2);
    prepared p = {{keep(darray(d[0], a)), keep(darray(d[1], c)),
                   keep(darray(d[2], r)), nullptr, nullptr},
                  vec(),
                  rx1 * q1,
                  q2,
                  rx1 * rc1 != 0 ? 1e-10 : 0.0,
                  true,
                  vec(),
                  {q1, q2}};
    p.ref = ref_kemrin(a.data(), c.data(), r.data(), rx1, rc1, q1, q2, &p.info);
    return p;
}

struct plugin {
    const char* name;
    mexfn (*fn)();
    prepared (*prep)(const ext d[3], unsigned seed);
};

const plugin tarvel = {"tarvel", tarvel_fn, prep_tarvel};
const plugin kemrin = {"kemrin", kemrin_fn, prep_kemrin};
const plugin* const plugins[] = {&tarvel, &kemrin};

std::string str(const ext& d)
{
    std::string s;
    for (mwSize e : d)
        s += (s.empty() ? "" : "x") + std::to_string(e);
    return s.empty() ? "-" : s;
}

std::string str(const ext d[3])
{
    return str(d[0]) + " " + str(d[1]) + " " + str(d[2]);
}

// A refused call: its one message, no output in any slot, nothing made, no
// BLAS call, and no host call on any input after input last.
void expect_refused(const outcome& r, const std::string& msg,
                    const mxArray* const* in, int nin, int last)
{
    EXPECT_EQ(r.msg, msg);
    EXPECT_EQ(r.prints, 1);
    EXPECT_EQ(r.out, sentinel);
    EXPECT_EQ(r.out2, sentinel);
    EXPECT_EQ(r.out3, sentinel);
    EXPECT_EQ(r.made, 0);
    EXPECT_FALSE(logged(r, "mxCreateDoubleMatrix"));
    EXPECT_EQ(r.blas, 0);
    for (int k = last + 1; k < nin; ++k)
        EXPECT_FALSE(touched(r, in[k])) << "input " << k << " touched";
}

// An accepted call with nlhs outputs asked for: no message, a
// two-dimensional rows x cols output in the first slot, close to the
// reference; kemrin's outcomes in the second slot when nlhs >= 2, exactly
// those of the reference elimination; nothing in any other slot. Returns
// the first output's values.
vec expect_result(const outcome& r, const prepared& p, int nlhs)
{
    const bool two = p.outcomes && nlhs >= 2;
    EXPECT_EQ(r.msg, "");
    EXPECT_EQ(r.prints, 0);
    EXPECT_EQ(r.bad, 0);
    EXPECT_EQ(r.out3, sentinel);
    if (!two) {
        EXPECT_EQ(r.out2, sentinel);
    }
    if (r.out == sentinel || r.out == nullptr ||
        (two && (r.out2 == sentinel || r.out2 == nullptr))) {
        ADD_FAILURE() << "no output";
        return vec();
    }
    keep(r.out);
    EXPECT_EQ(r.made, two ? 2 : 1);
    EXPECT_EQ(dims_of(r.out), (ext{p.rows, p.cols}));
    vec y = values_of(r.out);
    EXPECT_LE(reldiff(y, p.ref), p.tol);
    if (two) {
        keep(r.out2);
        EXPECT_EQ(dims_of(r.out2), p.info_dims);
        EXPECT_EQ(values_of(r.out2), p.info);
    }
    return y;
}

vec check(const plugin& pl, const ext d[3], unsigned seed, int nlhs = 1)
{
    prepared p = pl.prep(d, seed);
    return expect_result(call(pl.fn(), 3, p.in, nlhs), p, nlhs);
}

// ------------------------------------------------------------- refusals

const char square[] = "XAX1 is not square!\n";
const char rc1msg[] = "rc1 in XAX1 and C are not consistent!\n";
const char rx1msg[] = "rx1 in XAX1 and x are not consistent!\n";
const char nmsg[] = "n in C and x are not consistent!\n";
const char rhsmsg[] = "RHS size is not consistent!\n";

// The last input a refused call may look at: the operand whose check prints
// its line, as every check on one operand comes before the next is read.
int checked_at(const refusal& t)
{
    static const struct {
        const char* msg;
        int at;
    } shared[] = {{square, 0},
                  {rc1msg, 1},
                  {rx1msg, 2},
                  {nmsg, 2},
                  {rhsmsg, 2}};
    if (t.op < 0)
        return -1;
    for (const auto& s : shared)
        if (t.msg == s.msg)
            return s.at;
    return t.op;  // the operand's own kind or dimension check
}

const plugin& plugin_of(const std::string& fn)
{
    return fn == "tarvel" ? tarvel : kemrin;
}

// Every row of the refusal table, asking for one output and for two: the
// base with one operand replaced (or fewer inputs) prints the row's line
// and leaves every slot as it was.
TEST_F(entry, refusals)
{
    unsigned seed = 10;
    for (const refusal& t : refusal_table())
        for (int nlhs : {1, 2}) {
            const base& b = base_of(t.fn);
            SCOPED_TRACE(t.fn + " " +
                         (t.op < 0 ? "nargs " + std::to_string(t.nargs)
                                   : b.name[t.op] + " " + t.with) +
                         " nlhs " + std::to_string(nlhs));
            const mxArray* in[3];
            for (int k = 0; k < 3; ++k)
                in[k] = keep(darray(b.d[k], rnd(count_of(b.d[k]), ++seed)));
            if (t.op >= 0 && t.cls == standin_double && !t.cplx && !t.sparse)
                in[t.op] = keep(darray(t.d, rnd(count_of(t.d), ++seed)));
            else if (t.op >= 0)
                in[t.op] = keep(standin_array(t.cls, t.cplx, t.sparse,
                                              t.d.size(), t.d.data()));
            expect_refused(call(plugin_of(t.fn).fn(), t.nargs, in, nlhs), t.msg,
                           in, 3, checked_at(t));
        }
}

struct kind {
    int cls;
    bool cplx, sparse;
    const char* label;
};

const kind kinds[] = {
    {standin_single, false, false, "single"},
    {standin_int32, false, false, "int32"},
    {standin_uint8, false, false, "uint8"},
    {standin_logical, false, false, "logical"},
    {standin_char, false, false, "char"},
    {standin_cell, false, false, "cell"},
    {standin_struct, false, false, "struct"},
    {standin_double, true, false, "complex"},
    {standin_double, false, true, "sparse"},
};

// An operand that is not a real full double array is refused before its
// data is read, whichever input it is, even with fitting extents.
TEST_F(entry, other_kinds_refused)
{
    for (const plugin* pl : plugins)
        for (int pos = 0; pos < 3; ++pos)
            for (const kind& k : kinds) {
                const base& b = base_of(pl->name);
                SCOPED_TRACE(b.fn + " " + b.name[pos] + " " + k.label);
                prepared p = pl->prep(b.d, 7);
                const ext& d = b.d[pos];
                p.in[pos] = keep(
                    standin_array(k.cls, k.cplx, k.sparse, d.size(), d.data()));
                outcome r = call(pl->fn(), 3, p.in);
                expect_refused(
                    r, b.name[pos] + " is not a real full double array!\n",
                    p.in, 3, pos);
                for (const auto& e : r.log)
                    EXPECT_TRUE(e.second != p.in[pos] ||
                                e.first.compare(0, 4, "mxIs") == 0)
                        << e.first << " on the refused operand";
            }
}

// Extents past the third are ignored when they are 1; any other makes the
// operand refused, whichever input it is.
TEST_F(entry, more_than_three_dimensions)
{
    const ext ones[] = {{1}, {1, 1}};
    const ext others[] = {{2}, {0}, {1, 2}, {1, 1, 3}};
    for (const plugin* pl : plugins)
        for (int pos = 0; pos < 3; ++pos) {
            const base& b = base_of(pl->name);
            for (const ext& tail : ones) {
                ext d[3] = {b.d[0], b.d[1], b.d[2]};
                d[pos].insert(d[pos].end(), tail.begin(), tail.end());
                SCOPED_TRACE(b.fn + " " + str(d));
                vec y = check(*pl, d, 3);
                EXPECT_EQ(y, check(*pl, b.d, 3));
            }
            for (const ext& tail : others) {
                ext d[3] = {b.d[0], b.d[1], b.d[2]};
                d[pos].insert(d[pos].end(), tail.begin(), tail.end());
                SCOPED_TRACE(b.fn + " " + str(d));
                const mxArray* in[3];
                for (int k = 0; k < 3; ++k)
                    in[k] = keep(darray(d[k]));
                expect_refused(call(pl->fn(), 3, in),
                               b.name[pos] +
                                   " has more than three dimensions!\n",
                               in, 3, pos);
            }
        }
}

// ------------------------------------------------------- accepted calls

// Host calls of an accepted call, in order: per operand the class queries,
// then mxGetPr, mxGetNumberOfDimensions, mxGetDimensions; then each output
// is created and its data taken, the first output first. Inputs past the
// third are never touched; the number of outputs asked for changes nothing
// but kemrin's second output.
TEST_F(entry, accepted_call)
{
    const int runs[][2] = {{3, 1}, {3, 0}, {4, 1}, {5, 0}, {5, 2}, {3, 3}};
    const mwSize four[] = {2, 2, 2, 2};
    for (const plugin* pl : plugins)
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(pl->name) + " nrhs " +
                         std::to_string(run[0]) + " nlhs " +
                         std::to_string(run[1]));
            prepared p = pl->prep(base_of(pl->name).d, 11);
            const mwSize chars[] = {1, 5};
            p.in[3] = keep(standin_array(standin_char, false, false, 2, chars));
            p.in[4] =
                keep(standin_array(standin_double, false, false, 4, four));
            outcome r = call(pl->fn(), run[0], p.in, run[1]);
            expect_result(r, p, run[1]);

            size_t i = 0;
            for (int k = 0; k < 3; ++k) {
                size_t queries = 0;
                for (; i < r.log.size() &&
                       r.log[i].first.compare(0, 4, "mxIs") == 0;
                     ++i) {
                    EXPECT_EQ(r.log[i].second, p.in[k]) << r.log[i].first;
                    ++queries;
                }
                EXPECT_GE(queries, 1u) << "input " << k << " not queried";
                for (const char* name : {"mxGetPr", "mxGetNumberOfDimensions",
                                         "mxGetDimensions"}) {
                    ASSERT_LT(i, r.log.size());
                    EXPECT_EQ(r.log[i].first, name);
                    EXPECT_EQ(r.log[i].second, p.in[k]) << name;
                    ++i;
                }
            }
            const bool two = p.outcomes && run[1] >= 2;
            const mxArray* outs[2] = {r.out, r.out2};
            ASSERT_EQ(r.log.size(), i + (two ? 4 : 2));
            for (int o = 0; o < (two ? 2 : 1); ++o, i += 2) {
                EXPECT_EQ(r.log[i].first, "mxCreateDoubleMatrix");
                EXPECT_EQ(r.log[i].second, outs[o]);
                EXPECT_EQ(r.log[i + 1].first, "mxGetPr");
                EXPECT_EQ(r.log[i + 1].second, outs[o]);
            }
        }
}

// Every shape of the table, with three-dimensional operands and in the
// host's own form (trailing extents of 1 dropped), which must give the same
// bits; kemrin with one output and with two, whose first is the same.
void results(const plugin& pl)
{
    unsigned seed = 100;
    for (const shape_case& s : shape_cases(pl.name)) {
        SCOPED_TRACE(s.label);
        ext h[3];
        for (int k = 0; k < 3; ++k)
            h[k] = host_form(s.d[k]);
        seed += 3;
        const vec y = check(pl, s.d, seed);
        EXPECT_TRUE(same_bits(check(pl, h, seed), y)) << "in the host's form";
        if (&pl == &kemrin) {
            EXPECT_TRUE(same_bits(check(pl, s.d, seed, 2), y))
                << "with two outputs";
        }
    }
}

TEST_F(entry, tarvel_results) { results(tarvel); }

TEST_F(entry, kemrin_results) { results(kemrin); }

// rhs is read in storage order whatever its shape; the output is always
// the two-dimensional (rx1*q1) x q2 matrix.
TEST_F(entry, kemrin_rhs_shapes)
{
    const ext shapes[] = {{24}, {1, 24}, {12, 2}, {3, 4, 2}, {2, 4, 3}};
    vec first;
    for (const ext& s : shapes) {
        SCOPED_TRACE(str(s));
        const ext d[3] = {{3, 3, 2}, {2, 4, 2}, s};
        vec y = check(kemrin, d, 5);
        if (first.empty())
            first = y;
        EXPECT_EQ(y, first);
    }
}

// Blocks built to fail at a known step: a zero first column gives 1,
// diag(1, 1, 0) 3, [1 2; 2 4] (and 1) 2, a regular block 0. The singular
// blocks keep their right-hand sides, and Y is bit for bit the one-output
// Y, however many outputs are asked for past the first.
TEST_F(entry, kemrin_info)
{
    // Four 3 x 3 blocks from rc1 = 4 one-hot weights over four slices.
    const vec slices = {
        0, 0, 0, 2, 1, 0, 1, 3, 1,  // zero first column: 1
        1, 0, 0, 0, 1, 0, 0, 0, 0,  // diag(1, 1, 0): 3
        1, 2, 0, 2, 4, 0, 0, 0, 1,  // [1 2; 2 4] and 1: 2
        4, 1, 0, 1, 3, 1, 0, 1, 2,  // regular: 0
    };
    vec w(16, 0.0);
    for (int j = 0; j < 4; ++j)
        w[j * 4 + j] = 1.0;
    const vec r = rnd(12, 9);
    const mxArray* in[3] = {keep(darray({3, 3, 4}, slices)),
                            keep(darray({4, 2, 2}, w)), keep(darray({12}, r))};

    outcome one = call(kemrin_fn(), 3, in, 1);
    ASSERT_NE(one.out, sentinel);
    keep(one.out);
    const vec y1 = values_of(one.out);
    for (int nlhs : {2, 3}) {
        SCOPED_TRACE("nlhs " + std::to_string(nlhs));
        outcome two = call(kemrin_fn(), 3, in, nlhs);
        EXPECT_EQ(two.msg, "");
        EXPECT_EQ(two.bad, 0);
        EXPECT_EQ(two.out3, sentinel);
        ASSERT_NE(two.out, sentinel);
        ASSERT_NE(two.out2, sentinel);
        keep(two.out);
        keep(two.out2);
        EXPECT_EQ(two.made, 2);
        const vec y2 = values_of(two.out);
        EXPECT_TRUE(same_bits(y1, y2));
        EXPECT_EQ(dims_of(two.out2), (ext{2, 2}));
        EXPECT_EQ(values_of(two.out2), (vec{1, 3, 2, 0}));
        for (int e = 0; e < 9; ++e)
            EXPECT_EQ(y2[e], r[e]) << "element " << e;
    }
}

// ---------------------------------------------------- sizes that overflow

struct bigop {
    bool fake;  // extents without storage, else an empty array
    ext d;
};

struct bigcase {
    const plugin* pl;
    int nlhs;
    bigop op[3];
    const char* msg;
    const char* label;
};

const mwSize K = 1024, M = K * K, G = M * K;
const char ttoo[] = "XAX1, C and x are too large!\n";
const char ktoo[] = "XAX1, CXC2 and rhs are too large!\n";

// rx1 = 0 allows huge q1 and q2 with an empty rhs; q1*q2 wraps, which only
// the second output has to form.
const bigop wrap_blocks[3] = {
    {0, {0, 0, 1}}, {0, {1, (mwSize)1 << 33, (mwSize)1 << 33}}, {0, {0}}};

const bigcase bigcases[] = {
    {&tarvel,
     1,
     {{0, {0, 0, 1}}, {0, {1, 1, 1}}, {0, {0, 1, 4 * G}}},
     ttoo,
     "rx2*rx2 wraps"},
    {&tarvel,
     1,
     {{0, {0, 0, 1}}, {0, {1, 1, 1}}, {0, {0, 1, 2 * G}}},
     ttoo,
     "rx2*rx2 too large to allocate"},
    {&tarvel,
     1,
     {{0, {1, 1, 1}}, {0, {1, 0, G}}, {0, {1, 0, M}}},
     ttoo,
     "rows*rc2 wraps"},
    {&tarvel,
     1,
     {{0, {1, 1, 1}}, {0, {1, 0, 2 * M}}, {0, {1, 0, M}}},
     ttoo,
     "rows*rc2 too large to allocate"},
    {&tarvel,
     1,
     {{1, {4 * G * G, 4 * G* G, 1}}, {0, {1, 1, 1}}, {1, {4 * G * G, 1, 1}}},
     ttoo,
     "store of x slices"},
    {&tarvel,
     1,
     {{1, {1, 1, K* G}}, {1, {K * G, G, 1}}, {1, {1, G, 1}}},
     ttoo,
     "store of C slices"},
    {&tarvel,
     1,
     {{1, {K, K, 32 * K* G}}, {1, {32 * K * G, 1, 1}}, {1, {K, 1, K}}},
     ttoo,
     "scratch"},
    // a wrapped rx1*q1*q2 of 0 would match the empty rhs
    {&kemrin,
     1,
     {{0, {4 * G, 4 * G, 0}}, {0, {0, 4 * G, 1}}, {0, {0}}},
     rhsmsg,
     "rx1*q1*q2 wraps"},
    // an rhs whose element count wraps to the 0 wanted
    {&kemrin,
     1,
     {{0, {0, 0, 1}}, {0, {1, 1, 1}}, {1, {4 * G, 4 * G}}},
     rhsmsg,
     "rhs count wraps"},
    {&kemrin,
     1,
     {{0, {4, 4, 0}}, {0, {0, 4 * G* G, 0}}, {0, {0}}},
     ktoo,
     "rx1*q1 wraps"},
    {&kemrin,
     1,
     {{0, {4 * G, 4 * G, 0}}, {0, {0, 1, 0}}, {0, {0}}},
     ktoo,
     "rx1*rx1 wraps"},
    {&kemrin,
     2,
     {wrap_blocks[0], wrap_blocks[1], wrap_blocks[2]},
     ktoo,
     "q1*q2 wraps, two outputs"},
};

void make_big(const bigop op[3], const mxArray* in[3])
{
    for (int k = 0; k < 3; ++k) {
        const ext& d = op[k].d;
        in[k] = keep(op[k].fake ? standin_fake(d.size(), d.data()) : darray(d));
    }
}

// Refused before any output is created (the stand-in aborts on a size that
// wrapped or cannot be allocated).
TEST_F(entry, sizes_that_overflow)
{
    for (const bigcase& t : bigcases) {
        SCOPED_TRACE(std::string(t.pl->name) + " " + t.label);
        const mxArray* in[3];
        make_big(t.op, in);
        expect_refused(call(t.pl->fn(), 3, in, t.nlhs), t.msg, in, 3, 2);
    }

    // With one output the same operands give a 0 x 2^33 result.
    const mxArray* in[3];
    make_big(wrap_blocks, in);
    outcome one = call(kemrin_fn(), 3, in, 1);
    EXPECT_EQ(one.msg, "");
    ASSERT_NE(one.out, sentinel);
    keep(one.out);
    EXPECT_EQ(dims_of(one.out), (ext{0, (mwSize)1 << 33}));
    EXPECT_EQ(one.out2, sentinel);
}

// Scratch memory that cannot be had: the message, every output created
// destroyed again, and the slots as the host gave them.
TEST_F(entry, out_of_memory)
{
    // Beyond the 47-bit user address space, so that no overcommit setting
    // lets the allocation through: 2^56 doubles for the x store, 2^46 for
    // the block matrix of the one block.
    const mwSize T = 64 * M * G;
    const mwSize ta[] = {T, T, 1}, tc[] = {1, 1, 1}, tx[] = {T, 1, 1};
    const mwSize ka[] = {8 * M, 8 * M, 1}, kc[] = {1, 1, 1}, kr[] = {8 * M};
    const mxArray* tin[3] = {
        keep(standin_fake(3, ta)),
        keep(standin_array(standin_double, false, false, 3, tc)),
        keep(standin_fake(3, tx))};
    const mxArray* kin[3] = {
        keep(standin_fake(3, ka)),
        keep(standin_array(standin_double, false, false, 3, kc)),
        keep(standin_fake(1, kr))};
    const struct {
        mexfn fn;
        const mxArray** in;
        int nlhs;
        long outputs;  // created, then destroyed
        const char* msg;
    } cases[] = {
        {tarvel_fn(), tin, 1, 1, "Out of memory in tarvel!\n"},
        {tarvel_fn(), tin, 2, 1, "Out of memory in tarvel!\n"},
        {kemrin_fn(), kin, 1, 1, "Out of memory in kemrin!\n"},
        {kemrin_fn(), kin, 2, 2, "Out of memory in kemrin!\n"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.msg) + " nlhs " + std::to_string(t.nlhs));
        outcome r = call(t.fn, 3, t.in, t.nlhs);
        EXPECT_EQ(r.msg, t.msg);
        EXPECT_EQ(r.prints, 1);
        EXPECT_EQ(r.out, sentinel);
        EXPECT_EQ(r.out2, sentinel);
        EXPECT_EQ(r.out3, sentinel);
        EXPECT_EQ(r.made, 0);
        EXPECT_EQ(r.blas, 0);
        long created = 0, destroyed = 0;
        for (const auto& e : r.log) {
            created += e.first == "mxCreateDoubleMatrix";
            destroyed += e.first == "mxDestroyArray";
        }
        EXPECT_EQ(created, t.outputs);
        EXPECT_EQ(destroyed, t.outputs);
    }
}

// Where no block is solved no scratch is taken, so a block matrix too large
// to allocate is no obstacle: rc1 = 0 leaves every block its right-hand
// side and reports 1, no blocks give an empty result.
TEST_F(entry, kemrin_without_a_solve)
{
    const mwSize r = 65536;
    vec rhs(3 * r);
    for (size_t k = 0; k < rhs.size(); ++k)
        rhs[k] = 0.25 * (double)k;
    const mxArray* in[3] = {keep(darray({r, r, 0})), keep(darray({0, 3, 1})),
                            keep(darray({3 * r, 1}, rhs))};
    outcome one = call(kemrin_fn(), 3, in, 2);
    EXPECT_EQ(one.msg, "");
    ASSERT_NE(one.out, sentinel);
    ASSERT_NE(one.out2, sentinel);
    keep(one.out);
    keep(one.out2);
    EXPECT_EQ(dims_of(one.out), (ext{3 * r, 1}));
    EXPECT_EQ(vec(mxGetPr(one.out), mxGetPr(one.out) + 3 * r), rhs);
    EXPECT_EQ(vec(mxGetPr(one.out2), mxGetPr(one.out2) + 3), vec(3, 1.0));

    const mwSize h = (mwSize)1 << 29;
    const mxArray* none[3] = {keep(darray({h, h, 0})), keep(darray({0, 0, 1})),
                              keep(darray({0, 0}))};
    outcome two = call(kemrin_fn(), 3, none, 1);
    EXPECT_EQ(two.msg, "");
    ASSERT_NE(two.out, sentinel);
    keep(two.out);
    EXPECT_EQ(dims_of(two.out), (ext{0, 1}));
}

}  // namespace

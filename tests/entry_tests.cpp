// The two plug-ins through the test host: the messages and their order, what
// a refused call leaves behind, the host calls of an accepted one, and the
// results against the naive references.
#include <gtest/gtest.h>

#include "harness.h"
#include "reference.h"

// Arrays a test made, destroyed when it ends.
static std::vector<mxArray*> pool;

static mxArray* keep(mxArray* a)
{
    pool.push_back(a);
    return a;
}

class entry : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (mxArray* a : pool)
            mxDestroyArray(a);
        pool.clear();
    }
};

// Inputs for one accepted call, with the result they must give.
struct prepared {
    const mxArray* in[5];
    vec ref;
    mwSize rows, cols;
    double tol;  // relative to 1 + |ref|; 0 where the closed form is exact
};

static prepared prep_tarvel(const ext d[3], unsigned seed)
{
    vec a = rnd(count_of(d[0]), seed), c = rnd(count_of(d[1]), seed + 1),
        x = rnd(count_of(d[2]), seed + 2);
    const mwSize rx1 = ext_at(d[0], 0), rc1 = ext_at(d[0], 2),
                 n = ext_at(d[1], 1), rc2 = ext_at(d[1], 2),
                 rx2 = ext_at(d[2], 2);
    prepared p = {{keep(darray(d[0], a)), keep(darray(d[1], c)),
                   keep(darray(d[2], x)), nullptr, nullptr},
                  ref_tarvel(a.data(), c.data(), x.data(), rx1, rc1, n, rc2, rx2),
                  rx2 * rx2, rc2, n * rx1 * rc1 * rx2 != 0 ? 1e-12 : 0.0};
    return p;
}

static prepared prep_kemrin(const ext d[3], unsigned seed)
{
    const mwSize rx1 = ext_at(d[0], 0), rc1 = ext_at(d[0], 2),
                 q1 = ext_at(d[1], 1), q2 = ext_at(d[1], 2);
    vec a = kemrin_xax1(rx1, rc1, seed), c = kemrin_cxc2(count_of(d[1]), seed + 1),
        r = rnd(count_of(d[2]), seed + 2);
    prepared p = {{keep(darray(d[0], a)), keep(darray(d[1], c)),
                   keep(darray(d[2], r)), nullptr, nullptr},
                  ref_kemrin(a.data(), c.data(), r.data(), rx1, rc1, q1, q2),
                  rx1 * q1, q2, rx1 * rc1 != 0 ? 1e-10 : 0.0};
    return p;
}

struct plugin {
    const char* name;
    mexfn (*fn)();
    const char* op[3];  // the operand names in messages
    ext valid[3];       // extents of operands that pass every check
    prepared (*prep)(const ext d[3], unsigned seed);
};

static const plugin tarvel = {"tarvel", tarvel_fn, {"XAX1", "C", "x"},
                              {{2, 2, 3}, {3, 2, 2}, {2, 2, 2}}, prep_tarvel};
static const plugin kemrin = {"kemrin", kemrin_fn, {"XAX1", "CXC2", "rhs"},
                              {{2, 2, 3}, {3, 2, 2}, {2, 2, 2}}, prep_kemrin};
static const plugin* const plugins[] = {&tarvel, &kemrin};

static std::string line(const char* op, const char* rest)
{
    return std::string(op) + rest;
}

// A refused call: its one message, no output, nothing made, no BLAS call,
// and no host call on any input after input last.
static void expect_refused(const outcome& r, const std::string& msg,
                           const mxArray* const* in, int nin, int last)
{
    EXPECT_EQ(r.msg, msg);
    EXPECT_EQ(r.prints, 1);
    EXPECT_EQ(r.out, sentinel);
    EXPECT_EQ(r.out2, sentinel);
    EXPECT_EQ(r.made, 0);
    EXPECT_FALSE(logged(r, "mxCreateDoubleMatrix"));
    EXPECT_EQ(r.blas, 0);
    for (int k = last + 1; k < nin; ++k)
        EXPECT_FALSE(touched(r, in[k])) << "input " << k << " touched";
}

// An accepted call: no message, a two-dimensional rows x cols output in the
// first slot alone, close to the reference. Returns the output's values.
static vec expect_result(const outcome& r, const prepared& p,
                         bool two = false)
{
    EXPECT_EQ(r.msg, "");
    EXPECT_EQ(r.prints, 0);
    if (!two) {
        EXPECT_EQ(r.out2, sentinel);
    }
    EXPECT_EQ(r.bad, 0);
    if (r.out == sentinel || r.out == nullptr) {
        ADD_FAILURE() << "no output";
        return vec();
    }
    keep(r.out);
    EXPECT_EQ(r.made, two ? 2 : 1);
    EXPECT_EQ(dims_of(r.out), (ext{p.rows, p.cols}));
    vec y = values_of(r.out);
    EXPECT_LE(reldiff(y, p.ref), p.tol);
    return y;
}

static vec check(const plugin& pl, const ext d[3], unsigned seed)
{
    prepared p = pl.prep(d, seed);
    return expect_result(call(pl.fn(), 3, p.in), p);
}

static std::string str(const ext& d)
{
    std::string s;
    for (mwSize e : d)
        s += (s.empty() ? "" : "x") + std::to_string(e);
    return s.empty() ? "-" : s;
}

static std::string str(const ext d[3])
{
    return str(d[0]) + " " + str(d[1]) + " " + str(d[2]);
}

// ------------------------------------------------------------- messages

struct msgcase {
    int nrhs;
    ext d[3];
    const char* msg;
    int last;  // the last input the entry may touch
};

static const char tcount[] = "Specify at least XAX1,C,x\n";
static const char kcount[] = "Specify at least XAX1,CXC2, rhs\n";
static const char square[] = "XAX1 is not square!\n";
static const char rc1msg[] = "rc1 in XAX1 and C are not consistent!\n";
static const char rx1msg[] = "rx1 in XAX1 and x are not consistent!\n";
static const char nmsg[] = "n in C and x are not consistent!\n";
static const char rhsmsg[] = "RHS size is not consistent!\n";

static const msgcase tarvel_msgs[] = {
    {0, {{2, 2, 1}, {1, 3, 1}, {2, 3, 1}}, tcount, -1},
    {1, {{2, 2, 1}, {1, 3, 1}, {2, 3, 1}}, tcount, -1},
    {2, {{2, 2, 1}, {1, 3, 1}, {2, 3, 1}}, tcount, -1},
    {-1, {{2, 2, 1}, {1, 3, 1}, {2, 3, 1}}, tcount, -1},
    // C and x are wrong as well
    {3, {{3, 4, 2}, {3, 3, 3}, {5, 5, 5}}, square, 0},
    {3, {{2, 3}, {1, 3}, {2, 3}}, square, 0},
    // x is wrong as well
    {3, {{2, 2, 3}, {2, 4, 1}, {3, 3, 1}}, rc1msg, 1},
    // a plain matrix XAX1 has rc1 = 1
    {3, {{2, 2}, {2, 4}, {2, 4}}, rc1msg, 1},
    {3, {{2, 2, 1}, {1, 4, 1}, {3, 4, 1}}, rx1msg, 2},
    // both extents of x wrong: only the first check speaks
    {3, {{2, 2, 1}, {1, 4, 1}, {3, 3, 1}}, rx1msg, 2},
    {3, {{2, 2, 1}, {1, 4, 1}, {2, 3, 1}}, nmsg, 2},
    // a column x has n = 1
    {3, {{2, 2, 1}, {1, 4, 1}, {2}}, nmsg, 2},
    {3, {{2, 2, 2}, {2, 0, 1}, {2, 1, 1}}, nmsg, 2},
};

static const msgcase kemrin_msgs[] = {
    {0, {{2, 2, 1}, {1, 3, 2}, {2, 3, 2}}, kcount, -1},
    {1, {{2, 2, 1}, {1, 3, 2}, {2, 3, 2}}, kcount, -1},
    {2, {{2, 2, 1}, {1, 3, 2}, {2, 3, 2}}, kcount, -1},
    {-1, {{2, 2, 1}, {1, 3, 2}, {2, 3, 2}}, kcount, -1},
    // CXC2 and rhs are wrong as well
    {3, {{3, 4, 2}, {5, 5}, {7}}, square, 0},
    {3, {{2, 2, 3}, {2, 2, 2}, {5}}, rc1msg, 1},
    // six elements, as a fitting 3 x 2 x 1 CXC2 would have
    {3, {{2, 2, 3}, {2, 3, 1}, {6}}, rc1msg, 1},
    // a plain matrix XAX1 has rc1 = 1
    {3, {{2, 2}, {2, 3}, {6}}, rc1msg, 1},
    {3, {{2, 2, 1}, {1, 3, 2}, {11}}, rhsmsg, 2},
    {3, {{2, 2, 1}, {1, 3, 2}, {13}}, rhsmsg, 2},
    {3, {{2, 2, 1}, {1, 3, 2}, {2, 3}}, rhsmsg, 2},
    {3, {{2, 2, 1}, {1, 3, 2}, {0}}, rhsmsg, 2},
    // no blocks: rhs must be empty
    {3, {{2, 2, 1}, {1, 0, 2}, {1}}, rhsmsg, 2},
    {3, {{0, 0, 1}, {1, 3, 2}, {1}}, rhsmsg, 2},
};

static void refuse_all(const plugin& pl, const msgcase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const msgcase& t = cases[i];
        SCOPED_TRACE(std::string(pl.name) + " nrhs " + std::to_string(t.nrhs) +
                     " " + str(t.d));
        const mxArray* in[3];
        for (int k = 0; k < 3; ++k)
            in[k] = keep(darray(t.d[k], rnd(count_of(t.d[k]), 10 * i + k)));
        expect_refused(call(pl.fn(), t.nrhs, in), t.msg, in, 3, t.last);
    }
}

TEST_F(entry, tarvel_messages)
{
    refuse_all(tarvel, tarvel_msgs, sizeof tarvel_msgs / sizeof *tarvel_msgs);
}

TEST_F(entry, kemrin_messages)
{
    refuse_all(kemrin, kemrin_msgs, sizeof kemrin_msgs / sizeof *kemrin_msgs);
}

// --------------------------------------------------------- refused kinds

struct kind {
    int cls;
    bool cplx, sparse;
    const char* label;
};

static const kind kinds[] = {
    {sx_single, false, false, "single"},   {sx_int32, false, false, "int32"},
    {sx_uint8, false, false, "uint8"},     {sx_logical, false, false, "logical"},
    {sx_char, false, false, "char"},       {sx_cell, false, false, "cell"},
    {sx_struct, false, false, "struct"},   {sx_double, true, false, "complex"},
    {sx_double, false, true, "sparse"},
};

// An operand that is not a real full double array is refused before its
// data is read, whichever input it is, even with fitting extents.
TEST_F(entry, other_kinds_refused)
{
    for (const plugin* pl : plugins)
        for (int pos = 0; pos < 3; ++pos)
            for (const kind& k : kinds) {
                SCOPED_TRACE(std::string(pl->name) + " " + pl->op[pos] + " " +
                             k.label);
                prepared p = pl->prep(pl->valid, 7);
                const ext& d = pl->valid[pos];
                p.in[pos] = keep(sx_array(k.cls, k.cplx, k.sparse, d.size(), d.data()));
                outcome r = call(pl->fn(), 3, p.in);
                expect_refused(r, line(pl->op[pos], " is not a real full double array!\n"),
                               p.in, 3, pos);
                for (const auto& e : r.log)
                    EXPECT_TRUE(e.second != p.in[pos] || e.first.compare(0, 4, "mxIs") == 0)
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
            for (const ext& tail : ones) {
                ext d[3] = {pl->valid[0], pl->valid[1], pl->valid[2]};
                d[pos].insert(d[pos].end(), tail.begin(), tail.end());
                SCOPED_TRACE(std::string(pl->name) + " " + str(d));
                vec y = check(*pl, d, 3);
                EXPECT_EQ(y, check(*pl, pl->valid, 3));
            }
            for (const ext& tail : others) {
                ext d[3] = {pl->valid[0], pl->valid[1], pl->valid[2]};
                d[pos].insert(d[pos].end(), tail.begin(), tail.end());
                SCOPED_TRACE(std::string(pl->name) + " " + str(d));
                const mxArray* in[3];
                for (int k = 0; k < 3; ++k)
                    in[k] = keep(darray(d[k]));
                expect_refused(call(pl->fn(), 3, in),
                               line(pl->op[pos], " has more than three dimensions!\n"),
                               in, 3, pos);
            }
        }

    // rhs with the right element count, but four-dimensional
    const ext d[3] = {{2, 2, 3}, {3, 2, 2}, {2, 2, 1, 2}};
    const mxArray* in[3] = {keep(darray(d[0])), keep(darray(d[1])), keep(darray(d[2]))};
    expect_refused(call(kemrin_fn(), 3, in), "rhs has more than three dimensions!\n",
                   in, 3, 2);
}

// ------------------------------------------------------- accepted calls

// Host calls of an accepted call, in order: per operand the class queries,
// then mxGetPr, mxGetNumberOfDimensions, mxGetDimensions; then the output
// is created and its data taken. Inputs past the third are never touched,
// and the number of outputs asked for changes nothing.
TEST_F(entry, accepted_call)
{
    const int runs[][2] = {{3, 1}, {3, 0}, {4, 1}, {5, 0}, {5, 2}};
    const mwSize four[] = {2, 2, 2, 2};
    for (const plugin* pl : plugins)
        for (const auto& run : runs) {
            // kemrin's second output is tested on its own below.
            if (pl == &kemrin && run[1] >= 2)
                continue;
            SCOPED_TRACE(std::string(pl->name) + " nrhs " + std::to_string(run[0]) +
                         " nlhs " + std::to_string(run[1]));
            prepared p = pl->prep(pl->valid, 11);
            const mwSize chars[] = {1, 5};
            p.in[3] = keep(sx_array(sx_char, false, false, 2, chars));
            p.in[4] = keep(sx_array(sx_double, false, false, 4, four));
            outcome r = call(pl->fn(), run[0], p.in, run[1]);
            expect_result(r, p);

            size_t i = 0;
            for (int k = 0; k < 3; ++k) {
                size_t queries = 0;
                for (; i < r.log.size() && r.log[i].first.compare(0, 4, "mxIs") == 0; ++i) {
                    EXPECT_EQ(r.log[i].second, p.in[k]) << r.log[i].first;
                    ++queries;
                }
                EXPECT_GE(queries, 1u) << "input " << k << " not queried";
                for (const char* name :
                     {"mxGetPr", "mxGetNumberOfDimensions", "mxGetDimensions"}) {
                    ASSERT_LT(i, r.log.size());
                    EXPECT_EQ(r.log[i].first, name);
                    EXPECT_EQ(r.log[i].second, p.in[k]) << name;
                    ++i;
                }
            }
            ASSERT_EQ(r.log.size(), i + 2);
            EXPECT_EQ(r.log[i].first, "mxCreateDoubleMatrix");
            EXPECT_EQ(r.log[i].second, r.out);
            EXPECT_EQ(r.log[i + 1].first, "mxGetPr");
            EXPECT_EQ(r.log[i + 1].second, r.out);
        }
}

// Shapes of tarvel's operands: distinct extents both ways round, plain
// matrices and columns, and every zero extent.
static const ext tarvel_shapes[][3] = {
    {{3, 3, 2}, {2, 4, 2}, {3, 4, 5}},  // rx1 < rx2
    {{5, 5, 3}, {3, 2, 4}, {5, 2, 2}},  // rx1 > rx2, rc1 < rc2
    {{4, 4, 4}, {4, 3, 1}, {4, 3, 4}},  // rc1 > rc2
    {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    {{3, 3}, {1, 4}, {3, 4}},           // rc1 = rc2 = rx2 = 1: a 1 x 1 output
    {{2, 2}, {1, 3, 2}, {2, 3, 3}},
    {{3, 3, 2}, {2, 5}, {3, 5}},
    {{2, 2, 2}, {2, 0, 3}, {2, 0, 2}},  // n = 0: zeros
    {{2, 2, 2}, {2, 3, 0}, {2, 3, 2}},  // rc2 = 0
    {{2, 2, 2}, {2, 3, 2}, {2, 3, 0}},  // rx2 = 0
    {{0, 0, 2}, {2, 3, 2}, {0, 3, 2}},  // rx1 = 0: zeros
    {{2, 2, 0}, {0, 3, 2}, {2, 3, 2}},  // rc1 = 0: zeros
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};

TEST_F(entry, tarvel_results)
{
    unsigned seed = 100;
    for (const auto& d : tarvel_shapes) {
        SCOPED_TRACE(str(d));
        check(tarvel, d, seed += 3);
    }
}

// Shapes of kemrin's operands, with the empty and degenerate cases.
static const ext kemrin_shapes[][3] = {
    {{3, 3, 2}, {2, 4, 5}, {3, 4, 5}},
    {{4, 4, 3}, {3, 2, 1}, {8}},
    {{1, 1, 1}, {1, 3, 2}, {6}},
    {{5, 5, 1}, {1, 1, 1}, {5}},
    {{3, 3}, {1, 4}, {12}},             // plain matrix XAX1, row CXC2
    {{2, 2}, {1, 3, 2}, {2, 3, 2}},
    {{2, 2, 1}, {1, 0, 3}, {0}},        // q1 = 0: 0 x 3
    {{2, 2, 1}, {1, 3, 0}, {0, 0}},     // q2 = 0: 6 x 0
    {{0, 0, 2}, {2, 3, 4}, {0}},        // rx1 = 0: 0 x 4
    {{3, 3, 0}, {0, 2, 2}, {12}},       // rc1 = 0: the output is rhs
};

TEST_F(entry, kemrin_results)
{
    unsigned seed = 200;
    for (const auto& d : kemrin_shapes) {
        SCOPED_TRACE(str(d));
        check(kemrin, d, seed += 3);
    }
}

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

// ---------------------------------------------------- sizes that overflow

struct bigop {
    bool fake;  // extents without storage, else an empty array
    ext d;
};

struct bigcase {
    const plugin* pl;
    bigop op[3];
    const char* msg;
    const char* label;
};

static const mwSize K = 1024, M = K * K, G = M * K;
static const char ttoo[] = "XAX1, C and x are too large!\n";
static const char ktoo[] = "XAX1, CXC2 and rhs are too large!\n";

static const bigcase bigcases[] = {
    {&tarvel, {{0, {0, 0, 1}}, {0, {1, 1, 1}}, {0, {0, 1, 4 * G}}}, ttoo,
     "rx2*rx2 wraps"},
    {&tarvel, {{0, {0, 0, 1}}, {0, {1, 1, 1}}, {0, {0, 1, 2 * G}}}, ttoo,
     "rx2*rx2 too large to allocate"},
    {&tarvel, {{0, {1, 1, 1}}, {0, {1, 0, G}}, {0, {1, 0, M}}}, ttoo,
     "rows*rc2 wraps"},
    {&tarvel, {{0, {1, 1, 1}}, {0, {1, 0, 2 * M}}, {0, {1, 0, M}}}, ttoo,
     "rows*rc2 too large to allocate"},
    {&tarvel, {{1, {4 * G * G, 4 * G * G, 1}}, {0, {1, 1, 1}}, {1, {4 * G * G, 1, 1}}},
     ttoo, "store of x slices"},
    {&tarvel, {{1, {1, 1, K * G}}, {1, {K * G, G, 1}}, {1, {1, G, 1}}}, ttoo,
     "store of C slices"},
    {&tarvel, {{1, {K, K, 32 * K * G}}, {1, {32 * K * G, 1, 1}}, {1, {K, 1, K}}},
     ttoo, "scratch"},
    // a wrapped rx1*q1*q2 of 0 would match the empty rhs
    {&kemrin, {{0, {4 * G, 4 * G, 0}}, {0, {0, 4 * G, 1}}, {0, {0}}}, rhsmsg,
     "rx1*q1*q2 wraps"},
    // an rhs whose element count wraps to the 0 wanted
    {&kemrin, {{0, {0, 0, 1}}, {0, {1, 1, 1}}, {1, {4 * G, 4 * G}}}, rhsmsg,
     "rhs count wraps"},
    {&kemrin, {{0, {4, 4, 0}}, {0, {0, 4 * G * G, 0}}, {0, {0}}}, ktoo,
     "rx1*q1 wraps"},
    {&kemrin, {{0, {4 * G, 4 * G, 0}}, {0, {0, 1, 0}}, {0, {0}}}, ktoo,
     "rx1*rx1 wraps"},
};

// Refused before the output is created (the stand-in aborts on a size that
// wrapped or cannot be allocated).
TEST_F(entry, sizes_that_overflow)
{
    for (const bigcase& t : bigcases) {
        SCOPED_TRACE(std::string(t.pl->name) + " " + t.label);
        const mxArray* in[3];
        for (int k = 0; k < 3; ++k) {
            const ext& d = t.op[k].d;
            in[k] = keep(t.op[k].fake ? sx_fake(d.size(), d.data()) : darray(d));
        }
        expect_refused(call(t.pl->fn(), 3, in), t.msg, in, 3, 2);
    }
}

// Scratch memory that cannot be had: the message, the output destroyed and
// the first slot as the host gave it.
TEST_F(entry, out_of_memory)
{
    // Beyond the 47-bit user address space, so that no overcommit setting
    // lets the allocation through: 2^56 doubles for the x store, 2^46 for
    // the block matrix.
    const mwSize T = 64 * M * G;
    const mwSize ta[] = {T, T, 1}, tc[] = {1, 1, 1}, tx[] = {T, 1, 1};
    const mwSize ka[] = {8 * M, 8 * M, 0}, kc[] = {0, 1, 0}, kr[] = {0};
    struct {
        mexfn fn;
        const mxArray* in[3];
        const char* msg;
    } cases[] = {
        {tarvel_fn(),
         {keep(sx_fake(3, ta)), keep(sx_array(sx_double, false, false, 3, tc)),
          keep(sx_fake(3, tx))},
         "Out of memory in tarvel!\n"},
        {kemrin_fn(),
         {keep(sx_array(sx_double, false, false, 3, ka)),
          keep(sx_array(sx_double, false, false, 3, kc)),
          keep(sx_array(sx_double, false, false, 1, kr))},
         "Out of memory in kemrin!\n"},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.msg);
        outcome r = call(t.fn, 3, t.in);
        EXPECT_EQ(r.msg, t.msg);
        EXPECT_EQ(r.prints, 1);
        EXPECT_EQ(r.out, sentinel);
        EXPECT_EQ(r.out2, sentinel);
        EXPECT_EQ(r.made, 0);
        EXPECT_EQ(r.blas, 0);
        EXPECT_TRUE(logged(r, "mxCreateDoubleMatrix"));
        EXPECT_TRUE(logged(r, "mxDestroyArray"));
    }
}

// ------------------------------------------------- kemrin's second output

// Blocks built to fail at a known step of the elimination: a zero first
// column gives 1, a block singular only at its last pivot gives rx1,
// [1 2; 2 4] gives 2, a regular block 0. The first two outputs are created
// in order after the checks; Y is bit for bit the one-output Y.
TEST_F(entry, kemrin_info)
{
    // Four 3 x 3 blocks from rc1 = 4 one-hot weights over four slices.
    const vec slices = {
        0, 0, 0, 2, 1, 0, 1, 3, 1,   // zero first column: 1
        1, 0, 0, 0, 1, 0, 0, 0, 0,   // diag(1, 1, 0): 3
        1, 2, 0, 2, 4, 0, 0, 0, 1,   // [1 2; 2 4] and 1: 2
        4, 1, 0, 1, 3, 1, 0, 1, 2,   // regular: 0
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
    for (int nlhs : {2, 3}) {
        SCOPED_TRACE("nlhs " + std::to_string(nlhs));
        outcome two = call(kemrin_fn(), 3, in, nlhs);
        EXPECT_EQ(two.msg, "");
        EXPECT_EQ(two.bad, 0);
        ASSERT_NE(two.out, sentinel);
        ASSERT_NE(two.out2, sentinel);
        keep(two.out);
        keep(two.out2);
        EXPECT_EQ(two.made, 2);
        const vec y1 = values_of(one.out), y2 = values_of(two.out);
        ASSERT_EQ(y1.size(), y2.size());
        EXPECT_EQ(memcmp(y1.data(), y2.data(), y1.size() * sizeof(double)), 0);
        EXPECT_EQ(dims_of(two.out2), (ext{2, 2}));
        EXPECT_EQ(values_of(two.out2), (vec{1, 3, 2, 0}));
        // The singular blocks keep their right-hand sides.
        for (int e = 0; e < 9; ++e)
            EXPECT_EQ(y2[e], r[e]) << "element " << e;

        const size_t n = two.log.size();
        ASSERT_GE(n, 4u);
        EXPECT_EQ(two.log[n - 4].first, "mxCreateDoubleMatrix");
        EXPECT_EQ(two.log[n - 4].second, two.out);
        EXPECT_EQ(two.log[n - 3].first, "mxGetPr");
        EXPECT_EQ(two.log[n - 2].first, "mxCreateDoubleMatrix");
        EXPECT_EQ(two.log[n - 2].second, two.out2);
        EXPECT_EQ(two.log[n - 1].first, "mxGetPr");
    }
}

// The degenerate extents: rc1 = 0 gives ones (every block is the zero
// matrix, no solve runs), rx1 = 0 zeros, no blocks an empty q1 x q2 matrix.
TEST_F(entry, kemrin_info_extents)
{
    const struct {
        ext d[3];
        ext dims;
        vec info;
    } cases[] = {
        {{{3, 3, 0}, {0, 2, 3}, {18}}, {2, 3}, vec(6, 1.0)},
        {{{0, 0, 2}, {2, 3, 2}, {0}}, {3, 2}, vec(6, 0.0)},
        {{{2, 2, 1}, {1, 0, 3}, {0}}, {0, 3}, vec()},
        {{{2, 2, 1}, {1, 4, 0}, {0}}, {4, 0}, vec()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.d));
        prepared p = prep_kemrin(c.d, 4);
        outcome r = call(kemrin_fn(), 3, p.in, 2);
        expect_result(r, p, true);
        ASSERT_NE(r.out2, sentinel);
        keep(r.out2);
        EXPECT_EQ(dims_of(r.out2), c.dims);
        EXPECT_EQ(values_of(r.out2), c.info);
    }
}

// A refusal or a failed allocation leaves both slots as the host gave them;
// a second output too large to create is refused before anything is made.
TEST_F(entry, kemrin_info_failures)
{
    const ext bad[3] = {{2, 2, 1}, {1, 3, 2}, {11}};
    const mxArray* in[3] = {keep(darray(bad[0])), keep(darray(bad[1])),
                            keep(darray(bad[2]))};
    expect_refused(call(kemrin_fn(), 3, in, 2), rhsmsg, in, 3, 2);

    // rx1 = 0 allows huge q1, q2 with an empty rhs; q1*q2 wraps.
    const mxArray* big[3] = {keep(darray({0, 0, 1})),
                             keep(darray({1, (mwSize)1 << 33, (mwSize)1 << 33})),
                             keep(darray({0}))};
    expect_refused(call(kemrin_fn(), 3, big, 2),
                   "XAX1, CXC2 and rhs are too large!\n", big, 3, 2);
    outcome one = call(kemrin_fn(), 3, big, 1);
    EXPECT_EQ(one.msg, "");
    ASSERT_NE(one.out, sentinel);
    keep(one.out);

    const mwSize ka[] = {8 * M, 8 * M, 0}, kc[] = {0, 1, 0}, kr[] = {0};
    const mxArray* oom[3] = {keep(sx_array(sx_double, false, false, 3, ka)),
                             keep(sx_array(sx_double, false, false, 3, kc)),
                             keep(sx_array(sx_double, false, false, 1, kr))};
    outcome r = call(kemrin_fn(), 3, oom, 2);
    EXPECT_EQ(r.msg, "Out of memory in kemrin!\n");
    EXPECT_EQ(r.out, sentinel);
    EXPECT_EQ(r.out2, sentinel);
    EXPECT_EQ(r.made, 0);
}

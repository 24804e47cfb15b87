// Runs one table of entry-point cases through the built plug-ins and prints,
// per case, the message and every output asked for, bit for bit. The same
// program is built for Linux and for Windows, so that the two builds can be
// compared; with --dump FILE it also writes every case's inputs and
// results, for checking other hosts against the same table.
//
// The cases: every shape of tests/data/shapes.in and every refusal of
// tests/data/refusals.in, then the hand-made cases below. kemrin's cases
// ask for both outputs, except where a case says otherwise.
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../standin/controls.h"
#include "../standin/loader.h"
#include "tables.h"

namespace {

// How an input's values are filled: random in [-1, 1), given, random with a
// dominant diagonal in every slice, random in [0.5, 1.5), zero.
enum { rnd, given, diag, pos, zero };

struct arg {
    int cls;
    bool cplx, sparse;
    ext d;
    int fill;
    std::vector<double> vals;
};

struct table_case {
    std::string fn, label;
    int nlhs;
    int nargs;
    std::vector<arg> a;
};

arg dbl(const ext& d, int fill, const std::vector<double>& v = {})
{
    return {standin_double, false, false, d, fill, v};
}

arg other(int cls, bool cplx, bool sparse, const ext& d)
{
    return {cls, cplx, sparse, d, zero, {}};
}

// kemrin's blocks well conditioned: dominant diagonals, positive weights.
std::vector<arg> operands(const std::string& fn, const ext d[3])
{
    if (fn == "tarvel")
        return {dbl(d[0], rnd), dbl(d[1], rnd), dbl(d[2], rnd)};
    return {dbl(d[0], diag), dbl(d[1], pos), dbl(d[2], rnd)};
}

int nlhs_of(const std::string& fn) { return fn == "kemrin" ? 2 : 1; }

void add_tables(std::vector<table_case>& t)
{
    for (const char* fn : {"tarvel", "kemrin"})
        for (const shape_case& s : shape_cases(fn)) {
            ext d[3];
            for (int k = 0; k < 3; ++k)
                d[k] = host_form(s.d[k]);
            t.push_back({fn, s.label, nlhs_of(fn), 3, operands(fn, d)});
        }
    // Only counts of inputs that a host can pass.
    for (const refusal& r : refusal_table()) {
        if (r.nargs < 0)
            continue;
        const base& b = base_of(r.fn);
        table_case c = {r.fn, "", nlhs_of(r.fn), r.nargs, operands(r.fn, b.d)};
        if (r.op < 0) {
            c.label = std::to_string(r.nargs) + " inputs";
        } else {
            c.label = b.name[r.op] + " " + r.with;
            const bool plain = r.cls == standin_double && !r.cplx && !r.sparse;
            c.a[r.op] =
                plain ? dbl(r.d, rnd) : other(r.cls, r.cplx, r.sparse, r.d);
        }
        c.label += ": " + r.msg.substr(0, r.msg.size() - 1);
        c.a.resize(r.nargs);
        t.push_back(c);
    }
}

// The cases no table holds: values worked out by hand, operand forms, and
// inputs past the third.
void add_own(std::vector<table_case>& t)
{
    t.push_back({"tarvel",
                 "orientation",
                 1,
                 3,
                 {dbl({2, 2}, given, {1, 3, 2, 4}), dbl({1, 1}, given, {1}),
                  dbl({2, 1, 2}, given, {1, 0, 1, 1})}});
    t.push_back({"tarvel",
                 "trailing extents of 1",
                 1,
                 3,
                 {dbl({2, 2, 3, 1, 1}, rnd), dbl({3, 2, 2, 1}, rnd),
                  dbl({2, 2, 3}, rnd)}});
    t.push_back({"tarvel",
                 "four inputs",
                 1,
                 4,
                 {dbl({2, 2}, rnd), dbl({1, 2}, rnd), dbl({2, 2, 2}, rnd),
                  other(standin_char, false, false, {1, 3})}});

    // Block 1 the zero matrix (outcome 1, keeps 5, 6), block 2 diag(2, 1).
    t.push_back({"kemrin",
                 "worked example",
                 2,
                 3,
                 {dbl({2, 2}, given, {2, 0, 0, 1}), dbl({1, 2}, given, {0, 1}),
                  dbl({4, 1}, given, {5, 6, 7, 8})}});
    t.push_back({"kemrin",
                 "worked example, one output",
                 1,
                 3,
                 {dbl({2, 2}, given, {2, 0, 0, 1}), dbl({1, 2}, given, {0, 1}),
                  dbl({4, 1}, given, {5, 6, 7, 8})}});
    t.push_back({"kemrin",
                 "permutation block",
                 2,
                 3,
                 {dbl({2, 2}, given, {0, 1, 1, 0}), dbl({1, 1}, given, {1}),
                  dbl({2, 1}, given, {5, 6})}});
    // Four 3 x 3 blocks from one-hot weights: a zero first column gives 1,
    // diag(1, 1, 0) 3, [1 2; 2 4] and 1 gives 2, a regular block 0.
    std::vector<double> onehot(16, 0.0);
    for (int j = 0; j < 4; ++j)
        onehot[j * 5] = 1.0;
    t.push_back({"kemrin",
                 "singular at known steps",
                 2,
                 3,
                 {dbl({3, 3, 4}, given,
                      {0, 0, 0, 2, 1, 0, 1, 3, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0,
                       1, 2, 0, 2, 4, 0, 0, 0, 1, 4, 1, 0, 1, 3, 1, 0, 1, 2}),
                  dbl({4, 2, 2}, given, onehot), dbl({12, 1}, rnd)}});
    t.push_back(
        {"kemrin",
         "rx1=4 rc1=2 q1=3 q2=3 rhs 2-D",
         2,
         3,
         {dbl({4, 4, 2}, diag), dbl({2, 3, 3}, pos), dbl({12, 3}, rnd)}});
    t.push_back(
        {"kemrin",
         "rx1=4 rc1=2 q1=3 q2=2 rhs q2 x q1 x rx1",
         2,
         3,
         {dbl({4, 4, 2}, diag), dbl({2, 3, 2}, pos), dbl({2, 3, 4}, rnd)}});
    t.push_back({"kemrin",
                 "four inputs, one output",
                 1,
                 4,
                 {dbl({2, 2}, diag), dbl({1, 2}, pos), dbl({4, 1}, rnd),
                  other(standin_cell, false, false, {1, 1})}});
}

// Exact doubles from a fixed generator, the same on every platform.
uint64_t lcg;
double next(void)
{
    lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(lcg >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
}

mwSize count(const arg& a)
{
    mwSize c = 1;
    for (mwSize e : a.d)
        c *= e;
    return c;
}

mxArray* make(const arg& a)
{
    mxArray* m = standin_array(a.cls, a.cplx, a.sparse, a.d.size(), a.d.data());
    if (a.cls != standin_double || a.cplx || a.sparse)
        return m;
    double* v = mxGetPr(m);
    const mwSize c = count(a);
    for (mwSize i = 0; i < c; ++i)
        v[i] = a.fill == given  ? a.vals[i]
               : a.fill == zero ? 0.0
               : a.fill == pos  ? 1.0 + 0.5 * next()
                                : next();
    // Well-conditioned slices: a diagonal that dominates each row.
    const mwSize sq = a.d[0] * a.d[0];
    if (a.fill == diag && sq != 0)
        for (mwSize s = 0; s < c / sq; ++s)
            for (mwSize r = 0; r < a.d[0]; ++r)
                v[r * (a.d[0] + 1) + s * sq] += (double)a.d[0] + 1.0;
    return m;
}

const char* clsname(const arg& a)
{
    static const char* names[] = {"double",  "single", "int32", "uint8",
                                  "logical", "char",   "cell",  "struct"};
    return names[a.cls];
}

void hexes(FILE* f, const double* v, mwSize c)
{
    for (mwSize i = 0; i < c; ++i) {
        uint64_t b;
        memcpy(&b, &v[i], 8);
        fprintf(f, " %016" PRIx64, b);
    }
    fputc('\n', f);
}

std::string escaped(const std::string& s)
{
    std::string e;
    for (char c : s)
        e += c == '\n' ? std::string("\\n") : std::string(1, c);
    return e;
}

// One output slot: " out=none", or " out=RxC" and its values in hex (on
// stdout, one line per case), and in the dump "out none" or "out R C" and a
// line of values.
void print_out(const mxArray* o, FILE* dump)
{
    if (!o) {
        printf(" out=none");
        if (dump)
            fprintf(dump, "out none\n");
        return;
    }
    const mwSize* d = mxGetDimensions(o);
    printf(" out=%zux%zu", d[0], d[1]);
    for (mwSize i = 0; i < d[0] * d[1]; ++i) {
        uint64_t b;
        memcpy(&b, mxGetPr(o) + i, 8);
        printf(" %016" PRIx64, b);
    }
    if (dump) {
        fprintf(dump, "out %zu %zu\n", d[0], d[1]);
        hexes(dump, mxGetPr(o), d[0] * d[1]);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: casetab PLUGIN_DIR EXT [--dump FILE]\n");
        return 2;
    }
    FILE* dump = argc >= 5 && strcmp(argv[3], "--dump") == 0
                     ? fopen(argv[4], "w")
                     : nullptr;
    const std::string dir = argv[1], suffix = argv[2];
    mexfn tarvel = load_mex((dir + "/tarvel." + suffix).c_str());
    mexfn kemrin = load_mex((dir + "/kemrin." + suffix).c_str());

    std::vector<table_case> cases;
    add_tables(cases);
    add_own(cases);

    int id = 0;
    for (const table_case& t : cases) {
        lcg = 12345 + (uint64_t)id;
        const mxArray* in[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int k = 0; k < t.nargs; ++k)
            in[k] = make(t.a[k]);
        mxArray* out[2] = {nullptr, nullptr};
        standin_print_clear();
        (t.fn == "tarvel" ? tarvel : kemrin)(t.nlhs, out, t.nargs, in);
        const std::string msg = escaped(standin_printed());

        printf("%d %s [%s] nlhs=%d msg=\"%s\"", id, t.fn.c_str(),
               t.label.c_str(), t.nlhs, msg.c_str());
        if (dump) {
            fprintf(dump, "case %d %s %d %s\n", id, t.fn.c_str(), t.nargs,
                    t.label.c_str());
            for (int k = 0; k < t.nargs; ++k) {
                const arg& a = t.a[k];
                fprintf(dump, "in %s %d %d %zu", clsname(a), a.cplx, a.sparse,
                        a.d.size());
                for (mwSize e : a.d)
                    fprintf(dump, " %zu", e);
                fputc('\n', dump);
                bool plain = a.cls == standin_double && !a.cplx && !a.sparse;
                hexes(dump, plain ? mxGetPr(in[k]) : nullptr,
                      plain ? count(a) : 0);
            }
            fprintf(dump, "msg %s\n", msg.c_str());
        }
        // One section per output slot asked for.
        for (int o = 0; o < t.nlhs; ++o)
            print_out(out[o], dump);
        putchar('\n');

        for (int k = 0; k < t.nargs; ++k)
            mxDestroyArray((mxArray*)in[k]);
        for (mxArray* o : out)
            if (o)
                mxDestroyArray(o);
        ++id;
    }
    if (dump)
        fclose(dump);
    return 0;
}

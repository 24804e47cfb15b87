// Runs one table of entry-point cases through the built plug-ins and prints,
// per case, the message and the output bit for bit. The same program is
// built for Linux and for Windows, so that the two builds can be compared;
// with --dump FILE it also writes every case's inputs and results, for
// checking other hosts against the same table.
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "../stand/loader.h"
#include "../stand/controls.h"

enum { rnd, given, diag, zero };  // how an input's values are filled

struct arg {
    int cls;
    bool cplx, sparse;
    int nd;
    mwSize d[5];
    int fill;
    const double* vals;
};

struct table_case {
    const char* fn;
    const char* label;
    int nargs;
    arg a[4];
};

#define D3(a, b, c) sx_double, false, false, 3, {a, b, c, 1, 1}
#define R3(a, b, c) {D3(a, b, c), rnd, nullptr}
#define M3(a, b, c) {D3(a, b, c), diag, nullptr}
#define K(cls, c, s, a, b, e) {cls, c, s, 3, {a, b, e, 1, 1}, zero, nullptr}

static const double orient_xax1[] = {1, 3, 2, 4};
static const double orient_x[] = {1, 0, 1, 1};
static const double one[] = {1};
static const double worked_xax1[] = {2, 0, 0, 1};
static const double worked_cxc2[] = {0, 1};
static const double worked_rhs[] = {5, 6, 7, 8};
static const double perm[] = {0, 1, 1, 0};

static const table_case cases[] = {
    // tarvel: results
    {"tarvel", "orientation", 3,
     {{D3(2, 2, 1), given, orient_xax1}, {D3(1, 1, 1), given, one},
      {D3(2, 1, 2), given, orient_x}}},
    {"tarvel", "rx1=3 rc1=2 n=4 rc2=2 rx2=5", 3, {R3(3, 3, 2), R3(2, 4, 2), R3(3, 4, 5)}},
    {"tarvel", "rx1=5 rc1=3 n=2 rc2=4 rx2=2", 3, {R3(5, 5, 3), R3(3, 2, 4), R3(5, 2, 2)}},
    {"tarvel", "rx1=4 rc1=4 n=3 rc2=4 rx2=4", 3, {R3(4, 4, 4), R3(4, 3, 4), R3(4, 3, 4)}},
    {"tarvel", "rx1=6 rc1=2 n=3 rc2=1 rx2=1", 3, {R3(6, 6, 2), R3(2, 3, 1), R3(6, 3, 1)}},
    {"tarvel", "rx1=2 rc1=5 n=1 rc2=3 rx2=7", 3, {R3(2, 2, 5), R3(5, 1, 3), R3(2, 1, 7)}},
    {"tarvel", "two-dimensional operands", 3,
     {{sx_double, false, false, 2, {3, 3}, rnd, nullptr},
      {sx_double, false, false, 2, {1, 4}, rnd, nullptr},
      {sx_double, false, false, 2, {3, 4}, rnd, nullptr}}},
    {"tarvel", "trailing extents of 1", 3,
     {{sx_double, false, false, 5, {2, 2, 3, 1, 1}, rnd, nullptr},
      {sx_double, false, false, 4, {3, 2, 2, 1}, rnd, nullptr}, R3(2, 2, 3)}},
    {"tarvel", "n=0", 3, {R3(2, 2, 2), R3(2, 0, 3), R3(2, 0, 2)}},
    {"tarvel", "rc2=0", 3, {R3(2, 2, 2), R3(2, 3, 0), R3(2, 3, 2)}},
    {"tarvel", "rx2=0", 3, {R3(2, 2, 2), R3(2, 3, 2), R3(2, 3, 0)}},
    {"tarvel", "rx1=0", 3, {R3(0, 0, 2), R3(2, 3, 2), R3(0, 3, 2)}},
    {"tarvel", "rc1=0", 3, {R3(2, 2, 0), R3(0, 3, 2), R3(2, 3, 2)}},
    {"tarvel", "four inputs", 4,
     {R3(2, 2, 1), R3(1, 2, 1), R3(2, 2, 2), K(sx_char, false, false, 1, 3, 1)}},
    // tarvel: messages
    {"tarvel", "no inputs", 0, {}},
    {"tarvel", "one input", 1, {R3(2, 2, 1)}},
    {"tarvel", "two inputs", 2, {R3(2, 2, 1), R3(1, 2, 1)}},
    {"tarvel", "XAX1 not square", 3, {R3(3, 4, 2), R3(3, 3, 3), R3(5, 5, 5)}},
    {"tarvel", "rc1 inconsistent", 3, {R3(2, 2, 3), R3(2, 4, 1), R3(3, 3, 1)}},
    {"tarvel", "rx1 inconsistent", 3, {R3(2, 2, 1), R3(1, 4, 1), R3(3, 3, 1)}},
    {"tarvel", "n inconsistent", 3, {R3(2, 2, 1), R3(1, 4, 1), R3(2, 3, 1)}},
    {"tarvel", "XAX1 four-dimensional", 3,
     {{sx_double, false, false, 4, {2, 2, 1, 2}, rnd, nullptr}, R3(1, 2, 1), R3(2, 2, 1)}},
    {"tarvel", "x four-dimensional", 3,
     {R3(2, 2, 1), R3(1, 2, 1), {sx_double, false, false, 4, {2, 2, 1, 3}, rnd, nullptr}}},
    {"tarvel", "XAX1 single", 3, {K(sx_single, false, false, 2, 2, 1), R3(1, 2, 1), R3(2, 2, 1)}},
    {"tarvel", "C int32", 3, {R3(2, 2, 1), K(sx_int32, false, false, 1, 2, 1), R3(2, 2, 1)}},
    {"tarvel", "x uint8", 3, {R3(2, 2, 1), R3(1, 2, 1), K(sx_uint8, false, false, 2, 2, 1)}},
    {"tarvel", "XAX1 logical", 3, {K(sx_logical, false, false, 2, 2, 1), R3(1, 2, 1), R3(2, 2, 1)}},
    {"tarvel", "C char", 3, {R3(2, 2, 1), K(sx_char, false, false, 1, 2, 1), R3(2, 2, 1)}},
    {"tarvel", "x cell", 3, {R3(2, 2, 1), R3(1, 2, 1), K(sx_cell, false, false, 2, 2, 1)}},
    {"tarvel", "C struct", 3, {R3(2, 2, 1), K(sx_struct, false, false, 1, 2, 1), R3(2, 2, 1)}},
    {"tarvel", "x complex", 3, {R3(2, 2, 1), R3(1, 2, 1), K(sx_double, true, false, 2, 2, 1)}},
    {"tarvel", "XAX1 sparse", 3, {K(sx_double, false, true, 2, 2, 1), R3(1, 2, 1), R3(2, 2, 1)}},
    // kemrin: results
    {"kemrin", "worked example", 3,
     {{D3(2, 2, 1), given, worked_xax1}, {D3(1, 2, 1), given, worked_cxc2},
      {D3(4, 1, 1), given, worked_rhs}}},
    {"kemrin", "permutation block", 3,
     {{D3(2, 2, 1), given, perm}, {D3(1, 1, 1), given, one}, {D3(2, 1, 1), given, worked_rhs}}},
    {"kemrin", "rx1=3 rc1=2 q1=4 q2=5", 3, {M3(3, 3, 2), R3(2, 4, 5), R3(3, 4, 5)}},
    {"kemrin", "rx1=1 rc1=3 q1=5 q2=2", 3, {M3(1, 1, 3), R3(3, 5, 2), R3(10, 1, 1)}},
    {"kemrin", "rx1=4 rc1=2 q1=3 q2=3 rhs 2-D", 3, {M3(4, 4, 2), R3(2, 3, 3), R3(12, 3, 1)}},
    {"kemrin", "rx1=4 rc1=2 q1=3 q2=2 rhs q2 x q1 x rx1", 3, {M3(4, 4, 2), R3(2, 3, 2), R3(2, 3, 4)}},
    {"kemrin", "rx1=6 rc1=1 q1=1 q2=1", 3, {M3(6, 6, 1), R3(1, 1, 1), R3(6, 1, 1)}},
    {"kemrin", "two-dimensional XAX1", 3,
     {{sx_double, false, false, 2, {3, 3}, diag, nullptr},
      {sx_double, false, false, 2, {1, 4}, rnd, nullptr}, R3(12, 1, 1)}},
    {"kemrin", "q1=0", 3, {M3(2, 2, 2), R3(2, 0, 3), R3(0, 1, 1)}},
    {"kemrin", "q2=0", 3, {M3(2, 2, 2), R3(2, 3, 0), R3(0, 0, 1)}},
    {"kemrin", "rx1=0", 3, {R3(0, 0, 2), R3(2, 2, 2), R3(0, 1, 1)}},
    {"kemrin", "rc1=0", 3, {R3(2, 2, 0), R3(0, 2, 2), R3(8, 1, 1)}},
    {"kemrin", "four inputs", 4,
     {M3(2, 2, 1), R3(1, 2, 1), R3(4, 1, 1), K(sx_cell, false, false, 1, 1, 1)}},
    // kemrin: messages
    {"kemrin", "no inputs", 0, {}},
    {"kemrin", "two inputs", 2, {M3(2, 2, 1), R3(1, 2, 1)}},
    {"kemrin", "XAX1 not square", 3, {R3(2, 3, 1), R3(2, 2, 1), R3(1, 1, 1)}},
    {"kemrin", "rc1 inconsistent", 3, {M3(2, 2, 2), R3(1, 4, 1), R3(8, 1, 1)}},
    {"kemrin", "rhs one short", 3, {M3(2, 2, 1), R3(1, 2, 3), R3(11, 1, 1)}},
    {"kemrin", "rhs one long", 3, {M3(2, 2, 1), R3(1, 2, 3), R3(13, 1, 1)}},
    {"kemrin", "CXC2 four-dimensional", 3,
     {M3(2, 2, 1), {sx_double, false, false, 4, {1, 2, 1, 2}, rnd, nullptr}, R3(8, 1, 1)}},
    {"kemrin", "XAX1 single", 3, {K(sx_single, false, false, 2, 2, 1), R3(1, 2, 1), R3(4, 1, 1)}},
    {"kemrin", "CXC2 logical", 3, {M3(2, 2, 1), K(sx_logical, false, false, 1, 2, 1), R3(4, 1, 1)}},
    {"kemrin", "rhs int32", 3, {M3(2, 2, 1), R3(1, 2, 1), K(sx_int32, false, false, 4, 1, 1)}},
    {"kemrin", "rhs complex", 3, {M3(2, 2, 1), R3(1, 2, 1), K(sx_double, true, false, 4, 1, 1)}},
    {"kemrin", "CXC2 sparse", 3, {M3(2, 2, 1), K(sx_double, false, true, 1, 2, 1), R3(4, 1, 1)}},
    {"kemrin", "rhs char", 3, {M3(2, 2, 1), R3(1, 2, 1), K(sx_char, false, false, 1, 4, 1)}},
};

// Exact doubles from a fixed generator, the same on every platform.
static uint64_t lcg;
static double next(void)
{
    lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(lcg >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
}

static mwSize count(const arg& a)
{
    mwSize c = 1;
    for (int i = 0; i < a.nd; ++i)
        c *= a.d[i];
    return c;
}

static mxArray* make(const arg& a)
{
    mxArray* m = sx_array(a.cls, a.cplx, a.sparse, a.nd, a.d);
    if (a.cls != sx_double || a.cplx || a.sparse)
        return m;
    double* v = mxGetPr(m);
    mwSize c = count(a);
    for (mwSize i = 0; i < c; ++i)
        v[i] = a.fill == given ? a.vals[i] : a.fill == zero ? 0.0 : next();
    // Well-conditioned slices: a diagonal that dominates each row.
    mwSize sq = a.d[0] * a.d[0];
    if (a.fill == diag && sq != 0)
        for (mwSize s = 0; s < c / sq; ++s)
            for (mwSize r = 0; r < a.d[0]; ++r)
                v[r * (a.d[0] + 1) + s * sq] += (double)a.d[0] + 1.0;
    return m;
}

static const char* clsname(const arg& a)
{
    static const char* names[] = {"double", "single", "int32", "uint8",
                                  "logical", "char", "cell", "struct"};
    return names[a.cls];
}

static void hexes(FILE* f, const double* v, mwSize c)
{
    for (mwSize i = 0; i < c; ++i) {
        uint64_t b;
        memcpy(&b, &v[i], 8);
        fprintf(f, " %016" PRIx64, b);
    }
    fputc('\n', f);
}

static std::string escaped(const char* s)
{
    std::string e;
    for (; *s; ++s)
        e += *s == '\n' ? std::string("\\n") : std::string(1, *s);
    return e;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: casetab PLUGIN_DIR EXT [--dump FILE]\n");
        return 2;
    }
    FILE* dump = argc >= 5 && strcmp(argv[3], "--dump") == 0 ? fopen(argv[4], "w") : nullptr;
    std::string dir = argv[1], ext = argv[2];
    mexfn tarvel = load_mex((dir + "/tarvel." + ext).c_str());
    mexfn kemrin = load_mex((dir + "/kemrin." + ext).c_str());

    int id = 0;
    for (const table_case& t : cases) {
        lcg = 12345 + (uint64_t)id;
        const mxArray* in[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int k = 0; k < t.nargs; ++k)
            in[k] = make(t.a[k]);
        mxArray* out[1] = {nullptr};
        sx_print_clear();
        (strcmp(t.fn, "tarvel") == 0 ? tarvel : kemrin)(1, out, t.nargs, in);
        std::string msg = escaped(sx_printed());

        printf("%d %s [%s] msg=\"%s\"", id, t.fn, t.label, msg.c_str());
        if (out[0]) {
            const mwSize* d = mxGetDimensions(out[0]);
            printf(" out=%zux%zu", d[0], d[1]);
            hexes(stdout, mxGetPr(out[0]), d[0] * d[1]);
        } else {
            printf(" out=none\n");
        }

        if (dump) {
            fprintf(dump, "case %d %s %d %s\n", id, t.fn, t.nargs, t.label);
            for (int k = 0; k < t.nargs; ++k) {
                const arg& a = t.a[k];
                fprintf(dump, "in %s %d %d %d", clsname(a), a.cplx, a.sparse, a.nd);
                for (int i = 0; i < a.nd; ++i)
                    fprintf(dump, " %zu", a.d[i]);
                fputc('\n', dump);
                bool plain = a.cls == sx_double && !a.cplx && !a.sparse;
                hexes(dump, plain ? mxGetPr(in[k]) : nullptr, plain ? count(a) : 0);
            }
            fprintf(dump, "msg %s\n", msg.c_str());
            if (out[0]) {
                const mwSize* d = mxGetDimensions(out[0]);
                fprintf(dump, "out %zu %zu\n", d[0], d[1]);
                hexes(dump, mxGetPr(out[0]), d[0] * d[1]);
            } else {
                fprintf(dump, "out none\n");
            }
        }
        for (int k = 0; k < t.nargs; ++k)
            mxDestroyArray((mxArray*)in[k]);
        if (out[0])
            mxDestroyArray(out[0]);
        ++id;
    }
    if (dump)
        fclose(dump);
    return 0;
}

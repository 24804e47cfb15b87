#include "work.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <map>
#include <string>

#include "../standin/controls.h"

const std::vector<tshape> tcases = tarvel_cases();
const std::vector<kshape> kcases = kemrin_cases();
mexfn tarvel_fn, kemrin_fn;

void load_plugins()
{
    const char* env = getenv("BENCH_PLUGIN_DIR");
    std::string dir = env && *env ? env : PLUGIN_DIR;
    tarvel_fn = load_mex((dir + "/tarvel.mexa64").c_str());
    kemrin_fn = load_mex((dir + "/kemrin.mexa64").c_str());
}

[[noreturn]] static void out_of_memory()
{
    fprintf(stderr, "bench: out of memory\n");
    exit(1);
}

// ---------------------------------------------------------------------------
// Operands.

static mxArray* array3(const mwSize d[3], const double* v)
{
    mxArray* a = standin_array(standin_double, false, false, 3, d);
    if (d[0] * d[1] * d[2] != 0)
        memcpy(mxGetPr(a), v, d[0] * d[1] * d[2] * sizeof(double));
    return a;
}

// The three operands, one after the other in v.
static operands* make_ops(const mwSize d[3][3], const std::vector<double>& v)
{
    operands* o = new operands;
    size_t off = 0;
    for (int k = 0; k < 3; ++k) {
        o->a[k] = array3(d[k], v.data() + off);
        o->p[k] = mxGetPr(o->a[k]);
        off += d[k][0] * d[k][1] * d[k][2];
    }
    standin_log_clear();
    return o;
}

operands* tops(size_t i)
{
    static std::map<size_t, operands*> made;
    operands*& o = made[i];
    if (!o) {
        const tshape& t = tcases[i];
        const mwSize d[3][3] = {{t.rx1, t.rx1, t.rc1}, {t.rc1, t.n, t.rc2},
                                {t.rx1, t.n, t.rx2}};
        o = make_ops(d, tarvel_data(t, i));
    }
    return o;
}

operands* kops(size_t i)
{
    static std::map<size_t, operands*> made;
    operands*& o = made[i];
    if (!o) {
        const kshape& k = kcases[i];
        const mwSize d[3][3] = {{k.rx1, k.rx1, k.rc1}, {k.rc1, k.q1, k.q2},
                                {k.rx1, k.q1, k.q2}};
        o = make_ops(d, kemrin_data(k, i));
    }
    return o;
}

void call(mexfn fn, const operands* o)
{
    mxArray* plhs[1] = {nullptr};
    const mxArray* prhs[3] = {o->a[0], o->a[1], o->a[2]};
    fn(1, plhs, 3, prhs);
    mxDestroyArray(plhs[0]);
    standin_log_clear();
}

// ---------------------------------------------------------------------------
// Floors.

const char* place_names[pl_kinds] = {"kernel", "align64", "align4k",
                                     "huge2m"};

// count doubles (at least one) placed as asked.
static double* grab(size_t count, int place)
{
    size_t bytes = (count ? count : 1) * sizeof(double);
    size_t align = place == pl_a64 ? 64 : place == pl_page ? 4096 : 2 << 20;
    size_t len = (bytes + align - 1) / align * align;
    void* p = aligned_alloc(align, len);
    if (!p)
        out_of_memory();
    if (place == pl_huge)
        madvise(p, len, MADV_HUGEPAGE);
    return (double*)p;
}

tbufs tb_take(size_t i, int place)
{
    const tshape& t = tcases[i];
    const operands* o = tops(i);
    tbufs b;
    double* y = (double*)calloc(t.rx2 * t.rx2 * t.rc2 + 1, sizeof(double));
    if (!y)
        out_of_memory();
    b.a = {o->p[0], o->p[1], o->p[2], t.rx1, t.rc1, t.n, t.rc2, t.rx2, y};
    b.p = tarvel_plan_of(&b.a);
    b.place = place;
    if (place == pl_kernel) {
        if (!tarvel_take(&b.p, &b.s))
            out_of_memory();
    } else {
        b.s.xs = grab(b.p.xs, place);
        b.s.cs = grab(b.p.cs, place);
        b.s.w1 = grab(b.p.ws, place);
        b.s.w2 = grab(b.p.ws, place);
    }
    return b;
}

void tb_free(tbufs& b)
{
    if (b.place == pl_kernel) {
        tarvel_free(&b.p, &b.s);
    } else {
        free(b.s.xs);
        free(b.s.cs);
        free(b.s.w1);
        free(b.s.w2);
    }
    free(b.a.y);
}

void tfloor(tbufs& b) { tarvel_run(&b.a, &b.p, &b.s); }

void tstep_all(int step, tbufs& b)
{
    if (step == tarvel_gather_x || step == tarvel_gather_c)
        tarvel_step(step, &b.a, &b.s, 0);
    else
        for (mwSize i = 0; i < b.a.n; ++i)
            tarvel_step(step, &b.a, &b.s, i);
}

kbufs kb_take(size_t i)
{
    const kshape& k = kcases[i];
    const operands* o = kops(i);
    kbufs b;
    double* y = (double*)malloc((k.rx1 * k.q1 * k.q2 + 1) * sizeof(double));
    if (!y)
        out_of_memory();
    b.a = {o->p[0], o->p[1], o->p[2], k.rx1, k.rc1, k.q1, k.q2, y, nullptr};
    if (!kemrin_take(&b.a, &b.s))
        out_of_memory();
    return b;
}

void kb_free(kbufs& b)
{
    kemrin_free(&b.s);
    free(b.a.y);
}

void kfloor(kbufs& b) { kemrin_run(&b.a, &b.s); }

// ---------------------------------------------------------------------------
// Checks.

static const int nroutines = 5;
static const char* routines[nroutines] = {"dcopy", "dgemm", "daxpy", "dgemv",
                                          "dgesv"};

struct tally {
    long n[nroutines];
};

static tally counted()
{
    tally c;
    for (int r = 0; r < nroutines; ++r)
        c.n[r] = standin_blas_count(routines[r]);
    return c;
}

// One call of fn on o, its BLAS calls counted; the result stays in *y.
static tally counted_call(mexfn fn, const operands* o, mxArray** y)
{
    standin_blas_reset();
    standin_print_clear();
    const mxArray* prhs[3] = {o->a[0], o->a[1], o->a[2]};
    *y = nullptr;
    fn(1, y, 3, prhs);
    return counted();
}

static void check_same(const char* fn, const std::string& name,
                       const tally& a, const tally& b, const mxArray* ya,
                       const double* yb, size_t count)
{
    bool ok = standin_blas_bad() == 0 && standin_print_count() == 0 && ya;
    for (int r = 0; r < nroutines; ++r)
        ok = ok && a.n[r] == b.n[r];
    ok = ok && memcmp(mxGetPr(ya), yb, count * sizeof(double)) == 0;
    if (!ok) {
        fprintf(stderr, "bench: %s %s: the floor does not match the call\n",
                fn, name.c_str());
        exit(1);
    }
}

void tcheck(size_t i)
{
    static std::vector<bool> done_(tcases.size());
    if (done_[i])
        return;
    done_[i] = true;
    const tshape& t = tcases[i];
    mxArray* y;
    tally a = counted_call(tarvel_fn, tops(i), &y);
    tbufs b = tb_take(i, pl_kernel);
    standin_blas_reset();
    tfloor(b);
    check_same("tarvel", case_name(t), a, counted(), y, b.a.y,
               t.rx2 * t.rx2 * t.rc2);
    tb_free(b);
    mxDestroyArray(y);
    standin_log_clear();
}

void kcheck(size_t i)
{
    static std::vector<bool> done_(kcases.size());
    if (done_[i])
        return;
    done_[i] = true;
    const kshape& k = kcases[i];
    mxArray* y;
    tally a = counted_call(kemrin_fn, kops(i), &y);
    kbufs b = kb_take(i);
    standin_blas_reset();
    kfloor(b);
    check_same("kemrin", case_name(k), a, counted(), y, b.a.y,
               k.rx1 * k.q1 * k.q2);
    kb_free(b);
    mxDestroyArray(y);
    standin_log_clear();
}

#include "cases.h"

#include <stdint.h>

const char* fn_names[functions] = {"tarvel", "kemrin"};
const char* set_names[sets] = {"all", "mt", "serial"};
const char* step_names[tarvel_steps] = {"gather_x", "gather_c", "dgemm_a",
                                        "dgemm_b",  "copy_c",   "dgemm_d",
                                        "copy_e",   "daxpy_f"};

namespace {

void add(fndef& d, int fn, mwSize rx1, mwSize rc1, mwSize n, mwSize rc2,
         mwSize rx2, unsigned is)
{
    d.cases.push_back({fn, d.cases.size(), {rx1, rc1, n, rc2, rx2}, is});
}

unsigned tarvel_bits(mwSize rx1, mwSize rc1, mwSize n, mwSize rc2,
                     mwSize rx2)
{
    const bool square = rx1 == rx2 && rc1 == rc2;
    unsigned is = any_case;
    if (square && rx1 >= 64 && rc1 == 8 && n == 4)
        is |= big;
    if (square && rx1 == 4 && rc1 == 2 && n == 2)
        is |= small;
    if (square && rx1 == 256 && rc1 == 8 && n == 4)
        is |= focus;
    return is;
}

fndef tarvel_table()
{
    fndef d;
    auto t = [&d](mwSize rx1, mwSize rc1, mwSize n, mwSize rc2, mwSize rx2) {
        add(d, tarvel_fn, rx1, rc1, n, rc2, rx2,
            tarvel_bits(rx1, rc1, n, rc2, rx2));
    };
    // rx = 250 beside 256: the transposing copies step through memory with
    // stride rx2, and at a power of two every step falls into the same few
    // cache sets.
    for (mwSize rx : {4, 16, 64, 250, 256})
        for (mwSize rc : {2, 8, 32})
            for (mwSize n : {2, 4})
                t(rx, rc, n, rc, rx);
    // rx = 120 and 128 at rc = 8, n = 4: the other power of two users pick
    // as a rank cap, and a rank a little below it.
    for (mwSize rx : {120, 128})
        t(rx, 8, 4, 8, rx);
    // Unequal extents: both shrinking, both growing, and odd sizes.
    t(64, 8, 4, 2, 16);
    t(16, 2, 4, 8, 64);
    t(4, 32, 2, 2, 4);
    t(256, 8, 2, 8, 32);
    t(32, 8, 8, 8, 256);
    t(100, 4, 3, 16, 128);
    d.set[set_all] = {any_case, any_case, any_case, any_case, focus};
    d.set[set_mt] = {big, any_case, 0, focus, 0};
    d.set[set_serial] = {big | small, big | small, 0, focus, 0};
    return d;
}

fndef kemrin_table()
{
    fndef d;
    for (mwSize rx1 : {2, 8, 32, 128})
        for (mwSize rc1 : {2, 8})
            for (mwSize q : {4, 16, 64}) {
                unsigned is = any_case;
                if (rx1 >= 32 && rc1 == 8 && q == 64)
                    is |= big;
                if (rx1 == 2 && rc1 == 2 && q == 16)
                    is |= small;
                if (q == 4)
                    is |= few;
                add(d, kemrin_fn, rx1, rc1, q, q, 0, is);
            }
    // Between 32 and 128, where the Octave builds' blocks start to gain
    // most from threads of their own.
    add(d, kemrin_fn, 64, 8, 16, 16, 0, any_case);
    // kemrin solves its blocks one after the other, so what threads do to
    // it shows in the cases with the fewest blocks, the only ones of "mt":
    // there a pass of the larger ones can take minutes.
    d.set[set_all] = {any_case, any_case, any_case, 0, 0};
    d.set[set_mt] = {0, few, 0, 0, 0};
    d.set[set_serial] = {big | small, big | small, 0, 0, 0};
    return d;
}

// A 64-bit linear congruential sequence; the top 53 bits make the double.
double draw(uint64_t* s)
{
    *s = *s * 6364136223846793005ull + 1442695040888963407ull;
    return (double)(*s >> 11) * 0x1.0p-53 - 0.5;
}

} // namespace

const fndef fns[functions] = {tarvel_table(), kemrin_table()};

// tarvel: the three dgemm of each slice, 2*rx2*rx1*rx1*rc1 +
// 2*rx2*rx1*rc1*rc2 + 2*rx2*rx1*rx2*rc2, times n. kemrin, per block: dgemv
// 2*rx1^2*rc1, LU 2/3 rx1^3 - 1/2 rx1^2 + 5/6 rx1, solve with one
// right-hand side 2*rx1^2 - rx1; times q1*q2.
double case_flops(const bcase& c)
{
    const double r = c.e[0], rc1 = c.e[1], n = c.e[2], m = c.e[3];
    if (c.fn == tarvel_fn) {
        const double rx2 = c.e[4];
        return n * (2 * rx2 * r * r * rc1 + 2 * rx2 * r * rc1 * m +
                    2 * rx2 * r * rx2 * m);
    }
    const double block = 2 * r * r * rc1 +
                         (2.0 / 3 * r * r * r - 0.5 * r * r + 5.0 / 6 * r) +
                         (2 * r * r - r);
    return block * n * m;
}

void operand_dims(const bcase& c, mwSize d[3][3])
{
    const mwSize* e = c.e;
    const mwSize last = c.fn == tarvel_fn ? e[4] : e[3];
    const mwSize out[3][3] = {{e[0], e[0], e[1]}, {e[1], e[2], e[3]},
                              {e[0], e[2], last}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            d[k][j] = out[k][j];
}

size_t result_count(const bcase& c)
{
    const mwSize* e = c.e;
    return c.fn == tarvel_fn ? e[4] * e[4] * e[3] : e[0] * e[2] * e[3];
}

const char* case_name(const bcase& c)
{
    static char s[128];
    const mwSize* e = c.e;
    if (c.fn == tarvel_fn)
        snprintf(s, sizeof s, "rx1=%zu rc1=%zu n=%zu rc2=%zu rx2=%zu", e[0],
                 e[1], e[2], e[3], e[4]);
    else
        snprintf(s, sizeof s, "rx1=%zu rc1=%zu q1=%zu q2=%zu", e[0], e[1],
                 e[2], e[3]);
    return s;
}

std::vector<double> case_data(const bcase& c)
{
    mwSize d[3][3];
    operand_dims(c, d);
    size_t count[3];
    for (int k = 0; k < 3; ++k)
        count[k] = d[k][0] * d[k][1] * d[k][2];
    std::vector<double> v(count[0] + count[1] + count[2]);
    uint64_t s = (c.fn == tarvel_fn ? 0x7a11e1ull : 0x6e3121ull) +
                 1000003ull * c.index;
    for (double& x : v)
        x = draw(&s);
    if (c.fn == kemrin_fn) {
        const size_t r = c.e[0];
        for (size_t sl = 0; sl < c.e[1]; ++sl)
            for (size_t i = 0; i < r; ++i)
                v[i + r * i + r * r * sl] += (double)r;
        for (size_t i = 0; i < count[1]; ++i)
            v[count[0] + i] += 1.0;
    }
    return v;
}

void write_cases(FILE* f)
{
    for (const fndef& d : fns)
        for (const bcase& c : d.cases)
            fprintf(f, "%s %zu %zu %zu %zu %zu %zu %.6g\n", fn_names[c.fn],
                    c.index, c.e[0], c.e[1], c.e[2], c.e[3], c.e[4],
                    case_flops(c));
}

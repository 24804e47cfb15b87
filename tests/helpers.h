// What every native test shares: random operands, comparisons, output
// buffers with guard values behind them, and the stand-in BLAS's count of
// calls.
#ifndef HELPERS_H
#define HELPERS_H

#include <malloc.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "../standin/controls.h"

typedef std::vector<double> vec;

// Fresh heap memory comes back filled with 0x7f bytes (about 1.4e306) and
// freed memory with 0x80 bytes, so that code reading memory it has not
// written shows in its results instead of reading zeros from new pages.
// (Under AddressSanitizer its own malloc fill does the same.)
[[maybe_unused]] static const int perturbed = mallopt(M_PERTURB, 0x80);

// count values drawn uniformly from [lo, hi).
static inline vec rnd(size_t count, unsigned seed, double lo = -1.0,
                      double hi = 1.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    vec v(count);
    for (double& e : v)
        e = u(gen);
    return v;
}

static inline vec absof(const vec& v)
{
    vec a(v);
    for (double& e : a)
        e = fabs(e);
    return a;
}

static inline bool same_bits(const vec& a, const vec& b)
{
    return a.size() == b.size() &&
           (a.empty() ||
            memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Largest difference between y and ref relative to 1 + |ref|; infinity when
// the counts differ or an element is not a number.
static inline double reldiff(const vec& y, const vec& ref)
{
    if (y.size() != ref.size())
        return INFINITY;
    double worst = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        double d = fabs(y[i] - ref[i]) / (1.0 + fabs(ref[i]));
        if (!(d <= worst))
            worst = isnan(d) ? INFINITY : d;
    }
    return worst;
}

// Data pointer of an operand as the host hands it: null when it is empty.
static inline const double* ptr(const vec& v)
{
    return v.empty() ? nullptr : v.data();
}

// An output buffer: count values v followed by nguard guard values. Its
// data pointer is a real address even for count = 0, so that a write into
// an empty output lands on a guard.
static const double guardval = 1234.5;
static const size_t nguard = 8;

static inline vec guarded(size_t count, double v)
{
    vec y(count + nguard, guardval);
    std::fill(y.begin(), y.begin() + count, v);
    return y;
}

// The first guard of y (after its count values) that was written, or
// y.size() when none was.
static inline size_t written_past(const vec& y, size_t count)
{
    for (size_t e = count; e < y.size(); ++e)
        if (!(y[e] == guardval))
            return e;
    return y.size();
}

// BLAS and LAPACK calls on this thread since the last standin_blas_reset.
static inline long blas_calls()
{
    return standin_blas_count("dcopy") + standin_blas_count("dgemm") +
           standin_blas_count("daxpy") + standin_blas_count("dgemv") +
           standin_blas_count("dgesv");
}

#endif

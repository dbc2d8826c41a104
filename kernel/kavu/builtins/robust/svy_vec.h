// Column and vector routines shared by the survey-style variance built-ins.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

struct KavuValue;

// The largest element of column j of X (a real array or view with at
// least one row), truncated toward zero; elements that are not numbers are
// passed over.
int64_t col_max(const KavuValue *X, int64_t j);
// The same over pieces of `chunk` rows on `threads` threads.
int64_t col_max_pieces(const KavuValue *X, int64_t j, int64_t chunk, int32_t threads);
// The vector kernels are inline: they run once per observation on rows
// of a dozen elements, where a call costs as much as the arithmetic.
// y[i] = a for i < n.
inline void vec_fill(double *y, double a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) y[i] = a;
}
// y[i] += a * x[i] for i < n.
inline void vec_axpy(double *y, const double *x, double a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) y[i] += a * x[i];
}
// y[i] = a * x[i] for i < n.
inline void vec_scale(double *y, const double *x, double a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) y[i] = a * x[i];
}

// Two doubles, loaded and stored without alignment.
typedef double v2d __attribute__((vector_size(16)));
inline v2d load2(const double *p)
{
    v2d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store2(double *p, v2d v) { std::memcpy(p, &v, sizeof v); }

// True when an observation's sampling fractions fr (fcol of them) stray
// from its strata's F by more than their tolerances tol: the fraction must
// be constant within a stratum. Two stages (F2, T2: F and tol as pairs)
// are tested together.
inline bool fpc_row_strays(const double *fr, int64_t fcol, const double *F, const double *tol, v2d F2, v2d T2)
{
    if (fcol == 2) {
        const v2d dv = F2 - load2(fr);
        const auto far = (dv > T2) | (-dv > T2);
        return far[0] | far[1];
    }
    for (int64_t s = 0; s < fcol; ++s)
        if (std::fabs(F[s] - fr[s]) > tol[s]) return true;
    return false;
}

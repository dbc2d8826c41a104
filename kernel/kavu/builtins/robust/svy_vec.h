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

// How many observations ahead of the one it reads a sweep asks for the
// rows: about the memory's latency at a sweep's speed.
constexpr int64_t SVY_AHEAD = 64;

// Whether a run of observations [p0, p1) read in the order of the
// positions strays from its strata's sampling fractions (F, tolerances
// tol, fcol stages); ones is cleared when a first-stage fraction is not 1.
// A fault anywhere fails the whole run, whose sums the caller then drops,
// so the run is tested apart from its sums, in a loop without exits.
inline bool svy_run_strays(const double *__restrict Fa, int64_t fcol, const double *F, const double *tol, int64_t p0,
                           int64_t p1, bool &ones)
{
    if (fcol == 0) return false;
    bool far = false, one = true;
    if (fcol == 2) {
        const double F0 = F[0], F1 = F[1], T0 = tol[0], T1 = tol[1];
        for (int64_t p = p0; p < p1; ++p) {
            const double *fr = Fa + 2 * p;
            far |= (std::fabs(F0 - fr[0]) > T0) | (std::fabs(F1 - fr[1]) > T1);
            one &= fr[0] == 1.0;
        }
    } else {
        for (int64_t p = p0; p < p1; ++p) {
            const double *fr = Fa + p * fcol;
            for (int64_t s = 0; s < fcol; ++s) far |= std::fabs(F[s] - fr[s]) > tol[s];
            one &= fr[0] == 1.0;
        }
    }
    ones = ones && one;
    return far;
}

// Dense real kernels over raw double arrays with row strides (element
// (i, j) of a matrix with stride s at i * s + j), for the estimation kernels
// of Kavu built-ins. No Kavu values, no allocation, no error word: callers
// check sizes. Products skip zero multipliers; outputs must not overlap the
// inputs unless said.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/neumaier.h"

// Flag bits of the products: add to C (else C is set to 0 first); negate A.
enum : int32_t { KV_KERN_ADD = 1, KV_KERN_NEGATE = 2 };

// C (r x m) = A (r x n) B (n x m), row k of B added through daxpy.
void kv_kern_mult_axpy(int32_t flags, int64_t r, int64_t n, const double *A, int64_t a, int64_t m,
                       const double *B, int64_t b, double *C, int64_t c);
// C (r x m) = A' B with A n x r.
void kv_kern_mult_axpy2(int32_t flags, int64_t n, int64_t r, const double *A, int64_t a, int64_t m,
                        const double *B, int64_t b, double *C, int64_t c);
// C (count x len, stride len) = X Y' for X count x k and Y len x k (stride k).
void kv_kern_outer2(int64_t count, int64_t k, int64_t len, const double *X, const double *Y, double *C);
// C (m x m, stride m) = V' V for V n x m (stride m).
void kv_kern_outer(int64_t n, int64_t m, const double *V, double *C);
// C (count x count) = W W' for W count x n.
void kv_kern_outer_strided(int64_t count, int64_t n, const double *W, int64_t w, double *C, int64_t c);
// C = A + B (r x m).
void kv_kern_add(int64_t r, int64_t m, const double *A, int64_t a, const double *B, int64_t b, double *C, int64_t c);
// Square m x m, T = A(i, j) + B(j, i): kind 0 C = T, 1 C += T, 2 C = -T, 3 C -= T.
void kv_kern_add_transpose(int32_t kind, int64_t m, const double *A, int64_t a, const double *B, int64_t b,
                           double *C, int64_t c);
// C = x A (C may be A itself).
void kv_kern_scale(double x, int64_t r, int64_t m, const double *A, int64_t a, double *C, int64_t c);
// The sum of log v[k s] for k < n by compensated summation; missing when an
// element is not positive or the sum is not finite.
double kv_kern_sum_log(int64_t n, const double *v, int64_t s);
// Solves L X = B (L n x n lower triangular; B, X n x m) by forward
// substitution; a dropped pivot's row of X is 0. Returns the pivots used.
int64_t kv_kern_solve_lower(int64_t n, int64_t m, const double *L, int64_t l, const double *B, int64_t b, double *X,
                            int64_t x, double tol);

// The two above as templates over a size fixed at compile time (N > 0; 0:
// the size given), for loops over many small fixed-size problems; the
// functions above are their N = 0 cases.
template <int N>
double kv_kern_sum_log_n(int64_t nd, const double *v, int64_t s)
{
    const int64_t n = N > 0 ? N : nd;
    double sum = 0, comp = 0;
    for (int64_t k = 0; k < n; ++k) {
        const double x = v[k * s];
        neumaier_add(sum, comp, x > 0 ? std::log(x) : MATH_MISSING);
    }
    const double r = sum + comp;
    return std::isfinite(r) ? r : MATH_MISSING;
}

// kv_kern_outer_strided with count fixed at compile time (N > 0).
template <int N>
void kv_kern_outer_strided_n(int64_t countd, int64_t n, const double *W, int64_t w, double *C, int64_t c)
{
    const int64_t count = N > 0 ? N : countd;
    for (int64_t i = 0; i < count; ++i) {
        double *ci = C + i * c;
        const double x0 = n > 0 ? W[i * w] : 0;
        for (int64_t t = 0; t < count; ++t) ci[t] = x0 == 0 ? 0 : x0 * W[t * w];
        for (int64_t q = 1; q < n; ++q) {
            const double x = W[i * w + q];
            if (x == 0) continue;
            for (int64_t t = 0; t < count; ++t) ci[t] += x * W[t * w + q];
        }
    }
}

// The dropped-pivot bound of the triangular kernels: -t for t < 0, else
// 1e-13 / n times the sum of |L_ii|, times t when t > 0.
inline double kv_kern_pivot_tolerance(int64_t n, const double *L, int64_t l, double t)
{
    if (t < 0) return -t;
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += std::fabs(L[i * l + i]);
    double d = 1e-13 / static_cast<double>(n) * s;
    if (t > 0) d *= t;
    return d;
}

template <int N>
int64_t kv_kern_solve_lower_n(int64_t nd, int64_t m, const double *L, int64_t l, const double *B, int64_t b,
                              double *X, int64_t x, double tol)
{
    const int64_t n = N > 0 ? N : nd;
    const double d = kv_kern_pivot_tolerance(n, L, l, tol);
    int64_t used = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double p = L[i * l + i];
        if (!(std::fabs(p) > d) || p >= MATH_MISSING) {
            for (int64_t j = 0; j < m; ++j) X[i * x + j] = 0;
            continue;
        }
        ++used;
        for (int64_t j = 0; j < m; ++j) {
            double s = B[i * b + j];
            for (int64_t k = 0; k < i; ++k) s -= L[i * l + k] * X[k * x + j];
            X[i * x + j] = s / p;
        }
    }
    return used;
}
// Inverts the lower triangle of L (n x n, stride n) in place with dropped
// pivots; returns the pivots used.
int64_t kv_invlower(int64_t n, double *L, double tol);

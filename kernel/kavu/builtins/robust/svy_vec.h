// Column and vector routines shared by the survey-style variance built-ins.
#pragma once
#include <cstdint>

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

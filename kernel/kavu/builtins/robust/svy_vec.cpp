// Column maximum and the vector kernels of the survey-style variances. The
// vector loops are plain elementwise arithmetic (one multiplication and at
// most one addition per element), which the compiler vectorises; every
// path gives the same numbers.
#include "kernel/kavu/builtins/robust/svy_vec.h"

#include <cmath>

#include "kernel/kavu/builtins/kbi_args.h"

int64_t col_max(const KavuValue *X, int64_t j)
{
    double best = kbi_real_at(X, 0, j);
    for (int64_t i = 1; i < X->rows; ++i) {
        const double x = kbi_real_at(X, i, j);
        if (x > best || std::isnan(best)) best = std::isnan(x) ? best : x;
    }
    if (!(std::fabs(best) < 9.0e18)) return best < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(best);
}

void vec_fill(double *y, double a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) y[i] = a;
}

void vec_axpy(double *y, const double *x, double a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) y[i] += a * x[i];
}

void vec_scale(double *y, const double *x, double a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) y[i] = a * x[i];
}

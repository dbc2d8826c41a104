// Density kernels and the value runtime as this kernel provides them: see
// the header.
#include "kernel/matrix/matfn/kv_density_seams.h"

#include <cmath>

#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/matfn/mat_kernels.h"

int32_t kv_error_code = 0;

kv_matrix *kv_new_matrix(int32_t rows, int32_t cols)
{
    kv_matrix *m = static_cast<kv_matrix *>(mem_alloc(sizeof(kv_matrix)));
    if (!m) return nullptr;
    m->rows = rows;
    m->cols = cols;
    m->data = static_cast<double *>(mem_alloc(static_cast<size_t>(rows) * static_cast<size_t>(cols) * sizeof(double)));
    if (!m->data) {
        mem_free(m);
        return nullptr;
    }
    return m;
}

void kv_free_matrix(kv_matrix *m)
{
    if (!m) return;
    mem_free(m->data);
    mem_free(m);
}

namespace {

constexpr double MAXD = 0x1.fffffffffffffp+1022;
constexpr double LN2PI = 1.8378770664093454836;
constexpr double LNPI = 1.1447298858494001741;
constexpr double LN2 = 0.69314718055994530942;

// In-place lower Cholesky factor of the n x n array A (upper triangle left
// as it was); false when A is not positive definite.
bool cholesky_lower(double *A, int32_t n)
{
    for (int32_t j = 0; j < n; ++j) {
        double d = A[j * n + j];
        for (int32_t k = 0; k < j; ++k) d -= A[j * n + k] * A[j * n + k];
        if (!(d > 0) || !std::isfinite(d)) return false;
        const double l = std::sqrt(d);
        A[j * n + j] = l;
        for (int32_t i = j + 1; i < n; ++i) {
            double s = A[i * n + j];
            for (int32_t k = 0; k < j; ++k) s -= A[i * n + k] * A[j * n + k];
            A[i * n + j] = s / l;
        }
    }
    return true;
}

double log_det(const double *L, int32_t n)
{
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s += std::log(L[i * n + i]);
    return 2 * s;
}

// z = L^-1 b by forward substitution (b read through get(i)); the sum of
// the squares of z.
template <typename Get>
double forward_solve(const double *L, int32_t n, Get get, double *z)
{
    double ss = 0;
    for (int32_t i = 0; i < n; ++i) {
        double s = get(i);
        for (int32_t k = 0; k < i; ++k) s -= L[i * n + k] * z[k];
        z[i] = s / L[i * n + i];
        ss += z[i] * z[i];
    }
    return ss;
}

// ||L^-1 K||^2 (Frobenius) for lower triangular L and K: the trace of
// (L L')^-1 (K K'), by forward substitution column by column.
double trace_solve(const double *L, const double *K, int32_t n)
{
    double total = 0;
    double *z = static_cast<double *>(mem_alloc(static_cast<size_t>(n) * sizeof(double)));
    if (!z) {
        kv_error_code = 3900;
        return MAT_MISSING;
    }
    for (int32_t c = 0; c < n; ++c)
        total += forward_solve(L, n, [&](int32_t i) { return i >= c ? K[i * n + c] : 0.0; }, z);
    mem_free(z);
    return total;
}

// ln Gamma_n(a), the log of the multivariate gamma function.
double lnmvgamma(int32_t n, double a)
{
    double s = n * (n - 1) / 4.0 * LNPI;
    for (int32_t j = 1; j <= n; ++j) s += std::lgamma(a + (1 - j) / 2.0);
    return s;
}

bool all_in_range(const double *A, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (!(A[i] >= -MAXD && A[i] <= MAXD)) return false;
    return true;
}

double finish(double v) { return std::isfinite(v) ? v : MAT_MISSING; }

}  // namespace

double kv_lnmvnormalden(int32_t k, const double *mu, double *V, const double *x)
{
    for (int32_t i = 0; i < k; ++i)
        if (!(std::fabs(mu[i]) <= 8e307) || !(std::fabs(x[i]) <= 8e307)) return MAT_MISSING;
    for (int64_t i = 0; i < static_cast<int64_t>(k) * k; ++i)
        if (!(std::fabs(V[i]) <= 8e307)) return MAT_MISSING;
    if (!cholesky_lower(V, k)) return MAT_MISSING;
    double q = 0;
    double *z = static_cast<double *>(mem_alloc(static_cast<size_t>(k) * sizeof(double)));
    if (!z) {
        kv_error_code = 3900;
        return MAT_MISSING;
    }
    q = forward_solve(V, k, [&](int32_t i) { return x[i] - mu[i]; }, z);
    mem_free(z);
    return finish(-0.5 * (k * LN2PI + log_det(V, k) + q));
}

namespace {

// The shared part: checks, factors, and the pieces of both densities.
bool wishart_parts(double df, int32_t n, double *V, double *X, double *ldv, double *ldx)
{
    if (!(df > n - 1) || df > 1e100) return false;
    const int64_t count = static_cast<int64_t>(n) * n;
    if (!all_in_range(V, count) || !all_in_range(X, count)) return false;
    if (!cholesky_lower(V, n) || !cholesky_lower(X, n)) return false;
    *ldv = log_det(V, n);
    *ldx = log_det(X, n);
    return true;
}

}  // namespace

double kv_lnwishartden(double df, int32_t n, const kv_matrix *value, double *V, double *X)
{
    (void)value;
    double ldv, ldx;
    if (!wishart_parts(df, n, V, X, &ldv, &ldx)) return MAT_MISSING;
    const double tr = trace_solve(V, X, n);
    if (mat_is_missing(tr)) return MAT_MISSING;
    return finish(-(n * df / 2) * LN2 - (df / 2) * ldv - lnmvgamma(n, df / 2) + ((df - n - 1) / 2) * ldx - tr / 2);
}

double kv_lniwishartden(double df, int32_t n, const kv_matrix *value, double *V, double *X)
{
    (void)value;
    double ldv, ldx;
    if (!wishart_parts(df, n, V, X, &ldv, &ldx)) return MAT_MISSING;
    const double tr = trace_solve(X, V, n);
    if (mat_is_missing(tr)) return MAT_MISSING;
    return finish((df / 2) * ldv - (n * df / 2) * LN2 - lnmvgamma(n, df / 2) - ((df + n + 1) / 2) * ldx - tr / 2);
}

// Density kernels: see the header.
#include "kernel/matrix/matfn/kv_density_seams.h"

#include <cmath>

#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/matfn/chol_kernel.h"
#include "kernel/matrix/matfn/mat_kernels.h"

namespace {

// Evaluates log densities of the multivariate normal, Wishart and inverse Wishart distributions
// from Cholesky factors, without forming an inverse. Each entry point checks its input, factors
// the caller's arrays in place, takes log determinants from the diagonals and gets its quadratic
// form or trace as a sum of squares after a forward solve. The helpers after the factorisation
// therefore expect factors, not the original matrices. Refused input and results that are not
// finite come back as missing.
constexpr double MAXD = 0x1.fffffffffffffp+1022;
constexpr double LN2PI = 1.8378770664093454836;
constexpr double LNPI = 1.1447298858494001741;
constexpr double LN2 = 0.69314718055994530942;

// The sum of the squares of z = L^-1 z, solved in place.
double solved_squares(const double *L, int32_t n, double *z)
{
    // The result can be ignored because the density rule doesn't poll, so the solve returns 0. The
    // caller's z is overwritten.
    chol_forward(z, z, L, n, n, chol_rule_density);
    double ss = 0;
    for (int32_t i = 0; i < n; ++i) ss += z[i] * z[i];
    return ss;
}

// ||L^-1 K||^2 (Frobenius) for lower triangular L and K: the trace of
// (L L')^-1 (K K'), by forward substitution column by column.
double trace_solve(const double *L, const double *K, int32_t n)
{
    double total = 0;
    double *z = static_cast<double *>(mem_alloc(static_cast<size_t>(n) * sizeof(double)));
    if (!z) {
        kv_vm.error_word = 3900;
        return MAT_MISSING;
    }
    for (int32_t c = 0; c < n; ++c) {
        // K is lower triangular, so the elements above its diagonal are set to 0 instead of read.
        // With n = 1, L = 2 and K = 3, z is 1.5 and the trace 2.25, which is 9 / 4.
        for (int32_t i = 0; i < n; ++i) z[i] = i >= c ? K[i * n + c] : 0.0;
        total += solved_squares(L, n, z);
    }
    mem_free(z);
    return total;
}

// ln Gamma_n(a), the log of the multivariate gamma function.
double lnmvgamma(int32_t n, double a)
{
    // For n = 2 this is half of ln pi plus lgamma(a) + lgamma(a - 0.5). With a = df / 2 the
    // smallest argument is (df - n + 1) / 2, positive because wishart_parts requires df > n - 1.
    double s = n * (n - 1) / 4.0 * LNPI;
    for (int32_t j = 1; j <= n; ++j) s += std::lgamma(a + (1 - j) / 2.0);
    return s;
}

bool all_in_range(const double *A, int64_t count)
{
    // The test is written as a negation so that a NaN, which fails both comparisons, is refused
    // too.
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
    if (chol_factor(V, k, k, chol_rule_density)) return MAT_MISSING;
    double q = 0;
    double *z = static_cast<double *>(mem_alloc(static_cast<size_t>(k) * sizeof(double)));
    if (!z) {
        kv_vm.error_word = 3900;
        return MAT_MISSING;
    }
    for (int32_t i = 0; i < k; ++i) z[i] = x[i] - mu[i];
    // V holds its factor by now, so this is (x - mu)' V^-1 (x - mu). For k = 1, mu = 0, x = 2 and
    // V = 4 the factor is 2, z is 1 and the density is -0.5 * (1.8379 + 1.3863 + 1) = -2.1121.
    q = solved_squares(V, k, z);
    mem_free(z);
    return finish(-0.5 * (k * LN2PI + chol_log_det(V, k, k) + q));
}

namespace {

// The shared part: checks, factors, and the pieces of both densities.
bool wishart_parts(double df, int32_t n, double *V, double *X, double *ldv, double *ldx)
{
    // The negated comparison also refuses a NaN df. The two log determinants are set only when
    // true is returned.
    if (!(df > n - 1) || df > 1e100) return false;
    const int64_t count = static_cast<int64_t>(n) * n;
    if (!all_in_range(V, count) || !all_in_range(X, count)) return false;
    if (chol_factor(V, n, n, chol_rule_density) || chol_factor(X, n, n, chol_rule_density)) return false;
    *ldv = chol_log_det(V, n, n);
    *ldx = chol_log_det(X, n, n);
    return true;
}

}  // namespace

double kv_lnwishartden(double df, int32_t n, const KavuValue *value, double *V, double *X)
{
    (void)value;
    double ldv, ldx;
    if (!wishart_parts(df, n, V, X, &ldv, &ldx)) return MAT_MISSING;
    const double tr = trace_solve(V, X, n);
    // A failed allocation gives a missing trace, which must not enter the formula as a number.
    if (mat_is_missing(tr)) return MAT_MISSING;
    return finish(-(n * df / 2) * LN2 - (df / 2) * ldv - lnmvgamma(n, df / 2) + ((df - n - 1) / 2) * ldx - tr / 2);
}

double kv_lniwishartden(double df, int32_t n, const KavuValue *value, double *V, double *X)
{
    (void)value;
    double ldv, ldx;
    if (!wishart_parts(df, n, V, X, &ldv, &ldx)) return MAT_MISSING;
    // The arguments are swapped against the Wishart case: here the trace is that of X^-1 V, so the
    // solve is with the factor of X.
    const double tr = trace_solve(X, V, n);
    if (mat_is_missing(tr)) return MAT_MISSING;
    return finish((df / 2) * ldv - (n * df / 2) * LN2 - lnmvgamma(n, df / 2) - ((df + n + 1) / 2) * ldx - tr / 2);
}

// The multivariate normal, Wishart and inverse Wishart log densities:
// kernels (also called by the command language's matrix functions) and the
// built-ins lnmvnormalden(), lnwishartden(), lniwishartden().
#include <cmath>
#include <vector>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

constexpr double M = MATH_MISSING;
// The largest double below 2^1023, about 8.99e307; in_range() applies it to both signs.
constexpr double MAXD = 0x1.fffffffffffffp+1022;
constexpr double LN2PI = 1.8378770664093454836;
constexpr double LNPI = 1.1447298858494001741;
constexpr double LN2 = 0.69314718055994530942;

// An infinity or NaN that builds up in a density's sum comes out as the missing value, so callers
// have one failure result to test.
double finish(double v) { return std::isfinite(v) ? v : M; }

// Factors the symmetric n x n block a (either order: it is symmetric) by
// DPOTRF "U" and zeroes the other triangle. 0; 1 not positive definite;
// -1 LAPACK error (error word set).
int factor(double *a, int64_t n)
{
    auto potrf = kvl_fn<kvl_potrf>("dpotrf_");
    if (!potrf) return -1;
    const int nn = static_cast<int>(n);
    int info = 0;
    {
        const kvl_call call;
        potrf("U", &nn, a, &nn, &info, 1);
    }
    // A negative outcome sets the error word, while info > 0 is an ordinary numeric outcome.
    // Callers turn both into the missing value, so only the error word tells them apart.
    if (kvl_after(info)) return -1;
    if (info > 0) return 1;
    // Column-major upper triangle holds the factor: (i, j) with i > j goes.
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = j + 1; i < n; ++i) a[j * n + i] = 0;
    return 0;
}

// The log determinant from the triangular factor: det = product of squared diagonal elements, so a
// factor diagonal of 2 and 3 gives 2 ln 2 + 2 ln 3 = ln 36. Summing logs avoids overflow of the
// product. Call it after factor() and before invert(), which overwrites the factor.
double log_det(const double *a, int64_t n)
{
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += 2 * std::log(a[i * n + i]);
    return s;
}

// The inverse from the factor in place, as DPOTRI does (DTRTRI then
// DLAUUM), made full. 0; 1 a zero diagonal; -1 LAPACK error.
int invert(double *a, int64_t n)
{
    auto trtri = kvl_fn<kvl_trtri>("dtrtri_");
    // The second lookup depends on the first, so the one test of lauum below covers both routines.
    auto lauum = trtri ? kvl_fn<kvl_lauum>("dlauum_") : nullptr;
    if (!lauum) return -1;
    const int nn = static_cast<int>(n);
    int info = 0;
    {
        const kvl_call call;
        trtri("U", "N", &nn, a, &nn, &info, 1, 1);
    }
    if (kvl_after(info)) return -1;
    if (info > 0) return 1;
    {
        const kvl_call call;
        // With the triangle now holding inv(U), this forms inv(U) inv(U)', the inverse of U'U, in
        // the upper triangle only.
        lauum("U", &nn, a, &nn, &info, 1);
    }
    if (kvl_after(info)) return -1;
    if (info > 0) return 1;
    // Copies the upper triangle over the zeros factor() left, because the callers' sums run over
    // all n x n elements.
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = j + 1; i < n; ++i) a[j * n + i] = a[i * n + j];
    return 0;
}

// The comparison is written as a negated "inside" test so that NaN, which fails both bounds, is
// refused too.
bool in_range(const double *a, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (!(a[i] >= -MAXD && a[i] <= MAXD)) return false;
    return true;
}

// ln Gamma with exact zeros at 1 and 2. The negated test sends NaN as well as missing to the
// missing value.
double lngamma_at(double a)
{
    if (a == 1 || a == 2) return 0;
    if (!(a < M) || a < -2147483648.0) return M;
    return sf_lngamma(a);
}

// The pieces both Wishart densities share: checks and both factors.
bool wishart_parts(double df, int64_t n, double *V, double *X, double *ldv, double *ldx)
{
    // The degrees of freedom must exceed n - 1: for n = 3, df = 2 is refused and 2.5 accepted. NaN
    // fails the first test. On a false return ldv and ldx may be unset, so callers must leave at
    // once.
    if (!(df > static_cast<double>(n - 1)) || df > 1e100) return false;
    const int64_t count = n * n;
    if (!in_range(V, count) || !in_range(X, count)) return false;
    if (factor(V, n) || factor(X, n)) return false;
    *ldv = log_det(V, n);
    *ldx = log_det(X, n);
    return true;
}

}  // namespace

// Peels off one dimension at a time: Gamma_n(a) = pi^((n-1)/2) Gamma(a) Gamma_(n-1)(a - 1/2). For
// n = 3 and a = 5 it adds ln Gamma(5) + ln pi, ln Gamma(4.5) + (ln pi)/2, then ln Gamma(4) after
// the loop. One missing term makes the whole result missing.
double kv_lnmvgamma(int64_t n, double a)
{
    double s = 0;
    for (; n > 1; --n, a -= 0.5) {
        const double g = lngamma_at(a);
        if (g == M) return M;
        s += g + (static_cast<double>(n) - 1) / 2 * LNPI;
    }
    const double g = lngamma_at(a);
    return g == M ? M : s + g;
}

// Evaluates -(n ln 2pi + ln det V + d' inv(V) d) / 2 with d = x - mu. For n = 1, V = 1 and x = mu
// this is -0.9189.
double kv_lnmvnormalden(int64_t n, const double *mu, double *V, const double *x)
{
    // With both values within 8e307 the difference x - mu is at most 1.6e308, which still fits a
    // double. The negated tests also catch NaN.
    for (int64_t i = 0; i < n; ++i)
        if (!(std::fabs(mu[i]) <= 8e307) || !(std::fabs(x[i]) <= 8e307)) return M;
    for (int64_t i = 0; i < n * n; ++i)
        if (!(std::fabs(V[i]) <= 8e307)) return M;
    if (factor(V, n)) return M;
    const double ld = log_det(V, n);
    if (invert(V, n)) return M;
    double q = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double di = x[i] - mu[i];
        double row = 0;
        for (int64_t j = 0; j < n; ++j) row += V[i * n + j] * (x[j] - mu[j]);
        q += di * row;
    }
    return finish(-(static_cast<double>(n) * 0.5 * LN2PI) - 0.5 * ld - 0.5 * q);
}

// V and X both end up as factors in wishart_parts(), so the trace of inv(V) X needs the untouched
// X, which comes in through Mv. For n = 1, df = 2, V = 1, X = 2 the result is -ln 2 - 1 = -1.693.
double kv_lnwishartden(double df, int64_t n, KavuValue *Mv, double *V, double *X)
{
    double ldv, ldx;
    if (!wishart_parts(df, n, V, X, &ldv, &ldx)) return M;
    if (invert(V, n)) return M;
    const double *m = kv_real(Mv);
    double t = 0;
    for (int64_t l = 0; l < n; ++l)
        for (int64_t k = 0; k < n; ++k) t += V[l * n + k] * m[k * n + l];
    const double g = kv_lnmvgamma(n, df / 2);
    if (g == M) return M;
    const double nd = static_cast<double>(n);
    return finish(-(nd * df / 2) * LN2 - (df / 2) * ldv - g + ((df - nd - 1) / 2) * ldx - t / 2);
}

// Mirrors the Wishart kernel with the roles swapped: X is inverted, Mv holds the untouched V, and
// the trace is that of V inv(X). For n = 1, df = 2, V = X = 1 the result is -ln 2 - 0.5 = -1.193.
double kv_lniwishartden(double df, int64_t n, KavuValue *Mv, double *V, double *X)
{
    double ldv, ldx;
    if (!wishart_parts(df, n, V, X, &ldv, &ldx)) return M;
    if (invert(X, n)) return M;
    const double *m = kv_real(Mv);
    double t = 0;
    for (int64_t l = 0; l < n; ++l)
        for (int64_t k = 0; k < n; ++k) t += m[l * n + k] * X[k * n + l];
    const double g = kv_lnmvgamma(n, df / 2);
    if (g == M) return M;
    const double nd = static_cast<double>(n);
    return finish((df / 2) * ldv - (nd * df / 2) * LN2 - g - ((df + nd + 1) / 2) * ldx - t / 2);
}

namespace {

// A 1 x 1, 1 x 0 or 0 x 1 value passes; 0 x 0 does not.
bool is_vector(const KavuValue *v) { return v->rows == 1 || v->cols == 1; }

// The n x n copy of v made symmetric from its lower triangle.
void symmetric_copy(const KavuValue *v, int64_t n, double *out)
{
    // Elements above the diagonal are never read, so an asymmetric input raises no error: rows (1,
    // 9) and (2, 5) become (1, 2) and (2, 5).
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j <= i; ++j) out[i * n + j] = out[j * n + i] = kbi_real_at(v, i, j);
}

void kbi_lnmvnormalden(int32_t n, int32_t)
{
    kv_vm.running_builtin = "lnmvnormalden()";
    if (n != 3) return kbi_fail(3001);
    KavuValue *Mv = kv_arg(n, 1), *V = kv_arg(n, 2), *X = kv_arg(n, 3);
    // Mean and point must be real values: other element types would be
    // read as doubles.
    if (int rc = kbi_need_value(Mv)) return kbi_fail(rc);
    if (int rc = kbi_need_real(Mv)) return kbi_fail(rc);
    if (!is_vector(Mv)) return kbi_fail(3201);
    if (int rc = kbi_need_value(V)) return kbi_fail(rc);
    if (int rc = kbi_need_real(V)) return kbi_fail(rc);
    if (V->rows != V->cols) return kbi_fail(3205);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_real(X)) return kbi_fail(rc);
    if (!is_vector(X)) return kbi_fail(3201);
    const int64_t k = Mv->rows * Mv->cols;
    // Only the element counts must agree; a row mean may go with a column point.
    if (X->rows * X->cols != k) return kbi_fail(3200);
    // An empty mean and point need a 0 x 0 variance and give a 0 x 0 result, not a scalar.
    if (k == 0) {
        if (V->rows != 0) return kbi_fail(3200);
        KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
        if (e) kv_builtin_return(n, e);
        return;
    }
    if (V->rows != k) return kbi_fail(3200);
    // The dimension is passed to LAPACK as an int.
    if (k > 2147483647) return kbi_fail(3900);
    for (KavuValue *p : {Mv, V, X})
        if (int rc = kbi_prepare(p)) return kbi_fail(rc);
    std::vector<double> m, x, v;
    // No C++ exception may leave the built-in; a failed allocation becomes error 3900.
    try {
        m.resize(static_cast<size_t>(k));
        x.resize(static_cast<size_t>(k));
        v.resize(static_cast<size_t>(k * k));
    } catch (...) {
        return kbi_fail(3900);
    }
    for (int64_t i = 0; i < k; ++i) {
        m[static_cast<size_t>(i)] = kbi_real_flat(Mv, i);
        x[static_cast<size_t>(i)] = kbi_real_flat(X, i);
    }
    symmetric_copy(V, k, v.data());
    const double r = kv_lnmvnormalden(k, m.data(), v.data(), x.data());
    // If the kernel set the error word, its missing value must not be returned as a result.
    if (kv_vm.error_word) return;
    kbi_return_real(n, r);
}

// Both Wishart built-ins run here and differ in the name reported, the matrix held for the trace
// and the kernel called.
void wishart_builtin(int32_t n, bool inverse)
{
    kv_vm.running_builtin = inverse ? "lniwishartden()" : "lnwishartden()";
    if (n != 3) return kbi_fail(3001);
    KavuValue *df = kv_arg(n, 1), *V = kv_arg(n, 2), *X = kv_arg(n, 3);
    // df's faults do not stop the checks of V and X; the first one found
    // is the one reported.
    int pending = kbi_need_value(df);
    if (!pending) pending = kbi_need_scalar(df);
    if (!pending) pending = kbi_need_real(df);
    for (KavuValue *p : {V, X}) {
        if (int rc = kbi_need_value(p)) return kbi_fail(pending ? pending : rc);
        if (int rc = kbi_need_real(p)) return kbi_fail(pending ? pending : rc);
        if (p->rows != p->cols) return kbi_fail(pending ? pending : 3205);
    }
    if (V->rows != X->rows) return kbi_fail(pending ? pending : 3200);
    if (pending) return kbi_fail(pending);
    const int64_t dim = V->rows;
    if (dim == 0) {
        KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
        if (e) kv_builtin_return(n, e);
        return;
    }
    // 46340 squared is 2147395600, the last square below 2^31, so dim * dim still fits a 32-bit
    // int.
    if (dim > 46340) return kbi_fail(3900);
    for (KavuValue *p : {df, V, X})
        if (int rc = kbi_prepare(p)) return kbi_fail(rc);
    const double d = kbi_scalar_value(df);
    // From here on each exit must free held, which is why the catch below releases it before
    // failing.
    KavuValue *held = kv_new_matrix(KV_REAL, static_cast<uint64_t>(dim), static_cast<uint64_t>(dim));
    if (!held) return;
    std::vector<double> vv, xx;
    try {
        vv.resize(static_cast<size_t>(dim * dim));
        xx.resize(static_cast<size_t>(dim * dim));
    } catch (...) {
        kv_free_value(held);
        return kbi_fail(3900);
    }
    // The value holds the symmetric X (Wishart) or V (inverse Wishart).
    symmetric_copy(inverse ? V : X, dim, kv_real(held));
    // The kernels overwrite vv and xx, so they get copies and the caller's arguments keep their
    // values.
    symmetric_copy(V, dim, vv.data());
    symmetric_copy(X, dim, xx.data());
    const double r = inverse ? kv_lniwishartden(d, dim, held, vv.data(), xx.data())
                             : kv_lnwishartden(d, dim, held, vv.data(), xx.data());
    // Freed before the error test so that both ways out release it.
    kv_free_value(held);
    if (kv_vm.error_word) return;
    kbi_return_real(n, r);
}

void kbi_lnwishartden(int32_t n, int32_t) { wishart_builtin(n, false); }
void kbi_lniwishartden(int32_t n, int32_t) { wishart_builtin(n, true); }

}  // namespace

// These rows give no argument counts, so the functions test n themselves.
const KavuBuiltinImpl kbi_family_densities[] = {
    {"lnmvnormalden", kbi_lnmvnormalden},
    {"lnwishartden", kbi_lnwishartden},
    {"lniwishartden", kbi_lniwishartden},
    {nullptr, nullptr},
};

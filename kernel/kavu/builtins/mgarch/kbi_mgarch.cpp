// The inner loops of the multivariate GARCH estimators: the univariate
// conditional-variance recursions of every series with the standardised
// residuals (_mgarch_loop_u()), and the per-observation log likelihoods of
// the constant, dynamic and varying conditional-correlation models under
// multivariate normal or Student t errors (_mgarch_ll_ccc_u(),
// _mgarch_ll_dcc_u(), _mgarch_ll_vcc_u()). Matrices are T x n, one row per
// observation and one column per series; rows s .. T - 1 are estimated.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_kernels.h"
#include "kernel/matrix/matfn/chol_kernel.h"

namespace {

constexpr double MG_LN2PI = 1.8378770664093453;

int mg_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return kbi_need_scalar(v);
}

int mg_vector(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (v->rows != 1 && v->cols != 1) return 3201;
    return kbi_need_array(v);
}

int mg_matrix(const KavuValue *v, int64_t rows, int64_t cols)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return v->rows == rows && v->cols == cols ? 0 : 3200;
}

int mg_pointers(const KavuValue *v, int64_t rows)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (v->eltype != KV_POINTER) return 3257;
    return v->rows == rows && v->cols == 1 ? 0 : 3200;
}

// A whole number from a checked scalar (truncated; -1 when out of range).
int64_t mg_whole(const KavuValue *v)
{
    const double x = kbi_scalar_value(v);
    return x >= -1e15 && x <= 1e15 ? static_cast<int64_t>(x) : -1;
}

double *dat(KavuValue *v) { return kv_real(v); }

// The Cholesky factor of the n x n R (row-major, lower triangle read) in
// place: a pivot that is not positive leaves a zero column, whose logarithm
// then counts as missing.
void mg_cholesky(int64_t n, double *R) { chol_factor(R, n, static_cast<int32_t>(n), chol_rule_mgarch); }

double mg_log(double x) { return x > 0 ? std::log(x) : MATH_MISSING; }

// The distribution part of one row's log likelihood from the quadratic form
// q, the sum of log variances H and the half log determinant D.
struct mg_dist {
    bool t = false;
    double nu = 0, n = 0, cst = 0;
    void init(double code, double nu_, int64_t nser)
    {
        t = code == 2;
        nu = nu_;
        n = static_cast<double>(nser);
        if (t) {
            const double a = bif_lngamma(nu / 2), b = mg_log((nu - 2) * M_PI), c = bif_lngamma((nu + n) / 2);
            cst = a + (n / 2) * b - c;
        } else {
            cst = (n / 2) * MG_LN2PI;
        }
    }
    double ll(double q, double H, double D) const
    {
        if (!t) return -q / 2 - H / 2 - cst - D;
        return -((nu + n) / 2) * mg_log(1 + q / (nu - 2)) - H / 2 - cst - D;
    }
};

// Row t's log likelihood with the factor L (n x n, already factored) of
// its correlation matrix; N > 0 fixes n at compile time (the per-row
// loops of few series).
template <int N>
double mg_row_ll_n(int64_t nd, const double *L, const double *z, const double *h, const mg_dist &dist, double *y)
{
    const int64_t n = N > 0 ? N : nd;
    const double D = kv_kern_sum_log_n<N>(n, L, n + 1);
    kv_kern_solve_lower_n<N>(n, 1, L, n, z, 1, y, 1, 1e-12);
    double q = 0;
    for (int64_t i = 0; i < n; ++i) q += y[i] * y[i];
    const double H = kv_kern_sum_log_n<N>(n, h, 1);
    return dist.ll(q, H, D);
}

double mg_row_ll(int64_t n, const double *L, const double *z, const double *h, const mg_dist &dist, double *y)
{
    return mg_row_ll_n<0>(n, L, z, h, dist, y);
}

// R's off-diagonal elements from theta, from position pos on, column by
// column below the diagonal.
void mg_fill_corr(int64_t n, const KavuValue *theta, int64_t pos, double *R)
{
    for (int64_t j = 0; j < n - 1; ++j)
        for (int64_t i = j + 1; i < n; ++i) {
            const double x = kbi_real_flat(theta, pos++);
            R[i * n + j] = R[j * n + i] = x;
        }
}

// The correlations of rows [a, b) of z into C (n x n): sums of
// cross-deviations from the means, scaled by the square roots of the
// diagonal; the diagonal 1.
void mg_sample_corr(int64_t n, const double *z, int64_t a, int64_t b, double *C)
{
    std::vector<double> mean(static_cast<size_t>(n), 0.0);
    const double cnt = static_cast<double>(b - a);
    for (int64_t i = 0; i < n; ++i) {
        double s = 0;
        for (int64_t t = a; t < b; ++t) s += z[t * n + i];
        mean[static_cast<size_t>(i)] = s / cnt;
    }
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j <= i; ++j) {
            double s = 0;
            for (int64_t t = a; t < b; ++t)
                s += (z[t * n + i] - mean[static_cast<size_t>(i)]) * (z[t * n + j] - mean[static_cast<size_t>(j)]);
            C[i * n + j] = s;
        }
}

// Turns the lower triangle and diagonal of C into a correlation matrix.
void mg_to_corr(int64_t n, double *C)
{
    for (int64_t i = 0; i < n; ++i) C[i * n + i] = C[i * n + i] >= 0 ? std::sqrt(C[i * n + i]) : MATH_MISSING;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) C[i * n + j] = C[j * n + i] = C[i * n + j] / (C[i * n + i] * C[j * n + j]);
    for (int64_t i = 0; i < n; ++i) C[i * n + i] = 1;
}

// The lag vector of series k (null: none); 0 or the error code.
int mg_lags(const KavuValue *list, int64_t k, std::vector<int64_t> *out)
{
    out->clear();
    const KavuValue *v = static_cast<KavuValue *const *>(list->data)[k];
    if (!v) return 0;
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (v->rows * v->cols == 0) return 0;
    if (v->rows != 1 && v->cols != 1) return 3201;
    for (int64_t i = 0; i < v->rows * v->cols; ++i) {
        const double x = kbi_real_flat(v, i);
        out->push_back(x >= -1e15 && x <= 1e15 ? static_cast<int64_t>(x) : INT64_MIN / 2);
    }
    return 0;
}

void kbi_mgarch_loop_u(int32_t nargs, int32_t)
{
    kv_vm.running_builtin = "_mgarch_loop_u()";
    KavuValue *a[16];
    for (int i = 1; i <= 15; ++i) a[i] = kv_arg(nargs, i);
    for (int i : {1, 2, 3})
        if (int rc = mg_scalar(a[i])) return kbi_fail(rc);
    const int64_t n = mg_whole(a[1]), T = mg_whole(a[2]), s = mg_whole(a[3]);
    if (n < 1 || T < 0 || s < 0 || s > T) return kbi_fail(3300);
    if (int rc = mg_vector(a[4])) return kbi_fail(rc);
    if (int rc = mg_matrix(a[5], n, 2)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[6], T, n)) return kbi_fail(rc);
    for (int i : {7, 8})
        if (int rc = mg_pointers(a[i], n)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[9], T, 1)) return kbi_fail(rc);
    if (int rc = mg_pointers(a[10], n)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[11], n, 1)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[12], T, 1)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[13], 1, n)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[14], T, n)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[15], T, n)) return kbi_fail(rc);
    const int64_t nth = a[4]->rows * a[4]->cols;
    const double *rng = dat(a[5]), *c = dat(a[12]), *E = dat(a[13]), *e = dat(a[14]), *form = dat(a[11]);
    double *h = dat(a[6]), *w = dat(a[9]), *z = dat(a[15]);
    std::vector<std::vector<int64_t>> U(static_cast<size_t>(n)), V(static_cast<size_t>(n));
    // Every series is examined before any row is read: its lags, its
    // regressors, its parameter block, and that no lag reaches before the
    // first row.
    for (int64_t k = 0; k < n; ++k) {
        if (int rc = mg_lags(a[7], k, &U[static_cast<size_t>(k)])) return kbi_fail(rc);
        if (int rc = mg_lags(a[8], k, &V[static_cast<size_t>(k)])) return kbi_fail(rc);
        const KavuValue *Zk = static_cast<KavuValue *const *>(a[10]->data)[k];
        if (!Zk) return kbi_fail(3102);
        if (int rc = kbi_need_value(Zk)) return kbi_fail(rc);
        if (int rc = kbi_need_real(Zk)) return kbi_fail(rc);
        if (Zk->rows != T - s || Zk->cols < 1) return kbi_fail(3200);
        const int64_t p = static_cast<int64_t>(rng[k * 2]), q = static_cast<int64_t>(rng[k * 2 + 1]);
        const int64_t need = static_cast<int64_t>(U[static_cast<size_t>(k)].size() + V[static_cast<size_t>(k)].size()) + Zk->cols;
        if (q - p + 1 != need || p < 1 || q > nth) return kbi_fail(3200);
        for (const auto *lags : {&U[static_cast<size_t>(k)], &V[static_cast<size_t>(k)]})
            for (int64_t L : *lags)
                for (int64_t t = s; t < T; ++t)
                    if (!(c[t] > static_cast<double>(L)) && (t - L < 0 || t - L >= T)) return kbi_fail(3300);
    }
    for (int64_t k = 0; k < n; ++k) {
        const std::vector<int64_t> &Uk = U[static_cast<size_t>(k)], &Vk = V[static_cast<size_t>(k)];
        const KavuValue *Zk = static_cast<KavuValue *const *>(a[10]->data)[k];
        const int64_t p = static_cast<int64_t>(rng[k * 2]) - 1;
        const int64_t nu = static_cast<int64_t>(Uk.size()), nv = static_cast<int64_t>(Vk.size()), K = Zk->cols;
        std::vector<double> g(static_cast<size_t>(K));
        for (int64_t j = 0; j < K; ++j) g[static_cast<size_t>(j)] = kbi_real_flat(a[4], p + nu + nv + j);
        for (int64_t t = s; t < T; ++t) {
            double x = 0;
            for (int64_t j = 0; j < K; ++j) x += kbi_real_at(Zk, t - s, j) * g[static_cast<size_t>(j)];
            w[t] = x;
        }
        if (form[k] != 0)
            for (int64_t t = s; t < T; ++t) {
                if (w[t] > 709) return kbi_return_real(nargs, 1);
                w[t] = w[t] < -709 ? 0 : std::exp(w[t]);
            }
        for (int64_t t = s; t < T; ++t) {
            double x = w[t];
            for (int64_t l = 0; l < nu; ++l) {
                const int64_t L = Uk[static_cast<size_t>(l)];
                double al;
                if (c[t] > static_cast<double>(L)) {
                    al = E[k];
                } else {
                    const double r = e[(t - L) * n + k];
                    al = kbi_missing(r) ? MATH_MISSING : r * r;
                }
                x += kbi_real_flat(a[4], p + l) * al;
            }
            for (int64_t l = 0; l < nv; ++l) {
                const int64_t L = Vk[static_cast<size_t>(l)];
                const double bl = c[t] > static_cast<double>(L) ? E[k] : h[(t - L) * n + k];
                x += kbi_real_flat(a[4], p + nu + l) * bl;
            }
            h[t * n + k] = x;
            z[t * n + k] = x < 0 ? MATH_MISSING : e[t * n + k] / std::sqrt(x);
        }
    }
    kbi_return_real(nargs, 0);
}

// The arguments the three likelihoods share: n, T, s, h, z and ll.
int mg_common(KavuValue *nv, KavuValue *Tv, KavuValue *sv, KavuValue *h, KavuValue *z, int64_t *n, int64_t *T,
              int64_t *s)
{
    for (KavuValue *v : {nv, Tv, sv})
        if (int rc = mg_scalar(v)) return rc;
    *n = mg_whole(nv);
    *T = mg_whole(Tv);
    *s = mg_whole(sv);
    if (*n < 1 || *T < 0 || *s < 0 || *s > *T) return 3300;
    if (int rc = mg_matrix(h, *T, *n)) return rc;
    return mg_matrix(z, *T, *n);
}

int mg_ll_arg(const KavuValue *ll, int64_t rows)
{
    if (int rc = kbi_need_value(ll)) return rc;
    if (int rc = kbi_need_real(ll)) return rc;
    if (ll->cols != 1) return 3201;
    if (int rc = kbi_need_array(ll)) return rc;
    return ll->rows == rows ? 0 : 3200;
}

// theta holds the n (n - 1) / 2 correlations from position pos on.
int mg_theta(const KavuValue *theta, const KavuValue *posv, int64_t n, int64_t *pos)
{
    if (int rc = mg_vector(theta)) return rc;
    if (int rc = mg_scalar(posv)) return rc;
    *pos = mg_whole(posv);
    if (*pos < 0) return 3300;
    return *pos + n * (n - 1) / 2 <= theta->rows * theta->cols ? 0 : 3200;
}

void kbi_mgarch_ll_ccc_u(int32_t nargs, int32_t)
{
    kv_vm.running_builtin = "_mgarch_ll_ccc_u()";
    KavuValue *a[13];
    for (int i = 1; i <= 12; ++i) a[i] = kv_arg(nargs, i);
    if (int rc = mg_scalar(a[1])) return kbi_fail(rc);
    int64_t n, T, s, pos;
    if (int rc = mg_vector(a[2])) return kbi_fail(rc);
    if (int rc = mg_scalar(a[3])) return kbi_fail(rc);
    if (int rc = mg_common(a[4], a[5], a[6], a[7], a[8], &n, &T, &s)) return kbi_fail(rc);
    if (int rc = mg_matrix(a[9], n, n)) return kbi_fail(rc);
    for (int i : {10, 11})
        if (int rc = mg_scalar(a[i])) return kbi_fail(rc);
    if (int rc = mg_ll_arg(a[12], T - s)) return kbi_fail(rc);
    const bool from_theta = mg_whole(a[1]) == 0 || n < 2;
    if (from_theta)
        if (int rc = mg_theta(a[2], a[3], n, &pos)) return kbi_fail(rc);
    double *R = dat(a[9]), *ll = dat(a[12]);
    const double *h = dat(a[7]), *z = dat(a[8]);
    std::vector<double> y(static_cast<size_t>(n));
    if (from_theta) {
        mg_fill_corr(n, a[2], pos, R);
    } else {
        mg_sample_corr(n, z, s, T, R);
        mg_to_corr(n, R);
    }
    mg_dist dist;
    dist.init(kbi_scalar_value(a[10]), kbi_scalar_value(a[11]), n);
    mg_cholesky(n, R);
    for (int64_t t = s; t < T; ++t) ll[t - s] = mg_row_ll(n, R, z + t * n, h + t * n, dist, y.data());
    kbi_return_real(nargs, 0);
}

// The fixed inputs of the DCC recursion.
struct mg_dcc_in {
    const double *z, *h, *Rb;
    double l1, l2;
    bool adjusted;
    const mg_dist *dist;
};

// The DCC rows s .. T - 1 from the starting Q; N as for mg_row_ll_n.
// work holds 3 n doubles.
template <int N>
void mg_dcc_rows(const mg_dcc_in &in, int64_t nd, int64_t s, int64_t T, double *Rt, double *Q, double *ll,
                 double *work)
{
    const int64_t n = N > 0 ? N : nd;
    const double *z = in.z, *h = in.h, *Rb = in.Rb;
    const double l1 = in.l1, l2 = in.l2;
    double *x = work, *d = work + n, *y = work + 2 * n;
    for (int64_t t = s; t < T; ++t) {
        for (int64_t i = 0; i < n; ++i) x[i] = z[(t - 1) * n + i] * (in.adjusted ? std::sqrt(Q[i * n + i]) : 1.0);
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j)
                Q[i * n + j] = (1 - l1 - l2) * Rb[i * n + j] + l2 * Q[i * n + j] + l1 * x[i] * x[j];
        for (int64_t i = 0; i < n; ++i) d[i] = Q[i * n + i] >= 0 ? std::sqrt(Q[i * n + i]) : MATH_MISSING;
        // The factorisation reads the lower triangle only.
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j <= i; ++j) Rt[i * n + j] = Q[i * n + j] / (d[i] * d[j]);
        mg_cholesky(n, Rt);
        ll[t - s] = mg_row_ll_n<N>(n, Rt, z + t * n, h + t * n, *in.dist, y);
    }
}

void kbi_mgarch_ll_dcc_u(int32_t nargs, int32_t)
{
    kv_vm.running_builtin = "_mgarch_ll_dcc_u()";
    KavuValue *a[17];
    for (int i = 1; i <= 16; ++i) a[i] = kv_arg(nargs, i);
    int64_t n, T, s, pos;
    if (int rc = mg_vector(a[1])) return kbi_fail(rc);
    if (int rc = mg_scalar(a[2])) return kbi_fail(rc);
    if (int rc = mg_common(a[3], a[4], a[5], a[6], a[7], &n, &T, &s)) return kbi_fail(rc);
    for (int i : {8, 9, 10})
        if (int rc = mg_matrix(a[i], n, n)) return kbi_fail(rc);
    for (int i : {11, 12, 13, 14, 15})
        if (int rc = mg_scalar(a[i])) return kbi_fail(rc);
    if (int rc = mg_ll_arg(a[16], T - s)) return kbi_fail(rc);
    if (int rc = mg_theta(a[1], a[2], n, &pos)) return kbi_fail(rc);
    // The recursion reads the row before each estimation row.
    if (n >= 2 && s < 1 && T > s) return kbi_fail(3300);
    const double *h = dat(a[6]), *z = dat(a[7]);
    double *Rb = dat(a[8]), *Rt = dat(a[9]), *Q = dat(a[10]), *ll = dat(a[16]);
    const double l1 = kbi_scalar_value(a[11]), l2 = kbi_scalar_value(a[12]);
    const bool adjusted = mg_whole(a[15]) != 0;
    mg_dist dist;
    dist.init(kbi_scalar_value(a[13]), kbi_scalar_value(a[14]), n);
    if (n < 2) {
        for (int64_t t = s; t < T; ++t) {
            const double q = z[t] * z[t];
            ll[t - s] = dist.ll(q, kv_kern_sum_log(1, h + t, 1), 0);
        }
        return kbi_return_real(nargs, 0);
    }
    mg_fill_corr(n, a[1], pos, Rb);
    std::vector<double> S(static_cast<size_t>(n * n), 0.0), work(static_cast<size_t>(3 * n));
    for (int64_t t = s; t < T; ++t)
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) S[static_cast<size_t>(i * n + j)] += z[t * n + i] * z[t * n + j];
    for (int64_t i = 0; i < n * n; ++i)
        Q[i] = (l1 / (1 - l2)) * S[static_cast<size_t>(i)] + ((1 - l1 - l2) / (1 - l2)) * Rb[i];
    const mg_dcc_in in{z, h, Rb, l1, l2, adjusted, &dist};
    switch (n) {
    case 2: mg_dcc_rows<2>(in, n, s, T, Rt, Q, ll, work.data()); break;
    case 3: mg_dcc_rows<3>(in, n, s, T, Rt, Q, ll, work.data()); break;
    case 4: mg_dcc_rows<4>(in, n, s, T, Rt, Q, ll, work.data()); break;
    default: mg_dcc_rows<0>(in, n, s, T, Rt, Q, ll, work.data()); break;
    }
    kbi_return_real(nargs, 0);
}

void kbi_mgarch_ll_vcc_u(int32_t nargs, int32_t)
{
    kv_vm.running_builtin = "_mgarch_ll_vcc_u()";
    KavuValue *a[16];
    for (int i = 1; i <= 15; ++i) a[i] = kv_arg(nargs, i);
    int64_t n, T, s;
    if (int rc = mg_vector(a[1])) return kbi_fail(rc);
    if (int rc = mg_scalar(a[2])) return kbi_fail(rc);
    if (int rc = mg_common(a[3], a[4], a[5], a[6], a[7], &n, &T, &s)) return kbi_fail(rc);
    for (int i : {8, 9, 10})
        if (int rc = mg_matrix(a[i], n, n)) return kbi_fail(rc);
    for (int i : {11, 12, 13, 14})
        if (int rc = mg_scalar(a[i])) return kbi_fail(rc);
    if (int rc = mg_ll_arg(a[15], T - s)) return kbi_fail(rc);
    const double *h = dat(a[6]), *z = dat(a[7]), *Rb = dat(a[8]);
    double *Rt = dat(a[9]), *Psi = dat(a[10]), *ll = dat(a[15]);
    const double l1 = kbi_scalar_value(a[11]), l2 = kbi_scalar_value(a[12]);
    mg_dist dist;
    dist.init(kbi_scalar_value(a[13]), kbi_scalar_value(a[14]), n);
    if (n < 2) {
        for (int64_t t = s; t < T; ++t) ll[t - s] = dist.ll(z[t] * z[t], kv_kern_sum_log(1, h + t, 1), 0);
        return kbi_return_real(nargs, 0);
    }
    const int64_t m = s;
    std::vector<double> L(static_cast<size_t>(n * n)), y(static_cast<size_t>(n));
    for (int64_t t = s; t < T; ++t) {
        for (int64_t i = 0; i < n * n; ++i) Rt[i] = (1 - l1 - l2) * Rb[i] + l1 * Psi[i] + l2 * Rt[i];
        std::copy(Rt, Rt + n * n, L.begin());
        mg_cholesky(n, L.data());
        ll[t - s] = mg_row_ll(n, L.data(), z + t * n, h + t * n, dist, y.data());
        // From row 2m on, Psi is the correlation of the last m rows; in every
        // row it is turned into a correlation matrix, which leaves one as it is.
        if (t >= 2 * m && m >= 1) mg_sample_corr(n, z, t - m + 1, t + 1, Psi);
        mg_to_corr(n, Psi);
    }
    kbi_return_real(nargs, 0);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mgarch[] = {
    {"_mgarch_loop_u", kbi_mgarch_loop_u, 15, 15},
    {"_mgarch_ll_ccc_u", kbi_mgarch_ll_ccc_u, 12, 12},
    {"_mgarch_ll_dcc_u", kbi_mgarch_ll_dcc_u, 16, 16},
    {"_mgarch_ll_vcc_u", kbi_mgarch_ll_vcc_u, 15, 15},
    {nullptr, nullptr},
};

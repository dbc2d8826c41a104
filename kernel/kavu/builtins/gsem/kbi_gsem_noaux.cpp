// Per-observation log-likelihood contributions, with their first and second
// derivatives with respect to the linear predictor (and, separately, the
// third and fourth, __gsem_eval_noaux_lap()), of the families without
// an auxiliary parameter (__gsem_eval_noaux()): bernoulli and binomial under
// the cloglog, logit and probit links, poisson (optionally left-truncated)
// and exponential survival in its hazard and accelerated-time forms.
//
// Each observation sets its contribution to "." first; a value the family
// needs that cannot be computed (an overflowing exponential, a count
// outside 0..trials, a missing normal probability, a vanishing truncation
// probability) ends the slice there, leaving that row "." and the later
// rows of the slice as passed.
#include <cmath>

#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double GSEM_SQRT_2PI = 2.5066282746310007;

struct gsem_nx_job {
    int code, order;
    const double *sel, *y, *xb, *trials, *off;
    int64_t ycols;
    double *ll, *d1, *d2;
};

enum gsem_nx_outcome { NX_VALUE, NX_ZERO, NX_STOP };

// The bound rule of the logit and probit links: an eta beyond +-B whose
// sign points to the observed outcome gives a zero contribution; otherwise
// eta is pulled back to the bound.
bool gsem_nx_bound(double *eta, double B, double y, double lim_hi)
{
    if (!(*eta < -B || *eta > B)) return false;
    const double L = *eta >= 0 ? lim_hi : 0.0;
    if (y == L) return true;
    *eta = L != 0 ? B : -B;
    return false;
}

// ln p of a probability p = 1 - S: ln(1 - S) keeps its digits when p is
// near 1, ln p when p is small.
double gsem_lnp(double p, double S) { return p < 0.5 ? std::log(p) : std::log1p(-S); }

double gsem_phi(double x) { return gsem_exp(-x * x / 2) / GSEM_SQRT_2PI; }

gsem_nx_outcome gsem_nx_one(const gsem_nx_job &j, int64_t t, double eta, double *ll, double *g, double *h)
{
    const double *yr = j.y + t * j.ycols;
    const double y = yr[0];
    switch (j.code) {
    case 1: {  // bernoulli cloglog
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return NX_STOP;
        if (y == 0) {
            *ll = *g = *h = -mu;
            return NX_VALUE;
        }
        // p = 1 - S without the cancellation of 1 - S for a small mu.
        const double S = gsem_exp(-mu), p = -std::expm1(-mu);
        if (!(p > 0)) {
            *ll = *g = *h = gsem_missing;
            return NX_VALUE;
        }
        *ll = gsem_lnp(p, S);
        *g = S * mu / p;
        *h = S * mu * (1 - mu) / p - *g * *g;
        return NX_VALUE;
    }
    case 2: {  // bernoulli logit
        const bool success = y != 0;
        if (gsem_nx_bound(&eta, 18, success ? 1.0 : 0.0, 1.0)) return NX_ZERO;
        // q as 1 / (1 + e) rather than 1 - p, which cancels for a large eta.
        const double e = gsem_exp(eta), p = e / (1 + e), q = 1 / (1 + e);
        *ll = gsem_log_invlogit(success ? eta : -eta);
        *g = success ? q : -p;
        *h = -p * q;
        return NX_VALUE;
    }
    case 3: {  // bernoulli probit
        const bool success = y != 0;
        if (gsem_nx_bound(&eta, 6, success ? 1.0 : 0.0, 1.0)) return NX_ZERO;
        const double s = success ? 1.0 : -1.0;
        const double P = normal_cdf(s * eta);
        if (gsem_is_missing(P)) return NX_STOP;
        const double lam = s * gsem_phi(eta) / P;
        // A P near 1 is taken as 1 - Phi(-x), whose logarithm keeps its digits.
        *ll = s * eta > 0 ? std::log1p(-normal_cdf(-s * eta)) : gsem_log(P);
        *g = lam;
        *h = -lam * (lam + eta);
        return NX_VALUE;
    }
    case 4: {  // binomial cloglog
        const double n = j.trials[t];
        if (y < 0 || y > n) return NX_STOP;
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return NX_STOP;
        if (y == 0) {
            *ll = *g = *h = -n * mu;
            return NX_VALUE;
        }
        // p = 1 - S without the cancellation of 1 - S for a small mu.
        const double S = gsem_exp(-mu), p = -std::expm1(-mu);
        if (!(p > 0)) {
            *ll = *g = *h = gsem_missing;
            return NX_VALUE;
        }
        const double a = S * mu / p, b = S * mu * (1 - mu) / p - a * a;
        const double f = n - y;
        *ll = y * gsem_lnp(p, S) - (f != 0 ? f * mu : 0.0);
        *g = y * a - (f != 0 ? f * mu : 0.0);
        *h = y * b - (f != 0 ? f * mu : 0.0);
        return NX_VALUE;
    }
    case 5: {  // binomial logit
        const double n = j.trials[t];
        if (gsem_nx_bound(&eta, 18, y, n)) return NX_ZERO;
        if (y < 0 || y > n) return NX_STOP;
        const double e = gsem_exp(eta), q = 1 / (1 + e), p = q * e;
        const double f = n - y;
        *ll = (y != 0 ? y * gsem_log_invlogit(eta) : 0.0) + (f != 0 ? f * gsem_log_invlogit(-eta) : 0.0);
        *g = y * q - f * p;
        *h = -n * p * q;
        return NX_VALUE;
    }
    case 6: {  // binomial probit
        const double n = j.trials[t];
        if (gsem_nx_bound(&eta, 6, y, n)) return NX_ZERO;
        if (y < 0 || y > n) return NX_STOP;
        const double P1 = normal_cdf(eta);
        if (gsem_is_missing(P1)) return NX_STOP;
        const double P0 = normal_cdf(-eta), ph = gsem_phi(eta);
        const double l1 = ph / P1, l0 = -ph / P0, f = n - y;
        const double lP1 = eta > 0 ? std::log1p(-P0) : gsem_log(P1);
        const double lP0 = eta < 0 ? std::log1p(-P1) : gsem_log(P0);
        *ll = (y != 0 ? y * lP1 : 0.0) + (f != 0 ? f * lP0 : 0.0);
        *g = y * l1 + f * l0;
        *h = -y * l1 * (l1 + eta) - f * l0 * (l0 + eta);
        return NX_VALUE;
    }
    case 7: {  // poisson, left-truncated with a second column
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return NX_STOP;
        double m = 0;
        if (j.ycols == 2) {
            const double tau = yr[1];
            if (tau >= 0 && !gsem_is_missing(tau)) m = tau + 1;
        }
        if (m == 0) {
            *ll = y * eta - mu;
            *g = y - mu;
            *h = -mu;
            return NX_VALUE;
        }
        const double P = bif_gammap(m, mu);
        if (gsem_is_missing(P) || P == 0) return NX_STOP;
        const double G = bif_dgammapdx(m, mu);
        if (gsem_is_missing(G)) return NX_STOP;
        const double v = mu * G / P;
        *ll = y * eta - mu - gsem_log(P);
        *g = y - mu - v;
        if (j.order >= 2) {
            const double w = mu * mu * bif_dgammapdxdx(m, mu) / P;
            *h = v * v - v - mu - w;
        }
        return NX_VALUE;
    }
    default: {  // 8, 9: exponential
        const double tt = yr[0], d = yr[2];
        double t0 = yr[1];
        if (!(t0 > 0) || gsem_is_missing(t0)) t0 = 0;
        const double hz = gsem_exp(j.code == 8 ? eta : -eta);
        if (gsem_is_missing(hz)) return NX_STOP;
        const double v = -(tt - t0) * hz;
        if (j.code == 8) {
            *ll = d * eta + v;
            *g = d + v;
        } else {
            *ll = v - d * eta;
            *g = -d - v;
        }
        *h = v;
        return NX_VALUE;
    }
    }
}

int gsem_nx_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_nx_job &j = *static_cast<const gsem_nx_job *>(p);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        j.ll[t] = gsem_missing;
        double ll = gsem_zero, g = gsem_zero, h = gsem_zero;
        if (j.sel[t] != 0) {
            const gsem_nx_outcome o = gsem_nx_one(j, t, j.xb[t] + j.off[t], &ll, &g, &h);
            if (o == NX_STOP) return 0;
        }
        j.ll[t] = ll;
        if (j.order >= 1) j.d1[t] = g;
        if (j.order >= 2) j.d2[t] = h;
    }
    return 0;
}

void kbi_gsem_eval_noaux(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_noaux()";
    const bool withn = n == 10;
    KavuValue *idv = kv_arg(n, 1), *kv = kv_arg(n, 2), *sel = kv_arg(n, 3), *y = kv_arg(n, 4), *xb = kv_arg(n, 5);
    KavuValue *tr = withn ? kv_arg(n, 6) : nullptr;
    const int o = withn ? 1 : 0;
    KavuValue *off = kv_arg(n, 6 + o), *ll = kv_arg(n, 7 + o), *d1 = kv_arg(n, 8 + o), *d2 = kv_arg(n, 9 + o);
    if (int rc = gsem_need_real_scalar(idv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    const int code = gsem_code_arg(gsem_scalar(idv));
    const double kx = gsem_scalar(kv);
    const int order = std::isnan(kx) || kx < 1 ? 0 : kx < 2 ? 1 : 2;
    // The response: one column, two for a truncated poisson, three for the
    // survival codes; checked as a real array whatever its width.
    if (kv_is_function(y)) return kbi_fail(3102);
    if (y->view) return kbi_fail(3103);
    if (code == 8 || code == 9) {
        if (y->cols != 3) return kbi_fail(3200);
    } else if (y->cols != 1 && !(code == 7 && y->cols == 2)) {
        return kbi_fail(3203);
    }
    if (y->eltype != KV_REAL) return kbi_fail(3253);
    const int64_t N = y->rows;
    KavuValue *cols[] = {sel, xb, tr, off, ll, order >= 1 ? d1 : nullptr, order >= 2 ? d2 : nullptr};
    for (KavuValue *c : cols) {
        if (!c) continue;
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    if (code < 1 || code > 9) return kbi_fail(3300);
    if (code >= 4 && code <= 6 && !tr) {
        kv_error_msg(3300, "binomial family requires denom argument");
        return;
    }
    kv_vm.error_word = 0;
    gsem_nx_job job{code,       order,      kv_real(sel), kv_real(y),
                    kv_real(xb), tr ? kv_real(tr) : nullptr, kv_real(off), y->cols,
                    kv_real(ll), order >= 1 ? kv_real(d1) : nullptr, order >= 2 ? kv_real(d2) : nullptr};
    gsem_parallel_rows(N, gsem_nx_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

// Third and fourth derivatives (__gsem_eval_noaux_lap()), for the Laplace
// approximation: one serial pass, the same guards and stops.
struct gsem_lap_out {
    double d3, d4;
};

// The third and fourth derivatives of ln p, p = 1 - E(-mu), mu = E(eta).
gsem_lap_out gsem_lap_cloglog(double mu, double S)
{
    const double p = -std::expm1(-mu);
    const double p1 = S * mu, p2 = p1 * (1 - mu), p3 = p2 * (1 - mu) - mu * p1;
    const double p4 = (1 - mu) * p3 - 2 * mu * p2 - mu * p1;
    const double D1 = p1 / p, D2 = p2 / p - D1 * D1;
    const double D3 = p3 / p - p2 * p1 / (p * p) - 2 * D1 * D2;
    const double D4 = p4 / p - 2 * p3 * p1 / (p * p) - p2 * p2 / (p * p) + 2 * p2 * p1 * p1 / (p * p * p) -
                      2 * D2 * D2 - 2 * D1 * D3;
    return {D3, D4};
}

// B3 and B4 of a probit term with sign s, or false when Phi is missing.
bool gsem_lap_probit(double eta, double s, gsem_lap_out *o)
{
    const double P = normal_cdf(s * eta);
    if (gsem_is_missing(P)) return false;
    const double lam = s * gsem_phi(eta) / P, A = -lam * (lam + eta);
    const double B3 = -lam - A * eta - 2 * lam * A;
    o->d3 = B3;
    o->d4 = -2 * A - B3 * eta - 2 * A * A - 2 * lam * B3;
    return true;
}

// false to stop the pass.
bool gsem_lap_one(const gsem_nx_job &j, int64_t t, double eta, gsem_lap_out *o)
{
    const double *yr = j.y + t * j.ycols;
    const double y = yr[0];
    switch (j.code) {
    case 1:
    case 4: {
        const double n = j.code == 4 ? j.trials[t] : 1.0;
        if (j.code == 4 && (y < 0 || y > n)) return false;
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return false;
        if (y == 0) {
            o->d3 = o->d4 = -n * mu;
            return true;
        }
        if (!(mu > 0)) {  // p = 0: ln p and its derivatives do not exist
            o->d3 = o->d4 = gsem_missing;
            return true;
        }
        const double S = gsem_exp(-mu);
        const gsem_lap_out D = gsem_lap_cloglog(mu, S);
        const double yy = j.code == 4 ? y : 1.0, f = j.code == 4 ? n - y : 0.0;
        o->d3 = yy * D.d3 - (f != 0 ? f * mu : 0.0);
        o->d4 = yy * D.d4 - (f != 0 ? f * mu : 0.0);
        return true;
    }
    case 2:
    case 5: {
        const double n = j.code == 5 ? j.trials[t] : 1.0;
        const double yo = j.code == 5 ? y : (y != 0 ? 1.0 : 0.0);
        if (gsem_nx_bound(&eta, 18, yo, n)) {
            o->d3 = o->d4 = gsem_zero;
            return true;
        }
        // q as 1 / (1 + e) rather than 1 - p, which cancels for a large eta.
        const double e = gsem_exp(eta), p = e / (1 + e), q = 1 / (1 + e), g = p * q, h = g * (q - p);
        o->d3 = -h * n;
        o->d4 = -(h - 2 * g * g - 2 * p * h) * n;
        return true;
    }
    case 3: {
        const bool success = y != 0;
        if (gsem_nx_bound(&eta, 6, success ? 1.0 : 0.0, 1.0)) {
            o->d3 = o->d4 = gsem_zero;
            return true;
        }
        return gsem_lap_probit(eta, success ? 1.0 : -1.0, o);
    }
    case 6: {
        const double n = j.trials[t];
        if (gsem_nx_bound(&eta, 6, y, n)) {
            o->d3 = o->d4 = gsem_zero;
            return true;
        }
        if (y < 0 || y > n) return false;
        gsem_lap_out a{0, 0}, b{0, 0};
        if (!gsem_lap_probit(eta, 1.0, &a) || !gsem_lap_probit(eta, -1.0, &b)) return false;
        const double f = n - y;
        o->d3 = (y != 0 ? y * a.d3 : 0.0) + (f != 0 ? f * b.d3 : 0.0);
        o->d4 = (y != 0 ? y * a.d4 : 0.0) + (f != 0 ? f * b.d4 : 0.0);
        return true;
    }
    case 7: {
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return false;
        o->d3 = o->d4 = -mu;
        return true;
    }
    default: {  // 8, 9
        double t0 = yr[1];
        if (!(t0 > 0) || gsem_is_missing(t0)) t0 = 0;
        const double hz = gsem_exp(j.code == 8 ? eta : -eta);
        if (gsem_is_missing(hz)) return false;
        const double l = (yr[0] - t0) * hz;
        o->d3 = j.code == 8 ? -l : l;
        o->d4 = -l;
        return true;
    }
    }
}

void kbi_gsem_eval_noaux_lap(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_noaux_lap()";
    const bool withn = n == 8;
    KavuValue *idv = kv_arg(n, 1), *sel = kv_arg(n, 2), *y = kv_arg(n, 3), *xb = kv_arg(n, 4);
    KavuValue *tr = withn ? kv_arg(n, 5) : nullptr;
    const int o = withn ? 1 : 0;
    KavuValue *off = kv_arg(n, 5 + o), *d3 = kv_arg(n, 6 + o), *d4 = kv_arg(n, 7 + o);
    if (int rc = gsem_need_real_scalar(idv)) return kbi_fail(rc);
    const int code = gsem_code_arg(gsem_scalar(idv));
    if (kv_is_function(y)) return kbi_fail(3102);
    if (y->view) return kbi_fail(3103);
    if (code == 8 || code == 9) {
        if (y->cols != 3) return kbi_fail(3200);
    } else if (y->cols != 1) {
        return kbi_fail(3203);
    }
    if (y->eltype != KV_REAL) return kbi_fail(3253);
    const int64_t N = y->rows;
    for (KavuValue *c : {sel, xb, tr, off, d3, d4}) {
        if (!c) continue;
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    if (code < 1 || code > 9) return kbi_fail(3300);
    if (code >= 4 && code <= 6 && !tr) {
        kv_error_msg(3300, "binomial family requires denom argument");
        return;
    }
    const gsem_nx_job j{code,        2,           kv_real(sel), kv_real(y), kv_real(xb), tr ? kv_real(tr) : nullptr,
                        kv_real(off), y->cols,    nullptr,      nullptr,    nullptr};
    double *D3 = kv_real(d3), *D4 = kv_real(d4);
    for (int64_t t = 0; t < N; ++t) {
        D3[t] = D4[t] = gsem_missing;
        if (interp_poll_break(winpoll.pollrate[0])) break;
        gsem_lap_out r{gsem_zero, gsem_zero};
        if (j.sel[t] != 0 && !gsem_lap_one(j, t, j.xb[t] + j.off[t], &r)) break;
        D3[t] = r.d3;
        D4[t] = r.d4;
    }
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_noaux[] = {
    {"__gsem_eval_noaux", kbi_gsem_eval_noaux, 9, 10},
    {"__gsem_eval_noaux_lap", kbi_gsem_eval_noaux_lap, 7, 8},
    {nullptr, nullptr},
};

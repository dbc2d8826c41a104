// Per-observation log-likelihood contributions of the families with one
// auxiliary parameter c (__gsem_eval_scale(); __gsem_Aeval_scale() with the
// eta derivatives only; __gsem_eval_scale_aw() for the gaussian whose
// variance c is divided by a weight per observation), with the derivatives
// with respect to eta and c: g = (d/d eta, d/dc), H = (d2/d eta2, d2/d eta dc,
// d2/dc2). Gaussian with censoring and truncation, gaussian with the log
// link, the two negative binomials, beta under three links, the 3pl model,
// and the survival families gamma, weibull, lognormal and loglogistic with
// right censoring and delayed entry. The contributions include their
// constant terms.
//
// A slice writes "." into the first contribution it owns and returns when c,
// or a constant derived from it, cannot be computed; otherwise each
// observation is computed as in __gsem_eval_noaux(), a value that cannot be
// computed ending the slice there.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

constexpr double GSEM_SQRT_2PI = 2.5066282746310007;
constexpr double GSEM_LN_2PI = 1.8378770664093453;

double sc_phi(double x) { return gsem_exp(-x * x / 2) / GSEM_SQRT_2PI; }

struct gsem_sc_job {
    int code, order;
    bool eta_only;     // only d/d eta and d2/d eta2 are asked for
    const double *w;   // weights dividing the variance (gaussian only), or null
    const double *sel, *y, *xb, *off;
    int64_t ycols;
    double c;
    double *ll, *g, *H;
};

// Constants of a family derived from c, formed once per slice.
struct gsem_sc_const {
    double a = 0, b = 0, d = 0, e = 0, f = 0, k = 0, l = 0, m = 0;
};

// The six values of one observation: ll, g (2), H (3).
struct gsem_sc_val {
    double v[6] = {0, 0, 0, 0, 0, 0};
};

enum gsem_sc_outcome { SC_VALUE, SC_STOP };

// The probability Phi(z) of one end of a gaussian interval, z = (B - mu) /
// sigma, and its derivatives in mu and s2.
struct gsem_gauss_end {
    double a, b, a2, ab, b2;
};

gsem_gauss_end sc_gauss_end(double z, double sigma, double s2)
{
    const double f = sc_phi(z);
    const double t = z / (2 * s2);
    return {-f / sigma, -f * t, -z * f / s2, (-z * f) * (-1 / sigma) * (-t) + f / (2 * sigma * s2),
            f * 3 * z / (4 * s2 * s2) + (-z * f) * t * t};
}

// Probability of [lo, hi] (either end missing for an open end) and its
// derivative pieces; above z_lo = 6 the upper tails are differenced, so
// that a far right interval keeps its digits and its upper bound. *Q is
// 1 - K from the two outer tails, so that ln K keeps its digits near 1.
double sc_gauss_interval(double lo, double hi, double mu, double sigma, double s2, gsem_gauss_end *p, double *Q)
{
    *p = {0, 0, 0, 0, 0};
    const bool has_hi = !gsem_is_missing(hi), has_lo = !gsem_is_missing(lo);
    double K = 1, zh = 0;
    *Q = 0;
    if (has_hi) {
        zh = (hi - mu) / sigma;
        K = normal_cdf(zh);
        *Q = normal_cdf(-zh);
        *p = sc_gauss_end(zh, sigma, s2);
    }
    if (has_lo) {
        const double zl = (lo - mu) / sigma;
        if (zl > 6) K = normal_cdf(-zl) - (has_hi ? normal_cdf(-zh) : 0.0);
        else K -= normal_cdf(zl);
        *Q += normal_cdf(zl);
        const gsem_gauss_end q = sc_gauss_end(zl, sigma, s2);
        p->a -= q.a, p->b -= q.b, p->a2 -= q.a2, p->ab -= q.ab, p->b2 -= q.b2;
    }
    return K;
}

// ln K and its normalised derivatives, added with sign s.
void sc_gauss_add(gsem_sc_val *o, double K, double Q, const gsem_gauss_end &p, double s)
{
    const double ga = p.a / K, gb = p.b / K;
    o->v[0] += s * gsem_log_prob(K, Q);
    o->v[1] += s * ga, o->v[2] += s * gb;
    o->v[3] += s * (p.a2 / K - ga * ga);
    o->v[4] += s * (p.ab / K - gb * ga);
    o->v[5] += s * (p.b2 / K - gb * gb);
}

// The gaussian with censoring and truncation at mean mu and variance s2
// (ln s2 and sigma given): responses lo, hi, tl, tu.
void sc_gauss_cens(const double *yr, double mu, double s2, double lns2, double sigma, gsem_sc_val *o)
{
    double *v = o->v;
    const double lo = yr[0], hi = yr[1], tl = yr[2], tu = yr[3];
    if (lo == hi) {
        const double r = lo - mu;
        v[0] = -0.5 * (r * r / s2 + GSEM_LN_2PI + lns2);
        v[1] = r / s2, v[2] = -0.5 * (1 / s2 - r * r / (s2 * s2));
        v[3] = -1 / s2, v[4] = -r / (s2 * s2), v[5] = -0.5 * (2 * r * r / (s2 * s2 * s2) - 1 / (s2 * s2));
    } else {
        gsem_gauss_end p;
        double Q;
        const double K =
            sc_gauss_interval(gsem_is_missing(lo) ? tl : lo, gsem_is_missing(hi) ? tu : hi, mu, sigma, s2, &p, &Q);
        if (K == 0) {  // no probability: nothing here is meaningful
            for (double &x : o->v) x = gsem_missing;
            return;
        }
        sc_gauss_add(o, K, Q, p, 1);
    }
    if (!gsem_is_missing(tl) || !gsem_is_missing(tu)) {
        gsem_gauss_end p;
        double Q;
        const double J = sc_gauss_interval(tl, tu, mu, sigma, s2, &p, &Q);
        if (J != 0) sc_gauss_add(o, J, Q, p, -1);
    }
}

// false when c gives no usable constants.
bool sc_constants(const gsem_sc_job &j, gsem_sc_const *k)
{
    const double c = j.c;
    if (gsem_is_missing(c)) return false;
    switch (j.code) {
    case 10:
        if (c == 0) {
            k->k = 1, k->a = 0;
        } else {
            k->k = gsem_exp(-2 * c);
            if (gsem_is_missing(k->k)) return false;
            const double lg = bif_lngamma(k->k);
            if (gsem_is_missing(lg)) return false;
            k->a = -2 * c * k->k - lg;
        }
        if (j.order >= 1 && !j.eta_only) {
            const double kap = k->k, k1 = -2 * kap, k2 = 4 * kap;
            const double ps = bif_digamma(kap), ps1 = bif_trigamma(kap);
            k->b = 4 * c * kap - 2 * kap + 2 * kap * ps;
            k->d = -8 * c * kap + 8 * kap - ps1 * k1 * k1 - ps * k2;
        }
        return true;
    case 11:
    case 12:
        if (!(c > 0)) return false;
        k->l = std::log(c), k->k = std::sqrt(c);
        return j.eta_only || !gsem_is_missing(1 / (c * c * c));
    case 13:
        k->m = gsem_exp(-c);  // 1 / alpha; a missing one shows in lnGamma(y + m)
        k->a = gsem_exp(c);
        return true;
    case 14:
        k->d = gsem_exp(c);
        if (gsem_is_missing(k->d)) return false;
        k->l = std::log1p(k->d);
        return true;
    case 15:
    case 16:
    case 17:
        k->k = gsem_exp(c);
        return !gsem_is_missing(k->k);
    case 18:
        k->k = gsem_exp(c);
        return !gsem_is_missing(k->k) && k->k != 0;
    case 19:
    case 20:
    case 21: {
        const double ph = gsem_exp(c);
        if (gsem_is_missing(ph) || gsem_is_missing(ph * ph)) return false;
        k->k = ph;
        k->a = bif_lngamma(ph), k->b = bif_digamma(ph), k->d = bif_trigamma(ph);
        if (gsem_is_missing(k->a)) return false;
        return j.eta_only || (!gsem_is_missing(k->b) && !gsem_is_missing(k->d));
    }
    case 22:
        if (c == 1) return false;
        k->k = c;
        return true;
    default:  // 23
        k->k = bif_invlogit(c);
        return !gsem_is_missing(k->k);
    }
}

// The exit and entry terms of the gamma's survivor function at x (kappa
// fixed): ln S, K, M and the three second-order terms; false to stop.
bool sc_gamma_surv(double kap, double x, double v[6], int order)
{
    const double S = bif_gammaptail(kap, x);
    if (gsem_is_missing(S)) return false;
    const double lS = gsem_log_prob(S, bif_gammap(kap, x));
    if (gsem_is_missing(lS)) return false;
    v[0] = lS;
    if (order < 1) return true;
    const double Px = bif_dgammapdx(kap, x), Pa = bif_dgammapda(kap, x);
    if (gsem_is_missing(Px) || gsem_is_missing(Pa)) return false;
    const double K = x * Px / S, M = 2 * kap * Pa / S + 2 * K;
    v[1] = K, v[2] = M;
    if (order < 2) return true;
    const double Pxx = bif_dgammapdxdx(kap, x), Pax = bif_dgammapdadx(kap, x), Paa = bif_dgammapdada(kap, x);
    v[3] = -K - Pxx * x * x / S - K * K;
    v[4] = -M * K - (2 / S) * (x * Px + kap * x * Pax + x * x * Pxx);
    v[5] = -(4 / S) * (2 * kap * x * Pax + x * Px + x * x * Pxx + kap * Pa + kap * kap * Paa) - M * M;
    return true;
}

// The differences lnGamma(y + m) - lnGamma(m), psi(y + m) - psi(m) and
// psi'(m) - psi'(y + m) of the negative binomials. For m far above the
// count y the functions' values nearly cancel; a whole count up to 1000 takes
// them as sums over the y factors of Gamma(y + m) / Gamma(m) instead.
struct sc_gamma_diff {
    double lg = 0, ps = 0, tg = 0;
};

// false when a lnGamma value is missing (the caller stops).
bool sc_gamma_ratio(double y, double m, sc_gamma_diff *d)
{
    if (y >= 0 && y <= 1000 && y == std::trunc(y) && m > 0 && !gsem_is_missing(m)) {
        for (int k = 0; k < static_cast<int>(y); ++k) {
            const double t = m + k;
            d->lg += std::log(t), d->ps += 1 / t, d->tg += 1 / (t * t);
        }
        return true;
    }
    const double L1 = bif_lngamma(y + m), L3 = bif_lngamma(m);
    if (gsem_is_missing(L1) || gsem_is_missing(L3)) return false;
    d->lg = L1 - L3;
    d->ps = bif_digamma(y + m) - bif_digamma(m);
    d->tg = bif_trigamma(m) - bif_trigamma(y + m);
    return true;
}

// ln S of the loglogistic at z with F = 1 - S; false to stop.
bool sc_llogis(double z, double *S, double *F, double *lS)
{
    const double e = gsem_exp(z);
    if (gsem_is_missing(e)) return false;
    *S = 1 / (1 + e);
    *F = *S * e;
    *lS = gsem_log_prob(*S, *F);
    return !gsem_is_missing(*lS);
}

gsem_sc_outcome sc_one(const gsem_sc_job &j, const gsem_sc_const &k, int64_t t, double eta, gsem_sc_val *o)
{
    const double *yr = j.y + t * j.ycols;
    double *v = o->v;
    const double c = j.c;
    if (gsem_is_missing(eta)) return SC_STOP;
    // The survival families share their response columns.
    double tt = 0, t0 = 0, L = 0;
    bool fail = false;
    if (j.code == 10 || (j.code >= 15 && j.code <= 18)) {
        tt = yr[0], t0 = yr[1], fail = yr[2] != 0;
        if (!(t0 > 0) || gsem_is_missing(t0)) t0 = 0;
        L = gsem_log(tt);
        if (gsem_is_missing(L)) return SC_STOP;
    }
    switch (j.code) {
    case 10: {
        const double kap = k.k, h = gsem_exp(-eta);
        if (gsem_is_missing(h)) return SC_STOP;
        if (fail) {
            const double u = tt * h, I = u + eta;
            v[0] = k.a - kap * I + (c == 0 ? 0.0 : (kap - 1) * L);
            v[1] = kap * (u - 1), v[2] = -2 * kap * L + 2 * kap * I + k.b;
            v[3] = -kap * u, v[4] = -2 * kap * (u - 1), v[5] = 4 * kap * L - 4 * kap * I + k.d;
        } else if (!sc_gamma_surv(kap, kap * tt * h, v, j.order)) {
            return SC_STOP;
        }
        if (t0 > 0) {
            double w[6] = {0, 0, 0, 0, 0, 0};
            if (!sc_gamma_surv(kap, kap * t0 * h, w, j.order)) return SC_STOP;
            for (int q = 0; q < 6; ++q) v[q] -= w[q];
        }
        return SC_VALUE;
    }
    case 11:
        sc_gauss_cens(yr, eta, c, k.l, k.k, o);
        return SC_VALUE;
    case 12: {
        const double s2 = c, mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return SC_STOP;
        const double r = yr[0] - mu;
        v[0] = -0.5 * (GSEM_LN_2PI + k.l + r * r / s2);
        v[1] = r * mu / s2, v[2] = -0.5 * (1 / s2 - r * r / (s2 * s2));
        v[3] = r * mu / s2 - mu * mu / s2, v[4] = -r * mu / (s2 * s2);
        v[5] = -0.5 * (2 * r * r / (s2 * s2 * s2) - 1 / (s2 * s2));
        return SC_VALUE;
    }
    case 13: {
        const double y = yr[0], m = k.m, alpha = k.a;
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return SC_STOP;
        // A missing m (alpha below the smallest double) stops here.
        if (gsem_is_missing(m)) return SC_STOP;
        sc_gamma_diff G;
        const double L2 = bif_lngamma(y + 1);
        if (!sc_gamma_ratio(y, m, &G) || gsem_is_missing(L2)) return SC_STOP;
        const double q = gsem_exp(eta + c);
        if (gsem_is_missing(q)) return SC_STOP;
        const double p = 1 / (1 + q), l1q = std::log1p(q);
        v[0] = G.lg - L2 - (y + m) * l1q + y * (eta + c);
        if (j.order >= 1) {
            const double r = y - mu, Q = m * (l1q - G.ps);
            v[1] = r * p, v[2] = Q + r * p;
            v[3] = -p * mu * (alpha * r * p + 1), v[4] = -alpha * p * p * mu * r;
            v[5] = p * mu * (1 - alpha * r * p) - (m * m * G.tg + Q);
        }
        return SC_VALUE;
    }
    case 14: {
        const double y = yr[0], delta = k.d, l = k.l;
        const double mu = gsem_exp(eta);
        if (gsem_is_missing(mu)) return SC_STOP;
        const double a = mu / delta;
        sc_gamma_diff G;
        const double L2 = bif_lngamma(1 + y);
        if (gsem_is_missing(a) || !sc_gamma_ratio(y, a, &G) || gsem_is_missing(L2)) return SC_STOP;
        v[0] = G.lg - L2 - (y + a) * l + y * c;
        if (j.order >= 1) {
            const double I = a * (G.ps - l);
            const double K = -a * a * G.tg + I, r = delta / (1 + delta);
            v[1] = I, v[2] = y - (y + a) * r - I;
            v[3] = K, v[4] = -K - a * r, v[5] = K - (y - (2 * delta + 1) * a) * delta / ((1 + delta) * (1 + delta));
        }
        return SC_VALUE;
    }
    case 15:
    case 16: {
        const bool aft = j.code == 16;
        const double p = k.k, d = yr[2];
        const double A = aft ? p * (L - eta) : p * L + eta, W = aft ? A : p * L;
        const double Ht = gsem_exp(A);
        if (gsem_is_missing(Ht)) return SC_STOP;
        const double C = fail ? (interp.version >= 1500 ? A + c - L : A + c) : 0.0;
        double H0 = 0, V = 0;
        if (t0 > 0) {
            const double L0 = gsem_log(t0);
            const double G = aft ? p * (L0 - eta) : p * L0 + eta;
            V = aft ? G : p * L0;
            H0 = gsem_exp(G);
            if (gsem_is_missing(H0)) return SC_STOP;
        }
        const double D = H0 - Ht, F = H0 * V - W * Ht;
        v[0] = H0 - Ht + C;
        v[1] = aft ? -(D + d) * p : D + d;
        v[2] = F + (fail ? 1 + W : 0.0);
        v[3] = aft ? p * p * D : D;
        v[4] = aft ? -(D + d + F) * p : F;
        v[5] = (1 + V) * V * H0 - (1 + W) * W * Ht + (fail ? W : 0.0);
        return SC_VALUE;
    }
    case 17: {
        const double sigma = k.k, z = (L - eta) / sigma;
        if (fail) {
            v[0] = -0.5 * GSEM_LN_2PI - L - c - z * z / 2;
            v[1] = z / sigma, v[2] = z * z - 1;
            v[3] = -1 / (sigma * sigma), v[4] = -2 * z / sigma, v[5] = -2 * z * z;
        } else {
            const double S = normal_cdf(-z);
            if (gsem_is_missing(S)) return SC_STOP;
            const double lS = gsem_log_prob(S, normal_cdf(z)), f = sc_phi(z);
            if (gsem_is_missing(lS) || gsem_is_missing(f)) return SC_STOP;
            const double K = f / (sigma * S), J = f * z / S;
            v[0] = lS, v[1] = K, v[2] = J;
            v[3] = K * z / sigma - K * K, v[4] = f * z * z / (S * sigma) - K - J * K;
            v[5] = f * z * (z * z - 1) / S - J * J;
        }
        if (t0 > 0) {
            const double z0 = (gsem_log(t0) - eta) / sigma;
            const double S0 = normal_cdf(-z0), f0 = sc_phi(z0);
            if (gsem_is_missing(S0) || gsem_is_missing(f0)) return SC_STOP;
            const double lS0 = gsem_log_prob(S0, normal_cdf(z0));
            if (gsem_is_missing(lS0)) return SC_STOP;
            const double N = f0 / (sigma * S0), O = f0 * z0 / S0;
            v[0] -= lS0, v[1] -= N, v[2] -= O;
            v[3] -= N * z0 / sigma - N * N, v[4] -= f0 * z0 * z0 / (S0 * sigma) - N - O * N;
            v[5] -= f0 * z0 * (z0 * z0 - 1) / S0 - O * O;
        }
        return SC_VALUE;
    }
    case 18: {
        const double gam = k.k, z = (L - eta) / gam;
        double S, F, lS;
        if (!sc_llogis(z, &S, &F, &lS)) return SC_STOP;
        const double m = fail ? 2 : 1;
        v[0] = m * lS + (fail ? z - L - c : 0.0);
        v[1] = m * F / gam - (fail ? 1 / gam : 0.0), v[2] = m * F * z - (fail ? 1 + z : 0.0);
        v[3] = -m * S * F / (gam * gam);
        v[4] = -(S * z + 1) * m * F / gam + (fail ? 1 / gam : 0.0);
        v[5] = -(S * z + 1) * m * F * z + (fail ? z : 0.0);
        if (t0 > 0) {
            const double z0 = (gsem_log(t0) - eta) / gam;
            double S0, F0, lS0;
            if (!sc_llogis(z0, &S0, &F0, &lS0)) return SC_STOP;
            v[0] -= lS0, v[1] -= F0 / gam, v[2] -= F0 * z0;
            v[3] += F0 * S0 / (gam * gam), v[4] += (S0 * z0 + 1) * F0 / gam, v[5] += (S0 * z0 + 1) * F0 * z0;
        }
        return SC_VALUE;
    }
    case 19:
    case 20:
    case 21: {
        const double y = yr[0];
        // The density lives on (0, 1): y outside it, and a mean of exactly
        // 0 or 1, stop like y <= 0.
        if (!(y > 0) || !(y < 1)) return SC_STOP;
        const double ly = std::log(y), l1y = std::log1p(-y);
        // The mean mu and 1 - mu are formed each on its own: phi - mu phi
        // cancels for a mean near 1 and lnGamma(b) would lose its digits.
        double mu, nu, m1, m2;
        if (j.code == 19) {
            const double D = gsem_exp(eta);
            if (gsem_is_missing(D)) return SC_STOP;
            const double S = gsem_exp(-D);
            mu = -std::expm1(-D), nu = S, m1 = S * D, m2 = m1 * (1 - D);
        } else if (j.code == 20) {
            const double e = gsem_exp(eta);
            if (gsem_is_missing(e)) return SC_STOP;
            mu = e / (1 + e), nu = 1 / (1 + e), m1 = mu * nu, m2 = m1 * (nu - mu);
        } else {
            mu = normal_cdf(eta);
            if (gsem_is_missing(mu)) return SC_STOP;
            nu = normal_cdf(-eta);
            m1 = sc_phi(eta), m2 = -eta * m1;
        }
        if (!(mu > 0) || !(nu > 0) || !(mu < 1)) return SC_STOP;
        const double ph = k.k, a = mu * ph, b = nu * ph;
        const double la = bif_lngamma(a), lb = bif_lngamma(b);
        if (gsem_is_missing(la) || gsem_is_missing(lb)) return SC_STOP;
        v[0] = k.a - la - lb + (a - 1) * ly + (b - 1) * l1y;
        if (j.order >= 1) {
            const double pa = bif_digamma(a), pb = bif_digamma(b), ta = bif_trigamma(a), tb = bif_trigamma(b);
            const double J = pb - pa + ly - l1y;
            v[1] = ph * J * m1;
            v[2] = ph * k.b - a * pa - b * pb + a * ly + b * l1y;
            v[3] = -ph * ph * (ta + tb) * m1 * m1 + ph * J * m2;
            v[4] = (b * tb - a * ta - pa + pb + ly - l1y) * ph * m1;
            v[5] = ph * ph * k.d + ph * k.b - a * a * ta - a * pa - b * b * tb - b * pb + a * ly + b * l1y;
        }
        return SC_VALUE;
    }
    default: {  // 22, 23: 3pl
        const double G = k.k;
        const bool success = yr[0] != 0;
        if (eta < -18 || eta > 18) {
            if ((eta >= 0) == success) return SC_VALUE;  // zeros
            eta = eta >= 0 ? 18 : -18;
        }
        const double p = bif_invlogit(eta);
        if (gsem_is_missing(p)) return SC_STOP;
        const double q = 1 / (1 + gsem_exp(eta));  // 1 - p without cancellation
        const double P1 = G + (1 - G) * p, P0 = (1 - G) * q;
        v[0] = success ? gsem_log_prob(P1, P0) : gsem_log_prob(P0, P1);
        if (j.code == 22) {
            const double s = (1 - G) * p * q, P = success ? P1 : P0, sg = success ? 1.0 : -1.0;
            v[1] = sg * s / P, v[2] = sg * q / P;
            v[3] = sg * s * (1 - 2 * p) / P - v[1] * v[1];
            v[4] = -sg * p * q / P - v[2] * v[1];
            v[5] = -v[2] * v[2];
        } else if (success) {
            const double s = (1 - G) * p * q;
            v[1] = s / P1, v[2] = G * (1 - G) * q / P1;
            v[3] = s * (1 - 2 * p) / P1 - v[1] * v[1];
            v[4] = -G * (1 - G) * p * q / P1 - (1 - G) * (1 - G) * G * p * q * q / (P1 * P1);
            v[5] = G * (1 - G) * (1 - 2 * G) * q / P1 - v[2] * v[2];
        } else {
            v[1] = -p, v[2] = -G;
            v[3] = -p * q, v[4] = 0, v[5] = -G * (1 - G);
        }
        return SC_VALUE;
    }
    }
}

// One weighted gaussian observation: variance v = c / w, derivatives in
// eta and, through dv/dc = 1 / w, in c. false to stop.
bool sc_weighted(const gsem_sc_job &j, const gsem_sc_const &k, int64_t t, double wt, double lw, gsem_sc_val *o)
{
    const double v = j.c / wt;
    if (gsem_is_missing(v) || !(v > 0)) return false;
    const double sd = std::sqrt(v);
    if (gsem_is_missing(1 / v) || gsem_is_missing(1 / (v * v)) || gsem_is_missing(1 / (v * v * v))) return false;
    const double eta = j.xb[t] + j.off[t];
    if (gsem_is_missing(eta)) return false;
    sc_gauss_cens(j.y + t * j.ycols, eta, v, k.l - lw, sd, o);
    o->v[2] /= wt;
    o->v[4] /= wt;
    o->v[5] /= wt * wt;
    return true;
}

int gsem_sc_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_sc_job &j = *static_cast<const gsem_sc_job *>(p);
    if (first >= end) return 0;
    j.ll[first] = gsem_missing;
    gsem_sc_const k;
    if (!sc_constants(j, &k)) return 0;
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        j.ll[t] = gsem_missing;
        gsem_sc_val o;
        if (j.w) {
            // The weight is examined before the selector.
            const double wt = j.w[t], lw = gsem_log(wt);
            if (gsem_is_missing(wt) || gsem_is_missing(lw)) return 0;
            if (j.sel[t] != 0 && !sc_weighted(j, k, t, wt, lw, &o)) return 0;
        } else if (j.sel[t] != 0 && sc_one(j, k, t, j.xb[t] + j.off[t], &o) == SC_STOP) {
            return 0;
        }
        j.ll[t] = o.v[0];
        if (j.eta_only) {
            if (j.order >= 1) j.g[t] = o.v[1];
            if (j.order >= 2) j.H[t] = o.v[3];
            continue;
        }
        if (j.order >= 1) j.g[2 * t] = o.v[1], j.g[2 * t + 1] = o.v[2];
        if (j.order >= 2) j.H[3 * t] = o.v[3], j.H[3 * t + 1] = o.v[4], j.H[3 * t + 2] = o.v[5];
    }
    return 0;
}

// g or H: a real array of n rows and w columns.
int sc_need_out(const KavuValue *v, int64_t n, int64_t w)
{
    if (int rc = gsem_need_real(v)) return rc;
    return v->rows == n && v->cols == w ? 0 : 3200;
}

// The three built-ins share their checks: `kind` 0 full, 1 eta only, 2
// weighted gaussian.
void sc_builtin(int32_t n, int kind)
{
    const int o = kind == 2 ? 1 : 0;
    KavuValue *idv = kv_arg(n, 1), *kv = kv_arg(n, 2), *sel = kv_arg(n, 3), *y = kv_arg(n, 4);
    KavuValue *xb = kv_arg(n, 5), *off = kv_arg(n, 6), *cv = kv_arg(n, 7), *wv = o ? kv_arg(n, 8) : nullptr;
    KavuValue *ll = kv_arg(n, 8 + o), *g = kv_arg(n, 9 + o), *H = kv_arg(n, 10 + o);
    if (int rc = gsem_need_real_scalar(idv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    const int code = gsem_code_arg(gsem_scalar(idv));
    const double kx = gsem_scalar(kv);
    const int order = std::isnan(kx) || kx < 1 ? 0 : kx < 2 ? 1 : 2;
    // The response, checked as a real array whatever its width.
    if (kv_is_function(y)) return kbi_fail(3102);
    if (y->view) return kbi_fail(3103);
    if (kind == 2 || code == 11) {
        if (y->cols != 4) return kbi_fail(3200);
    } else if (code == 10 || (code >= 15 && code <= 18)) {
        if (y->cols != 3) return kbi_fail(3200);
    } else if (y->cols != 1) {
        return kbi_fail(3203);
    }
    if (y->eltype != KV_REAL) return kbi_fail(3253);
    const int64_t N = y->rows;
    for (KavuValue *c : {sel, xb, off}) {
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    if (int rc = gsem_need_real_scalar(cv)) return kbi_fail(rc);
    for (KavuValue *c : {wv, ll}) {
        if (!c) continue;
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    if (kind == 1) {
        for (KavuValue *c : {order >= 1 ? g : nullptr, order >= 2 ? H : nullptr}) {
            if (!c) continue;
            if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
            if (c->rows != N) return kbi_fail(3200);
        }
    } else {
        if (order >= 1)
            if (int rc = sc_need_out(g, N, 2)) return kbi_fail(rc);
        if (order >= 2)
            if (int rc = sc_need_out(H, N, 3)) return kbi_fail(rc);
    }
    if (kind == 2 ? code != 11 : (code < 10 || code > 23)) return kbi_fail(3300);
    gsem_sc_job job{code,         order,          kind == 1,   wv ? kv_real(wv) : nullptr,
                    kv_real(sel), kv_real(y),     kv_real(xb), kv_real(off),
                    y->cols,      gsem_scalar(cv), kv_real(ll), order >= 1 ? kv_real(g) : nullptr,
                    order >= 2 ? kv_real(H) : nullptr};
    gsem_parallel_rows(N, gsem_sc_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_eval_scale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_scale()";
    sc_builtin(n, 0);
}

void kbi_gsem_Aeval_scale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_Aeval_scale()";
    sc_builtin(n, 1);
}

void kbi_gsem_eval_scale_aw(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_scale_aw()";
    sc_builtin(n, 2);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_scale[] = {
    {"__gsem_eval_scale", kbi_gsem_eval_scale, 10, 10},
    {"__gsem_Aeval_scale", kbi_gsem_Aeval_scale, 10, 10},
    {"__gsem_eval_scale_aw", kbi_gsem_eval_scale_aw, 11, 11},
    {nullptr, nullptr},
};

// Studentized range, Tukey and Dunnett distributions: Gauss-Legendre
// quadrature for the range, Gauss-Hermite and generalised Gauss-Laguerre
// for Dunnett, compensated sums throughout, and secant inverses that
// neither poll nor test Break.
#include "kernel/expr/mathfn/dist_srange.h"

#include <cmath>
#include <cstdint>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/dist_old.h"
#include "kernel/expr/mathfn/sf_common.h"
#include "kernel/interp/core/mem_block.h"

using namespace sf;

namespace {

bool is_int32(double v) { return v >= -2147483648.0 && v <= 2147483647.0 && v == std::trunc(v); }
// +inf counts as missing; -inf meets the range tests.
bool df_ok(double df) { return missing(df) || df >= 2; }

struct rules {
    double *a = nullptr, *b = nullptr;
    ~rules()
    {
        mem_free(a);
        mem_free(b);
    }
};

// The bisection that finishes a secant search which failed: [lo, hi]
// holds the root (P(lo) < p < P(hi)); when no point above the root is
// known yet, hi doubles from the larger of lo and 1 until it is. Ends when
// the bracket is narrower than 1e-10 of its upper end; "." when P stays
// at or below p up to 1e6 (a p that the quadrature cannot reach).
template <class P>
double bisect_root(P prob, double p, double lo, double hi)
{
    if (!(hi > lo)) {
        hi = std::fmax(lo, 1);
        for (;;) {
            hi *= 2;
            if (hi > 1e6) return DOT;
            const double f = prob(hi);
            if (missing(f)) return DOT;
            if (f > p) break;
            lo = hi;
        }
    }
    for (int i = 0; i < 200 && hi - lo > 1e-10 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double f = prob(mid);
        if (missing(f)) return DOT;
        (f > p ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

// The secant search shared by the inverses (P the probability of the
// branch), from x0 with the step step0 when P(x0) < 0.1. In a flat tail
// the secant can overshoot to the floor 0 and settle there, or wander for
// its 50 steps; the points it evaluates also bracket the root (P(0) = 0),
// so a result whose probability misses p by more than 1e-3 of the nearer
// tail, a step out of the range, or no convergence, is finished by
// bisection on that bracket.
template <class P>
double secant(P prob, double x0, double p, double step0)
{
    double lo = 0, hi = -1;  // P(lo) < p; P(hi) > p once hi > lo
    auto note = [&](double x, double f) {
        if (f < p) {
            if (x > lo) lo = x;
        } else if (f > p && (hi < 0 || x < hi)) {
            hi = x;
        }
    };
    double f0 = prob(x0);
    if (missing(f0)) return DOT;
    note(x0, f0);
    if (f0 < 0.1) {
        x0 += step0;
        f0 = prob(x0);
        if (missing(f0)) return DOT;
        note(x0, f0);
    }
    double x1 = f0 > p ? (x0 > 1 ? x0 - 1 : 0) : x0 + 1;
    double f1 = prob(x1);
    if (missing(f1)) return DOT;
    note(x1, f1);
    for (int i = 0; i < 50; ++i) {
        const double x2 = std::fmax(0, x1 - (x1 - x0) * (f1 - p) / (f1 - f0));
        if (!std::isfinite(x2) || x2 > 1e6) break;  // flat ends: the step leaves the range
        const double f2 = prob(x2);
        if (missing(f2)) break;
        note(x2, f2);
        if (std::fabs(x2 - x1) <= 1e-4) {
            if (std::fabs(f2 - p) <= 1e-3 * std::fmin(p, 1 - p)) return x2;
            break;
        }
        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = f2;
    }
    return bisect_root(prob, p, lo, hi);
}

}  // namespace

double sf_srange_inner(double k, double w, double D, double S, const double *leg12)
{
    twosum sum;
    for (int j = 0; j < 12; ++j) {
        const double y = (D * leg12[j] + S) / 2;
        const double d = normal_cdf(y) - normal_cdf(y - w);
        sum.add(leg12[12 + j] * (D / 2) * bif_normalden3(y, 0, 1) * bif_pow(d, k - 1));
    }
    return std::fmin(1, sum.value());
}

double sf_srange_wprob(double k, double r, double w, const double *leg12)
{
    const int n = w < 3 ? 3 : 2;
    double cut[4];
    cut[0] = w / 2;
    for (int i = 1; i < n; ++i) cut[i] = (8.0 * i + (n - 1) * w / 2) / n;
    cut[n] = 8;
    twosum P;
    P.add(bif_pow(2 * normal_cdf(w / 2) - 1, k));
    for (int i = 0; i < n; ++i) {
        const double I = sf_srange_inner(k, w, cut[i + 1] - cut[i], cut[i + 1] + cut[i], leg12);
        if (missing(I)) return DOT;
        P.add(I * 2 * k);
    }
    const double v = P.value();
    if (v > 1) return 1;
    return bif_pow(v, r);
}

namespace {

// The range probability for few degrees of freedom and a large q. The
// integrand of the outer integral, W(q sqrt(s/2)) times the density of s,
// rises from 0 to 1 where q sqrt(s/2) runs over the range's support, that
// is over s below about 2 (24/q)^2: for a large q a sliver of the first
// interval of the fixed rule, which its nodes miss (1 - P came out 1e-8
// instead of 3.7e-4 at k = 3, df = 2, q = 100). Here the integral is
// taken in w = q sqrt(s/2) over [0, 24] in unit intervals of the 16-point
// rule, and above w = 24, where W is 1 to the last bit, it is the upper
// tail of the chi-squared distribution of s df/2. In w the density of s
// has a width of about q/sqrt(2 df), which the unit intervals resolve from
// q = sqrt(df)/4 on; below that the fixed rule in s is kept.
double srange_far(double k, double r, double df, double q, const double *leg16, const double *leg12)
{
    constexpr int WC = 24;
    const double sc = 2 * (WC / q) * (WC / q);
    const double above = bif_gammaptail(df / 2, sc * df / 4);
    if (missing(above)) return DOT;
    twosum total;
    total.add(above);
    for (int i = 0; i < WC; ++i) {
        for (int j = 0; j < 16; ++j) {
            const double w = i + (leg16[j] + 1) / 2;
            const double s = 2 * (w / q) * (w / q);
            const double W = sf_srange_wprob(k, r, w, leg12);
            if (missing(W)) return DOT;
            const double dens = bif_gammaden(df / 2, 2, 0, s * df / 2) * (df / 2);
            if (missing(dens)) return DOT;
            total.add(W * dens * (4 * w / (q * q)) * 0.5 * leg16[16 + j]);
        }
    }
    return std::fmin(1, total.value());
}

}  // namespace

double sf_srange_df(double k, double r, double df, double q, const double *leg16, const double *leg12)
{
    if (missing(df) || df > 25000) return sf_srange_wprob(k, r, q, leg12);
    if (df <= 100 && q >= 0.25 * std::sqrt(df)) return srange_far(k, r, df, q, leg16, leg12);
    const double L = df <= 100 ? 1 : df <= 800 ? 0.5 : df <= 5000 ? 0.25 : 0.125;
    twosum total;
    bool risen = false;
    for (int i = 0; i < 50; ++i) {
        twosum Si;
        for (int j = 0; j < 16; ++j) {
            const double s = (2 * i + leg16[j] + 1) * L;
            const double W = sf_srange_wprob(k, r, q * std::sqrt(s / 2), leg12);
            if (missing(W)) return DOT;
            Si.add(W * bif_gammaden(df / 2, 2, 0, s * df / 2) * L * (df / 2) * leg16[16 + j]);
        }
        const double si = std::fmin(1, Si.value());
        total.add(si);
        if (risen && si < 1e-14) break;
        if (si > 1e-14) risen = true;
    }
    return total.value();
}

double sf_srange_prob(double k, double r, double df, double q)
{
    rules t;
    t.a = quad_gauss_legendre(16);
    t.b = t.a ? quad_gauss_legendre(12) : nullptr;
    if (!t.a || !t.b) return DOT;
    return sf_srange_df(k, r, df, q, t.a, t.b);
}

double sf_srange_qinv(double k, double r, double df, double p, const double *leg16, const double *leg12)
{
    const double q0 = missing(df) ? bif_invnormal((1 + p) / 2) : bif_invttail_old((1 - p) / 2, df);
    if (missing(q0)) return DOT;
    const double c = std::log(k - 1), r2 = std::sqrt(2.0);
    double x0;
    if (!missing(df) && df > 120)
        x0 = (r2 * 0.8843 * q0 - 0.2368 * q0 * q0 - 1.214 * q0 / df + 1.208 * q0 * q0 / df) * c + r2 * q0;
    else
        x0 = r2 * q0 + (0.8843 * q0 - 0.2368 * q0 * q0) * c;
    if (missing(x0)) return DOT;
    return secant([&](double x) { return sf_srange_df(k, r, df, x, leg16, leg12); }, x0, p, 2);
}

double sf_srange_inv(double k, double r, double df, double p)
{
    rules t;
    t.a = quad_gauss_legendre(16);
    t.b = t.a ? quad_gauss_legendre(12) : nullptr;
    if (!t.a || !t.b) return DOT;
    return sf_srange_qinv(k, r, df, p, t.a, t.b);
}

namespace {

bool srange_args_ok(double k, double r, double df)
{
    return !missing(k) && !missing(r) && is_int32(k) && is_int32(r) && k >= 2 && r >= 1 && df_ok(df);
}

}  // namespace

double bif_srangeprob(double k, double r, double df, double q)
{
    if (!srange_args_ok(k, r, df) || missing(q)) return DOT;
    if (q < 0) return 0;
    return sf_srange_prob(k, r, df, q);
}

double bif_invsrangeprob(double k, double r, double df, double p)
{
    if (!srange_args_ok(k, r, df) || missing(p) || p < 0 || p >= 1) return DOT;
    if (p == 0) return 0;
    return sf_srange_inv(k, r, df, p);
}

double bif_tukeyprob(double k, double df, double q) { return bif_srangeprob(k, 1, df, q); }
double bif_invtukeyprob(double k, double df, double p) { return bif_invsrangeprob(k, 1, df, p); }

double sf_dunnett_inf(double k, double x, const double *herm12)
{
    const double rpi = std::exp(0.5 * std::log(PI)), r2 = std::exp(0.5 * std::log(2.0));
    twosum s;
    for (int j = 0; j < 12; ++j) {
        const double u = herm12[j];
        const double d = normal_cdf(r2 * u + r2 * x) - normal_cdf(r2 * u - r2 * x);
        s.add(herm12[12 + j] * bif_pow(d, k) / rpi);
    }
    return std::fmin(1, s.value());
}

namespace {

// The Dunnett probability for few degrees of freedom and a large x, as the
// range's: the infinite-df probability D(y) at y = x sqrt(t/h) rises over
// y in [0, 10], which for a large x is t below h (10/x)^2, a sliver that
// the Laguerre nodes miss. Here the integral over t is taken in y over
// [0, 12] in unit intervals of the 16-point Legendre rule, and above
// y = 12, where D is 1, it is the upper tail Q(h, h (12/x)^2) of the gamma
// distribution of t. "." when the table cannot be had. Taken from
// x = max(1, df/4) on, where the rise falls below the first nodes; below
// that the Laguerre rule stands.
double dunnett_far(double k, double h, double x, const double *herm12)
{
    constexpr int YC = 12;
    rules t;
    t.a = quad_gauss_legendre(16);
    if (!t.a) return DOT;
    const double above = bif_gammaptail(h, h * (YC / x) * (YC / x));
    if (missing(above)) return DOT;
    const double lg = bif_lngamma(h);
    if (missing(lg)) return DOT;
    twosum s;
    s.add(above);
    for (int i = 0; i < YC; ++i) {
        for (int j = 0; j < 16; ++j) {
            const double y = i + (t.a[j] + 1) / 2;
            const double tt = h * (y / x) * (y / x);
            // t^(h-1) e^(-t)/Gamma(h) dt with dt = 2 h y/x^2 dy
            const double dens = gexp((h - 1) * std::log(tt) - tt - lg) * (2 * h * y / (x * x));
            s.add(dens * sf_dunnett_inf(k, y, herm12) * 0.5 * t.a[16 + j]);
        }
    }
    return std::fmin(1, s.value());
}

}  // namespace

double sf_dunnett_df(double k, double df, double x, const double *lag18, const double *herm12)
{
    const double h = df / 2;
    const double lg = (h == 1 || h == 2) ? 0 : bif_lngamma(h);
    if (missing(lg)) return DOT;
    const double G = gexp(-lg);
    if (missing(G)) return DOT;
    if (df <= 100 && x >= std::fmax(1, df / 4)) return dunnett_far(k, h, x, herm12);
    twosum s;
    for (int i = 0; i < 18; ++i) {
        const double v = sf_dunnett_inf(k, std::sqrt(lag18[i]) * x / std::sqrt(h), herm12);
        s.add(G * lag18[18 + i] * v);
    }
    return std::fmin(1, s.value());
}

namespace {

bool dunnett_args_ok(double k, double df) { return !missing(k) && is_int32(k) && k >= 1 && df_ok(df); }
bool dunnett_infinite(double df) { return missing(df) || df > 322; }

}  // namespace

double bif_dunnettprob(double k, double df, double x)
{
    if (!dunnett_args_ok(k, df) || missing(x)) return DOT;
    if (x < 0) return 0;
    rules t;
    t.a = quad_gauss_hermite(12);
    if (!t.a) return DOT;
    if (dunnett_infinite(df)) return sf_dunnett_inf(k, x, t.a);
    t.b = quad_gauss_laguerre(18, df / 2 - 1);
    if (!t.b) return DOT;
    return sf_dunnett_df(k, df, x, t.b, t.a);
}

double sf_invdunnett_df(double k, double df, double p, const double *lag18, const double *herm12)
{
    const bool inf = dunnett_infinite(df);
    const double q0 = inf ? bif_invnormal((1 + p) / 2) : bif_invttail_old((1 - p) / 2, df);
    if (missing(q0)) return DOT;
    return secant(
        [&](double x) { return inf ? sf_dunnett_inf(k, x, herm12) : sf_dunnett_df(k, df, x, lag18, herm12); }, q0, p,
        1);
}

double bif_invdunnettprob(double k, double df, double p)
{
    if (!dunnett_args_ok(k, df) || missing(p) || p < 0 || p >= 1) return DOT;
    if (p == 0) return 0;
    rules t;
    t.a = quad_gauss_hermite(12);
    if (!t.a) return DOT;
    if (!dunnett_infinite(df)) {
        t.b = quad_gauss_laguerre(18, df / 2 - 1);
        if (!t.b) return DOT;
    }
    return sf_invdunnett_df(k, df, p, t.b, t.a);
}

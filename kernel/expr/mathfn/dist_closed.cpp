// The closed-form location-scale families, the inverse Gaussian with its
// root search, and two log densities.
#include "kernel/expr/mathfn/dist_closed.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/boost_dist.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/expr/mathfn/sf_search.h"

using namespace sf;

namespace {

constexpr double LN2 = 0.6931471805599453;

bool all_valid(double a, double b, double c) { return valid(a) && valid(b) && valid(c); }
bool all_valid(double a, double b, double c, double d) { return all_valid(a, b, c) && valid(d); }
bool cauchy_ok(double a, double b, double x)
{
    return all_valid(a, b, x) && a >= -1e300 && a <= 1e300 && b >= 1e-100 && b <= 1e300;
}
bool weibull_ok(double a, double b, double g, double x)
{
    return all_valid(a, b, g, x) && a > 0 && b > 0;
}

// 1 - exp(-u) for u >= 0: the six-term series for small u.
double one_minus_exp(double u)
{
    if (u <= 0.01) {
        const double u2 = u * u, u3 = u2 * u;
        return u - u2 / 2 + u3 / 6 - u2 * u2 / 24 + u2 * u3 / 120 - u3 * u3 / 720;
    }
    return 1 - gexp(-u);
}

// ln(1 - p), by the series for p <= 0.001 and by log1p above it, where
// 1 - p would keep only the absolute accuracy of a rounding.
double log1m(double p) { return p <= 0.001 ? sf_log1m_series(p) : std::log1p(-p); }

// The Weibull scale-form power ((x - g)/b)^a. Formed as a power of the
// ratio, not as exp(a ln(d/b)): the exponential would carry the rounding
// of the logarithm, |a ln(d/b)| units, into u, and exp(-u) then u times
// that, so that weibulltail(1, 1, 700) kept only 12 digits of exp(-700).
// Only a ratio that overflows or leaves the normal range goes through the
// logarithms.
double weibull_u(double a, double b, double d)
{
    const double r = d / b;
    if (r >= TINY_NORMAL && r <= MAXDOUBLE) {
        const double u = a == 1 ? r : std::pow(r, a);
        return is_finite(u) ? u : DOT;
    }
    const double u = gexp(a * (std::log(d) - std::log(b)));
    return is_finite(u) ? u : DOT;
}

double weibull_den_tail(double a, double d, double u)
{
    if (u >= DOT) return 0;
    const double e = gexp(-u);
    if (e != 0 && u != 0) return clean(e * u * a / d);
    return 0;
}

}  // namespace

double sf_log1m_series(double p)
{
    if (p >= 1) return DOT;
    const double p2 = p * p, p3 = p2 * p;
    return -(p + p2 / 2 + p3 / 3 + p2 * p2 / 4 + p2 * p3 / 5 + p3 * p3 / 6);
}

// b/pi/(b^2 + (x - a)^2) with the distance standardised first, so that
// neither square overflows while the density is representable.
double bif_cauchyden(double a, double b, double x)
{
    if (!cauchy_ok(a, b, x)) return DOT;
    const double d = (x - a) / b;
    if (std::fabs(d) > 1e150) return clean(b / (x - a) / (x - a) / PI);
    return clean(1 / (PI * b * (1 + d * d)));
}

// 1/2 + atan(z)/pi and 1/2 - atan(z)/pi lose the digits of their tails to
// the 1/2; there the tail is atan(1/|z|)/pi, formed as atan2(b, |x - a|).
double bif_cauchy(double a, double b, double x)
{
    if (!cauchy_ok(a, b, x)) return DOT;
    if (x < a) return clean(std::atan2(b, a - x) / PI);
    return clean(0.5 + std::atan((x - a) / b) / PI);
}

double bif_cauchytail(double a, double b, double x)
{
    if (!cauchy_ok(a, b, x)) return DOT;
    if (x > a) return clean(std::atan2(b, x - a) / PI);
    return clean(0.5 - std::atan((x - a) / b) / PI);
}

namespace {

// tan(pi (p - 1/2)) for 0 < p < 1. Near 0 and 1 the angle is near a pole
// of the tangent, where the rounding of pi (p - 1/2) is magnified; there
// the value is -cot(pi p) or cot(pi (1 - p)), whose angles are exact to a
// rounding relative to themselves (1 - p exact from 1/2 up).
double tan_centred(double p)
{
    if (p < 0.25) return -1 / std::tan(PI * p);
    if (p > 0.75) return 1 / std::tan(PI * (1 - p));
    return std::tan(PI * (p - 0.5));
}

}  // namespace

double bif_invcauchy(double a, double b, double p)
{
    if (!cauchy_ok(a, b, p) || p < 1e-8 || p > 0.99999999) return DOT;
    return clean(a + b * tan_centred(p));
}

double bif_invcauchytail(double a, double b, double q)
{
    if (!cauchy_ok(a, b, q) || q < 1e-8 || q > 0.99999999) return DOT;
    return clean(a - b * tan_centred(q));
}

double bif_lncauchyden(double a, double b, double x)
{
    if (!cauchy_ok(a, b, x)) return DOT;
    const double lpi = std::log(PI);
    if (x == a) return clean(-lpi - std::log(b));
    const double d = std::fabs(x - a) / b;
    if (d < 1e150) return clean(-lpi - std::log(b) - std::log1p(d * d));
    return clean(std::log(b) - lpi - 2 * std::log(std::fabs(x - a)));
}

double bif_laplaceden(double m, double b, double x)
{
    if (!all_valid(m, b, x) || b < 1e-307) return DOT;
    double e = x == m ? 0 : -std::fabs(x - m) / b;
    if (!valid(e)) {
        e = x > m ? m / b - x / b : x / b - m / b;
        if (!valid(e)) return DOT;
    }
    double r = 0.5 / b * gexp(e);
    if (valid(r)) return r;
    r = std::exp(e) * 0.5 / b;
    if (valid(r)) return r;
    r = std::exp(e) / b * 0.5;
    return valid(r) ? r : DOT;
}

double bif_laplace(double m, double b, double x)
{
    if (!all_valid(m, b, x) || b < 1e-307) return DOT;
    double F;
    if (x < m) {
        F = 0.5 * gexp((x - m) / b);
        if (!valid(F)) F = 0.5 * gexp(x / b - m / b);
    } else {
        F = 1 - 0.5 * gexp((m - x) / b);
        if (!valid(F)) F = 1 - 0.5 * gexp(m / b - x / b);
    }
    return clean(F);
}

double bif_laplacetail(double m, double b, double x)
{
    if (!all_valid(m, b, x) || b < 1e-307) return DOT;
    double F;
    if (x < m) {
        F = 1 - 0.5 * gexp((x - m) / b);
        if (!valid(F)) F = 1 - 0.5 * gexp(x / b - m / b);
    } else {
        F = 0.5 * gexp((m - x) / b);
        if (!valid(F)) F = 0.5 * gexp(m / b - x / b);
    }
    return clean(F);
}

// d = 2p below 1/2 and 2 - 2p from it, both exact (1 - 2|p - 1/2| rounds
// p - 1/2 for a small p).
double bif_invlaplace(double m, double b, double p)
{
    if (!all_valid(m, b, p) || b < 1e-307 || p < 1e-8 || p > 1 - 1e-8) return DOT;
    return clean(p < 0.5 ? m + b * std::log(2 * p) : m - b * std::log(2 - 2 * p));
}

double bif_invlaplacetail(double m, double b, double q)
{
    if (!all_valid(m, b, q) || b < 1e-307 || q < 1e-8 || q > 1 - 1e-8) return DOT;
    return clean(q > 0.5 ? m + b * std::log(2 - 2 * q) : m - b * std::log(2 * q));
}

double bif_lnlaplaceden(double m, double b, double x)
{
    if (!all_valid(m, b, x) || b < 1e-307) return DOT;
    double r = -std::fabs((x - m) / b) - LN2 - std::log(b);
    if (!valid(r)) r = -std::fabs(x / b - m / b) - LN2 - std::log(b);
    if (!valid(r) || r < MINDOUBLE) return DOT;
    return r;
}

double bif_exponential(double b, double x)
{
    if (!valid(b) || !valid(x) || !(b > 0) || x < 0) return DOT;
    if (b < 1 && x > MAXDOUBLE * b) return 1;
    if (b > 1 && x < TINY_NORMAL * b) return 0;
    const double t = x / b;
    if (!is_finite(t)) return DOT;
    if (t >= DOT) return 1;
    return clean(one_minus_exp(t));
}

double bif_exponentialtail(double b, double x)
{
    if (!valid(b) || !valid(x) || !(b > 0) || x < 0) return DOT;
    return clean(gexp(-x / b));
}

double bif_exponentialden(double b, double x)
{
    if (!valid(b) || !valid(x) || !(b > 0) || x < 0) return DOT;
    return clean(gexp(-x / b) / b);
}

double bif_invexponential(double b, double p)
{
    if (!valid(b) || !valid(p) || !(b > 0) || !(p > 0) || !(p < 1)) return DOT;
    return clean(-b * log1m(p));
}

double bif_invexponentialtail(double b, double q)
{
    if (!valid(b) || !valid(q) || !(b > 0) || !(q > 0) || !(q < 1)) return DOT;
    return clean(-b * std::log(q));
}

double bif_weibull(double a, double b, double g, double x)
{
    if (!weibull_ok(a, b, g, x)) return DOT;
    if (x <= g) return 0;
    const double u = weibull_u(a, b, x - g);
    if (u >= DOT) return 1;
    if (u < TINY_NORMAL) return 0;
    return clean(one_minus_exp(u));
}

double bif_weibulltail(double a, double b, double g, double x)
{
    if (!weibull_ok(a, b, g, x)) return DOT;
    if (x <= g) return 1;
    const double u = weibull_u(a, b, x - g);
    if (u >= DOT) return 0;
    return clean(gexp(-u));
}

double bif_weibullden(double a, double b, double g, double x)
{
    if (!weibull_ok(a, b, g, x)) return DOT;
    if (x < g) return 0;
    const double d = x - g;
    if (d == 0) return a == 1 ? clean(1 / b) : a < 1 ? DOT : 0;
    if (a == 1) return clean(gexp(-d / b) / b);
    return weibull_den_tail(a, d, weibull_u(a, b, d));
}

namespace {

double inv_weibull(double a, double b, double g, double L)
{
    if (a == 1) return clean(g - b * L);
    const double w = gexp(std::log(-L) / a);
    if (!valid(w)) return DOT;
    return clean(g + b * w);
}

double inv_weibullph(double a, double b, double g, double L)
{
    if (a == 1) return clean(g - L / b);
    const double t = -L;
    double v;
    if ((b >= 1 && t < TINY_NORMAL * b) || (b <= 1 && t > MAXDOUBLE * b)) v = (std::log(t) - std::log(b)) / a;
    else v = std::log(t / b) / a;
    const double w = gexp(v);
    if (!valid(w)) return DOT;
    return clean(g + w);
}

// The proportional-hazards power b (x - g)^a, as a power times b for
// the reason weibull_u gives; through the logarithms only where d^a or
// the product leaves the normal range.
double weibullph_u(double a, double b, double d)
{
    const double p = a == 1 ? d : std::pow(d, a);
    const double u = b * p;
    if (p >= TINY_NORMAL && p <= MAXDOUBLE && u >= TINY_NORMAL && u <= MAXDOUBLE) return u;
    const double v = gexp(a * std::log(d) + std::log(b));
    return is_finite(v) ? v : DOT;
}

}  // namespace

double bif_invweibull(double a, double b, double g, double p)
{
    if (!weibull_ok(a, b, g, p) || !(p > 0) || !(p < 1)) return DOT;
    return inv_weibull(a, b, g, log1m(p));
}

double bif_invweibulltail(double a, double b, double g, double q)
{
    if (!weibull_ok(a, b, g, q) || !(q > 0) || !(q < 1)) return DOT;
    return inv_weibull(a, b, g, std::log(q));
}

double bif_weibullph(double a, double b, double g, double x)
{
    if (!weibull_ok(a, b, g, x)) return DOT;
    if (x <= g) return 0;
    const double u = weibullph_u(a, b, x - g);
    if (u >= DOT) return 1;
    return clean(one_minus_exp(u));
}

double bif_weibullphtail(double a, double b, double g, double x)
{
    if (!weibull_ok(a, b, g, x)) return DOT;
    if (x <= g) return 1;
    const double u = weibullph_u(a, b, x - g);
    if (u >= DOT) return 0;
    return clean(gexp(-u));
}

double bif_weibullphden(double a, double b, double g, double x)
{
    if (!weibull_ok(a, b, g, x)) return DOT;
    if (x < g) return 0;
    const double d = x - g;
    if (d == 0) return a == 1 ? b : a < 1 ? DOT : 0;
    if (a == 1) return clean(b * gexp(-d * b));
    return weibull_den_tail(a, d, weibullph_u(a, b, d));
}

double bif_invweibullph(double a, double b, double g, double p)
{
    if (!weibull_ok(a, b, g, p) || !(p > 0) || !(p < 1)) return DOT;
    return inv_weibullph(a, b, g, log1m(p));
}

double bif_invweibullphtail(double a, double b, double g, double q)
{
    if (!weibull_ok(a, b, g, q) || !(q > 0) || !(q < 1)) return DOT;
    return inv_weibullph(a, b, g, std::log(q));
}

// ---- inverse Gaussian and two log densities ---------------------------------

namespace {

// ln(l o) with o = (x - m)^2/(2 m^2 x), the exponent of the inverse
// Gaussian density, from logarithms so that nothing overflows (x != m).
double ig_log_lo(double m, double l, double x)
{
    return 2 * std::log(std::fabs(x - m)) - LN2 - 2 * std::log(m) - std::log(x) + std::log(l);
}

}  // namespace

double igaussianden(double m, double l, double x)
{
    if (!all_valid(m, l, x)) return DOT;
    if (x <= 0) return 0;
    if (!(m > 0) || !(l > 0)) return DOT;
    // sqrt(l/(2 pi x^3)) exp(-l o), o = (x - m)^2/(2 m^2 x) = t (t/x)/2 with
    // t = (x - m)/m: a few roundings in the exponent rather than the
    // roundings of five logarithms. Where a factor overflows or
    // underflows, the logarithms stand in.
    const double t = (x - m) / m, o = 0.5 * t * (t / x), front = std::sqrt(l / (2 * PI * x)) / x;
    if (valid(o) && valid(front) && front > 0) return clean(front * gexp(-l * o));
    double d = 0.5 * std::log(l) - 0.5 * std::log(2 * PI) - 1.5 * std::log(x);
    if (x != m) {
        // ln(l o): an exponent l o beyond e^709 leaves a density of 0.
        const double lo = ig_log_lo(m, l, x);
        if (lo > 709) return 0;
        d -= std::exp(lo);
    }
    if (!valid(d)) return DOT;
    return clean(gexp(d));
}

double lnigaussianden(double m, double l, double x)
{
    if (!all_valid(m, l, x) || !(m > 0) || !(l > 0) || !(x > 0)) return DOT;
    const double den = igaussianden(m, l, x);
    if (valid(den) && den > 0) {
        const double r = std::log(den);
        if (valid(r)) return r;
    }
    double r = 0.5 * (std::log(l) - LN2 - std::log(PI) - 3 * std::log(x));
    if (x != m) {
        const double q = (x - m) * l * (x - m) / (2 * m * m * x);
        // Where the products overflow, l o from its logarithm.
        r -= valid(q) ? q : std::exp(ig_log_lo(m, l, x));
    }
    return clean(r);
}

double igaussian(double m, double l, double x)
{
    if (!all_valid(m, l, x) || !(m > 0) || !(l > 0)) return DOT;
    if (x <= 0) return 0;
    auto bad = [](double v) { return !valid(v); };
    if (x != m) {
        const double s = std::sqrt(l / x);
        if (bad(s) || s == 0) return DOT;
        const double c = x / m - 1;
        if (bad(c) || c == 0) return DOT;
        const double g = normal_cdf(c * s);
        const double c2 = x / m + 1;
        if (bad(c2) || c2 == 0) return DOT;
        const double lg = lnnormal_cdf(-c2 * s) + 2 * l / m;
        if (bad(lg)) return DOT;
        return clean(g + gexp(lg));
    }
    const double lg = lnnormal_cdf(-2 * std::sqrt(l / x)) + 2 * l / m;
    if (bad(lg) || lg == 0) return DOT;
    return clean(0.5 + gexp(lg));
}

namespace {

// g(t) = 1 - t R(t), R(t) = Phi(-t)/phi(t) the Mills ratio, for t >= 3,
// from Laplace's continued fraction R = 1/(t + 1/(t + 2/(t + 3/(t + ...)))):
// with D = t + 2/(t + 3/(t + ...)), g = 1/(t D + 1), no difference formed.
double mills_complement(double t)
{
    double D = t;
    for (int k = 300; k >= 2; --k) D = t + k / D;
    return 1 / (t * D + 1);
}

// Phi(-A) - e^(2 l/m) Phi(-B) for B = A + 2s, A >= 3: phi(A) (R(A) - R(B)),
// since e^(2 l/m) phi(B) = phi(A), and R(A) - R(B) is the integral of g
// over [A, B], short beside A where the two terms are close (8-point
// Gauss-Legendre). "." when the rule cannot be had.
double igaussian_far_tail(double A, double B)
{
    double *q = quad_gauss_legendre(8);
    if (!q) return DOT;
    const double half = (B - A) / 2, mid = (A + B) / 2;
    double sum = 0;
    for (int j = 0; j < 8; ++j) sum += q[8 + j] * mills_complement(mid + half * q[j]);
    mem_free(q);
    return gexp(-A * A / 2) / std::sqrt(2 * PI) * half * sum;
}

}  // namespace

// 1 - F loses the digits of an upper tail: beyond the median the tail is
// formed directly, as Phi(-A) - e^(2 l/m) Phi(-B) with A = s(x/m - 1),
// B = s(x/m + 1), s = sqrt(l/x); where the two terms agree in their first
// digits, as the integral of the Mills ratio's slope between A and B.
double igaussiantail(double m, double l, double x)
{
    if (!all_valid(m, l, x) || !(m > 0) || !(l > 0)) return DOT;
    if (x <= 0) return 1;
    const double F = igaussian(m, l, x);
    if (!valid(F)) return DOT;
    if (F > 0.5 && x != m) {
        const double s = std::sqrt(l / x), A = s * (x / m - 1), B = s * (x / m + 1);
        const double first = normal_cdf(-A);
        const double lg = lnnormal_cdf(-B) + 2 * l / m;
        const double second = valid(lg) ? gexp(lg) : 0;
        const double t = A >= 3 && second > first / 2 ? igaussian_far_tail(A, B) : first - second;
        if (valid(t) && t >= 0) return t;
    }
    const double t = 1 - F;
    return t <= 0x1p-52 ? 0 : t;
}

double sf_invigaussian_root(double m, double l, double p)
{
    auto F = [&](double t) {
        const double v = igaussian(m, l, t);
        return missing(v) ? DOT : v - p;
    };
    double prev = 0, fprev = igaussian(m, l, 0) - p;
    if (std::fabs(fprev) < 1e-15) return 0;
    static const double ladder[24] = {1e-300, 1e-100, 1e-50, 1e-5, 1,    5,    10,    20,    50,    100,   500,   1000,
                                      5000,   1e4,    1e5,   1e10, 1e50, 1e100, 1e150, 1e200, 1e250, 1e275, 1e300, 8e307};
    for (const double t : ladder) {
        const double f = F(t);
        if (std::fabs(f) < 1e-15) return t;
        if (f * fprev < 0) {
            if (missing(f) || missing(fprev)) return DOT;
            return illinois(F, prev, fprev, t, f, 1000);
        }
        prev = t;
        fprev = f;
    }
    return DOT;
}

double invigaussian(double m, double l, double p)
{
    if (!all_valid(m, l, p) || !(m > 0) || !(l > 0) || l > 1e8 || !(p > 1e-10) || !(p < 1 - 1e-10)) return DOT;
    return clean(sf_invigaussian_root(m, l, p));
}

double invigaussiantail(double m, double l, double q)
{
    if (!all_valid(m, l, q) || !(m > 0) || !(l > 0) || l > 1e8 || !(q > 1e-10) || !(q < 1 - 1e-10)) return DOT;
    return clean(sf_invigaussian_root(m, l, 1 - q));
}

double lnigammaden(double a, double b, double x)
{
    if (!all_valid(a, b, x) || a < 1e-300 || a > 1e300 || b < 1e-300 || b > 1e300 || x < 1e-300 || x > 8e307)
        return DOT;
    const double lg = bif_lngamma(a);
    if (missing(lg)) return DOT;
    return clean(a * std::log(b) - lg - (1 + a) * std::log(x) - b / x);
}

double bif_lngentden(double mu, double sigma, double nu, double x)
{
    if (!all_valid(mu, sigma, nu, x) || sigma < TINY_NORMAL || nu < 1e-100) return DOT;
    // ln Gamma((nu + 1)/2) - ln Gamma(nu/2) - ln(nu pi)/2 as
    // -ln(sqrt(h) Gamma(h)/Gamma(h + 1/2)) - ln(2 pi)/2 with h = nu/2: the
    // difference of the two log-gamma values, of size h ln h, would keep
    // only the absolute accuracy of their roundings.
    const double h = nu / 2;
    double ratio, c;
    if (!sf_boost(SFB_GAMMA_RATIO, 0.5, 0, 0, h, &ratio) && ratio > 0 && is_finite(ratio)) {
        c = -std::log(ratio * std::sqrt(h)) - 0.5 * std::log(2 * PI) - std::log(sigma);
    } else {
        const double g1 = bif_lngamma((nu + 1) / 2), g2 = bif_lngamma(nu / 2);
        if (missing(g1) || missing(g2)) return DOT;
        c = g1 - g2 - 0.5 * std::log(nu * PI) - std::log(sigma);
    }
    if (!valid(c)) return DOT;
    const double z = (x - mu) / sigma;
    const double u = z * z / nu;
    if (u == 0) return c;
    double L;
    if (u > 1e15) {
        L = 2 * std::log(std::fabs(x - mu) / sigma) - std::log(nu);
    } else {
        if (!valid(u)) return DOT;
        L = std::log1p(u);
    }
    return clean(c - (nu + 1) / 2 * L);
}

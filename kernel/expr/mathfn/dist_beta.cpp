// Beta, t and F distributions through the incomplete beta ratio, the
// Student t and noncentral t distributions of Boost.Math, and the
// bisection inverses.
#include "kernel/expr/mathfn/dist_beta.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_saddle.h"
#include "kernel/expr/mathfn/boost_dist.h"
#include "kernel/expr/mathfn/incomplete_ratios.h"
#include "kernel/expr/mathfn/sf_search.h"

using namespace sf;

namespace {

constexpr double TOL_FLOOR = 4.9406564584124654e-324;

bool shape_ok(double a) { return valid(a) && a >= 1e-10 && a <= 1e17; }
bool df_ok(double d) { return valid(d) && d >= 2e-10 && d <= 2e17; }

// The F inverses: bracket from 500 by doubling, then the bisection.
double inv_F_search(double df1, double df2, double p, int upper)
{
    auto g = [&](double f) { return sf_F_pair(f, df1, df2, upper); };
    const bool inc = upper == 0;
    double lo, hi;
    if (!grow_bracket(g, [&](double v) { return inc ? v > p : v < p; }, &lo, &hi)) return DOT;
    return bisect2(g, p, lo, hi, inc, TOL_FLOOR);
}

}  // namespace

double sf_ibeta_pair(double a, double b, double x, int upper)
{
    double w, w1;
    int ierr;
    sf_beta_ratio(a, b, x, 1 - x, &w, &w1, &ierr);
    if (ierr != 0) return DOT;
    return upper ? w1 : w;
}

double sf_F_pair(double f, double df1, double df2, int upper)
{
    if (f <= 0) return upper ? 1 : 0;
    const double u = df1 * f, x = df2 / (u + df2), y = u / (u + df2);
    double w, w1;
    int ierr;
    sf_beta_ratio(df2 / 2, df1 / 2, x, y, &w, &w1, &ierr);
    if (ierr != 0) return DOT;
    return upper ? w : w1;
}

double bif_ibeta(double a, double b, double x)
{
    if (!shape_ok(a) || !shape_ok(b) || !valid(x)) return DOT;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return sf_ibeta_pair(a, b, x, 0);
}

double bif_ibetatail(double a, double b, double x)
{
    if (!shape_ok(a) || !shape_ok(b) || !valid(x)) return DOT;
    if (x <= 0) return 1;
    if (x >= 1) return 0;
    return sf_ibeta_pair(a, b, x, 1);
}

namespace {

// ln B(a, b) for a or b at most 2: ln Gamma of the smaller plus the
// logarithm of the gamma ratio Gamma(c)/Gamma(c + d) of the larger c and
// the smaller d, which does not subtract the two large logarithms
// ln Gamma(c) and ln Gamma(c + d). "." when the ratio fails.
double lnbeta_small(double a, double b)
{
    const double d = std::fmin(a, b), c = std::fmax(a, b);
    double ratio;
    if (sf_boost(SFB_GAMMA_RATIO, d, 0, 0, c, &ratio) || !(ratio > 0) || !is_finite(ratio)) return DOT;
    const double l = bif_lngamma(d);
    return missing(l) ? DOT : l + std::log(ratio);
}

}  // namespace

// The density keeps its digits for large shapes: above 2 it is
// (a + b - 1) pbin(a - 1; a + b - 2, x), the saddle-point binomial point
// probability, where ln Gamma(a + b) - ln Gamma(a) - ln Gamma(b) would
// subtract logarithms of size (a + b) ln(a + b). The b - 1 failures are
// handed over as they are, not as the difference of two large counts.
double bif_betaden(double a, double b, double x)
{
    // No finiteness test: +inf counts as missing, -inf takes the comparisons.
    if (missing(a) || missing(b) || missing(x) || !(a > 0) || !(b > 0)) return DOT;
    if (x < 0 || x > 1) return 0;
    if (x == 0 || x == 1) {
        const double s = x == 0 ? a : b;
        if (s < 1) return DOT;
        if (s == 1) return x == 0 ? b : a;  // 1/B(1, b) = b
        return 0;
    }
    if (a > 2 && b > 2) return clean((a + b - 1) * sf_dbinom_split(a - 1, b - 1, x, 1 - x));
    const double L = lnbeta_small(a, b);
    if (missing(L)) return DOT;
    return gexp((a - 1) * std::log(x) - L + (b - 1) * std::log1p(-x));
}

double bif_invibeta(double a, double b, double p)
{
    if (!shape_ok(a) || !shape_ok(b) || !valid(p) || p < 0 || p > 1) return DOT;
    if (p == 0) return 0;
    if (p == 1) return 1;
    if (p > 0.5) return bif_invibetatail(a, b, 1 - p);
    return bisect2([&](double x) { return sf_ibeta_pair(a, b, x, 0); }, p, 0, 1, true, TOL_FLOOR);
}

double bif_invibetatail(double a, double b, double p)
{
    if (!shape_ok(a) || !shape_ok(b) || !valid(p) || p < 0 || p > 1) return DOT;
    if (p == 0) return 1;
    if (p == 1) return 0;
    if (p > 0.5) return bif_invibeta(a, b, 1 - p);
    return bisect2([&](double x) { return sf_ibeta_pair(a, b, x, 1); }, p, 0, 1, false, TOL_FLOOR);
}

double bif_F(double f, double df1, double df2)
{
    if (!df_ok(df1) || !df_ok(df2) || !valid(f)) return DOT;
    return sf_F_pair(f, df1, df2, 0);
}

double bif_Ftail(double f, double df1, double df2)
{
    if (!df_ok(df1) || !df_ok(df2) || !valid(f)) return DOT;
    return sf_F_pair(f, df1, df2, 1);
}

// The F density through the binomial point probability at
// p = df1 f/(df2 + df1 f), q = df2/(df2 + df1 f): for df1 >= 2 it is
// df1 q/2 pbin((df1 - 2)/2; (df1 + df2 - 2)/2, p), else
// df1^2 q/(2 p (df1 + df2)) pbin(df1/2; (df1 + df2)/2, p). The gamma
// factor of the textbook form subtracts logarithms of size df ln df (and
// overflows past the exponent guard for large degrees of freedom). The
// df2/2 failures are handed over as they are: with a df1 near 1e17 the
// difference of the two counts would lose them.
double bif_Fden(double df1, double df2, double f)
{
    if (missing(df1) || missing(df2) || missing(f) || !(df1 > 0) || !(df2 > 0)) return DOT;
    if (f < 0) return 0;
    if (f == 0) {
        if (df1 < 2) return DOT;
        if (df1 == 2) return 1;
        return 0;
    }
    const double scale = 1 / (df2 + f * df1);
    const double q = df2 * scale, p = f * df1 * scale;
    if (!(scale > 0) || !is_finite(p) || !(p > 0) || !(q > 0)) return 0;
    if (df1 >= 2) return clean(df1 * q / 2 * sf_dbinom_split((df1 - 2) / 2, df2 / 2, p, q));
    return clean(df1 * df1 * q / (2 * p * (df1 + df2)) * sf_dbinom_split(df1 / 2, df2 / 2, p, q));
}

double bif_invF(double df1, double df2, double p)
{
    if (!df_ok(df1) || !df_ok(df2) || !valid(p) || p < 0 || p >= 1) return DOT;
    if (p == 0) return 0;
    if (p > 0.5) return bif_invFtail(df1, df2, 1 - p);
    return inv_F_search(df1, df2, p, 0);
}

double bif_invFtail(double df1, double df2, double p)
{
    if (!df_ok(df1) || !df_ok(df2) || !valid(p) || p <= 0 || p > 1) return DOT;
    if (p == 1) return 0;
    if (p > 0.5) return bif_invF(df1, df2, 1 - p);
    return inv_F_search(df1, df2, p, 1);
}

namespace {

// Beyond this |t| the square t^2 overflows or x = df/(t^2 + df) falls
// below the smallest double, so the tail is taken from the logarithm of x.
constexpr double T_FAR = 1e150;
constexpr double LN_SQRT_PI = 0.572364942924700087071713675677;

// w = P(|T| > |t|) = I_x(df/2, 1/2) at x = df/(t^2 + df), and its
// complement w1; nonzero when the beta ratio fails. Far out x comes from
// df/|t|/|t|, and where that underflows the leading term of the series,
// I_x(a, b) = x^a/(a B(a, b)) (1 + O(x)), is exact to a rounding.
int t_two_sided(double t, double df, double* w, double* w1)
{
    const double at = std::fabs(t);
    int ierr;
    if (at <= T_FAR) {
        const double t2 = t * t;
        sf_beta_ratio(df / 2, 0.5, df / (t2 + df), t2 / (t2 + df), w, w1, &ierr);
        return ierr;
    }
    const double r = df / at / at;
    if (r > 1e-300) {
        sf_beta_ratio(df / 2, 0.5, r / (1 + r), 1 / (1 + r), w, w1, &ierr);
        return ierr;
    }
    const double a = df / 2;
    const double lb = bif_lngamma(a) + LN_SQRT_PI - bif_lngamma(a + 0.5);
    if (missing(lb)) return 1;
    *w = gexp(a * (std::log(df) - 2 * std::log(at)) - std::log(a) - lb);
    *w1 = 1 - *w;
    return 0;
}

}  // namespace

double bif_t(double df, double t)
{
    if (!df_ok(df) || !valid(t) || std::fabs(t) > 8e307) return DOT;
    if (std::fabs(t) > T_FAR) {
        double w, w1;
        if (t_two_sided(t, df, &w, &w1)) return DOT;
        return t < 0 ? w / 2 : w / 2 + w1;
    }
    double r;
    if (sf_boost(SFB_T_CDF, df, 0, 0, t, &r) || r < 0) return DOT;
    return r;
}

double bif_ttail(double t, double df)
{
    if (!df_ok(df) || !valid(t)) return DOT;
    double w, w1;
    if (t_two_sided(t, df, &w, &w1)) return DOT;
    return t > 0 ? w / 2 : w / 2 + w1;
}

double bif_tprob(double t, double df)
{
    if (!df_ok(df) || !valid(t)) return DOT;
    double w, w1;
    if (t_two_sided(t, df, &w, &w1)) return DOT;
    return w;
}

// Past |t| = 1e100 the library's density underflows early (its t^2 and
// the power of it leave the range of doubles); there, and for degrees of
// freedom at most 1e-300, the density is taken from its logarithm,
// ln c - (df + 1)/2 ln(1 + t^2/df) with the last logarithm written as
// 2 ln|t| - ln df + ln(1 + df/t^2) when t^2 > df, in which nothing
// overflows and nothing is large for the degrees of freedom whose density
// at such t is not 0.
double bif_tden(double df, double t)
{
    if (!valid(df) || !valid(t) || !(df > 0)) return DOT;
    if (df > 1e-300 && std::fabs(t) <= 1e100) {
        double r;
        if (sf_boost(SFB_T_PDF, df, 0, 0, t, &r) || r < 0) return DOT;
        return r;
    }
    const double lc = bif_lngamma((df + 1) / 2) - bif_lngamma(df / 2) - 0.5 * std::log(df * PI);
    if (!valid(lc)) return DOT;
    if (t == 0) return gexp(lc);
    const double at = std::fabs(t);
    const double lt = at * at > df ? 2 * std::log(at) - std::log(df) + std::log1p(df / at / at) : std::log1p(t * t / df);
    return clean(gexp(lc - (df + 1) / 2 * lt));
}

double bif_invttail(double p, double df)
{
    if (!df_ok(df) || !valid(p) || p <= 0 || p >= 1) return DOT;
    const double f = bif_invFtail(1, df, 2 * std::fmin(p, 1 - p));
    if (missing(f) || f < 0) return DOT;
    const double r = std::sqrt(f);
    return p > 0.5 ? -r : r;
}

double bif_invt(double df, double p)
{
    if (!df_ok(df) || !valid(p) || p <= 0 || p >= 1) return DOT;
    if (p == 0.5) return 0;
    const double f = bif_invFtail(1, df, 2 * std::fmin(p, 1 - p));
    if (missing(f) || f < 0) return DOT;
    const double r = std::sqrt(f);
    return p < 0.5 ? -r : r;
}

// ---- noncentral t -----------------------------------------------------------

namespace {

bool nt_args_ok(double df, double np, double t)
{
    return valid(df) && valid(np) && valid(t) && df >= 1e-100 && df <= 1e10 && np >= -1000 && np <= 1000 &&
           std::fabs(t) <= 8e307;
}

// A probability or density from the library; an error or a negative
// value is ".".
double nt_prob(sf_boost_fn fn, double df, double np, double t)
{
    double r;
    if (sf_boost(fn, df, np, 0, t, &r) || !(r >= 0)) return DOT;
    return clean(r);
}

bool invnt_args_ok(double df, double np, double p)
{
    return df >= 1 && df <= 1e6 && np >= -1000 && np <= 1000 && p >= 1e-8 && p <= 1 - 1e-8;
}

}  // namespace

double bif_nt(double df, double np, double t)
{
    if (!nt_args_ok(df, np, t)) return DOT;
    return nt_prob(SFB_NT_CDF, df, np, t);
}

double bif_nttail(double df, double np, double t)
{
    if (!nt_args_ok(df, np, t)) return DOT;
    return nt_prob(SFB_NT_CCDF, df, np, t);
}

double bif_ntden(double df, double np, double t)
{
    if (!nt_args_ok(df, np, t)) return DOT;
    if (std::fabs(t) > 1e100) return 0;
    return nt_prob(SFB_NT_PDF, df, np, t);
}

double bif_invnt(double df, double np, double p)
{
    if (!valid(df) || !valid(np) || !valid(p)) return DOT;
    if (np == 0) return bif_invt(df, p);
    if (!invnt_args_ok(df, np, p)) return DOT;
    double r;
    // The status, not the value, tells an error: a quantile of -1 is a
    // result like any other.
    if (sf_boost(SFB_NT_QUANTILE, df, np, 0, p, &r)) return DOT;
    return clean(r);
}

double bif_invnttail(double df, double np, double p)
{
    if (!valid(df) || !valid(np) || !valid(p) || !invnt_args_ok(df, np, p)) return DOT;
    double r;
    if (sf_boost(SFB_NT_CQUANTILE, df, np, 0, p, &r)) return DOT;
    return clean(r);
}

double bif_npnt(double df, double t, double p)
{
    if (!valid(df) || !valid(t) || !valid(p) || df < 1e-100 || df > 1e8 || std::fabs(t) > 8e307 || p < 1e-8 ||
        p > 1 - 1e-8)
        return DOT;
    return sf_npnt_search(df, t, p);
}

double sf_npnt_search(double df, double t, double p)
{
    auto F = [&](double v) {
        const double c = bif_nt(df, v, t);
        return missing(c) ? DOT : c - p;
    };
    double u = -1000, fu = F(u);
    if (std::fabs(fu) < 1e-15) return u;
    static const double grid[] = {-500, -100, -50, -10, -5, 5, 10, 50, 100, 500, 1000};
    for (const double v : grid) {
        const double fv = F(v);
        if (std::fabs(fv) < 1e-15) return v;
        if (fv * fu < 0) {
            if (missing(fv) || missing(fu)) return DOT;
            return illinois(F, u, fu, v, fv, 100);
        }
        if (v == 1000) return DOT;
        u = v;
        fu = fv;
    }
    return DOT;
}

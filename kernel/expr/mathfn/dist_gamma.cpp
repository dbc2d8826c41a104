// The gamma family and the chi-squared and Poisson families reduced to
// it, current and old-version.
#include "kernel/expr/mathfn/dist_gamma.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_saddle.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/expr/mathfn/incomplete_ratios.h"
#include "kernel/expr/mathfn/sf_search.h"

using namespace sf;

namespace {

constexpr double TWO53 = 9007199254740992.0;
constexpr double TOL_FLOOR = 0x1p-1074;

bool shape_ok(double a) { return valid(a) && a >= 1e-10 && a <= 1e17; }
bool df_ok(double d) { return valid(d) && d >= 2e-10 && d <= 2e17; }

double ratio(double a, double x, int upper)
{
    double p, q;
    sf_gamma_ratio(a, x, &p, &q, 0);
    if (p == 2) return DOT;
    return upper ? q : p;
}

// The bracketing search of the current inverses: G increasing (upper = 0,
// P) or decreasing (upper = 1, Q).
double inv_search(double a, double p, int upper)
{
    auto g = [&](double x) { return ratio(a, x, upper); };
    double lo = 0, hi = 500, v = g(hi);
    if (missing(v)) return DOT;
    if (upper ? v > p : v <= p) {
        for (;;) {
            lo = hi;
            hi *= 2;
            bool capped = false;
            if (hi > 1e17) {
                lo = 5e16;
                hi = 1e17;
                capped = true;
            }
            v = g(hi);
            if (missing(v) || sf_break_poll()) return DOT;
            if (upper ? !(v > p) : v > p) break;
            if (capped) break;
        }
    }
    return bisect2(g, p, lo, hi, upper == 0, TOL_FLOOR);
}

// The old inverses: bracket [0, 500] grown by doubling, phase 1 to an
// absolute 1e-7 in at most 100 evaluations, phase 2 at most 60 halvings
// while the midpoint moves by more than 1e-14 of the phase-1 point.
template <class G>
double old_inv(G g, double p, bool inc)
{
    double lo, hi;
    if (!grow_bracket(g, [&](double v) { return inc ? v > p : v <= p; }, &lo, &hi)) return DOT;
    return old_bisect(g, p, lo, hi, inc, 1e-7, 1e-14, false);
}

}  // namespace

double bif_gammap(double a, double x)
{
    if (!shape_ok(a) || !valid(x)) return DOT;
    if (x <= 0) return 0;
    return ratio(a, x, 0);
}

double bif_gammaptail(double a, double x)
{
    if (!shape_ok(a) || !valid(x)) return DOT;
    if (x <= 0) return 1;
    return ratio(a, x, 1);
}

double bif_invgammap(double a, double p)
{
    if (!shape_ok(a) || !valid(p) || p < 0 || p >= 1) return DOT;
    if (p == 0) return 0;
    if (p > 0.5) return bif_invgammaptail(a, 1 - p);
    return inv_search(a, p, 0);
}

double bif_invgammaptail(double a, double q)
{
    if (!shape_ok(a) || !valid(q) || q <= 0 || q > 1) return DOT;
    if (q == 1) return 0;
    if (q > 0.5) return bif_invgammap(a, 1 - q);
    return inv_search(a, q, 1);
}

// The density through the Poisson point probability: d^(a-1) e^(-d/b) /
// (Gamma(a) b^a) is pois(a - 1; d/b)/b, or pois(a; d/b) a/d for a < 1,
// which keeps its digits where (a - 1) ln d - ln Gamma(a) - d/b subtracts
// numbers of size a ln a. The logarithmic form is left for a scaled
// argument that underflows or overflows.
double bif_gammaden(double a, double b, double g, double x)
{
    if (missing(a) || missing(b) || missing(g) || missing(x) || !(b > 0) || !(a > 0)) return DOT;
    if (g > x) return 0;
    double d = x - g;
    if (d == 0) {
        if (a < 1) return DOT;
        if (a == 1) return 1 / b;
        return 0;
    }
    const double lambda = d / b;
    if (lambda > 0 && is_finite(lambda) && is_finite(d)) {
        const double r = a < 1 ? sf_dpois_raw(a, lambda) * a / d : sf_dpois_raw(a - 1, lambda) / b;
        return clean(r);
    }
    const double L = glog(d), lgam = bif_lngamma(a);
    if (missing(L) || missing(lgam)) return DOT;
    double e;
    if (b == 1) {
        e = (a - 1) * L;
    } else {
        const double lb = glog(b);
        if (missing(lb)) return DOT;
        e = (a - 1) * (L - lb) - lb;
        if (!is_finite(e)) return DOT;
        d /= b;
        if (!is_finite(d)) return DOT;
    }
    return gexp(e - lgam - d);
}

double bif_chi2(double x, double df)
{
    if (!df_ok(df) || !valid(x)) return DOT;
    if (x < 0) return 0;
    return bif_gammap(df / 2, x / 2);
}

double bif_chi2tail(double x, double df)
{
    if (!df_ok(df) || !valid(x)) return DOT;
    if (x < 0) return 1;
    return bif_gammaptail(df / 2, x / 2);
}

double bif_invchi2(double df, double p)
{
    if (!df_ok(df)) return DOT;
    const double r = bif_invgammap(df / 2, p);
    return missing(r) ? DOT : 2 * r;
}

double bif_invchi2tail(double df, double q)
{
    if (!df_ok(df)) return DOT;
    const double r = bif_invgammaptail(df / 2, q);
    return missing(r) ? DOT : 2 * r;
}

double bif_chi2den(double df, double x)
{
    if (!df_ok(df) || !valid(x) || x < -8e307 || x > 8e307) return DOT;
    return bif_gammaden(df / 2, 2, 0, x);
}

double bif_poisson(double m, double k)
{
    if (!valid(m) || !valid(k) || m < 1e-10 || m >= TWO53) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    return ratio(k + 1, m, 1);
}

double bif_poissontail(double m, double k)
{
    if (!valid(m) || !valid(k) || m < 1e-10 || m >= TWO53) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    if (k == 0) return 1;
    return ratio(k, m, 0);
}

// The point probability by the saddle-point expansion: the difference of
// two tails cancels near the mode, where both are near 1/2.
double bif_poissonp(double m, double k)
{
    if (!valid(m) || !valid(k) || m < 1e-10 || m > 1e8) return DOT;
    k = std::floor(k);
    if (k < 0 || k > 1e9) return DOT;
    if (k == 0) return gexp(-m);
    return clean(sf_dpois_raw(k, m));
}

double bif_invpoisson(double k, double p)
{
    if (!valid(k) || !valid(p) || !(p > 0) || !(p < 1)) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    return bif_invgammaptail(k + 1, p);
}

double bif_invpoissontail(double k, double q)
{
    if (!valid(k) || !valid(q) || !(q > 0) || !(q < 1)) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    return bif_invgammap(k, q);
}

double bif_invgammap_old(double a, double p)
{
    if (p == 0) return 0;
    if (missing(p) || p < 0 || p >= 1) return DOT;
    return old_inv([&](double x) { return bif_gammap_old(a, x); }, p, true);
}

double sf_invgammaq_old(double a, double q)
{
    if (q == 1) return 0;
    if (missing(q) || q <= 0 || q > 1) return DOT;
    return old_inv([&](double x) { return sf_gammaq_old(a, x); }, q, false);
}

double bif_chi2_old(double x, double df)
{
    if (missing(x) || missing(df) || !(df > 0)) return DOT;
    if (x < 0) return 0;
    return bif_gammap_old(df / 2, x / 2);
}

double bif_chi2tail_old(double x, double df)
{
    if (missing(x) || missing(df) || !(df > 0)) return DOT;
    if (x < 0) return 1;
    return sf_gammaq_old(df / 2, x / 2);
}

double bif_invchi2_old(double df, double p)
{
    const double r = bif_invgammap_old(missing(df) ? DOT : df / 2, p);
    return missing(r) ? DOT : 2 * r;
}

double bif_invchi2tail_old(double df, double q)
{
    const double r = sf_invgammaq_old(missing(df) ? DOT : df / 2, q);
    return missing(r) ? DOT : 2 * r;
}

double bif_invchi_old(double df, double p)
{
    if (!df_ok(df) || !valid(p)) return DOT;
    const double r = bif_invgammap(df / 2, 1 - p);
    return missing(r) ? DOT : 2 * r;
}

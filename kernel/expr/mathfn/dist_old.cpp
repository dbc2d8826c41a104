// Old-version distribution functions: the series incomplete beta and the
// bisections of earlier releases, reproduced so that old programs keep
// their results.
#include "kernel/expr/mathfn/dist_old.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/sf_search.h"

using namespace sf;

double bif_invibeta_old(double a, double b, double p)
{
    if (missing(a) || missing(b) || missing(p) || !(a > 0) || !(b > 0) || !(p > 0) || !(p < 1)) return DOT;
    return old_bisect([&](double x) { return bif_ibeta_old(a, b, x); }, p, 0, 1, true, 1e-6, 1e-15, true);
}

double bif_Ftail_old(double f, double df1, double df2)
{
    if (missing(f) || missing(df1) || missing(df2) || !(df1 > 0) || !(df2 > 0)) return DOT;
    if (f <= 0) return 1;
    // The upper tail of F is an incomplete beta integral with the halved degrees of freedom
    // swapped. With f = 3 and df1 = df2 = 2 the argument is 2 / 8 = 0.25, and so is the tail.
    return bif_ibeta_old(df2 / 2, df1 / 2, df2 / (df1 * f + df2));
}

double bif_F_old(double f, double df1, double df2)
{
    if (missing(f) || missing(df1) || missing(df2) || !(df1 > 0) || !(df2 > 0)) return DOT;
    if (f <= 0) return 0;
    return sf_incbet_upper(df2 / 2, df1 / 2, df1 * f / (df1 * f + df2));
}

double bif_invFtail_old(double df1, double df2, double p)
{
    if (missing(p) || !(p > 0) || p > 1) return DOT;
    if (p == 1) return 0;
    auto g = [&](double f) { return bif_Ftail_old(f, df1, df2); };
    double lo, hi;
    // The tail falls as f grows, so the far end is recognised by a value below p. bif_invF_old
    // follows the rising function and reverses the test.
    if (!grow_bracket(g, [&](double v) { return v < p; }, &lo, &hi)) return DOT;
    return old_bisect(g, p, lo, hi, false, 1e-6, 1e-15, false);
}

double bif_invF_old(double df1, double df2, double p)
{
    if (missing(df1) || missing(df2) || missing(p) || !(p > 0) || !(p < 1) || !(df1 > 0) || !(df2 > 0))
        return DOT;
    auto g = [&](double f) { return bif_F_old(f, df1, df2); };
    double lo, hi, v;
    if (!grow_bracket(g, [&](double u) { return u > p; }, &lo, &hi)) return DOT;
    // Phase 1: a step whose two ends share their binary exponent is
    // counted, and the 55th such step gives "."; a midpoint equal to the
    // end it would replace gives "." too.
    double x = (lo + hi) / 2;
    int same_exponent = 0;
    for (;;) {
        v = g(x);
        if (sf_break_poll() || missing(v)) return DOT;
        // The tolerance is on the probability, not on x, so x may still be coarse here. This x has
        // not yet replaced an end of the bracket; the second loop does that first, using the v
        // left here.
        if (std::fabs(v - p) <= 1e-6) break;
        if (std::ilogb(lo) == std::ilogb(hi) && ++same_exponent >= 55) return DOT;
        if (v >= p) {
            if (x == hi) return DOT;
            hi = x;
        } else {
            if (x == lo) return DOT;
            lo = x;
        }
        x = (lo + hi) / 2;
    }
    // The tolerance is fixed from the first phase's x. Near x = 3 it is about 3.3e-16, less than
    // the spacing of doubles there, so halving goes on until the midpoint repeats x or 60 rounds
    // are done.
    const double tol = 0x1p-53 * x;
    for (int halvings = 0; halvings < 60; ++halvings) {
        if (v >= p) hi = x;
        else lo = x;
        const double m = (lo + hi) / 2;
        if (!(std::fabs(m - x) > tol)) break;
        x = m;
        v = g(x);
        if (sf_break_poll()) return DOT;
    }
    return x >= DOT ? DOT : x;
}

double bif_ttail_old(double t, double df)
{
    if (missing(t) || missing(df) || !(df > 0)) return DOT;
    // w is the two-sided probability of exceeding |t|. For df = 1, t = 1 gives w = 0.5 and a tail
    // of 0.25, and t = -1 gives 0.75.
    const double w = bif_ibeta_old(df / 2, 0.5, df / (t * t + df));
    if (missing(w)) return DOT;
    return t > 0 ? w / 2 : 1 - w / 2;
}

double bif_invttail_old(double p, double df)
{
    if (missing(p) || missing(df) || !(df > 0) || !(p > 0) || !(p < 1)) return DOT;
    // Only the half with t >= 0 is solved, and symmetry supplies the sign. For p = 0.75 and df =
    // 1, q is 0.25, the F tail is 0.5, f is 1 and the result is -1.
    const bool upper = p >= 0.5;
    const double q = upper ? 1 - p : p;
    const double f = bif_invFtail_old(1, df, 2 * q);
    if (missing(f) || f < 0) return DOT;
    const double r = std::sqrt(f);
    return upper ? -r : r;
}

double bif_invt_old(double p, double df)
{
    if (!valid(p) || !valid(df) || df < 2e-10 || df > 2e17 || p < 0 || p >= 1) return DOT;
    if (p == 0) return 0;
    // Here p is the central probability of |t|, so 1 - p is already two-sided and is not doubled.
    const double f = bif_invFtail(1, df, 1 - p);
    if (missing(f) || f < 0) return DOT;
    return std::sqrt(f);
}

double bif_Binomial_old(double n, double k, double p)
{
    if (missing(n) || missing(k) || missing(p) || !(n > 0) || p < 0 || p > 1) return DOT;
    if (k <= 0) return 1;
    if (k > n) return 0;
    return bif_ibeta_old(k, n - k + 1, p);
}

namespace {

// The old binomial inverse with the beta inverse inv.
template <class Inv>
double invbinomial_common(double n, double k, double P, Inv inv)
{
    // Up to 0.5 this solves P(X >= k) = P, above it P(X <= k) = 1 - P. The ends k = 0 and k = n
    // have closed forms and would otherwise give the beta inverse a zero parameter.
    if (P <= 0.5) {
        if (k == 0) return 0;
        if (k == n) return gexp(std::log(P) / n);
        return inv(k, n - k + 1, P);
    }
    if (k == 0) {
        const double r = gexp(std::log(1 - P) / n);
        // The missing value is a large number, so subtracting it from 1 would give an
        // ordinary-looking result.
        return missing(r) ? DOT : 1 - r;
    }
    if (k == n) return 1;
    return inv(k + 1, n - k, P);
}

}  // namespace

double bif_invbinomial_old(double n, double k, double P)
{
    if (missing(n) || missing(k) || missing(P) || !(P > 0) || !(P < 1)) return DOT;
    // Truncation turns k = -0.5 into 0, which is accepted; the floor in bif_invbinomial_v9 makes
    // it -1, which is rejected.
    n = std::trunc(n);
    k = std::trunc(k);
    if (!(n > 0) || k < 0 || k > n) return DOT;
    return invbinomial_common(n, k, P, bif_invibeta_old);
}

double bif_invbinomial_v9(double n, double k, double P)
{
    if (!valid(n) || !valid(k) || !valid(P) || !(P > 0) || !(P < 1)) return DOT;
    n = std::floor(n);
    k = std::floor(k);
    if (!(n > 0) || n > 1e17 || k < 0 || k > n) return DOT;
    return invbinomial_common(n, k, P, bif_invibeta);
}

// Noncentral chi-squared, beta and F functions: the Boost.Math noncentral
// chi-squared distribution and F quantile, the Poisson mixture of
// incomplete beta ratios summed outward from the Poisson mode, the old
// series, and the bisection and regula falsi searches.
#include "kernel/expr/mathfn/dist_noncentral.h"

#include <cmath>
#include <initializer_list>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/boost_dist.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_saddle.h"
#include "kernel/expr/mathfn/incomplete_ratios.h"
#include "kernel/expr/mathfn/sf_search.h"
#include "kernel/interp/core/interp_state.h"

using namespace sf;

namespace {

// Floor of about 1.1e-308 for the bisection tolerances: for a subnormal p the product 1e-6 * p can
// round to 0, and a search would then have to hit p exactly.
constexpr double TAU_FLOOR = 0x1.0000000000001p-1023;

bool v13() { return interp.version >= 1300; }

// NaN fails the range comparisons and is rejected. A negative x passes, and the callers settle x
// <= 0 themselves. The quantile functions pass x = 0 to test df and np alone.
bool nchi2_domain(double df, double np, double x)
{
    return valid(df) && valid(np) && valid(x) && df >= 2e-10 && df <= 1e6 && np >= 0 && np <= 10000 &&
           x >= -8e307 && x <= 8e307;
}

double boost_prob(sf_boost_fn fn, double df, double np, double x)
{
    double r;
    if (sf_boost(fn, df, np, 0, x, &r) || !(r >= 0)) return DOT;
    return clean(r);
}

// A noncentrality or probability strictly between 0 and 1e-300 is raised
// to 1e-300 for the library.
double raise_tiny(double v) { return (v > 0 && v < 1e-300) ? 1e-300 : v; }

// The regula falsi search for a noncentrality: the CDF falls as np grows.
template <class C>
double np_search(C cdf, double p, const double *grid, int ngrid, double hit)
{
    auto F = [&](double v) {
        const double c = cdf(v);
        return missing(c) ? DOT : c - p;
    };
    // The search starts at np = 0, where the CDF is largest. If F(0) is already negative, p lies
    // above the central CDF, no grid point changes the sign and the result is DOT.
    double prev = 0, fprev = F(0);
    if (std::fabs(fprev) < hit) return 0;
    for (int i = 0; i < ngrid; ++i) {
        const double g = grid[i], f = F(g);
        if (std::fabs(f) < hit) return g;
        // With a root at 7 and grid 5, 10, 20, F(5) > 0 and F(10) < 0, so illinois gets the
        // bracket 5 to 10. DOT is an ordinary number to this product, so both ends are tested for
        // missing before the bracket is used.
        if (f * fprev < 0) {
            if (missing(f) || missing(fprev)) return DOT;
            return illinois(F, prev, fprev, g, f, 100);
        }
        prev = g;
        fprev = f;
    }
    return DOT;
}

// The Poisson mixture sum_j e^-h h^j / j! c_j (h = np/2) in logarithms, for
// the arguments far in the lower tail where the library's density
// underflows or its CDF fails (0 when the sum underflows): c_j is the chi-squared density (cdf false)
// or CDF (cdf true) with df + 2j degrees of freedom at x. The terms are
// summed outward from the largest; "." when the sum does not settle.
double nchi2_mix(double df, double np, double x, bool cdf)
{
    const double h = np / 2, y = x / 2, a0 = df / 2;
    if (!(h > 0) || !(y > 0)) return DOT;
    const double lh = std::log(h), ly = std::log(y);
    auto term = [&](double j) {
        const double a = a0 + j, lw = -h + j * lh - std::lgamma(j + 1);
        if (!cdf) return lw + (a - 1) * ly - y - std::lgamma(a) - std::log(2.0);
        // The lower regularised gamma ratio from its series,
        // y^a e^-y / Gamma(a+1) sum_n y^n / ((a+1)...(a+n)).
        double s = 1, t = 1;
        for (int n = 1; n < 100000; ++n) {
            t *= y / (a + n);
            s += t;
            if (t < 1e-17 * s) return lw + a * ly - y - std::lgamma(a + 1) + std::log(s);
        }
        return DOT;
    };
    // The terms grow while h y exceeds (j + 1)(a0 + j).
    const double b = a0 + 1, j0 = std::floor((-b + std::sqrt(b * b - 4 * (a0 - h * y))) / 2);
    // The start solves a quadratic in j whose discriminant equals (a0 - 1)^2 + 4 h y, so the root
    // is real. For a0 = 2 and h y = 100 the root is about 8.5 and the sum starts at j = 8, within
    // a step of the largest density term.
    const double top = j0 > 0 ? j0 : 0;
    if (!(top < 1e9)) return DOT;
    const double lmax = term(top);
    if (missing(lmax)) return DOT;
    double sum = 1;
    // Terms fall away on both sides of the start, so each walk may stop at its first negligible
    // term. Scaling by lmax keeps the exponentials in range even when lmax itself is far below
    // -745.
    for (int dir : {-1, 1}) {
        for (double j = top + dir; j >= 0; j += dir) {
            const double l = term(j);
            if (missing(l)) return DOT;
            const double t = std::exp(l - lmax);
            sum += t;
            if (t < 1e-17 * sum) break;
            if (std::fabs(j - top) > 1e7) return DOT;
        }
    }
    const double L = lmax + std::log(sum);
    // exp underflows to 0 below about -745 and overflows above about 709. The 0 is a result, not a
    // failure: bif_nchi2 and bif_nchi2tail compare with exactly 0 to tell an underflowed CDF from
    // a failed sum.
    return L < -745 ? 0 : (L > 709 ? DOT : std::exp(L));
}

}  // namespace

double bif_nchi2(double df, double np, double x)
{
    // The version test comes first because the old series has its own, narrower domain: df within
    // 1e-5 of an integer up to 200, and np up to 1000.
    if (!v13()) return nchi2_series_old(df, np, x);
    if (!nchi2_domain(df, np, x)) return DOT;
    if (x <= 0) return 0;
    if (x > 1e100) return 1;
    if (np == 0) return bif_chi2(x, df);
    // A DOT from the library becomes 0 only if x is below the mean df + np and the log-space sum
    // underflows too; any other failure stays DOT.
    const double r = boost_prob(SFB_NCHI2_CDF, df, np, x);
    // Far below the mean the library fails where the CDF underflows.
    if (missing(r) && x < df + np && nchi2_mix(df, np, x, true) == 0) return 0;
    return r;
}

double bif_nchi2tail(double df, double np, double x)
{
    if (!nchi2_domain(df, np, x)) return DOT;
    if (x <= 0) return 1;
    if (x > 1e100) return 0;
    if (np == 0) return bif_chi2tail(x, df);
    const double r = boost_prob(SFB_NCHI2_CCDF, df, np, x);
    if (missing(r) && x < df + np && nchi2_mix(df, np, x, true) == 0) return 1;
    return r;
}

double bif_nchi2den(double df, double np, double x)
{
    if (!nchi2_domain(df, np, x)) return DOT;
    if (x < 0) return 0;
    if (np == 0) return df > 2e17 ? DOT : bif_gammaden(df / 2, 2, 0, x);
    // At 0 only the j = 0 term can contribute, as the terms with more degrees of freedom vanish
    // there. Its density is infinite for df < 2, 1/2 for df = 2 and 0 above, and its weight is
    // exp(-np / 2).
    if (x == 0) {
        if (df < 2) return DOT;
        if (df == 2) return std::exp(-np / 2) / 2;
        return 0;
    }
    const double r = boost_prob(SFB_NCHI2_PDF, df, np, x);
    // Near 0 the library's density underflows to 0 although the first terms
    // of the mixture are large.
    if (r == 0 && x < df + np) {
        const double m = nchi2_mix(df, np, x, false);
        if (!missing(m)) return m;
    }
    return r;
}

double bif_invnchi2(double df, double np, double p)
{
    if (!v13()) return invnchi2_bisect_old(df, np, p);
    if (!nchi2_domain(df, np, 0) || !valid(p) || p < 0 || p > 1 - 0x1p-30) return DOT;
    if (np == 0) {
        const double r = bif_invgammap(df / 2, p);
        return missing(r) ? DOT : 2 * r;
    }
    double r;
    // The status, not the value, tells a library error.
    if (sf_boost(SFB_NCHI2_QUANTILE, df, raise_tiny(np), 0, raise_tiny(p), &r)) return DOT;
    return clean(r);
}

double bif_invnchi2tail(double df, double np, double p)
{
    if (!nchi2_domain(df, np, 0) || !valid(p) || p < 0 || p > 1) return DOT;
    if (np == 0) {
        const double r = bif_invgammaptail(df / 2, p);
        return missing(r) ? DOT : 2 * r;
    }
    // These limits apply only for np > 0, since the central branch has returned. p = 1 goes on to
    // the library; the gap just below it and p = 0 do not.
    if ((p > 1 - 0x1p-30 && p < 1) || p < 1e-100) return DOT;
    double r;
    if (sf_boost(SFB_NCHI2_CQUANTILE, df, raise_tiny(np), 0, p, &r)) return DOT;
    return clean(r);
}

double bif_npnchi2(double df, double x, double p)
{
    if (!v13()) return npnchi2_bisect_old(df, x, p);
    if (!valid(df) || !valid(x) || !valid(p) || df < 2e-10 || df > 1e6 || x <= 0 || x > 8e307 || p < 0x1p-30 ||
        p > 1 - 0x1p-20)
        return DOT;
    return npnchi2_search(df, x, p);
}

double npnchi2_search(double df, double x, double p)
{
    static const double grid[] = {5, 10, 20, 50, 100, 500, 1000, 10000};
    return np_search([&](double np) { return bif_nchi2(df, np, x); }, p, grid, 8, 1e-14);
}

double nchi2_series_old(double df, double np, double x)
{
    if (missing(df) || missing(x) || missing(np) || np < 0) return DOT;
    const double n = bif_round(df, 1);
    // df must be within a relative 1e-5 of an integer: 5.00001 is taken as 5, 5.5 gives DOT. With
    // np at most 1000, exp(-h) below is at least exp(-500) and cannot underflow.
    if (n < 1 || n > 2147483647.0 || std::fabs(n - df) / n >= 1e-5 || n > 200 || np > 1000) return DOT;
    if (x <= 0) return 0;
    if (np == 0) return bif_chi2(x, n);
    const double g = x / 2, h = np / 2;
    const double eg = std::exp(-g);
    if (eg == 0) return 1;
    // t becomes e^-g g^(n/2) / Gamma(n/2 + 1), the amount by which the central CDF drops when the
    // degrees of freedom rise from n to n + 2. For odd n the product runs over half integers and 1
    // / sqrt(PI * g) supplies the rest: n = 1 gives 2 sqrt(g / PI) e^-g.
    double t;
    const long nn = static_cast<long>(n);
    if (nn % 2 == 0) {
        t = eg;
        for (long i = 1; i <= nn / 2; ++i) t *= g / i;
    } else {
        t = eg / std::sqrt(PI * g);
        for (long i = 1; i <= (nn + 1) / 2; ++i) t *= g / (i - 0.5);
    }
    // The double sum is reordered: the central CDF with n + 2i degrees of freedom is the sum of
    // t_j over j >= i, so each t_j is multiplied by P, the total of the Poisson weights up to j.
    double pois = std::exp(-h), P = pois;
    double S = t * P;
    // Early terms can be tiny before the peak, so the 1e-10 test counts only after j has passed
    // both x and np.
    const double stop_after = std::trunc(std::fmax(x, np));
    for (int j = 1;; ++j) {
        if (j > 10000) return DOT;
        t = t * g / (n / 2 + j);
        pois = pois * h / j;
        P += pois;
        const double term = t * P;
        S += term;
        if (j > stop_after && term < 1e-10) break;
    }
    return std::fmin(S, 1);
}

double bif_invnchi2_old(double df, double np, double p)
{
    if (missing(p) || p >= 1 || p < 0 || missing(nchi2_series_old(df, np, 720))) return DOT;
    if (p == 0) return 0;
    // 720 is the midpoint of 0 to 1440. At 1440 exp(-x / 2) is still above 0, so the series does
    // not take its shortcut to 1.
    double lo = 0, hi = 1440, x = 720, last = -1;
    for (;;) {
        const double v = nchi2_series_old(df, np, x);
        if (missing(v) || sf_break_poll()) return DOT;
        if (std::fabs(v - p) <= 1e-5) return x;
        if (v < p) lo = x;
        else hi = x;
        last = x;
        x = (lo + hi) / 2;
        // A midpoint that no longer moves means the bracket has shrunk to nothing without a CDF
        // value within 1e-5 of p, as for a quantile above 1440.
        if (x == last) return DOT;
    }
}

double bif_npnchi2_old(double df, double x, double p)
{
    if (missing(p) || missing(x) || p <= 0 || p >= 1 || x <= 0 || missing(nchi2_series_old(df, 1000, x)))
        return DOT;
    const double n = bif_round(df, 1);
    const double F0 = 1 - bif_gammaptail(n / 2, x / 2);
    // This test comes before the range test, so a p up to 1e-6 above the central CDF F0 still
    // gives 0; npnchi2_bisect_old tests the range first and gives DOT.
    if (std::fabs(F0 - p) <= 1e-6) return 0;
    if (nchi2_series_old(df, 1000, x) > p || p > F0) return DOT;
    double lo = 0, hi = 1000, m = 500, last = -1;
    for (;;) {
        const double v = nchi2_series_old(df, m, x);
        if (missing(v) || sf_break_poll()) return DOT;
        if (std::fabs(v - p) <= 1e-6) return m;
        // The CDF falls as np grows, so too large a value moves the lower end up, the reverse of
        // the search over x.
        if (v > p) lo = m;
        else hi = m;
        last = m;
        m = (lo + hi) / 2;
        if (m == last) return m;
    }
}

double invnchi2_bisect_old(double df, double np, double p)
{
    if (missing(p) || p >= 1 || p < 0 || missing(nchi2_series_old(df, np, 720))) return DOT;
    if (p == 0) return 0;
    if (np == 0) {
        if (!(df >= 2e-10 && df <= 2e17)) return DOT;
        const double r = bif_invgammap(df / 2, p);
        return missing(r) ? DOT : 2 * r;
    }
    const double tau = std::fmax(1e-6 * p, TAU_FLOOR);
    return bisect2_tau([&](double x) { return nchi2_series_old(df, np, x); }, p, 0, 1440, true, tau, 60, 200);
}

double npnchi2_bisect_old(double df, double x, double p)
{
    if (missing(p) || missing(x) || p <= 0 || p >= 1 || x <= 0 || missing(nchi2_series_old(df, 1000, x)))
        return DOT;
    const double n = bif_round(df, 1);
    const double F0 = bif_chi2(x, n);
    if (missing(F0) || nchi2_series_old(df, 1000, x) > p || p > F0) return DOT;
    const double tau = std::fmax(TAU_FLOOR, 1e-6 * std::fmin(p, 1 - p));
    if (std::fabs(F0 - p) <= tau) return 0;
    // The flag is false because the CDF falls as np grows; the searches for a quantile of the CDF
    // pass true.
    return bisect2_tau([&](double np) { return nchi2_series_old(df, np, x); }, p, 0, 1000, false, tau, 60, 100);
}

// ---- noncentral beta and F --------------------------------------------------

namespace {

// The version rule of the mixture: (error bound, noncentrality limit).
double errmax() { return v13() ? 1e-15 : 1e-10; }
double npmax() { return v13() ? 10000 : 1000; }

// lnGamma(b + c) - lnGamma(b) for large b by Stirling's series.
double lngamma_ratio_stirling(double b, double c)
{
    static const double B2k[20] = {1.0 / 6,
                                   -1.0 / 30,
                                   1.0 / 42,
                                   -1.0 / 30,
                                   5.0 / 66,
                                   -691.0 / 2730,
                                   7.0 / 6,
                                   -3617.0 / 510,
                                   43867.0 / 798,
                                   -174611.0 / 330,
                                   854513.0 / 138,
                                   -236364091.0 / 2730,
                                   8553103.0 / 6,
                                   -23749461029.0 / 870,
                                   8615841276005.0 / 14322,
                                   -7709321041217.0 / 510,
                                   2577687858367.0 / 6,
                                   -26315271553053477373.0 / 1919190,
                                   2929993913841559.0 / 6,
                                   -261082718496449122051.0 / 13530};
    // The two Stirling expansions are subtracted term by term. ln Gamma(10000) is about 82,100,
    // and the plain difference of two such values would lose leading digits to cancellation. B2k[k
    // - 1] is the Bernoulli number of index 2k, and log1p keeps the digits of c when it is small
    // beside b.
    const double z = b + c;
    double r = (b - 0.5) * std::log1p(c / b) + c * std::log(z) - c;
    for (int k = 1; k <= 20; ++k) {
        const double e = 2.0 * k - 1;
        r += B2k[k - 1] / (2.0 * k * e) * (std::pow(z, -e) - std::pow(b, -e));
    }
    return r;
}

// Maps F to the beta scale: df1 = 4, df2 = 10, f = 2.5 gives x = 10 / 20 = 0.5. bif_invnF applies
// the inverse map.
double nF_x(double df1, double df2, double f) { return df1 * f / (df1 * f + df2); }

}  // namespace

double nibeta_series(double a, double b, double np, double x, double emax, double nmax)
{
    if (missing(a) || missing(b) || missing(np) || missing(x) || !(a > 0) || !(b > 0) || np < 0 || np > nmax)
        return DOT;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // np = 0 has to leave here, because log(c) and the divisions by c below need c > 0.
    if (np == 0) return bif_ibeta(a, b, x);
    const double c = np / 2, m = std::trunc(c);
    const double z = bif_invnormal(1 - emax), sc = std::sqrt(c);
    // The weights are Poisson with mean and variance c, so z * sc is a normal-quantile distance
    // from the mean. For np = 200 and emax = 1e-15, z is about 7.94, lower is 20 and upper is 10 *
    // 180 = 1800.
    const double lower = std::fmax(0, std::trunc(c - z * sc));
    const double upper = 10 * (std::trunc(c + z * sc) + 1);
    double r = bif_ibeta(a + m, b, x);
    if (missing(r)) return DOT;
    const bool new_rules = v13();
    double p;
    if (new_rules && np >= 1000) p = bif_poissonp(c, m);
    else p = gexp(m * std::log(c) - c - bif_lngamma(m + 1));
    if (missing(p)) return DOT;
    double lratio;
    if (new_rules && b >= 10000) lratio = lngamma_ratio_stirling(b, a + m);
    else lratio = bif_lngamma(a + b + m) - bif_lngamma(b);
    // g is I_x(a + m, b) - I_x(a + m + 1, b). From this one difference both loops step the beta
    // ratio by recurrence and need no further bif_ibeta call.
    double g = gexp(lratio - bif_lngamma(a + m + 1) + (a + m) * std::log(x) + b * std::log1p(-x));
    if (missing(g)) return DOT;
    double S = p * r, W = p;
    // Downward from the mode.
    double pd = p, gd = g, rd = r;
    // Going down, gd is first moved to j and then added, which turns the ratio for a + j + 1 into
    // that for a + j.
    for (double j = m - 1; j >= lower; --j) {
        gd = gd * (a + j + 1) / ((a + b + j) * x);
        rd += gd;
        pd = pd * (j + 1) / c;
        W += pd;
        S += pd * rd;
    }
    // Upward while the weights are short of 1 and the terms shrink.
    double pu = p, gu = g, ru = r;
    // Going up, gu still belongs to j - 1 when it is subtracted, so the order of the first two
    // statements matters. In exact arithmetic the ratio is the sum of its remaining differences;
    // gu > ru therefore means rounding has taken over, and stopping keeps ru from going negative.
    for (double j = m + 1; j <= upper && W < 1 - emax && gu <= ru; ++j) {
        ru -= gu;
        gu = gu * (a + b + j - 1) * x / (a + j);
        pu = pu * c / j;
        W += pu;
        S += pu * ru;
        if (sf_break_poll()) return DOT;
    }
    return std::fmin(S, 1);
}

double bif_nibeta(double a, double b, double np, double x) { return nibeta_series(a, b, np, x, errmax(), npmax()); }

namespace {

// 1 - nibeta(a, b, np, x) as the mixture sum over j of Poisson(j; np/2)
// I_y(b, a + j), y = 1 - x given apart, every term a central beta tail:
// from the Poisson mode down to 0 and up until the weights reach 1 within
// a rounding and the terms no longer count. "." on a failed tail or Break.
double nibeta_tail(double a, double b, double np, double x, double y)
{
    const double c = np / 2, m = std::trunc(c);
    const double pm = sf_dpois_raw(m, c);
    if (!(pm > 0)) return DOT;
    auto term = [&](double j, double w) {
        double lower, upper;
        int ierr;
        sf_beta_ratio(a + j, b, x, y, &lower, &upper, &ierr);
        return ierr != 0 ? DOT : w * upper;
    };
    twosum S;
    double W = pm, t = term(m, pm);
    if (missing(t)) return DOT;
    S.add(t);
    double w = pm;
    for (double j = m - 1; j >= 0; --j) {
        w = w * (j + 1) / c;
        t = term(j, w);
        if (missing(t)) return DOT;
        S.add(t);
        W += w;
        if (t < 1e-17 * S.value()) break;
    }
    w = pm;
    for (double j = m + 1; j <= 10 * m + 1000; ++j) {
        w = w * c / j;
        t = term(j, w);
        if (missing(t) || sf_break_poll()) return DOT;
        S.add(t);
        W += w;
        // Above the mode the beta tail I_y(b, a + j) grows with j while the weight falls, so a
        // small term alone is not enough and the weights must also be used up. Below the mode both
        // shrink, and one negligible term ends that walk.
        if (W >= 1 - 0x1p-52 && t < 1e-17 * S.value()) break;
    }
    return std::fmin(S.value(), 1);
}

}  // namespace

double bif_nbetaden(double a, double b, double np, double x)
{
    if (missing(a) || missing(b) || missing(np) || missing(x) || !(a > 0) || !(b > 0) || np < 0 || np > 1000)
        return DOT;
    if (x <= 0 || x >= 1) return 0;
    if (np == 0) return bif_betaden(a, b, x);
    const double c = np / 2;
    double d = bif_betaden(a, b, x), p = std::exp(-c);
    if (missing(d)) return DOT;
    double S = p * d, W = p;
    // For np = 1000, c = 500 and the limit is 10 * 642 + 10 = 6430 terms. Reaching it returns the
    // sum so far, not DOT.
    const double limit = 10 * std::trunc(bif_invnormal(1 - 1e-10) * std::sqrt(c) + c) + 10;
    // Past the weights' 1 - 1e-10 the sum goes on while its terms still
    // count: in the upper tail the densities of the later terms are the
    // larger ones, and the weights alone would stop the sum early.
    for (double i = 1; W < 1 - 1e-10 || p * d > 1e-17 * S; ++i) {
        p = p * c / i;
        d = d * (a + b + i - 1) * x / (a + i - 1);
        S += p * d;
        W += p;
        if (sf_break_poll()) return DOT;
        if (i >= limit) break;
    }
    return clean(S);
}

double invnibeta_bisect(double a, double b, double np, double p)
{
    if (missing(p) || p < 0 || p > 1 || missing(np) || np > 1000) return DOT;
    if (p == 0) return 0;
    if (p == 1) return 1;
    if (np == 0) return bif_invibeta(a, b, p);
    const double tau = std::fmax(1e-6 * p, TAU_FLOOR);
    return bisect2_tau([&](double x) { return bif_nibeta(a, b, np, x); }, p, 0, 1, true, tau, 60, 200);
}

double bif_invnibeta_old(double a, double b, double np, double p)
{
    if (missing(p) || p <= 0 || p >= 1) return DOT;
    return old_bisect([&](double x) { return bif_nibeta(a, b, np, x); }, p, 0, 1, true, 1e-6, 1e-15, false);
}

double bif_nF(double df1, double df2, double np, double f)
{
    if (!valid(df1) || !valid(df2) || !valid(np) || !valid(f) || df1 < 2e-10 || df1 > 1e8 || df2 < 2e-10 ||
        df2 > 1e8 || np < 0 || np > 10000 || f < -8e307 || f > 8e307)
        return DOT;
    if (f <= 0) return 0;
    if (np == 0) return bif_F(f, df1, df2);
    // df1 * f can overflow to infinity, and nF_x would then form infinity over infinity.
    if (!(df1 * f / df2 < DOT)) return 1;
    return nibeta_series(df1 / 2, df2 / 2, np, nF_x(df1, df2, f), errmax(), npmax());
}

double bif_nFtail(double df1, double df2, double np, double f)
{
    if (missing(df1) || missing(df2) || missing(np) || missing(f) || !(df1 > 0) || !(df2 > 0) || np < 0 ||
        np > 1000)
        return DOT;
    if (f <= 0) return 1;
    if (np == 0) return bif_Ftail(f, df1, df2);
    const double x = nF_x(df1, df2, f);
    const double c = nibeta_series(df1 / 2, df2 / 2, np, x, errmax(), npmax());
    if (missing(c) || c < 0 || c > 1) return DOT;
    // For c = 1 - 1e-14 the subtraction would keep only about two digits, as doubles just below 1
    // are 1.1e-16 apart. For the same reason the call below gets df2 / (df1 * f + df2) rather than
    // 1 - x.
    if (c <= 0.5) return 1 - c;
    // Beyond the median 1 - c keeps only the absolute accuracy of c: the
    // tail is the Poisson mixture of the central beta tails itself.
    const double t = nibeta_tail(df1 / 2, df2 / 2, np, x, df2 / (df1 * f + df2));
    return missing(t) ? DOT : t;
}

double bif_nFden(double df1, double df2, double np, double f)
{
    if (missing(df1) || missing(df2) || missing(np) || missing(f) || !(df1 > 0) || !(df2 > 0) || np < 0)
        return DOT;
    if (f < 0) return 0;
    const double y = df1 * f / df2;
    // np above 1000 becomes DOT inside bif_nbetaden. The factor applied afterwards is dx/df = (df1
    // / df2) / (1 + y)^2 for x = y / (1 + y).
    const double d = bif_nbetaden(df1 / 2, df2 / 2, np, y / (1 + y));
    if (missing(d)) return DOT;
    return clean(d * (df1 / df2) / ((1 + y) * (1 + y)));
}

namespace {

// The bracket of the noncentral F tail inverses: from g = 2 (df1 + np)/df1,
// doubled until the tail falls below p.
template <class G>
bool nF_bracket(G G_, double df1, double np, double p, double *lo, double *hi)
{
    // With df1 = 4 and np = 8 the first g is 6. If the tail at 6 is not below p, g becomes 12,
    // then 24, and the bracket is the last interval, whose lower end still has a tail of at least
    // p. Bad degrees of freedom surface as a missing value from G_.
    double g = 2 * (df1 + np) / df1, v = G_(g);
    if (missing(v)) return false;
    *lo = 0;
    *hi = g;
    if (p <= v) {
        while (!(v < p)) {
            g *= 2;
            v = G_(g);
            if (missing(v) || sf_break_poll()) return false;
        }
        *lo = g / 2;
        *hi = g;
    }
    return true;
}

}  // namespace

double bif_invnFtail(double df1, double df2, double np, double p)
{
    if (missing(p) || missing(np) || p > 1 || p <= 0 || p < 1e-14 || np > 1000) return DOT;
    if (p == 1) return 0;
    if (np == 0) return bif_invFtail(df1, df2, p);
    auto G = [&](double f) { return bif_nFtail(df1, df2, np, f); };
    double lo, hi;
    if (!nF_bracket(G, df1, np, p, &lo, &hi)) return DOT;
    const double tau = std::fmax(1e-6 * p, TAU_FLOOR);
    return bisect2_tau(G, p, lo, hi, false, tau, 60, 200);
}

double bif_invnFtail_old(double df1, double df2, double np, double p)
{
    if (missing(p) || p <= 0 || p >= 1) return DOT;
    auto G = [&](double f) { return bif_nFtail(df1, df2, np, f); };
    double lo, hi;
    if (!nF_bracket(G, df1, np, p, &lo, &hi)) return DOT;
    return old_bisect(G, p, lo, hi, false, 1e-6, 1e-15, false);
}

double bif_invnF(double df1, double df2, double np, double p)
{
    if (!valid(df1) || !valid(df2) || !valid(np) || !valid(p) || df1 < 1e-6 || df1 > 1e6 || df2 < 1e-6 ||
        df2 > 1e6 || np < 0 || np > 10000 || p < 0 || p > 1 - 0x1p-12)
        return DOT;
    if (p == 0) return 0;
    if (np == 0) return bif_invF(df1, df2, p);
    if (p < 1e-8) return DOT;
    if (np > 1000) {
        // Beyond the mixture's limit the library quantile answers.
        double r;
        if (sf_boost(SFB_NF_QUANTILE, df1, df2, np, p, &r)) return DOT;
        return clean(r);
    }
    const double q = invnibeta_bisect(df1 / 2, df2 / 2, np, p);
    // f is recovered from q / (1 - q), and 1 - q has too few digits left below 1e-8. For q = 0.5,
    // df1 = 4 and df2 = 10 the result is 2.5.
    if (missing(q) || std::fabs(1 - q) < 1e-8) return DOT;
    return clean(q * df2 / ((1 - q) * df1));
}

double bif_npnF(double df1, double df2, double f, double p)
{
    if (!valid(df1) || !valid(df2) || !valid(f) || !valid(p) || df1 < 2e-10 || df1 > 1e6 || df2 < 2e-10 ||
        df2 > 1e6 || f <= 0 || f > 8e307 || p < 1e-8 || p >= 0.9995)
        return DOT;
    return npnF_search(df1, df2, f, p);
}

double npnF_search(double df1, double df2, double f, double p)
{
    static const double grid[] = {5, 10, 20, 50, 100, 500, 1000, 5000, 10000};
    // Before version 13 bif_nF gives DOT above np = 1000, so the last two grid points cannot
    // supply a bracket then.
    return np_search([&](double np) { return bif_nF(df1, df2, np, f); }, p, grid, 9, 1e-15);
}

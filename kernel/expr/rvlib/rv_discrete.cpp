// Discrete variates: Poisson, binomial, hypergeometric and negative
// binomial. Small problems go by inversion (a search over the
// probabilities, from the middle of the distribution outwards where that
// is shorter), large ones by the rejection algorithms PTPE, BTPE and H2PE
// of Kachitvichyanukul and Schmeiser; the negative binomial is geometric
// for n = 1, inverted for small means, and otherwise a gamma mixture of
// Poisson draws. Results are whole numbers stored as doubles.
#include <algorithm>
#include <cmath>

#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/expr/rvlib/rv_library.h"

namespace {

using namespace rv;

// Largest trial count the two binomial inversions accept; above it BTPE runs even when the
// expected count is small. KNUTH_CUT is derived from it as well.
constexpr double BIG_N = 2147483620;

// ---- Poisson --------------------------------------------------------------------

// 2 K^K e^-K / K!: the mass of {K - 1, K} when the mean is K.
const double POISSON_PAIR[17] = {0,
                                 0.7357588823428847,
                                 0.5413411329464508,
                                 0.4480836153107755,
                                 0.3907336296263291,
                                 0.3509347395357014,
                                 0.32124628209596007,
                                 0.2980055593486758,
                                 0.27917306390119384,
                                 0.2635112800190454,
                                 0.2502200714422666,
                                 0.238756120456051,
                                 0.22873583101889305,
                                 0.21987962849682172,
                                 0.21197829586103106,
                                 0.20487173332906836,
                                 0.19843506324431165};

// Means up to 15: inversion started at the pair {K - 1, K}, K = floor(1 +
// mean), with masses relative to the pair's mass at mean K, then scaled to
// the true probabilities.
double poisson_small(double lam, int gen)
{
    // A mean of 3.4 gives K = 4 and the pair {3, 4}. Means from 1e-6 to 15 give K from 1 to 16,
    // which are the filled entries of the table; anything else is refused before indexing.
    const int K = static_cast<int>(std::floor(1 + lam));
    if (K < 1 || K > 16) return MISSING;
    const double T = POISSON_PAIR[K];
    // Room for the largest case: K = 16 stores the pair and then two masses in each of 15 rounds,
    // 32 in all.
    double mass[32];
    int index[32];
    for (int tries = 0; tries < 10; ++tries) {
        const double u = U(gen);
        // Splits the pair's mass in the true ratio lam / K. T is the pair's mass at mean K, which
        // is no larger than its mass at lam, so the masses built from it never exceed the true
        // ones and an early return is already exact. For lam = 1, a is 0.3609 and b 0.1804 against
        // true values 0.3679 and 0.1839.
        double a = K * T / (K + lam), b = T - a;
        if (u <= T) return a > u ? K - 1 : K;
        int met = 0;
        mass[met] = a, index[met++] = K - 1;
        mass[met] = b, index[met++] = K;
        double S = T;
        for (int j = 1; j <= K - 1; ++j) {
            a = a * (K - j) / lam;
            S += a;
            mass[met] = a, index[met++] = K - j - 1;
            if (S >= u) return K - j - 1;
            b = b * lam / (K + j);
            S += b;
            mass[met] = b, index[met++] = K + j;
            if (S >= u) return K + j;
        }
        // a is now the relative mass of 0, b that of 2K - 1.
        const double c = safe_exp(-lam) / a;
        // The values 0..2K - 1 have true total c * S, of which S has been handed out. The rest is
        // shared as (c - 1) * mass[k], in the order the masses were met; both sides are divided by
        // c - 1. For lam = 1 and u = 0.975, S is 0.9624 and c * S is 0.9810, and the running sum
        // passes u at the third stored mass, so 0 is returned.
        if (c * S >= u) {
            double S2 = S / (c - 1);
            const double u2 = u / (c - 1);
            for (int k = 0; k < met; ++k) {
                S2 += mass[k];
                if (S2 >= u2) return index[k];
            }
            return index[met - 1];
        }
        // Above 2K - 1 nothing has been handed out yet, so the true masses are simply added on. If
        // 500 is reached first, the uniform is dropped and a new one drawn, up to ten times.
        double m = c * b, cum = c * S;
        for (int k = 2 * K; k <= 500; ++k) {
            m = m * lam / k;
            cum += m;
            if (cum >= u) return k;
        }
    }
    return MISSING;
}

// Setup kept between calls, as in the other caches of this kind below: it is rebuilt when a
// parameter changes and is shared by all generators. FM has its own flag because it is costly and
// most draws do without it.
struct {
    double lam = 0, M = 0, theta = 0, PM = 0, FM = 0;
    bool fm_known = false;
} mid_c;

// Means from 15 to 125: inversion around the mode M, downwards for u below
// P(X <= M) and upwards (with 1 - u) above it.
double poisson_mid(double lam, int gen)
{
    auto &c = mid_c;
    if (stale(c.lam, lam)) {
        c.M = std::floor(lam + 0.5);
        // An upper bound for P(X <= M), so that u at or above it can go upwards at once. For M =
        // 20 it is about 0.604, leaving only uniforms between 0.5 and 0.604 to need the exact FM.
        c.theta = 0.5 + 1.1666666666666667 * safe_sqrt(1 / (2 * PI * c.M));
        c.PM = safe_exp(c.M * safe_log(lam) - lam - safe_lngamma(c.M + 1));
        c.fm_known = false;
    }
    const double M = c.M;
    // Hands out the mass of M first, then M - 1, M - 2 and so on, reducing u by each mass passed.
    // If rounding leaves something over after the mass of 0, the answer is 0.
    auto down = [&](double u) {
        if (u < c.PM) return M;
        double P = c.PM;
        for (double j = 1; j <= M; ++j) {
            u -= P;
            P = P * (M - j + 1) / lam;
            if (P > u) return M - j;
        }
        return 0.0;
    };
    // Takes h = 1 - u, so the first masses subtracted are those just above M. When the mass
    // underflows to 0 no further step could succeed, and the missing result makes the caller draw
    // again.
    auto up = [&](double h) {
        double P = c.PM;
        for (double j = M + 1; j <= 65535; ++j) {
            P = P * lam / j;
            if (P == 0) return MISSING;
            if (h < P) return j;
            h -= P;
        }
        return MISSING;
    };
    for (int tries = 0; tries < 10; ++tries) {
        const double u = U(gen);
        double x;
        if (u <= 0.5) {
            x = down(u);
        } else if (u >= c.theta) {
            x = up(1 - u);
        } else {
            if (!c.fm_known) {
                // The upper tail of a gamma with shape M + 1 at lam equals P(X <= M) for the
                // Poisson. It is computed at most once per mean.
                c.FM = bif_gammaptail(M + 1, lam);
                c.fm_known = true;
            }
            x = c.FM < u ? up(1 - u) : down(u);
        }
        if (!missing(x)) return x;
    }
    return MISSING;
}

struct {
    double lam = 0;
    double M, p1, c, xm, xl, xr, lL, lR, p2, p3, p4, dM, ln_M_lam;
} ptpe_c;

// Means above 125: PTPE.
double poisson_ptpe(double lam, int gen)
{
    auto &c = ptpe_c;
    if (stale(c.lam, lam)) {
        c.M = std::floor(lam);
        // Half-width of the central triangle, a whole number plus 0.5 so that the edges fall on
        // integers. For lam = 400 it is 41.5, xm is 400.5 and the edges are 359 and 442.
        c.p1 = std::floor(2.195 * safe_sqrt(c.M) - 2.2) + 0.5;
        c.c = 0.133 + 8.56 / (lam + 6.83);
        c.xm = c.M + 0.5;
        c.xl = c.xm - c.p1;
        c.xr = c.xm + c.p1;
        const double al = (lam - c.xl) / lam, ar = (c.xr - lam) / c.xr;
        c.lL = al * (1 + al / 2);
        c.lR = ar * (1 + ar / 2);
        // p1 to p4 are running totals of the areas of triangle, parallelograms, left tail and
        // right tail. The draw scales u to p4 and compares it with them in this order, so each
        // must include those before it.
        c.p2 = c.p1 * (1 + 2 * c.c);
        c.p3 = c.p2 + (0.109 + 8.25 / (lam + 10.86)) / c.lL;
        c.p4 = c.p3 + c.c / c.lR;
        c.dM = stirling_tail(c.M);
        c.ln_M_lam = safe_log(c.M / lam);
    }
    const double M = c.M;
    for (;;) {
        const double u = U(gen) * c.p4;
        double v = U(gen), x;
        // Inside the triangle the hat lies under the distribution, so the value is taken without a
        // test.
        if (u <= c.p1) return std::floor(c.xm - c.p1 * v + u);
        if (u <= c.p2) {
            const double y = c.xl + (u - c.p1) / c.c;
            v = c.c * v + 1 - std::fabs(c.xm - y) / c.p1;
            // The point lies above the parallelogram; a new pair of uniforms is drawn.
            if (v > 1) continue;
            x = std::floor(y);
        } else if (u <= c.p3) {
            x = std::floor(c.xl + safe_log(v) / c.lL);
            if (x < 0) continue;
            // Rescales v to the height of the exponential hat at x, so that the tests below
            // compare it with the mass of x relative to the mass of M.
            v = v * (u - c.p2) * c.lL;
        } else {
            x = std::floor(c.xr - safe_log(v) / c.lR);
            v = v * (u - c.p3) * c.lR;
        }
        // For small x the relative mass is multiplied out term by term; only one of the two loops
        // runs, depending on the side of M. The series below divide by x and need stirling_tail,
        // which is missing under 8, so they must not see such x.
        if (M < 100 || x <= 50) {
            double f = 1;
            for (double i = M + 1; i <= x; ++i) f = f * lam / i;
            for (double i = x + 1; i <= M; ++i) f = f * i / lam;
            if (v <= f) return x;
            continue;
        }
        const double rho = (lam - x) / x, A = safe_log(v);
        // B bounds the log of the relative mass from above and B - q4 - 0.004 from below. Only a v
        // between the two pays for the logarithms and Stirling remainder of the last test.
        const double B = ((rho / 3 - 0.5) * rho + 1) * rho * (x + 0.5) + (x - lam) + 0.00084;
        if (A > B) continue;
        double q4 = 0.25 * rho * rho * rho * rho * (x + 0.5);
        if (rho < 0) q4 /= 1 + rho;
        if (A < B - q4 - 0.004) return x;
        if (A <= (x + 0.5) * safe_log(lam / x) + (M + 0.5) * c.ln_M_lam + (x - M) + c.dM - stirling_tail(x))
            return x;
    }
}

// ---- binomial -------------------------------------------------------------------

// The probability of the mode M of a binomial (n, p) with q = 1 - p, by
// Stirling's series.
double binom_mode_prob(double n, double M, double p, double q)
{
    if (p == 0 || p == 1) return 0;
    // The ends have closed forms, and M = 0 or M = n would put a 1 into stirling_tail, which has
    // no value there.
    if (M == 0) return safe_exp(n * safe_log(q));
    if (M == n) return safe_exp(n * safe_log(p));
    const double h = n + 1, l = n - M + 1, o = M + 1;
    const double g1 = safe_log(q * h / l), g2 = safe_log(p * l / (o * q));
    if (missing(g1) || missing(g2)) return MISSING;
    const double dh = stirling_tail(h), dOo = stirling_tail(o), dl = stirling_tail(l);
    // Without all three remainders the mode's mass cannot be formed; h, l and o must each be at
    // least 8.
    if (missing(dh) || missing(dOo) || missing(dl)) return MISSING;
    const double r = 1.0844375514192277 * safe_sqrt((h / l) / o) * safe_exp(M * g2 + n * g1 + dh - dOo - dl);
    return std::isfinite(r) ? r : MISSING;
}

struct {
    double n = 0, p = 0, r = 0, Q = 0, P0 = 0, ratio = 0;
    bool flip = false;
} binv_c;

struct {
    double n = 0, p = 0, ps = 0, qs = 0, M = 0, PM = 0;
    bool flip = false;
} bmid_c;

struct {
    double n = 0, p = 0;
    double r, Q, fm, M, npq, p1, xm, xl, xr, c, lL, lR, p2, p3, p4, s, a, d_f1_z;
    bool flip = false;
} btpe_c;

// Integer parameters set up again whenever they change at all.
bool stale_int(double &cached, double v)
{
    if (cached == v) return false;
    cached = v;
    return true;
}

// Counts the rarer outcome from 0 upwards and mirrors the count when p is above 0.5. For n = 10
// and p = 0.3, P starts at 0.0282; u = 0.1 leaves 0.0718, the mass 0.1211 of 1 takes it below 0,
// and the count is 1. With p = 0.7 the same uniform gives 9.
double binomial_inversion(double n, int gen)
{
    const auto &c = binv_c;
    double u = U(gen), P = c.P0, count = 0;
    for (double j = 0;; ++j) {
        u -= P;
        if (u <= 0) {
            count = j;
            break;
        }
        P = P * (n - j) / (j + 1) * c.ratio;
        if (j + 1 > n) break;
    }
    return c.flip ? n - count : count;
}

double binomial_mid(double n, int gen)
{
    const auto &c = bmid_c;
    const double M = c.M, p = c.ps, q = c.qs;
    // Alternately one below and one above the mode, then upwards alone.
    auto search = [&]() {
        double u = U(gen) - c.PM;
        if (u <= 0) return M;
        double D = c.PM, E = c.PM;
        // D follows the masses downwards from the mode and E those upwards, each by the ratio of
        // neighbouring terms. ps is at most 0.5, so the lower side is the shorter one and runs out
        // first.
        for (double j = 1; j <= M; ++j) {
            D = D * (M - j + 1) * q / ((n - M + j) * p);
            u -= D;
            if (u <= 0) return M - j;
            E = E * (n - M - j + 1) * p / (q * (M + j));
            u -= E;
            if (u <= 0) return M + j;
        }
        // The paired rounds covered 0..2M, so the search goes on from 2M + 1. E still holds the
        // mass of 2M and is carried on; if it underflows to 0 the mode is returned.
        for (double i = M == 0 ? 1 : 2 * M + 1; i <= n; ++i) {
            E = E * (n - i + 1) * p / (q * i);
            if (E == 0) return M;
            u -= E;
            if (u <= 0) return i;
        }
        return M;
    };
    const double count = search();
    return c.flip ? n - count : count;
}

double binomial_btpe(double n, int gen)
{
    const auto &c = btpe_c;
    const double M = c.M;
    double x;
    for (;;) {
        const double u = U(gen) * c.p4;
        double v = U(gen);
        if (u <= c.p1) {
            x = std::floor(c.xm - c.p1 * v + u);
            break;
        }
        if (u <= c.p2) {
            const double y = c.xl + (u - c.p1) / c.c;
            v = v * c.c + 1 - std::fabs(M - y + 0.5) / c.p1;
            if (v > 1) continue;
            x = std::floor(y);
        } else if (u <= c.p3) {
            x = std::floor(c.xl + safe_log(v) / c.lL);
            if (x < 0) continue;
            v = v * (u - c.p2) * c.lL;
        } else {
            x = std::floor(c.xr - safe_log(v) / c.lR);
            // The right tail of the hat has no end, but values above n do not exist.
            if (x > n) continue;
            v = v * (u - c.p3) * c.lR;
        }
        const double k = std::fabs(x - M);
        // Near the mode the product is short; far out the bounds below do not hold. Each factor a
        // / i - s is the mass of i over that of i - 1: for n = 1000 and p = 0.5 it is 1001 / 501 -
        // 1 = 500 / 501 at i = 501.
        if (k <= 20 || k >= c.npq / 2 - 1) {
            double f = 1;
            for (double i = M + 1; i <= x; ++i) f *= c.a / i - c.s;
            for (double i = x + 1; i <= M; ++i) f /= c.a / i - c.s;
            if (v <= f) break;
            continue;
        }
        const double rho = (k / c.npq) * (((k / 3 + 0.625) * k + 1.0 / 6) / c.npq + 0.5);
        // t is the log of the normal curve through the mode and rho the allowance around it. Below
        // t - rho the value is accepted, above t + rho rejected, and only the band between needs
        // the Stirling test.
        const double t = -k * k / (2 * c.npq), A = safe_log(v);
        if (A < t - rho) break;
        if (A > t + rho) continue;
        const double x1 = x + 1, w = n - x + 1;
        const double dx1 = stirling_tail(x1), dw = stirling_tail(w);
        if (missing(dx1) || missing(dw)) continue;
        const double f1 = M + 1, z = n + 1 - M;
        if (A <= c.xm * safe_log(f1 / x1) + (n - M + 0.5) * safe_log(z / w) + (x - M) * safe_log(w * c.r / (x1 * c.Q)) +
                     c.d_f1_z - dx1 - dw)
            break;
    }
    return c.flip ? n - x : x;
}

// ---- hypergeometric -------------------------------------------------------------

struct {
    // Reduced parameters are at least 1, so -1 forces the first setup.
    double n1 = -1, n2 = -1, m = -1, start = 0, P0 = 0, end = 0;
} hinv_c;

struct {
    double n1 = -1, n2 = -1, m = -1;
    double M, A, d, xl, xr, lL, lR, p1, p2, p3, lower, upper;
} h2pe_c;

// Walks up from the lowest possible value, spending u on each mass. With n1 = 3, n2 = 7 and m = 2,
// P starts at 21/45 = 0.467; u = 0.8 leaves 0.333, which the mass 0.467 of 1 covers, so 1 is
// returned. The test against c.end stops a u that rounding left unspent from running past the
// largest value.
double hyper_inversion(double n1, double n2, double m, int gen)
{
    const auto &c = hinv_c;
    double u = U(gen), x = c.start, P = c.P0;
    while (P < u && x < c.end) {
        u -= P;
        x += 1;
        P = P * (n1 - x + 1) * (m - x + 1) / (x * (n2 - m + x));
    }
    return x;
}

// Third-order series of ln(1 + z); h2pe_d bounds its error.
double h2pe_T(double z) { return z * (1 + z * (-0.5 + z / 3)); }

// xm z^4, divided by 1 + z when z is negative.
double h2pe_d(double w, double z)
{
    double d = w * z * z * z * z;
    if (z < 0) d /= 1 + z;
    return d;
}

double hyper_h2pe(double n1, double n2, double m, int gen)
{
    const auto &c = h2pe_c;
    const double M = c.M;
    for (;;) {
        const double u = U(gen) * c.p3;
        double v = U(gen), x;
        if (u <= c.p1) {
            // The centre is a flat block of width 2d, so unlike the triangle of PTPE it gives no
            // free acceptance: v goes on to the tests below.
            x = std::floor(c.xl + u);
        } else if (u <= c.p2) {
            x = std::floor(c.xl + safe_log(v) / c.lL);
            // Values outside lower..upper have no mass and would put zero or negative arguments
            // into the products and log gammas.
            if (x < c.lower) continue;
            v = v * (u - c.p1) * c.lL;
        } else {
            x = std::floor(c.xr - safe_log(v) / c.lR);
            if (x > c.upper) continue;
            v = v * (u - c.p2) * c.lR;
        }
        if (M < 100 || x <= 50) {
            double f = 1;
            for (double i = M + 1; i <= x; ++i) f *= (n1 - i + 1) * (m - i + 1) / ((n2 - m + i) * i);
            for (double i = x + 1; i <= M; ++i) f *= i * (n2 - m + i) / ((n1 - i + 1) * (m - i + 1));
            if (!std::isfinite(f)) f = MISSING;
            // An overflowing product was turned into missing just above and counts as a rejection
            // here.
            if (f < MISSING && v <= f) return x;
            continue;
        }
        const double y1 = x + 1, ym = x - M, yn = n1 - x + 1, yk = m - x + 1, nk = n2 - m + y1;
        const double r = -ym / y1, s = ym / yn, t = ym / yk, e = -ym / nk;
        const double g = yn * yk / (y1 * nk) - 1, dg = std::min(1 + g, 1.0);
        const double gu = g * (1 + g * (-0.5 + g / 3)), gl = gu - g * g * g * g / (4 * dg);
        const double xm = M + 0.5, xn = n1 - M + 0.5, xk = m - M + 0.5, nm = n2 - m + xm;
        // Upper bound for the log of the mass of x relative to that of the mode, from the four
        // series and the bound on ln(1 + g). A v above it is rejected; the lower bound after it
        // accepts, and the log gammas decide the rest.
        const double ub = xm * h2pe_T(r) + xn * h2pe_T(s) + xk * h2pe_T(t) + nm * h2pe_T(e) + x * gu - M * gl + 0.0034;
        const double L = safe_log(v);
        if (L > ub) continue;
        const double dsum = h2pe_d(xm, r) + h2pe_d(xn, s) + h2pe_d(xk, t) + h2pe_d(nm, e);
        if (L < ub - 0.25 * dsum + (x + M) * (gl - gu) - 0.0078) return x;
        if (L <= c.A - safe_lngamma(y1) - safe_lngamma(yn) - safe_lngamma(yk) - safe_lngamma(nk)) return x;
    }
}

// ---- negative binomial ------------------------------------------------------------

struct {
    double p = 0, odds = 0, ln_p = 0, ln_q = 0;
} nb_c;

struct {
    double p = 0, n = 0, P0 = 0;
} nbinv_c;

// Inversion of the negative binomial needs p^size, its first mass, to exceed 1e-4.
const double LN_SMALL = std::log(1e-4);
// About 4.66e-10, the Poisson mean below which a count is taken as 0 without a uniform.
const double KNUTH_CUT = -std::log((BIG_N - 1) / BIG_N);

}  // namespace

void rv_poisson(double m, int64_t n, double *out, int64_t stride, int gen)
{
    if (!(m >= 1e-6) || m > 1e11) return fill_value(MISSING, n, out, stride);
    if (m <= 15) return fill(n, out, stride, [&] { return poisson_small(m, gen); });
    if (m <= 125) return fill(n, out, stride, [&] { return poisson_mid(m, gen); });
    fill(n, out, stride, [&] { return poisson_ptpe(m, gen); });
}

void rv_binomial(double trials, double p, int64_t n, double *out, int64_t stride, int gen)
{
    if (!(p >= 1e-8) || p > 1 - 1e-8 || !(trials >= 1) || trials > 1e11) return fill_value(MISSING, n, out, stride);
    const double N = std::floor(trials), q = 1 - p, s = N * std::min(p, q);
    if (N <= BIG_N && s <= 15) {
        auto &c = binv_c;
        // The single | is needed: || would skip the second call when the first is true and leave
        // an old p stored beside a setup made for the new one. A later call with that old p would
        // then take the wrong setup as current. The same holds for the other caches with several
        // keys.
        if (stale_int(c.n, N) | stale(c.p, p)) {
            c.r = std::min(p, q);
            c.Q = std::max(p, q);
            c.flip = p > 0.5;
            c.P0 = power(c.Q, N);
            c.ratio = c.r / c.Q;
        }
        return fill(n, out, stride, [&] { return binomial_inversion(N, gen); });
    }
    if (N <= BIG_N && s <= 125) {
        auto &c = bmid_c;
        if (stale_int(c.n, N) | stale(c.p, p)) {
            c.flip = p > 0.5;
            c.ps = std::min(p, q);
            c.qs = std::max(p, q);
            c.M = std::floor((N + 1) * c.ps);
            c.PM = binom_mode_prob(N, c.M, c.ps, c.qs);
        }
        return fill(n, out, stride, [&] { return binomial_mid(N, gen); });
    }
    auto &c = btpe_c;
    if (stale_int(c.n, N) | stale(c.p, p)) {
        c.r = std::min(p, q);
        c.Q = std::max(p, q);
        c.flip = p > 0.5;
        c.fm = N * c.r + c.r;
        c.M = std::floor(c.fm);
        // For N = 1000 and p = 0.3, fm is 300.3, M is 300 and npq is 210; p1 is then 28.5 and the
        // triangle runs from 272 to 329.
        c.npq = N * c.r * c.Q;
        c.p1 = std::floor(2.195 * safe_sqrt(c.npq) - 4.6 * c.Q) + 0.5;
        c.xm = c.M + 0.5;
        c.xl = c.xm - c.p1;
        c.xr = c.xm + c.p1;
        c.c = 0.134 + 20.5 / (15.3 + c.M);
        const double al = (c.fm - c.xl) / (c.fm - c.xl * c.r), ar = (c.xr - c.fm) / (c.xr * c.Q);
        c.lL = al * (1 + al / 2);
        c.lR = ar * (1 + ar / 2);
        c.p2 = c.p1 * (1 + 2 * c.c);
        c.p3 = c.p2 + c.c / c.lL;
        c.p4 = c.p3 + c.c / c.lR;
        c.s = c.r / c.Q;
        c.a = c.s * (N + 1);
        c.d_f1_z = stirling_tail(c.M + 1) + stirling_tail(N + 1 - c.M);
    }
    fill(n, out, stride, [&] { return binomial_btpe(N, gen); });
}

void rv_hypergeometric(double N, double K, double sample, int64_t n, double *out, int64_t stride, int gen)
{
    N = std::floor(N);
    K = std::floor(K);
    sample = std::floor(sample);
    if (!(N >= 1) || N > 1000000 || !(K >= 1) || K >= N || !(sample >= 1) || sample >= N)
        return fill_value(MISSING, n, out, stride);
    // Reduce to n1 special items among N, a sample of m, and the type that
    // maps a reduced draw back.
    const double n1 = std::min(K, N - K), n2 = std::max(K, N - K), m = std::min(sample, N - sample);
    // With N = 10, K = 7 and a sample of 8, the reduced problem is n1 = 3, n2 = 7, m = 2 and the
    // type is 3. A reduced draw of 0..2 becomes 5..7, the values possible in the original problem.
    const int type = (sample <= N / 2 ? 0 : 2) + (K <= N - K ? 0 : 1);
    auto back = [&](double x) {
        switch (type) {
        case 0: return x;
        case 1: return m - x;
        case 2: return n1 - x;
        default: return x + N - n1 - m;
        }
    };
    const double M = std::floor((n1 + 1) / (N + 2) * (m + 1));
    // Inversion climbs from the lowest value, so it is used while the mode is at most 10 steps
    // away.
    if (M - std::max(0.0, m - n2) <= 10 && N < BIG_N) {
        auto &c = hinv_c;
        if (stale_int(c.n1, n1) | stale_int(c.n2, n2) | stale_int(c.m, m)) {
            // m is at most N / 2 and n2 at least N / 2, so the other branch is reached only with m
            // equal to n2, where it also starts at 0.
            if (m < n2) {
                c.start = 0;
                c.P0 = safe_exp(safe_lngamma(n2 + 1) + safe_lngamma(N - m + 1) - safe_lngamma(N + 1) -
                                safe_lngamma(n2 - m + 1));
            } else {
                c.start = m - n2;
                c.P0 = safe_exp(safe_lngamma(n1 + 1) + safe_lngamma(m + 1) - safe_lngamma(m - n2 + 1) -
                                safe_lngamma(N + 1));
            }
            c.end = std::min(n1, m);
        }
        return fill(n, out, stride, [&] { return back(hyper_inversion(n1, n2, m, gen)); });
    }
    auto &c = h2pe_c;
    if (stale_int(c.n1, n1) | stale_int(c.n2, n2) | stale_int(c.m, m)) {
        c.M = M;
        c.A = safe_lngamma(M + 1) + safe_lngamma(n1 - M + 1) + safe_lngamma(m - M + 1) + safe_lngamma(n2 - m + M + 1);
        const double s = safe_sqrt((N - m) * m * n1 * n2 / ((N - 1) * N * N));
        // 1.5 standard deviations, rounded to a half so the edges are whole. N = 1000, K = 500 and
        // a sample of 100 give s = 4.75, d = 7.5, M = 50 and edges 43 and 58.
        c.d = std::floor(1.5 * s) + 0.5;
        c.xl = M - c.d + 0.5;
        c.xr = M + c.d + 0.5;
        // kl and kr are the masses at xl and at xr - 1 relative to the mode; they set the starting
        // heights of the tails, and lL and lR their rates of decay.
        const double kl = safe_exp(c.A - safe_lngamma(c.xl + 1) - safe_lngamma(n1 - c.xl + 1) -
                                   safe_lngamma(m - c.xl + 1) - safe_lngamma(n2 - m + c.xl + 1));
        const double kr = safe_exp(c.A - safe_lngamma(c.xr) - safe_lngamma(n1 - c.xr + 2) - safe_lngamma(m - c.xr + 2) -
                                   safe_lngamma(n2 - m + c.xr));
        c.lL = -safe_log(c.xl * (n2 - m + c.xl) / ((n1 - c.xl + 1) * (m - c.xl + 1)));
        c.lR = -safe_log((n1 - c.xr + 1) * (m - c.xr + 1) / ((n2 - m + c.xr) * c.xr));
        c.p1 = 2 * c.d;
        c.p2 = c.p1 + kl / c.lL;
        c.p3 = c.p2 + kr / c.lR;
        c.lower = std::max(0.0, m - n2);
        c.upper = std::min(n1, m);
    }
    fill(n, out, stride, [&] { return back(hyper_h2pe(n1, n2, m, gen)); });
}

void rv_nbinomial(double size, double p, int64_t n, double *out, int64_t stride, int gen)
{
    if (!(p >= 1e-4) || p > 1 - 1e-4 || !(size >= 1e-4) || size > 100000) return fill_value(MISSING, n, out, stride);
    auto &c = nb_c;
    if (stale(c.p, p)) {
        c.odds = (1 - p) / p;
        c.ln_p = std::log(p);
        c.ln_q = std::log(1 - p);
    }
    // A size of 1 is geometric: p = 0.5 and U = 0.1 give 3.32, hence 3.
    if (near(size, 1))
        return fill(n, out, stride, [&] { return std::floor(safe_log(U(gen)) / c.ln_q); });
    // The search starts at 0, so it is kept for means up to 100 whose first mass is not tiny. For
    // p = 0.5 and size 4 the mean is 4 and the first mass 0.0625.
    if (c.odds * size <= 100 && size * c.ln_p > LN_SMALL) {
        auto &v = nbinv_c;
        if (stale(v.p, p) | stale(v.n, size)) v.P0 = power(p, size);
        return fill(n, out, stride, [&] {
            double u = U(gen), x = 0, P = v.P0;
            while (u > P) {
                // The summed masses can round below u (which may lie within
                // 2^-53 of 1); the mass then underflows without reaching it,
                // and can stall at the smallest subnormal instead of 0. A
                // mass below the smallest normal double ends the search
                // without a draw.
                if (!(P >= TINY)) return MISSING;
                u -= P;
                x += 1;
                P = P * ((size - 1) / x + 1) * (1 - p);
            }
            return x;
        });
    }
    // A gamma mixture: every gamma draw of the fill comes before any Poisson
    // draw.
    rv_gamma(size, c.odds, n, out, stride, gen);
    // A Break inside rv_gamma leaves outputs that are unfinished or still gamma values, so the
    // Poisson pass is not started.
    if (interp.break_flag) return;
    if (no_outputs(n, stride)) return;
    break_poll poll;
    for (int64_t i = 0; i < n; ++i) {
        double &g = out[i * stride];
        // rv_poisson refuses means below 1e-6, so these are handled here. A missing gamma draw is
        // large, goes to rv_poisson and comes back missing.
        if (g < 1e-6) {
            if (g <= KNUTH_CUT) {
                g = 0;
            } else {
                const double limit = std::exp(-g);
                double product = 1, count = 0;
                // Multiplies uniforms until the product is no longer above e^-g; the count is one
                // less than the number used. At such small g the first uniform nearly always ends
                // it, giving 0.
                do {
                    product *= U(gen);
                    count += 1;
                } while (product > limit);
                g = count - 1;
            }
        } else {
            double x = MISSING;
            rv_poisson(g, 1, &x, 1, gen);
            g = x;
        }
        if (poll.after_draw()) return;
    }
}

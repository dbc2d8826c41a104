// Normal distribution functions: Cody's algorithm for the integral with
// its central range ending at 0.67448975, a continued fraction of the
// Mills ratio for ln Phi in the far tails, and the densities.
#include "kernel/expr/mathfn/dist_normal.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/sf_common.h"

using namespace sf;

namespace {

constexpr double SQRT2PI = 2.5066282746310007;
constexpr double INV_SQRT2PI = 0.3989422804014327;
constexpr double CENTRAL = 0.67448975;
constexpr double SQRT32 = 5.656854249492381;

// In each numerator table the leading coefficient is stored last (A[4], C[8], P[5]) and starts the
// Horner loop, so the order of the entries matters. The denominators' leading coefficient is 1 and
// is not stored: den starts as the bare variable.
constexpr double A[5] = {2.2352520354606839287, 161.02823106855587881, 1067.6894854603709582,
                         18154.981253343561249, 0.065682337918207449113};
constexpr double B[4] = {47.20258190468824187, 976.09855173777669322, 10260.932208618978205,
                         45507.789335026729956};
constexpr double C[9] = {0.39894151208813466764, 8.8831497943883759412, 93.506656132177855979,
                         597.27027639480026226,  2494.5375852903726711, 6848.1904505362823326,
                         11602.651437647350124,  9842.7148383839780218, 1.0765576773720192317e-8};
constexpr double D[8] = {22.266688044328115691, 235.38790178262499861, 1519.377599407554805,
                         6485.558298266760755,  18615.571640885098091, 34900.952721145977266,
                         38912.003286093271411, 19685.429676859990727};
constexpr double P[6] = {0.21589853405795699,     0.1274011611602473639, 0.022235277870649807,
                         0.001421619193227893466, 2.9112874951168792e-5, 0.02307344176494017303};
constexpr double Q[5] = {1.28426009614491121, 0.468238212480865118, 0.0659881378689285515,
                         0.00378239633202758244, 7.29751555083966205e-5};

// Phi(x) - 0.5 on the central range.
double central(double x)
{
    const double y = std::fabs(x);
    // For |x| up to 1.11e-16 the square is dropped, and the result is x * A[3] / B[3], about
    // 0.39894 x.
    const double z = y > 1.11e-16 ? x * x : 0;
    double num = A[4] * z, den = z;
    for (int i = 0; i < 3; ++i) {
        num = (num + A[i]) * z;
        den = (den + B[i]) * z;
    }
    return x * (num + A[3]) / (den + B[3]);
}

// The tail mass beyond y on the middle range.
double middle_tail(double y)
{
    double num = C[8] * y, den = y;
    for (int i = 0; i < 7; ++i) {
        num = (num + C[i]) * y;
        den = (den + D[i]) * y;
    }
    const double r = (num + C[7]) / (den + D[7]);
    // y^2 is split as q^2 + del with q a multiple of 1/16, whose square is exact, so the rounding
    // of y * y is not magnified by the exponential. For y = 2.1, q = 2.0625 and del is about
    // 0.1561, together 4.41.
    const double q = std::trunc(y * 16) / 16, del = (y - q) * (y + q);
    return gexp(-q * q / 2) * gexp(-del / 2) * r;
}

// The tail mass beyond |x| beyond sqrt(32) (x itself fixes the split).
double far_tail(double x)
{
    const double y = std::fabs(x), w = 1 / (x * x);
    double num = P[5] * w, den = w;
    for (int i = 0; i < 4; ++i) {
        num = (num + P[i]) * w;
        den = (den + Q[i]) * w;
    }
    double t = (INV_SQRT2PI - w * (num + P[4]) / (den + Q[4])) / y;
    const double q = std::trunc(x * 16) / 16, del = (x - q) * (x + q);
    return gexp(-q * q / 2) * gexp(-del / 2) * t;
}

inline double lg(double v) { return v > 0 ? std::log(v) : DOT; }

}  // namespace

double normal_cdf(double x)
{
    if (missing(x) || std::isnan(x)) return DOT;
    if (x == 0) return 0.5;
    const double y = std::fabs(x);
    if (y <= CENTRAL) return central(x) + 0.5;
    double t;
    if (y <= SQRT32) t = middle_tail(y);
    else t = (x >= -37.519 && x < 8.572) ? far_tail(x) : 0;
    // For negative x the tail is returned as computed, with its relative accuracy. A t of 0, set
    // below -37.519 and from 8.572 up, gives exactly 0 or 1.
    return x > 0 ? 1 - t : t;
}

// The series needs |x| < 1 and is quick only for small x; the callers here pass minus a tail mass
// below 0.1. The loop ends when a term no longer changes the sum.
double log1p_series(double x)
{
    if (x + x == x) return x;
    double sum = x, pw = x;
    for (int n = 2;; ++n) {
        pw *= -x;
        const double next = sum + pw / n;
        if (next == sum) break;
        sum = next;
    }
    return sum;
}

double lnnormal_cdf(double x)
{
    if (missing(x) || std::isnan(x)) return DOT;
    if (x == 0) return std::log(0.5);
    if (x > 38) return 0;
    // far_tail underflows from about here on, so the logarithm is formed without the exponential.
    if (x < -37.519) return lnnormal_tail(x);
    const double y = std::fabs(x);
    double r;
    if (y <= CENTRAL) {
        r = lg(central(x) + 0.5);
    } else if (y <= SQRT32) {
        const double t = middle_tail(y);
        // 1 - t would round away the digits of a small t: for t = 1e-20 it is 1 and its logarithm
        // 0, while the series gives -1e-20.
        if (x > 0) r = t < 0.1 ? log1p_series(-t) : lg(1 - t);
        else r = lg(t);
    } else {
        const double t = far_tail(x);
        r = x > 0 ? log1p_series(-t) : lg(t);
    }
    return r;
}

double lnnormal_tail(double x)
{
    if (missing(x) || std::isnan(x)) return DOT;
    if (x == 0) return std::log(0.5);
    if (x > 38) return 0;
    const double x2 = x * x;
    // At -1e9 the omitted log terms amount to about 21.6, less than half the spacing of 64 between
    // doubles near 5e17.
    if (x < -1e9) return -x2 / 2;
    const double d = gexp(-x2 / 2) / SQRT2PI, y = std::fabs(x);
    // The fraction converges faster the larger y is, so the central part is left to the series
    // below. The negative side switches earlier because 0.5 - half cancels there.
    if ((x >= 0 && y > 3.5) || (x < 0 && y > 2.32)) {
        // Mills ratio by its continued fraction.
        double p0 = 1, q0 = y, p1 = x2 + 2, q1 = y * (x2 + 3);
        double prev = p0 / q0, cur = p1 / q1;
        for (double k = 1;; ++k) {
            if (cur == prev || !std::isfinite(prev)) break;
            const double c = x2 + 3 + 4 * k, e = 2 * k * (2 * k + 1);
            const double p2 = c * p1 - e * p0, q2 = c * q1 - e * q0;
            p0 = p1;
            q0 = q1;
            p1 = p2;
            q1 = q2;
            // p and q keep growing with k. Dividing all four numbers by the same factor leaves p /
            // q as it was and prevents overflow.
            if (q1 > 1e30) {
                p0 /= 1e30;
                q0 /= 1e30;
                p1 /= 1e30;
                q1 /= 1e30;
            }
            prev = cur;
            cur = p1 / q1;
        }
        const double R = cur;
        if (x >= 0) return log1p_series(-R * d);
        // ln Phi is ln R plus the log density, written out because d underflows to 0 for large
        // |x|.
        return std::log(R) - x2 / 2 - std::log(SQRT2PI);
    }
    // Series for Phi(y) - 0.5.
    double term = 1, sum = 1;
    for (double k = 3;; k += 2) {
        term *= x2 / k;
        const double next = sum + term;
        if (next == sum) break;
        sum = next;
    }
    const double half = y * d * sum;
    return lg(x >= 0 ? 0.5 + half : 0.5 - half);
}

double bif_normalden3(double x, double m, double s)
{
    if (missing(x) || missing(m) || missing(s) || !(s > 0)) return DOT;
    const double z = (x - m) / s;
    const double d = gexp(-z * z / 2) / SQRT2PI;
    if (!valid(d)) return DOT;
    const double r = d / s;
    return valid(r) ? r : DOT;
}

double bif_lnnormalden3(double x, double m, double s)
{
    if (missing(x) || missing(m) || missing(s) || !(s > 0)) return DOT;
    const double z = (x - m) / s;
    if (!valid(z)) return DOT;
    // Summing logs avoids the underflow of the density: z = 40 and s = 1 give about -800.92, where
    // exp(-800) is 0.
    const double r = -z * z / 2 - std::log(SQRT2PI) - std::log(s);
    return valid(r) ? r : DOT;
}

double bif_Eabsk(double m, double s, double k)
{
    if (missing(m) || missing(s) || missing(k) || !(s > 0) || k < 0) return DOT;
    if (k == 0) return 1;
    const double a = m / s;
    if (!valid(a)) return DOT;
    // t1 is the part of E|Z|^k from Z < 0 and t2 that from Z > 0, for Z normal with mean a = m / s
    // and variance 1. Multiplying by s^k scales this to mean m and standard deviation s.
    const double t1 = eabsk_term(a, k), t2 = eabsk_term(-a, k);
    if (missing(t1) || missing(t2)) return DOT;
    const double sk = bif_pow(s, k);
    if (missing(sk)) return DOT;
    return clean(sk * (t1 + t2));
}

double eabsk_term(double a, double k)
{
    const double lgk1 = bif_lngamma(k + 1);
    if (missing(lgk1)) return DOT;
    double S = 0, ratio = 1;
    for (int i = 0; i < 1000; ++i) {
        const double g = (k - i) / 2 + 1;
        const double near = std::round(g);
        // Gamma(g) has poles at 0 and the negative integers, so 1 / Gamma(g) and with it the term
        // are 0 there: k = 2 and i = 4 give g = 0.
        if (near <= 0 && std::fabs(g - near) <= 1e-12 * (1 + std::fabs(g))) {
            // A zero term; the previous comparison stands.
            if (ratio <= 1e-14) return S;
            continue;
        }
        const double pw = bif_pow(-a, i), p2 = bif_pow(2, g);
        const double lgg = bif_lngamma(g), lfi = bif_lnfactorial(i);
        if (missing(pw) || missing(p2) || missing(lgg) || missing(lfi) || p2 == 0) return DOT;
        const double e = gexp(lfi - lgk1 + lgg);
        if (missing(e) || e == 0) return DOT;
        const double term = pw / p2 / e;
        if (!valid(term)) return DOT;
        S += term;
        if (S == 0) return DOT;
        ratio = std::fabs(term / S);
        if (!valid(ratio)) return DOT;
        if (ratio <= 1e-14) return S;
    }
    return DOT;
}

// Log-gamma (the Cephes routine with its own missing-value rules), gamma,
// the integer log factorial and the series incomplete beta function.
#include "kernel/expr/funcs/math_gamma.h"

#include <cmath>
#include <utility>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"

namespace {

// Computes log-gamma and builds gamma, the integer log factorial and the incomplete beta function
// on top of it. sf_incbet and sf_incbet_upper settle bad shapes and end points, then share
// incbet_core, which picks a power series or one of two continued fractions and may compute the
// opposite tail; incbet_out tells the caller whether that exchange still has to be undone.
// Prefactors come from gamma values while these fit in a double and from logarithms otherwise.
// Missing results travel as the ordinary number DOT, which has to equal MATH_MISSING, so it must
// be tested for before further arithmetic hides it.
constexpr double DOT = 0x1p1023;
constexpr double MACHEP = 0x1p-53;
constexpr double MAXLOG = 709.782712893384;
constexpr double MINLOG = -708.3964185322641;
constexpr double MAXGAM = 171.5;
// BIG and BIGINV are exact reciprocal powers of two, so scaling by them changes only the exponent
// of a normal double.
constexpr double BIG = 0x1p63;
constexpr double BIGINV = 0x1p-63;
constexpr double LOGPI = 1.1447298858494002;
constexpr double LS2PI = 0.9189385332046728;
constexpr double PI = 3.14159265358979323846;
constexpr int CF_TERMS = 400;

// The negated comparison makes NaN and plus infinity count as missing too; minus infinity does
// not.
inline bool missing(double x) { return !(x < DOT); }

// Stirling correction, degree 4.
constexpr double A[] = {8.11614167470508450300E-4, -5.95061904284301438324E-4, 7.93650340457716943945E-4,
                        -2.77777777730099687205E-3, 8.33333333333331927722E-2};
// Rational approximation on [2, 3): B of degree 5, C monic of degree 6.
constexpr double B[] = {-1.37825152569120859100E3, -3.88016315134637840924E4, -3.31612992738871184744E5,
                        -1.16237097492762307383E6, -1.72173700820839662146E6, -8.53555664245765465627E5};
constexpr double C[] = {-3.51815701436523470549E2, -1.70642106651881159223E4, -2.20528590553854454839E5,
                        -1.13933444367982507207E6, -2.53252307177582951285E6, -2.01889141433532773231E6};

// Horner's rule, highest power first: {2, 3, 4} at x = 10 gives (2 * 10 + 3) * 10 + 4 = 234.
template <int N>
double polevl(double x, const double (&c)[N])
{
    double r = c[0];
    for (int i = 1; i < N; ++i) r = r * x + c[i];
    return r;
}
// The leading coefficient 1 is implied and left out of the array, so N entries describe a
// polynomial of degree N.
template <int N>
double p1evl(double x, const double (&c)[N])
{
    double r = x + c[0];
    for (int i = 1; i < N; ++i) r = r * x + c[i];
    return r;
}

// Gamma(v) as the exponential of bif_lngamma(v), guarded at +-709.
double gamma_of(double v)
{
    const double l = bif_lngamma(v);
    if (missing(l) || l > 709) return DOT;
    if (l < -709) return 0;
    return std::exp(l);
}

// A logarithm of a non-positive argument counts as ".".
double log_or_dot(double v) { return v > 0 ? std::log(v) : DOT; }

double exp_guarded(double t)
{
    if (t < MINLOG) return 0;
    // A DOT added into the exponent by log_or_dot lands here and comes out as missing.
    if (t > 709) return DOT;
    if (t < -709) return 0;
    return std::exp(t);
}

// The continued-fraction convergents' rescaling.
inline void rescale(double pk, double qk, double &pkm2, double &pkm1, double &qkm2, double &qkm1)
{
    // Only the ratio pk / qk matters, so one common factor on all four terms leaves the fraction
    // unchanged while keeping them away from overflow here and underflow below.
    if (std::fabs(qk) + std::fabs(pk) > BIG) {
        pkm2 *= BIGINV;
        pkm1 *= BIGINV;
        qkm2 *= BIGINV;
        qkm1 *= BIGINV;
    }
    if (std::fabs(qk) < BIGINV || std::fabs(pk) < BIGINV) {
        pkm2 *= BIG;
        pkm1 *= BIG;
        qkm2 *= BIG;
        qkm1 *= BIG;
    }
}

// How the steps of the incomplete beta ended, for the upper form.
enum class incbet_path { direct_series, exchanged_series, fraction };

struct incbet_out {
    double t;         // the value before the exchange is undone
    bool exchanged;   // a with b and x with 1 - x were exchanged
    incbet_path path;
    double w;         // the continued-fraction value (fraction path)
};

// Steps 2 to 6 for 0 < x < 1 and a, b > 0.
incbet_out incbet_core(double a, double b, double x)
{
    incbet_out o{0, false, incbet_path::direct_series, 0};
    if (b * x <= 1 && x <= 0.95) {
        double t = sf_incbet_pseries(a, b, x);
        if (t > DOT) t = DOT;
        o.t = t;
        return o;
    }
    double w = 1 - x;
    // Past the mean a / (a + b) the other tail is computed, using I_x(a, b) = 1 - I_{1-x}(b, a).
    // For a = 2, b = 3, x = 0.5 the mean is 0.4, so the shapes become 3 and 2, b * x is 1 and the
    // series gives 0.3125; sf_incbet then answers 0.6875.
    if (x > a / (a + b)) {
        o.exchanged = true;
        std::swap(a, b);
        std::swap(x, w);
        if (b * x <= 1 && x <= 0.95) {
            o.path = incbet_path::exchanged_series;
            o.t = sf_incbet_pseries(a, b, x);
            return o;
        }
    }
    o.path = incbet_path::fraction;
    // The sign of y picks the fraction: a = 5, b = 10, x = 0.2 gives 0.2 * 13 - 4 = -1.4, hence
    // sf_incbcf. The other fraction needs the division by w, which stands for 1 - x after an
    // exchange as well.
    const double y = x * (a + b - 2) - (a - 1);
    const double W = y < 0 ? sf_incbcf(a, b, x) : sf_incbd(a, b, x) / w;
    o.w = W;
    const double lx = std::log(x), lw = std::log(w);
    // Direct products are used only while gamma(a + b) and both powers stay within the range of a
    // double.
    if (a + b < MAXGAM && std::fabs(a * lx) < MAXLOG && std::fabs(b * lw) < MAXLOG) {
        double t = bif_pow(w, b);
        t *= bif_pow(x, a);
        t /= a;
        t *= W;
        const double ga = gamma_of(a), gb = gamma_of(b), gab = gamma_of(a + b);
        t *= gab / (ga * gb);
        o.t = t;
        return o;
    }
    const double lab = bif_lngamma(a + b);
    const double Y = a * lx + b * lw + lab - bif_lngamma(a) - bif_lngamma(b) + log_or_dot(W / a);
    // Y is a sum of large terms that cancel. Once ln gamma(a + b) exceeds 1e14 times |Y|, almost
    // none of a double's 16 or so digits survive, so the result is missing.
    if (std::fabs(lab) > 1e14 * std::fabs(Y)) {
        o.t = DOT;
        return o;
    }
    o.t = exp_guarded(Y);
    return o;
}

// Keeps the complement below 1: a tail of 2^-53 or less, zero included, gives 1 - 2^-53, the
// largest double under 1.
inline double one_minus(double t) { return t <= MACHEP ? 1 - MACHEP : 1 - t; }

}  // namespace

double sf_lngamma(double x)
{
    if (missing(x)) return DOT;
    // Reflection: ln|Gamma(-q)| = ln(pi) - ln(q * |sin(pi * q)|) - ln Gamma(q). The recursion goes
    // one level deep, because q is positive. An integer q is a pole.
    if (x < -34) {
        const double q = -x;
        const double w = sf_lngamma(q);
        const double p = std::floor(q);
        if (p == q) return DOT;
        double z = q - p;
        // Measures the distance to the nearest integer, so that sin gets an argument of at most pi
        // / 2: q = 34.75 gives 0.25, not 0.75.
        if (z > 0.5) z = p + 1 - q;
        z = q * std::sin(PI * z);
        if (z == 0) return DOT;
        return LOGPI - std::log(z) - w;
    }
    // The recurrence Gamma(x + 1) = x * Gamma(x) moves the argument into [2, 3), with the factors
    // collected in z. For x = 5.5 the factors 4.5, 3.5 and 2.5 make z = 39.375, and the rational
    // approximation is taken at xx = 0.5.
    if (x < 13) {
        double z = 1, p = 0, u = x;
        while (u >= 3) {
            p -= 1;
            u = x + p;
            z *= u;
        }
        while (u < 2) {
            // Stepping up from zero or a negative integer reaches exactly 0, which is a pole.
            if (u == 0) return DOT;
            z /= u;
            p += 1;
            u = x + p;
        }
        // Negative x can leave z negative; the logarithm is of the absolute value.
        z = std::fabs(z);
        if (u == 2) return std::log(z);
        const double xx = x + p - 2;
        return std::log(z) + xx * polevl(xx, B) / p1evl(xx, C);
    }
    // Beyond this x the Stirling sum would overflow a double.
    if (x > 2.556348e305) return DOT;
    double q = (x - 0.5) * std::log(x) - x + LS2PI;
    // Here the correction, about 1 / (12 * x), is far below the rounding error of q.
    if (x > 1.0e8) return q;
    const double p = 1 / (x * x);
    if (x >= 1000.0)
        q += ((7.9365079365079365079365e-4 * p - 2.7777777777777777777778e-3) * p + 0.0833333333333333333333) / x;
    else
        q += polevl(p, A) / x;
    return q;
}

double bif_lngamma(double x)
{
    if (missing(x) || x < -0x1p31) return DOT;
    if (x == 1 || x == 2) return 0;
    return sf_lngamma(x);
}

double sf_gamma(double x)
{
    if (missing(x) || x < -0x1p31) return DOT;
    const double L = (x == 1 || x == 2) ? 0 : sf_lngamma(x);
    if (missing(L) || L > 709) return DOT;
    if (L < -709) return 0;
    const double G = std::exp(L);
    if (x >= 0) return G;
    // Gamma is negative between -1 and 0 and changes sign at each pole: x = -0.5 gives n = 1 and a
    // minus, x = -1.5 gives n = 2 and a plus. Strongly negative x has already returned 0, so n is
    // small.
    const int32_t n = sf_round_to_int(-std::floor(x));
    return (n & 1) ? -G : G;
}

double sf_lnfactorial_int(double x)
{
    if (!(x >= 0) || x > 1e304 || x != std::floor(x)) return DOT;
    return sf_lngamma(x + 1);
}

double bif_ibeta_old(double a, double b, double x)
{
    // Needed because sf_incbet on its own would take a missing x for a value past 1 and answer 1,
    // and minus infinity for one below 0 and answer 0.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(x)) return DOT;
    if (missing(a) || missing(b) || missing(x)) return DOT;
    return sf_incbet(a, b, x);
}

double sf_incbet(double a, double b, double x)
{
    if (!(a > 0) || !(b > 0)) return DOT;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const incbet_out o = incbet_core(a, b, x);
    double t = o.t;
    if (o.exchanged) t = one_minus(t);
    if (!(t < DOT)) return DOT;
    return t;
}

double sf_incbet_upper(double a, double b, double y)
{
    if (!(a > 0) || !(b > 0)) return DOT;
    if (y <= 0) return 0;
    if (y >= 1) return 1;
    const double x = 1 - y;
    if (x <= 0) return 1;
    const incbet_out o = incbet_core(a, b, x);
    if (o.path == incbet_path::fraction && !(o.w < DOT)) return DOT;
    double r;
    if (o.path == incbet_path::exchanged_series) {
        // After an exchange the core value already is the upper tail, so a small result keeps its
        // relative accuracy. Only the unexchanged value below has to be subtracted from 1.
        r = o.t;
    } else if (o.exchanged) {
        r = o.t;
    } else {
        if (!(o.t < DOT)) return DOT;
        r = one_minus(o.t);
    }
    if (!(r < DOT)) return DOT;
    return r;
}

// Sums 1/a + (1 - b)x/(a + 1) + ... and multiplies by x^a / B(a, b). For a = 3, b = 2, x = 0.5 the
// sum is 0.33333 - 0.125 = 0.20833, the gamma factor 12 and the power 0.125, giving 0.3125. With a
// positive integer b the factor n - b reaches 0 and ends the series.
double sf_incbet_pseries(double a, double b, double x)
{
    const double ai = 1 / a;
    double u = (1 - b) * x;
    double v = u / (a + 1);
    const double t1 = v;
    double t = u;
    double n = 2;
    double s = 0;
    const double z = MACHEP * ai;
    while (std::fabs(v) > z) {
        u = (n - b) * x / n;
        t *= u;
        v = t / (a + n);
        s += v;
        n += 1;
    }
    // The two leading terms go in last, after the smaller ones, to limit rounding error.
    s += t1;
    s += ai;
    const double lx = a * std::log(x);
    if (a + b < MAXGAM && std::fabs(lx) < MAXLOG) {
        const double g = gamma_of(a + b) / (gamma_of(a) * gamma_of(b));
        return s * g * bif_pow(x, a);
    }
    const double T = bif_lngamma(a + b) - bif_lngamma(a) - bif_lngamma(b) + lx + log_or_dot(s);
    return exp_guarded(T);
}

double sf_incbcf(double a, double b, double x)
{
    double k1 = a, k2 = a + b, k3 = a, k4 = a + 1, k5 = 1, k6 = b - 1, k7 = a + 1, k8 = a + 2;
    double pkm2 = 0, qkm2 = 1, pkm1 = 1, qkm1 = 1, ans = 1, r = 1;
    const double thresh = 3 * MACHEP;
    // Each pass adds two convergents, one per coefficient formula. If the pass limit is reached
    // first, the latest estimate is returned.
    for (int n = 0; n < CF_TERMS; ++n) {
        double xk = -(x * k1 * k2) / (k3 * k4);
        double pk = pkm1 + pkm2 * xk, qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
        xk = (x * k5 * k6) / (k7 * k8);
        pk = pkm1 + pkm2 * xk;
        qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
        // A zero denominator keeps the previous estimate instead of dividing.
        if (qk != 0) r = pk / qk;
        double t;
        if (r != 0) {
            t = std::fabs((ans - r) / r);
            ans = r;
        } else {
            t = 1;
        }
        if (t < thresh) break;
        k1 += 1; k2 += 1; k3 += 2; k4 += 2; k5 += 1; k6 -= 1; k7 += 2; k8 += 2;
        rescale(pk, qk, pkm2, pkm1, qkm2, qkm1);
    }
    return ans;
}

// Same recurrence as sf_incbcf with other coefficients and the variable x / (1 - x), so x must be
// below 1.
double sf_incbd(double a, double b, double x)
{
    double k1 = a, k2 = b - 1, k3 = a, k4 = a + 1, k5 = 1, k6 = a + b, k7 = a + 1, k8 = a + 2;
    double pkm2 = 0, qkm2 = 1, pkm1 = 1, qkm1 = 1, ans = 1, r = 1;
    const double z = x / (1 - x);
    const double thresh = 3 * MACHEP;
    for (int n = 0; n < CF_TERMS; ++n) {
        double xk = -(z * k1 * k2) / (k3 * k4);
        double pk = pkm1 + pkm2 * xk, qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
        xk = (z * k5 * k6) / (k7 * k8);
        pk = pkm1 + pkm2 * xk;
        qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
        if (qk != 0) r = pk / qk;
        double t;
        if (r != 0) {
            t = std::fabs((ans - r) / r);
            ans = r;
        } else {
            t = 1;
        }
        if (t < thresh) break;
        k1 += 1; k2 -= 1; k3 += 2; k4 += 2; k5 += 1; k6 += 1; k7 += 2; k8 += 2;
        rescale(pk, qk, pkm2, pkm1, qkm2, qkm1);
    }
    return ans;
}

// Elementary mathematical built-ins and the scalar kernels shared with
// other subsystems.
#include "kernel/expr/funcs/math_elem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_gamma.h"

math_state math_sys;

namespace {

constexpr double DOT = MATH_MISSING;
constexpr double PI = 3.14159265358979323846;

inline bool missing(double x) { return !(x < DOT); }
inline bool is_fin(double x) { return std::isfinite(x); }
// A result that is not finite or at or above "." becomes ".".
inline double clean(double r) { return (!is_fin(r) || r >= DOT) ? DOT : r; }

// The guarded exponential.
inline double gexp(double t)
{
    if (t > 709) return DOT;
    if (t < -709) return 0;
    return std::exp(t);
}

}  // namespace

double bif_exp(double x)
{
    if (missing(x)) return DOT;
    return gexp(x);
}

double bif_pow(double x, double y)
{
    if (y == 0) return 1;
    if (x == 0) return y < 0 ? DOT : 0;
    if (y >= 1 && y <= 64 && y == static_cast<double>(static_cast<int32_t>(y))) {
        const int n = static_cast<int32_t>(y);
        double r = x;
        for (int i = 1; i < n; ++i) r *= x;
        return clean(r);
    }
    if (y >= -64 && y <= -1 && y == std::floor(y)) {
        const int n = -static_cast<int32_t>(y);
        const double r = 1 / x;
        if (r >= DOT) return DOT;
        if (n == 1) return r;
        double p = r;
        for (int i = 1; i < n; ++i) p *= r;
        return clean(p);
    }
    if (x > 0) return gexp(y * std::log(x));
    if (std::floor(y) != y) return DOT;  // a negative base needs an integer exponent
    const double t = y * std::log(-x);
    double r;
    if (t > 709) return DOT;
    if (t < -709) r = 0;
    else r = std::exp(t);
    if (r >= DOT) return DOT;
    return std::floor(y / 2) != y / 2 ? -r : r;
}

double bif_expm1(double x)
{
    if (!is_fin(x) || missing(x)) return DOT;
    return clean(std::expm1(x));
}

double bif_ln1p(double x)
{
    if (!is_fin(x) || missing(x)) return DOT;
    return clean(std::log1p(x));
}
double bif_log1p(double x) { return bif_ln1p(x); }

double bif_ln1m(double x)
{
    if (!is_fin(x) || missing(x)) return DOT;
    return clean(std::log1p(-x));
}
double bif_log1m(double x) { return bif_ln1m(x); }

// ln(p/(1 - p)) for 0 < p < 1. Near 1/2 the quotient is close to 1 and
// its logarithm keeps only the absolute accuracy of a rounding, far too
// little for a result near 0: there (from 1/3 to 2/3, the quotient from
// 1/2 to 2) 2p - 1 is exact and log1p of (2p - 1)/(1 - p) keeps the
// relative accuracy. Elsewhere the result is at least ln 2 in size and the
// logarithm of the quotient is accurate, with 1 - p exact from 1/2 up.
double sf_logit(double p)
{
    if (p >= 1.0 / 3 && p <= 2.0 / 3) return std::log1p((2 * p - 1) / (1 - p));
    return std::log(p / (1 - p));
}

double bif_logit(double x)
{
    if (missing(x) || !(x > 0) || x >= 1) return DOT;
    return sf_logit(x);
}

// e^x/(1 + e^x) with the exponential of the negative side, so that nothing
// overflows; far in the lower tail the result is e^x itself, which keeps
// its digits down to the smallest subnormal number rather than stopping at
// the exponent guard.
double bif_invlogit(double x)
{
    if (missing(x)) return DOT;
    if (x < 0) {
        const double e = std::exp(x);
        return e / (1 + e);
    }
    if (x > 0) {
        const double e = std::exp(-x);
        return 1 / (1 + e);
    }
    if (x == 0) return 0.5;
    return DOT;
}

// ln(-ln(1 - x)) with ln(1 - x) by log1p: 1 - x would lose the digits of a
// small x (and all of them below 2^-54).
double bif_cloglog(double x)
{
    if (missing(x) || !(x > 0) || x >= 1) return DOT;
    const double l = std::log1p(-x);
    if (!(-l > 0)) return DOT;
    return std::log(-l);
}

// 1 - exp(-e^x) as -expm1(-e^x): the subtraction from 1 would leave nothing
// of a result below the rounding of 1 (x below about -36).
double bif_invcloglog(double x)
{
    if (missing(x)) return DOT;
    if (x > 709) return DOT;
    return -std::expm1(-std::exp(x));
}

double bif_tanh(double x)
{
    if (missing(x)) return DOT;
    if (std::isnan(x)) return DOT;
    return std::tanh(x);
}

double bif_atanh(double x)
{
    if (missing(x) || !(x < 1) || !(x > -1)) return DOT;
    return std::atanh(x);
}

double bif_sinh(double x)
{
    if (missing(x) || x < -709) return DOT;
    return clean(std::sinh(x));
}

double bif_cosh(double x)
{
    if (missing(x) || x < -709) return DOT;
    return clean(std::cosh(x));
}

// The inverse hyperbolic and trigonometric functions are the platform's:
// the textbook forms ln(x + sqrt(x*x - 1)), ln(x + sqrt(x*x + 1)) and the
// arctangent of x/sqrt(1 - x*x) cancel near 1 and near 0.
double bif_acosh(double x)
{
    if (missing(x) || !(x >= 1)) return DOT;
    return clean(std::acosh(x));
}

double bif_asinh(double x)
{
    if (missing(x) || std::isnan(x)) return DOT;
    return clean(std::asinh(x));
}

double bif_asin(double x)
{
    if (missing(x)) return DOT;
    if (x == 1) return PI / 2;
    if (x == -1) return -PI / 2;
    if (!(std::fabs(x) < 1)) return DOT;
    return std::asin(x);
}

double bif_acos(double x)
{
    if (missing(x)) return DOT;
    if (x == 1) return 0;
    if (x == -1) return PI;
    if (!(std::fabs(x) < 1)) return DOT;
    return std::acos(x);
}

double bif_atan2(double y, double x)
{
    if (missing(y) || missing(x)) return DOT;
    return std::atan2(y, x);
}

double bif_tan(double x)
{
    if (!(x >= -1e18 && x <= 1e18)) return DOT;
    const double c = std::cos(x);
    if (c == 0) return DOT;
    return std::sin(x) / c;
}

double bif_comb(double n, double k)
{
    if (missing(n) || missing(k)) return DOT;
    const double N = bif_round(n, 1), K = bif_round(k, 1);
    if (std::fabs(N - n) / std::max(1.0, N) >= 1e-5 || std::fabs(K - k) / std::max(1.0, K) >= 1e-5)
        return DOT;
    if (N < 0 || K < 0 || K > N) return DOT;
    const double m = std::min(N - K, K);
    if (N == 0 || m == 0) return 1;
    // With m <= N/2, comb(N, m) >= 2^m: above 1023 it overflows. The log
    // test below cannot see that when N swamps m (N + 1 - m rounds to N),
    // and the product loop would then run m steps (for ever past 2^53).
    if (m > 1023) return DOT;
    if (N > 1000) {
        const double r = (N + 1) * std::log(N + 1) - (N + 1 - m) * std::log(N + 1 - m) - m * std::log(m) - 1;
        if (r > 690.7755278982137) return DOT;
    }
    double g = N - m + 1;
    for (double h = 2; h <= m; h += 1) g = g * (N - m + h) / h;
    return bif_round(g, 1);
}

double bif_lnfactorial(double n)
{
    if (missing(n)) return DOT;
    const double N = bif_round(n, 1);
    if (std::fabs(N - n) / std::max(1.0, N) >= 1e-5 || N < 0) return DOT;
    if (N == 0) return 0;
    if (N > 166) return bif_lngamma(N + 1);
    double p = 1;
    for (double i = 2; i <= N; i += 1) p *= i;
    return std::log(p);
}

// Wichura's AS 241, the double-precision routine PPND16.
double bif_invnormal(double p)
{
    if (missing(p) || !(p > 0) || !(p < 1)) return DOT;
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q *
               (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r + 6.7265770927008700853e+4) * r +
                    4.5921953931549871457e+4) * r + 1.3731693765509461125e+4) * r + 1.9715909503065514427e+3) * r +
                 1.3314166789178437745e+2) * r + 3.3871328727963666080e+0) /
               (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r + 3.9307895800092710610e+4) * r +
                    2.1213794301586595867e+4) * r + 5.3941960214247511077e+3) * r + 6.8718700749205790830e+2) * r +
                 4.2313330701600911252e+1) * r + 1.0);
    }
    double r = q < 0 ? p : 1 - p;
    r = std::sqrt(-std::log(r));
    double val;
    if (r <= 5) {
        r -= 1.6;
        val = (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r + 2.41780725177450611770e-1) * r +
                   1.27045825245236838258e+0) * r + 3.64784832476320460504e+0) * r + 5.76949722146069140550e+0) * r +
                4.63033784615654529590e+0) * r + 1.42343711074968357734e+0) /
              (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r + 1.51986665636164571966e-2) * r +
                   1.48103976427480074590e-1) * r + 6.89767334985100004550e-1) * r + 1.67638483018380384940e+0) * r +
                2.05319162663775882187e+0) * r + 1.0);
    } else {
        r -= 5;
        val = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r + 1.24266094738807843860e-3) * r +
                   2.65321895265761230930e-2) * r + 2.96560571828504891230e-1) * r + 1.78482653991729133580e+0) * r +
                5.46378491116411436990e+0) * r + 6.65790464350110377720e+0) /
              (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r + 1.84631831751005468180e-5) * r +
                   7.86869131145613259100e-4) * r + 1.48753612908506148525e-2) * r + 1.36929880922735805310e-1) * r +
                5.99832206555887937690e-1) * r + 1.0);
    }
    return q < 0 ? -val : val;
}

double bif_uniform0()
{
    math_sys.legacy_seed = (69069u * math_sys.legacy_seed) & 0x7FFFFFFFu;
    return std::ldexp(static_cast<double>(math_sys.legacy_seed), -31);
}

void math_set_seed0(int64_t n)
{
    if (n == 0) {
        math_sys.legacy_seed = 1001;
        return;
    }
    const uint64_t a = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
    math_sys.legacy_seed = static_cast<uint32_t>(a) | 1u;
}

double sf_sin(double x)
{
    if (!(x >= -1e18 && x <= 1e18)) return DOT;
    return std::sin(x);
}

double sf_cos(double x)
{
    if (!(x >= -1e18 && x <= 1e18)) return DOT;
    return std::cos(x);
}

double sf_atan(double x)
{
    if (missing(x)) return DOT;
    return std::atan(x);
}

double sf_sqrt(double x)
{
    if (x < 0) return DOT;
    return std::sqrt(x);
}

double sf_log(double x)
{
    if (!(x > 0)) return DOT;
    return std::log(x);
}

double sf_hypot(double a, double b)
{
    if (missing(a) || missing(b)) return DOT;
    double p = std::max(std::fabs(a), std::fabs(b));
    const double q = std::min(std::fabs(a), std::fabs(b));
    if (p == 0) return 0;
    double r = (q / p) * (q / p);
    while (4 + r != 4) {
        const double s = r / (4 + r);
        const double f = 2 * s + 1;
        p = p * f;
        r = r * (s / f) * (s / f);
    }
    return p;
}

double sf_epsilon(double x)
{
    if (missing(x)) return DOT;
    // Computed once, on first use, through volatile steps so the compiler
    // cannot fold it; the initialisation of a local static is done by one
    // thread while any others calling at the same time wait.
    static const double eps = [] {
        double e = 0;
        volatile double a = 4.0 / 3.0;
        while (e == 0) {
            volatile double b = a - 1;
            volatile double c = b + b + b;
            e = std::fabs(c - 1);
        }
        return e;
    }();
    return std::fabs(x) * eps;
}

namespace {

struct factorial_table {
    double f[60];
    constexpr factorial_table() : f{}
    {
        f[0] = 1;
        for (int i = 1; i < 60; ++i) f[i] = i * f[i - 1];
    }
};
constexpr factorial_table FACT;

}  // namespace

double sf_factorial(double n)
{
    if (missing(n) || !(n >= 0) || n > 167 || n != std::floor(n)) return DOT;
    const int k = static_cast<int>(n);
    if (k < 60) return FACT.f[k];
    double r = FACT.f[59];
    for (int i = 60; i <= k; ++i) r *= i;
    return r;
}

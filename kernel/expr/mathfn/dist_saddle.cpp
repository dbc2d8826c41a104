// The saddle-point point probabilities: see the header.
#include "kernel/expr/mathfn/dist_saddle.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"

namespace {

constexpr double LN_SQRT_2PI = 0.918938533204672741780329736406;
constexpr double LN_2PI = 1.837877066409345483560659472811;
constexpr double TWO_PI = 6.283185307179586476925286766559;

}  // namespace

double sf_stirlerr(double n)
{
    // From 8 on, Stirling's series B(2k)/(2k(2k - 1)) n^(1 - 2k), with as
    // many terms as leave an error below a rounding. Below 8 the logarithms
    // are at most about 20, so their difference keeps an absolute accuracy
    // of a few 1e-15, which is what the callers need (it is an exponent).
    static const double C[9] = {1.0 / 12, 1.0 / 360, 1.0 / 1260, 1.0 / 1680, 1.0 / 1188,
                                691.0 / 360360, 1.0 / 156, 3617.0 / 122400, 43867.0 / 244188};
    if (!(n >= 8)) return bif_lngamma(n + 1) - (n + 0.5) * std::log(n) + n - LN_SQRT_2PI;
    const double n2 = n * n;
    if (!std::isfinite(n2)) return C[0] / n;
    const int j = n <= 10 ? 7 : n < 15 ? 6 : n < 22 ? 5 : n < 35 ? 4 : n < 80 ? 3 : n < 300 ? 2 : 1;
    double b = C[j + 1] / n2;
    for (int i = j; i >= 1; --i) b = (C[i] - b) / n2;
    return (C[0] - b) / n;
}

double sf_bd0(double x, double np)
{
    if (x == 0) return np;
    if (std::fabs(x - np) < 0.1 * (x + np)) {
        // With v = (x - np)/(x + np): x ln(x/np) + np - x
        // = (x - np) v + 2x (v^3/3 + v^5/5 + ...), every term positive.
        double v = (x - np) / (x + np);
        double s = (x - np) * v;
        double ej = 2 * x * v;
        v *= v;
        for (int j = 1; j < 1000; ++j) {
            ej *= v;
            const double s1 = s + ej / (2 * j + 1);
            if (s1 == s) return s1;
            s = s1;
        }
        return s;
    }
    return x * std::log(x / np) + np - x;
}

double sf_dbinom_raw(double x, double n, double p, double q) { return sf_dbinom_split(x, n - x, p, q); }

double sf_dbinom_split(double x, double m, double p, double q)
{
    const double n = x + m;
    if (p == 0) return x == 0 ? 1 : 0;
    if (q == 0) return m == 0 ? 1 : 0;
    if (x == 0) {
        if (n == 0) return 1;
        return std::exp(p < 0.1 ? -sf_bd0(n, n * q) - n * p : n * std::log(q));
    }
    if (m == 0) return std::exp(q < 0.1 ? -sf_bd0(n, n * p) - n * q : n * std::log(p));
    if (x < 0 || m < 0) return 0;
    const double lc = sf_stirlerr(n) - sf_stirlerr(x) - sf_stirlerr(m) - sf_bd0(x, n * p) - sf_bd0(m, n * q);
    // ln(2 pi x m/n); m/n rather than 1 - x/n when x is near n, where the
    // rounding of x/n would be magnified.
    const double lf = LN_2PI + std::log(x) + (x < 0.5 * n ? std::log1p(-x / n) : std::log(m / n));
    return std::exp(lc - 0.5 * lf);
}

double sf_dpois_raw(double x, double lambda)
{
    if (lambda == 0) return x == 0 ? 1 : 0;
    if (!std::isfinite(lambda) || x < 0) return 0;
    if (x == 0) return std::exp(-lambda);
    return std::exp(-sf_stirlerr(x) - sf_bd0(x, lambda)) / std::sqrt(TWO_PI * x);
}

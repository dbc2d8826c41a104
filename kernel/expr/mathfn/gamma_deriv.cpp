// Derivatives of the incomplete gamma integral, the old-version P and Q
// with the Wilson-Hilferty fallback, digamma and trigamma.
#include "kernel/expr/mathfn/gamma_deriv.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/boost_dist.h"
#include "kernel/expr/mathfn/dist_saddle.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/sf_search.h"

using namespace sf;

namespace {

constexpr int CAP = 1500;

inline double capdot(double v) { return std::isnan(v) ? DOT : (v >= DOT ? DOT : v); }

// The gamma density x^(a-1) e^(-x)/Gamma(a) and the prefactor
// x^a e^(-x)/Gamma(a) of the series and the fraction, through the Poisson
// point probability pois(a; x) = x^a e^(-x)/Gamma(a + 1). The exponential
// of (a - 1) ln x - ln Gamma(a) - x subtracts numbers of size a ln a and
// keeps only their absolute accuracy (for a large a every digit).
double density(double a, double x)
{
    return capdot(a < 1 ? sf_dpois_raw(a, x) * a / x : sf_dpois_raw(a - 1, x));
}
double prefactor(double a, double x) { return capdot(a * sf_dpois_raw(a, x)); }

double first_three(int index, double f, double a, double x, double L)
{
    if (index == 0) return f;
    if (index == 1) return ((a - 1) / x - 1) * f;
    return (L - bif_digamma(a)) * f;
}

bool use_series(double a, double x) { return x < a + 1 || x < 1; }

// P(a, x) (upper = 0) or Q (upper = 1) by the old evaluators, "." when no
// exact value.
double old_pq(double a, double x, int upper)
{
    if (a > 1e13 && x > 1e13) return DOT;
    const double lg = bif_lngamma(a);
    if (missing(lg)) return DOT;
    double v;
    if (use_series(a, x)) {
        v = sf_gamma_deriv_series(a, x, 5);
        if (missing(v)) return DOT;
        return upper ? 1 - v : v;
    }
    v = sf_gamma_deriv_cf(a, x, 5);
    if (missing(v)) return DOT;
    return upper ? v : 1 - v;
}

double wilson_hilferty_z(double a, double x)
{
    return 3 * std::sqrt(a) * (bif_pow(x / a, 1.0 / 3) - 1 + 1 / (9 * a));
}

double phi(double z) { return gexp(-z * z / 2) / 2.5066282746310007; }

// The shared rules of the derivative built-ins.
double deriv_builtin(double a, double x, int index, double amin)
{
    if (missing(a) || missing(x) || a < amin || a > 1e17) return DOT;
    if (x < 0) return 0;
    if (x == 0) return a <= 1 ? DOT : 0;
    double r = DOT;
    if (!(a > 1e13 && x > 1e13)) {
        const double lg = bif_lngamma(a);
        if (missing(lg)) return DOT;
        r = use_series(a, x) ? sf_gamma_deriv_series(a, x, index) : sf_gamma_deriv_cf(a, x, index);
        r = capdot(r);
    }
    if (!missing(r) || !(a > 1000 && x > 1000)) return r;
    if (index == 0) {
        const double c = bif_pow(a / x, 1.0 / 3);
        const double z = (1 / c - 1 + 1 / (9 * a)) * std::sqrt(9 * a);
        return capdot(c * c * phi(z) / std::sqrt(a));
    }
    if (index == 3) {
        const double c = bif_pow(x / a, 1.0 / 3), m = 1 / (9 * a);
        const double z = (c - 1 + m) * std::sqrt(9 * a);
        return capdot((z / (2 * a) - (1 / a + 3 * c) * std::sqrt(m)) * phi(z));
    }
    return DOT;
}

}  // namespace

double sf_gamma_deriv_series(double a, double x, int index)
{
    if (!(x > 0)) return DOT;
    const double L = std::log(x);
    if (index <= 2) return capdot(first_three(index, density(a, x), a, x, L));
    // psi(a) + 1/a and psi'(a) - 1/a^2 are psi(a + 1) and psi'(a + 1): for
    // a small shape the sums would cancel to the rounding of 1/a and 1/a^2
    // (at a = 1e-7 an error of 0.004 in the second derivative).
    const double psi_1 = bif_digamma(a + 1), psi1_1 = bif_trigamma(a + 1);
    const double t = prefactor(a, x) / a;
    const double d = L - psi_1;
    const double u = t * d;
    const double D = u * d - t * psi1_1;
    double T = 1, S = 0, Q = 0, W = 1, V = 0, C = 0;
    for (int n = 1;; ++n) {
        if (n > CAP) return DOT;
        sf_idle_poll();
        const double an = a + n;
        T = T * x / an;
        S -= 1 / an;
        Q += 1 / (an * an);
        W += T;
        V += T * S;
        C += T * (S * S + Q);
        if (std::fabs(T) < std::fabs(W) * 1e-16) break;
    }
    if (index == 5) return capdot(W * t);
    if (index == 3) return capdot(V * t + W * u);
    return capdot(2 * V * u + W * D + C * t);
}

double sf_gamma_deriv_cf(double a, double x, int index)
{
    if (!(x > 0)) return DOT;
    const double L = std::log(x);
    if (index <= 2) return capdot(first_three(index, density(a, x), a, x, L));
    // With d = ln x - psi(a + 1): ln x - psi(a) = d + 1/a, and
    // (ln x - psi(a))^2 - psi'(a) = d^2 + 2d/a - psi'(a + 1), in which the
    // 1/a^2 of the square and of psi'(a) no longer cancel for a small a.
    const double d = L - bif_digamma(a + 1), psi1_1 = bif_trigamma(a + 1);
    const double p = prefactor(a, x);
    if (missing(p)) return DOT;
    const double p1 = p * (d + 1 / a), p2 = p * (d * d + 2 * d / a - psi1_1);
    if (p == 0 && p1 == 0) return 0;
    double c = 1 - a, b = x + c + 1, k = 0;
    double A1 = 1, B1 = x, A2 = x + 1, B2 = x * b, g = A2 / B2;
    double dA1 = 0, dB1 = 0, dA2 = 0, dB2 = -x;
    double eA1 = 0, eB1 = 0, eA2 = 0, eB2 = 0;  // second derivatives
    double A3, B3, dA3, dB3, eA3, eB3;
    // The convergent's first and second derivatives with respect to a. They
    // converge more slowly than the convergent itself, and for an integer a
    // the fraction for the value ends (a zero alpha) while theirs goes on,
    // so the loop ends only when those that the index needs have settled
    // too: changed by no more than 1e-16 of the terms each is the
    // difference of (relative to itself, a derivative near 0 would wander
    // at the rounding of those terms and never settle).
    double g1 = (dA2 - g * dB2) / B2;
    double g2 = (eA2 - g * eB2 - 2 * g1 * dB2) / B2;
    bool value_done = false;
    for (int step = 1;; ++step) {
        if (step > CAP) return DOT;
        sf_idle_poll();
        c += 1;
        b += 2;
        k += 1;
        const double alpha = c * k;
        A3 = b * A2 - alpha * A1;
        B3 = b * B2 - alpha * B1;
        dA3 = -A2 + b * dA2 + k * A1 - alpha * dA1;
        dB3 = -B2 + b * dB2 + k * B1 - alpha * dB1;
        eA3 = -2 * dA2 + b * eA2 + 2 * k * dA1 - alpha * eA1;
        eB3 = -2 * dB2 + b * eB2 + 2 * k * dB1 - alpha * eB1;
        if (B3 != 0) {
            const double rr = A3 / B3;
            const double r1 = (dA3 - rr * dB3) / B3;
            const double r2 = (eA3 - rr * eB3 - 2 * r1 * dB3) / B3;
            // Once settled the value is kept: for an integer a the steps
            // after the fraction's end only add rounding to it.
            if (!value_done) {
                value_done = std::fabs(rr - g) < std::fabs(rr) * 1e-16;
                g = rr;
            }
            const bool d1 = std::fabs(r1 - g1) <= 1e-16 * (std::fabs(dA3) + std::fabs(rr * dB3)) / std::fabs(B3);
            const bool d2 = std::fabs(r2 - g2) <=
                            1e-16 * (std::fabs(eA3) + std::fabs(rr * eB3) + 2 * std::fabs(r1 * dB3)) / std::fabs(B3);
            g1 = r1;
            g2 = r2;
            if (value_done && (index < 3 || d1) && (index != 4 || d2)) break;
        }
        A1 = A2;
        B1 = B2;
        A2 = A3;
        B2 = B3;
        dA1 = dA2;
        dB1 = dB2;
        dA2 = dA3;
        dB2 = dB3;
        eA1 = eA2;
        eB1 = eB2;
        eA2 = eA3;
        eB2 = eB3;
        if (B2 > 1e30) {
            A1 /= 1e30;
            B1 /= 1e30;
            A2 /= 1e30;
            B2 /= 1e30;
            dA1 /= 1e30;
            dB1 /= 1e30;
            dA2 /= 1e30;
            dB2 /= 1e30;
            eA1 /= 1e30;
            eB1 /= 1e30;
            eA2 /= 1e30;
            eB2 /= 1e30;
        }
    }
    if (index == 5) return capdot(g * p);
    if (index == 3) return capdot(-(g1 * p + g * p1));
    return capdot(-(g2 * p + 2 * g1 * p1 + g * p2));
}

double bif_gammap_old(double a, double x)
{
    if (missing(a) || !(a > 0) || missing(x)) return DOT;
    if (x <= 0) return 0;
    const double P = old_pq(a, x, 0);
    if (!missing(P)) return P;
    if (a > 1000 && x > 1000) return normal_cdf(wilson_hilferty_z(a, x));
    return DOT;
}

double sf_gammaq_old(double a, double x)
{
    if (missing(a) || !(a > 0) || missing(x)) return DOT;
    if (x <= 0) return 1;
    const double Q = old_pq(a, x, 1);
    if (!missing(Q)) return Q;
    if (a > 1000 && x > 1000) return normal_cdf(-wilson_hilferty_z(a, x));
    return DOT;
}

double bif_dgammapdx(double a, double x) { return deriv_builtin(a, x, 0, 1e-10); }
double bif_dgammapdxdx(double a, double x) { return deriv_builtin(a, x, 1, 1e-10); }
double bif_dgammapdadx(double a, double x) { return deriv_builtin(a, x, 2, 1e-7); }
double bif_dgammapda(double a, double x) { return deriv_builtin(a, x, 3, 1e-7); }
double bif_dgammapdada(double a, double x) { return deriv_builtin(a, x, 4, 1e-7); }

// digamma and trigamma keep the domains of their stored-coefficient forms
// but are Boost.Math's: those coefficients, rounded to 11 and 12 digits,
// left errors up to 1e-11 (and more after the recurrences).
double bif_digamma(double x)
{
    if (missing(x) || x == 0 || x < -1e7 || (x < 0 && x == std::floor(x))) return DOT;
    double r;
    if (sf_boost(SFB_DIGAMMA, 0, 0, 0, x, &r)) return DOT;
    return clean(r);
}

double bif_trigamma(double x)
{
    if (missing(x) || (x >= 0 && x < 1e-153) || (x < 0 && x > -1e-153) || x < -1e7 ||
        (x < 0 && x == std::floor(x)))
        return DOT;
    double r;
    if (sf_boost(SFB_TRIGAMMA, 0, 0, 0, x, &r)) return DOT;
    return clean(r);
}

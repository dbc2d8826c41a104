// Complex scalar arithmetic: see the header.
#include "kernel/kavu/vm/kv_complex.h"

#include <cmath>
#include <initializer_list>

#include "kernel/expr/funcs/math_elem.h"

namespace {

constexpr double M = MATH_MISSING;

bool miss(double x) { return x >= M; }
bool not_finite(double x) { return !std::isfinite(x); }

void missing(double *re, double *im)
{
    *re = M;
    *im = M;
}

bool whole(double x) { return std::isfinite(x) && x == std::floor(x); }

}  // namespace

void kv_complex_mul(double a, double b, double c, double d, double *re, double *im)
{
    if (miss(a) || miss(b) || miss(c) || miss(d)) return missing(re, im);
    const double r = a * c - b * d, i = b * c + a * d;
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

void kv_complex_div(double a, double b, double c, double d, double *re, double *im)
{
    if (miss(a) || miss(b) || miss(c) || miss(d)) return missing(re, im);
    const double g = std::fabs(c) + std::fabs(d);
    if (g == 0) return missing(re, im);
    const double cs = c / g, ds = d / g, h = cs * cs + ds * ds;
    const double r = ((a / g) * cs + (b / g) * ds) / h, i = ((b / g) * cs - (a / g) * ds) / h;
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

namespace {

// Whether v differs from w by no more than a rounding: the exponential's
// exact axis values replace cos b and sin b only then (for pi, pi/2 and a
// few of their multiples), never for a large b that b/pi merely rounds to
// a whole number for.
bool near(double v, double w) { return std::fabs(v - w) <= 1e-15; }

// a^2 + b^2 - 1 to nearly full relative accuracy: the squares split exactly
// into a head and a tail by fma, and the five terms summed with the
// rounding error of every addition kept.
double squares_minus_one(double a, double b)
{
    const double a2 = a * a, a2t = std::fma(a, a, -a2);
    const double b2 = b * b, b2t = std::fma(b, b, -b2);
    double s = -1, err = 0;
    for (const double t : {a2, b2, a2t, b2t}) {
        const double r = s + t;
        const double bb = r - s;
        err += (s - (r - bb)) + (t - bb);
        s = r;
    }
    return s + err;
}

}  // namespace

void kv_complex_exp(double a, double b, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (a > 709) return missing(re, im);
    const double m = a < -709 ? 0.0 : std::exp(a);
    if (std::fabs(b) > 1e18) return missing(re, im);
    const double c = std::cos(b), s = std::sin(b);
    const double pi = M_PI;
    if (whole(b / (2 * pi)) && near(s, 0) && near(c, 1)) {
        *re = m;
        *im = 0;
        return;
    }
    if (whole(b / pi) && near(s, 0) && near(c, -1)) {
        *re = -m;
        *im = 0;
        return;
    }
    if (whole(2 * b / pi) && near(c, 0)) {
        const double k = 2 * b / pi;
        *re = 0;
        *im = whole((k - 1) / 4) ? m : -m;
        return;
    }
    const double r = m * c, i = m * s;
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

// The principal logarithm: ln |z| + i atan2(b, a). Near the unit circle
// ln |z| is log1p(a^2 + b^2 - 1)/2 with the difference formed exactly
// enough; the logarithm of a modulus near 1 keeps only the absolute
// accuracy of its rounding.
void kv_complex_log(double a, double b, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (b == 0 && a > 0) {
        *re = std::log(a);
        *im = 0;
        return;
    }
    const double t = std::atan2(b, a);
    const double h = std::hypot(a, b);
    if (!(h > 0)) return missing(re, im);
    const double lr = h >= 0.5 && h <= 2 ? 0.5 * std::log1p(squares_minus_one(a, b)) : std::log(h);
    if (not_finite(lr)) return missing(re, im);
    *re = lr;
    *im = t;
}

// The principal square root from the modulus (Kahan's form): t =
// sqrt((|a| + |z|)/2) is one part and b/(2t) the other, so that neither is
// a small difference (exp(log(z)/2) rounds the angle of a z near the
// negative real axis into the real part).
void kv_complex_sqrt(double a, double b, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (b == 0 && a == 0) {
        *re = *im = 0;
        return;
    }
    if (b == 0 && a > 0) {
        *re = std::sqrt(a);
        *im = 0;
        return;
    }
    const double t = std::sqrt(0.5 * std::fabs(a) + 0.5 * std::hypot(a, b));
    double r, i;
    if (a >= 0) {
        r = t;
        i = b / (2 * t);
    } else {
        r = std::fabs(b) / (2 * t);
        i = std::copysign(t, b);
    }
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

void kv_complex_pow(double a, double b, double c, double d, double *re, double *im)
{
    if (miss(a) || miss(c)) return missing(re, im);
    if (b == 0 && d == 0) {
        const double p = bif_pow(a, c);
        if (p < M) {
            *re = p;
            *im = 0;
            return;
        }
    }
    if (a == 0 && b == 0) {
        *re = *im = 0;
        return;
    }
    if (c == 0 && d == 0) {
        *re = 1;
        *im = 0;
        return;
    }
    double lr, li;
    kv_complex_log(a, b, &lr, &li);
    if (lr >= M || li >= M || miss(d)) return missing(re, im);
    const double pr = lr * c - li * d, pi = li * c + lr * d;
    if (not_finite(pr) || not_finite(pi)) return missing(re, im);
    kv_complex_exp(pr, pi, re, im);
}

namespace {

// sin(a + bi) = sin a cosh b + i cos a sinh b and cos(a + bi) =
// cos a cosh b - i sin a sinh b: through e^(+-b) the imaginary part would be
// the difference of two numbers near 1 for a small b.
void sincos(double a, double b, bool sine, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (b == 0) {
        if (std::fabs(a) > 1e18) return missing(re, im);
        *re = sine ? std::sin(a) : std::cos(a);
        *im = 0;
        return;
    }
    if (std::fabs(a) > 1e18 || std::fabs(b) > 709) return missing(re, im);
    const double sa = std::sin(a), ca = std::cos(a), ch = std::cosh(b), sh = std::sinh(b);
    const double r = sine ? sa * ch : ca * ch, i = sine ? ca * sh : -sa * sh;
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

bool any_missing(double a, double b, double c, double d) { return miss(a) || miss(b) || miss(c) || miss(d); }

}  // namespace

void kv_complex_sin(double a, double b, double *re, double *im) { sincos(a, b, true, re, im); }
void kv_complex_cos(double a, double b, double *re, double *im) { sincos(a, b, false, re, im); }

// tan(a + bi) = (sin a cos a + i sinh b cosh b)/(cos^2 a + sinh^2 b), whose
// parts are products and a sum of squares: (t - 1)/(t + 1) with t = e^(2iz)
// cancels for a small b and overflows for a large one. Beyond |b| = 20 the
// denominator is sinh^2 b to the last bit and the parts are
// 4 sin a cos a e^(-2|b|) and coth b.
void kv_complex_tan(double a, double b, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (b == 0) {
        const double t = bif_tan(a);
        if (miss(t)) return missing(re, im);
        *re = t;
        *im = 0;
        return;
    }
    if (not_finite(2 * a) || std::fabs(2 * a) > 1e18) return missing(re, im);
    const double sa = std::sin(a), ca = std::cos(a);
    double r, i;
    if (std::fabs(b) > 20) {
        r = 4 * sa * ca * std::exp(-2 * std::fabs(b));
        i = std::copysign(1 / std::tanh(std::fabs(b)), b);
    } else {
        const double sh = std::sinh(b), ch = std::cosh(b);
        const double den = ca * ca + sh * sh;
        r = sa * ca / den;
        i = sh * ch / den;
    }
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

namespace {

void hyperbolic(double a, double b, bool sine, double *re, double *im)
{
    if (miss(a) || miss(b) || std::fabs(b) > 1e18) return missing(re, im);
    const double sh = bif_sinh(a), ch = bif_cosh(a), c = std::cos(b), s = std::sin(b);
    if (any_missing(sh, ch, c, s)) return missing(re, im);
    const double r = (sine ? sh : ch) * c, i = (sine ? ch : sh) * s;
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

}  // namespace

void kv_complex_sinh(double a, double b, double *re, double *im) { hyperbolic(a, b, true, re, im); }
void kv_complex_cosh(double a, double b, double *re, double *im) { hyperbolic(a, b, false, re, im); }

void kv_complex_lngamma(double a, double b, double *re, double *im)
{
    missing(re, im);
    if (miss(a) || miss(b)) return;
    const double f = std::fabs(b), s = b >= 0 ? 1.0 : -1.0;
    const double LOGPI = 1.1447298858494002, LOG2 = 0.6931471805599453, LOGSQRT2PI = 0.9189385332046728;
    if (a < -14) {
        // The poles lie on the real axis only.
        if (a == std::floor(a) && f == 0) return;
        double u, v;
        kv_complex_lngamma(1 - a, -f, &u, &v);
        if (miss(u) || miss(v)) return;
        if (f > 36.7) {
            const double r = LOGPI - (M_PI * f - LOG2) - u, i = -v - (0.5 - a) * M_PI;
            if (not_finite(r) || not_finite(i)) return;
            *re = r;
            *im = s * i;
            return;
        }
        const double n = std::floor(a);
        double sr, si;
        kv_complex_sin(M_PI * (a - n), M_PI * f, &sr, &si);
        if (miss(sr) || (sr == 0 && si == 0)) return;
        double lr, li;
        kv_complex_log(sr, si, &lr, &li);
        if (miss(lr)) return;
        const double r = LOGPI - lr - u, i = -li - v + n * M_PI;
        if (not_finite(r) || not_finite(i)) return;
        *re = r;
        *im = s * i;
        return;
    }
    double cre = 0, cim = 0;
    if (a < 14) {
        double pr = 1, pi = 0, theta = 0;
        for (; a < 14; a += 1) {
            if (a == 0 && f == 0) return;
            double nr, ni;
            kv_complex_mul(pr, pi, a, f, &nr, &ni);
            if (miss(nr)) return;
            pr = nr;
            pi = ni;
            theta += std::atan2(f, a);
        }
        const double mag = std::hypot(pr, pi);
        if (!(mag > 0) || not_finite(mag)) return;
        cre = -std::log(mag);
        cim = -theta;
    }
    if (a > 2.556348e305) return;
    double lr, li;
    kv_complex_log(a, f, &lr, &li);
    if (miss(lr)) return;
    double wr, wi;
    kv_complex_mul(a - 0.5, f, lr, li, &wr, &wi);
    if (miss(wr)) return;
    const double h = wr - a + LOGSQRT2PI + cre, A = wi - f + cim;
    if (not_finite(h) || not_finite(A)) return;
    if (std::hypot(a, f) > 1e8) {
        *re = h;
        *im = s * A;
        return;
    }
    double yr, yi;
    double zr2, zi2;
    kv_complex_mul(a, f, a, f, &zr2, &zi2);
    kv_complex_div(1, 0, zr2, zi2, &yr, &yi);
    if (miss(yr)) return;
    static const double C[6] = {0.08333333333333333, -0.002777777777777778, 0.0007936507936507937,
                                -0.0005952380952380953, 0.0008417508417508417, -0.0019175269175269176};
    double sr = C[5], si = 0;
    for (int k = 4; k >= 0; --k) {
        double tr, ti;
        kv_complex_mul(sr, si, yr, yi, &tr, &ti);
        sr = tr + C[k];
        si = ti;
    }
    double qr, qi;
    kv_complex_div(sr, si, a, f, &qr, &qi);
    if (miss(qr)) return;
    const double r = h + qr, i = A + qi;
    if (not_finite(r) || not_finite(i)) return;
    *re = r;
    *im = s * i;
}

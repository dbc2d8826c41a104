// Complex scalar arithmetic: see the header.
#include "kernel/kavu/vm/kv_complex.h"

#include <cmath>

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

void kv_complex_exp(double a, double b, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (a > 709) return missing(re, im);
    const double m = a < -709 ? 0.0 : std::exp(a);
    const double pi = M_PI;
    if (whole(b / (2 * pi))) {
        *re = m;
        *im = 0;
        return;
    }
    if (whole(b / pi)) {
        *re = -m;
        *im = 0;
        return;
    }
    if (whole(2 * b / pi)) {
        const double k = 2 * b / pi;
        *re = 0;
        *im = whole((k - 1) / 4) ? m : -m;
        return;
    }
    if (std::fabs(b) > 1e18) return missing(re, im);
    const double r = m * std::cos(b), i = m * std::sin(b);
    if (not_finite(r) || not_finite(i)) return missing(re, im);
    *re = r;
    *im = i;
}

void kv_complex_log(double a, double b, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (b == 0 && a > 0) {
        *re = std::log(a);
        *im = 0;
        return;
    }
    const double t = std::atan2(b, a);
    const double s = std::sin(t);
    const double r = std::fabs(s) > 0.3 ? b / s : a / std::cos(t);
    if (!(r > 0) || std::fabs(t) > 1e18) return missing(re, im);
    const double lr = std::log(r);
    if (not_finite(lr)) return missing(re, im);
    *re = lr;
    *im = t;
}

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
    double lr, li;
    kv_complex_log(a, b, &lr, &li);
    if (lr >= M) return missing(re, im);
    kv_complex_exp(lr / 2, li / 2, re, im);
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

// sin or cos of a + bi through exponentials.
void sincos(double a, double b, bool sine, double *re, double *im)
{
    if (miss(a) || miss(b)) return missing(re, im);
    if (b == 0) {
        if (std::fabs(a) > 1e18) return missing(re, im);
        *re = sine ? std::sin(a) : std::cos(a);
        *im = 0;
        return;
    }
    double ur, ui, vr, vi;
    kv_complex_exp(-b, a, &ur, &ui);
    kv_complex_exp(b, -a, &vr, &vi);
    if (miss(ur) || miss(vr)) return missing(re, im);
    if (sine)
        kv_complex_div(ur - vr, ui - vi, 0, 2, re, im);
    else
        kv_complex_div(ur + vr, ui + vi, 2, 0, re, im);
}

bool any_missing(double a, double b, double c, double d) { return miss(a) || miss(b) || miss(c) || miss(d); }

}  // namespace

void kv_complex_sin(double a, double b, double *re, double *im) { sincos(a, b, true, re, im); }
void kv_complex_cos(double a, double b, double *re, double *im) { sincos(a, b, false, re, im); }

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
    if (not_finite(-2 * b) || not_finite(2 * a)) return missing(re, im);
    double tr, ti;
    kv_complex_exp(-2 * b, 2 * a, &tr, &ti);
    if (miss(tr)) return missing(re, im);
    double qr, qi;
    kv_complex_div(tr - 1, ti, tr + 1, ti, &qr, &qi);
    if (miss(qr)) return missing(re, im);
    *re = qi;
    *im = -qr;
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
        if (a == std::floor(a)) return;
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
            if (a == 0) return;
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

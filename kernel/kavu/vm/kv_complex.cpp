// Complex scalar arithmetic: see the header.
#include "kernel/kavu/vm/kv_complex.h"

#include <cmath>

#include "kernel/expr/math_elem.h"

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

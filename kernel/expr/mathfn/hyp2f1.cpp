// The Gauss hypergeometric function after the Cephes routine (its power
// series with an error estimate, the transformations near x = 1 and for
// x < -1/2, the psi-function expansion for integer c - a - b and the
// recurrence on c), and the Bessel-polynomial recurrences.
#include "kernel/expr/mathfn/hyp2f1.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/expr/mathfn/sf_common.h"

using namespace sf;

namespace {

constexpr double ITOL = 1e-13;     // integer closeness
constexpr double ETHRESH = 1e-12;  // accepted relative error
constexpr double MACHEP = 0x1p-53;

bool is_int(double v) { return std::fabs(v - std::round(v)) <= ITOL; }
bool nonpos_int(double v) { return v <= 0 && is_int(v); }

double pw(double b, double e)
{
    const double r = bif_pow(b, e);
    return r;
}

double gam(double v) { return sf_gamma(v); }

}  // namespace

sf_hyp_result sf_hyp2f1_series(double a, double b, double c, double x)
{
    if (std::fabs(c) < ITOL) return {DOT, 1};
    double u = 1, S = 1, umax = 0;
    int k = 1;
    for (;; ++k) {
        if (k > 10000) return {S, 1};
        u = u * (a + k - 1) * (b + k - 1) * x / ((c + k - 1) * k);
        S += u;
        if (std::fabs(u) > umax) umax = std::fabs(u);
        if (!(std::fabs(u / S) > MACHEP)) break;
    }
    return {S, MACHEP * umax / std::fabs(S) + MACHEP * k};
}

sf_hyp_result sf_hyp2f1_transformed(double a, double b, double c, double x)
{
    const double s = 1 - x, d = c - a - b;
    if (x < -0.5) {
        sf_hyp_result r;
        double f;
        if (b > a) {
            r = sf_hyp2f1_series(a, c - b, c, -x / s);
            f = pw(s, -a);
        } else {
            r = sf_hyp2f1_series(c - a, b, c, -x / s);
            f = pw(s, -b);
        }
        if (missing(r.value) || missing(f) || r.err > ETHRESH) return {DOT, 1};
        return {f * r.value, r.err};
    }
    if (x > 0.9 && !is_int(d)) {
        sf_hyp_result r = sf_hyp2f1_series(a, b, c, x);
        if (!missing(r.value) && r.err < ETHRESH) return r;
        // Two series in s (AMS 55, 15.3.6).
        const sf_hyp_result q1 = sf_hyp2f1_series(a, b, 1 - d, s);
        const sf_hyp_result q2 = sf_hyp2f1_series(c - a, c - b, d + 1, s);
        const double g1 = gam(d), g2 = gam(c - a), g3 = gam(c - b), g4 = gam(-d), g5 = gam(a), g6 = gam(b),
                     gc = gam(c), sd = pw(s, d);
        if (missing(q1.value) || missing(q2.value) || missing(g1) || missing(g2) || missing(g3) || missing(g4) ||
            missing(g5) || missing(g6) || missing(gc) || missing(sd))
            return {DOT, 1};
        const double q = q1.value * g1 / (g2 * g3);
        const double rr = sd * q2.value * g4 / (g5 * g6);
        double y = q + rr;
        const double big = std::fmax(std::fabs(q), std::fabs(rr));
        const double err = q1.err + q2.err + MACHEP * big / y;
        y *= gc;
        return {clean(y), err};
    }
    if (x > 0.9) {
        // Psi-function expansion (AMS 55, 15.3.10 to 15.3.12).
        const double id = std::round(d);
        double e, d1, d2, aid;
        if (id >= 0) {
            e = d;
            d1 = d;
            d2 = 0;
            aid = id;
        } else {
            e = -d;
            d1 = 0;
            d2 = d;
            aid = -id;
        }
        const double ax = std::log(s);
        double y = bif_digamma(1) + bif_digamma(1 + e) - bif_digamma(a + d1) - bif_digamma(b + d1) - ax;
        y /= gam(e + 1);
        double p = (a + d1) * (b + d1) * s / gam(e + 2);
        double t = 1, q;
        do {
            const double r = bif_digamma(1 + t) + bif_digamma(1 + t + e) - bif_digamma(a + t + d1) -
                             bif_digamma(b + t + d1) - ax;
            q = p * r;
            y += q;
            p *= s * (a + t + d1) / (t + 1);
            p *= (b + t + d1) / (t + 1 + e);
            t += 1;
            if (t > 10000 || !valid(y)) return {DOT, 1};
        } while (y == 0 || std::fabs(q / y) > ITOL);
        if (id == 0) {
            y *= gam(c) / (gam(a) * gam(b));
            return {clean(y), 0};
        }
        double y1 = 1;
        if (aid != 1) {
            t = 0;
            p = 1;
            for (double i = 1; i < aid; ++i) {
                const double r = 1 - e + t;
                p *= s * (a + t + d2) * (b + t + d2) / r;
                t += 1;
                p /= t;
                y1 += p;
            }
        }
        const double gc = gam(c);
        y1 *= gam(e) * gc / (gam(a + d1) * gam(b + d1));
        y *= gc / (gam(a + d2) * gam(b + d2));
        if (static_cast<long long>(aid) & 1) y = -y;
        const double qq = pw(s, id);
        if (missing(qq)) return {DOT, 1};
        if (id > 0) y *= qq;
        else y1 *= qq;
        return {clean(y + y1), 0};
    }
    return sf_hyp2f1_series(a, b, c, x);
}

double sf_hyp2f1(double a, double b, double c, double x)
{
    if (missing(a) || missing(b) || missing(c) || missing(x)) return DOT;
    if (x > 1) return DOT;
    if (x == 0) return 1;
    if (c <= 0 || b <= 0 || c - b <= 0) return DOT;
    const double s = 1 - x, d = c - a - b;
    if (x < -1) {
        const double f1 = sf_hyp2f1(a, c - b, c, x / (x - 1)), f2 = pw(s, -a);
        if (missing(f1) || missing(f2)) return DOT;
        return clean(f1 * f2);
    }
    if (std::fabs(x) < 1) {
        if (std::fabs(b - c) <= ITOL) return pw(s, -a);
        if (std::fabs(a - c) <= ITOL) return pw(s, -b);
    }
    auto accept = [](sf_hyp_result r) { return (missing(r.value) || r.err > ETHRESH) ? DOT : r.value; };
    if (nonpos_int(a)) return accept(sf_hyp2f1_transformed(a, b, c, x));
    const bool flag = nonpos_int(c - a) || nonpos_int(c - b);
    auto step8 = [&]() {
        const sf_hyp_result r = sf_hyp2f1_series(c - a, c - b, c, x);
        const double f = pw(s, d);
        if (missing(r.value) || missing(f) || r.err > ETHRESH) return DOT;
        return clean(f * r.value);
    };
    if (std::fabs(x - 1) <= ITOL) {
        if (!flag) {
            if (!(d > 0)) return DOT;
            const double g1 = gam(c), g2 = gam(d), g3 = gam(c - a), g4 = gam(c - b);
            if (missing(g1) || missing(g2) || missing(g3) || missing(g4)) return DOT;
            return clean(g1 * g2 / (g3 * g4));
        }
        return d >= 0 ? step8() : DOT;
    }
    if (std::fabs(x + 1) <= ITOL && d <= -1) return DOT;
    if (d >= 0) {
        if (flag) return step8();
        return accept(sf_hyp2f1_transformed(a, b, c, x));
    }
    const sf_hyp_result t = sf_hyp2f1_transformed(a, b, c, x);
    if (!missing(t.value) && t.err < ETHRESH) return t.value;
    // Raise c by the recurrence on c (AMS 55, 15.2.27), then step down.
    const int m = static_cast<int>(2 - std::round(d));
    double e = c + m;
    double f0 = sf_hyp2f1(a, b, e, x), f1 = sf_hyp2f1(a, b, e + 1, x);
    if (missing(f0) || missing(f1)) return DOT;
    for (int i = 0; i < m; ++i) {
        const double fm = (e * (e - 1 - (2 * e - a - b - 1) * x) * f0 + (e - a) * (e - b) * x * f1) / (e * (e - 1) * s);
        f1 = f0;
        f0 = fm;
        e -= 1;
    }
    return f0 >= DOT ? DOT : f0;
}

double bif_hyp2f1(double x) { return sf_hyp2f1(0.6666666666666666, 1.0 / 3, 1.6666666666666667, x); }

namespace {

// The recurrences of the Bessel polynomial y_m (m = n - 1) and its first
// two derivatives at x, and of y_m - 1 (w, which keeps the digits of a
// small x that 1 + ... would round away); false when the arguments are
// outside the domain. For a large m the values outgrow the doubles long
// before their logarithm and their ratios do, so whenever v passes 2^500
// all the terms are multiplied by 2^-500 (exactly) and *lscale counts the
// logarithm taken out; w is then no longer kept (*w is left unset, and
// needed only while v is near 1).
bool bessel_poly(double x, double n, int order, double *v, double *d1, double *d2, double *lscale,
                 double *w = nullptr)
{
    if (missing(x) || x < 0 || missing(n) || n < 0 || n > 65536) return false;
    constexpr double BIG = 0x1p500, SMALL = 0x1p-500, LN_BIG = 500 * 0.693147180559945309417232121458;
    const long m = static_cast<long>(std::trunc(n)) - 1;
    double vm2 = 1, vm1 = 1;    // v(-1), v(0)
    double wm2 = 0, wm1 = 0;    // v(-1) - 1, v(0) - 1
    double dm2 = 0, dm1 = 0;    // v'(-1) unused, v'(0) = 0
    double em2 = 0, em1 = 0;
    double ls = 0;
    // v'(1) = 1 and v''(1) = 0 follow from the recurrence with v'(-1) = 0.
    for (long j = 1; j <= m; ++j) {
        const double k = 2.0 * j - 1;
        const double vj = k * x * vm1 + vm2;
        const double wj = k * x * vm1 + wm2;
        wm2 = wm1;
        wm1 = wj;
        double dj = 0, ej = 0;
        if (order >= 1) dj = k * (vm1 + x * dm1) + dm2;
        if (order >= 2) ej = k * (2 * dm1 + x * em1) + em2;
        vm2 = vm1;
        vm1 = vj;
        dm2 = dm1;
        dm1 = dj;
        em2 = em1;
        em1 = ej;
        if (vm1 > BIG) {
            vm1 *= SMALL;
            vm2 *= SMALL;
            dm1 *= SMALL;
            dm2 *= SMALL;
            em1 *= SMALL;
            em2 *= SMALL;
            ls += LN_BIG;
        }
    }
    *v = vm1;
    *d1 = dm1;
    *d2 = em1;
    *lscale = ls;
    if (w) *w = wm1;
    return true;
}

}  // namespace

double bif_lnbk(double x, double n)
{
    double v, d1, d2, ls, w;
    if (!bessel_poly(x, n, 0, &v, &d1, &d2, &ls, &w)) return DOT;
    if (std::trunc(n) <= 1) return 0;
    if (!(v > 0)) return DOT;
    return clean(ls > 0 ? ls + std::log(v) : std::log1p(w));
}

double bif_dibk(double x, double n)
{
    double v, d1, d2, ls;
    if (!bessel_poly(x, n, 1, &v, &d1, &d2, &ls)) return DOT;
    if (n < 2) return 0;
    return clean(d1 / v);
}

// (y'' - y'^2/y)/y written as y''/y - (y'/y)^2, whose terms do not
// overflow where y'^2 would.
double bif_tribk(double x, double n)
{
    double v, d1, d2, ls;
    if (!bessel_poly(x, n, 2, &v, &d1, &d2, &ls)) return DOT;
    if (n < 2) return 0;
    const double r = d1 / v;
    return clean(d2 / v - r * r);
}

// Newton's method on the three-term recurrences of the orthogonal
// polynomials for the Gauss rules, the iterative pythag, and the
// box-plot quartile walk.
#include "kernel/expr/mathfn/quadrature.h"

#include <cmath>
#include <limits>

#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DOT = 0x1p1023;
constexpr int NEWTON_STEPS = 100;

double *rule_block(int n) { return static_cast<double *>(mem_alloc(sizeof(double) * 2 * static_cast<size_t>(n))); }

// ln Gamma with 1 and 2 exactly 0 and "." below -2^31.
double lgam(double v)
{
    if (!(v < DOT) || v < -2147483648.0) return DOT;
    if (v == 1 || v == 2) return 0;
    return sf_lngamma(v);
}

// The number of roots of the degree-n generalised Laguerre polynomial below
// z: the negative pivots of the LDL' factors of J - zI, J the symmetric
// tridiagonal matrix of the recurrence (diagonal 2k + 1 + alpha, squared
// off-diagonal k(k + alpha)), whose eigenvalues are the roots.
int laguerre_roots_below(int n, double alpha, double z)
{
    int count = 0;
    double d = 1;
    for (int k = 0; k < n; ++k) {
        const double off = k ? k * (k + alpha) : 0;
        d = (2.0 * k + 1 + alpha - z) - (k ? off / d : 0);
        if (d == 0) d = -1e-300;
        if (d < 0) ++count;
    }
    return count;
}

// Root number i (0-based, ascending) by bisection on the root count, from
// above the root before it.
double laguerre_root_bracketed(int n, double alpha, int i, double lo)
{
    double hi = std::fmax(1.0, 2 * lo);
    while (laguerre_roots_below(n, alpha, hi) <= i && hi < 1e300) hi *= 2;
    for (int step = 0; step < 2100 && hi - lo > 1e-16 * hi; ++step) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        if (laguerre_roots_below(n, alpha, mid) <= i) lo = mid;
        else hi = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

double *quad_gauss_legendre(int n)
{
    if (n <= 1) return nullptr;
    double *q = rule_block(n);
    if (!q) return nullptr;
    double *x = q, *w = q + n;
    // P_n at z (p1) and its derivative (the return value), by the recurrence.
    auto legendre = [n](double z, double *p1) {
        double p = 1, p2 = 0;
        for (int m = 1; m <= n; ++m) {
            const double p3 = p2;
            p2 = p;
            p = ((2.0 * m - 1) * z * p2 - (m - 1.0) * p3) / m;
        }
        *p1 = p;
        return n * (z * p - p2) / (z * z - 1);
    };
    for (int j = 0; j < (n + 1) / 2; ++j) {
        double z = std::cos(PI * (j + 0.75) / (n + 0.5)), z1 = z, p1 = 0;
        int step = 0;
        for (;; ++step) {
            if (step >= NEWTON_STEPS) {
                mem_free(q);
                return nullptr;
            }
            const double pp = legendre(z, &p1);
            z1 = z - p1 / pp;
            const bool done = std::fabs(z1 - z) <= 3e-11;
            z = z1;
            if (done) break;
        }
        // The weight from the derivative at the node itself: the one of the
        // last step, taken up to 3e-11 away, would carry that error into
        // every weight.
        const double pp = legendre(z1, &p1);
        x[j] = -z1;
        x[n - 1 - j] = z1;
        w[j] = w[n - 1 - j] = 2 / ((1 - z1 * z1) * pp * pp);
    }
    return q;
}

double *quad_gauss_laguerre(int n, double alpha)
{
    if (n <= 1) return nullptr;
    double *q = rule_block(n);
    if (!q) return nullptr;
    double *x = q, *w = q + n;
    const double lg = lgam(alpha + n), ln = lgam(n);
    double z = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            z = (1 + alpha) * (3 + 0.92 * alpha) / (1 + 2.4 * n + 1.8 * alpha);
        } else if (i == 1) {
            z += (15 + 6.25 * alpha) / (1 + 0.9 * alpha + 2.5 * n);
        } else {
            const double a = i - 1;
            z += ((1 + 2.55 * a) / (1.9 * a) + 1.26 * a * alpha / (1 + 3.5 * a)) * (z - x[i - 2]) / (1 + 0.3 * alpha);
        }
        double pp = 0, p2 = 0, z1 = z;
        // The starting values suit an alpha of the order of n; for a much
        // larger alpha Newton's method can fall back on a root already
        // found or pass one by. A root that is not the next one in order
        // (by the count of roots below it) is searched again from a start
        // that bisection on that count has brought next to it.
        for (int pass = 0; pass < 2; ++pass) {
            for (int step = 0;; ++step) {
                if (step >= NEWTON_STEPS) {
                    mem_free(q);
                    return nullptr;
                }
                double p1 = 1;
                p2 = 0;
                for (int m = 1; m <= n; ++m) {
                    const double p3 = p2;
                    p2 = p1;
                    p1 = ((2.0 * m - 1 + alpha - z) * p2 - (m - 1.0 + alpha) * p3) / m;
                }
                pp = (n * p1 - (n + alpha) * p2) / z;
                z1 = z - p1 / pp;
                // The larger roots (up to about 4n + 2 alpha) are held to
                // 3e-14 relative: their doubles are spaced wider than 3e-14.
                const bool done = std::fabs(z1 - z) <= 3e-14 * std::fmax(1.0, std::fabs(z1));
                z = z1;
                if (done) break;
            }
            if (pass || !(alpha > -1) || !std::isfinite(z1)) break;
            const double prev = i ? x[i - 1] : 0;
            const double tol = 1e-9 * std::fmax(1.0, std::fabs(z1));
            if (z1 > prev && laguerre_roots_below(n, alpha, z1 - tol) == i &&
                laguerre_roots_below(n, alpha, z1 + tol) == i + 1)
                break;
            z = laguerre_root_bracketed(n, alpha, i, prev);
        }
        x[i] = z1;
        double e = DOT;
        double t = DOT;
        if (lg < DOT && ln < DOT) {
            t = lg - ln;
            e = t > 709 ? DOT : t < -709 ? 0 : std::exp(t);
        }
        const double d = pp * n * p2;
        if (e >= DOT && t < DOT && d != 0 && std::isfinite(d)) {
            // Gamma(alpha + n) / Gamma(n) beyond the doubles: the quotient
            // by the polynomials' product is taken in logarithms.
            const double lw = t - std::log(std::fabs(d));
            w[i] = lw > 709 ? DOT : -std::copysign(std::exp(lw), d);
        } else {
            w[i] = e >= DOT ? DOT : -e / d;
        }
    }
    return q;
}

double *quad_gauss_hermite(int n)
{
    if (n <= 0) return nullptr;
    double *q = rule_block(n);
    if (!q) return nullptr;
    double *x = q, *w = q + n;
    const double c = std::exp(-0.25 * std::log(PI));
    // The positive root number k (largest first) is x[n - 1 - k].
    auto root = [&](int k) { return x[n - 1 - k]; };
    double z = 0;
    for (int j = 0; j < (n + 1) / 2; ++j) {
        if (j == 0) z = std::sqrt(2.0 * n + 1) - 1.85575 * std::pow(2.0 * n + 1, -1.0 / 6);
        else if (j == 1) z -= 1.14 * std::pow(static_cast<double>(n), 0.426) / z;
        else if (j == 2) z = 1.86 * z - 0.86 * root(0);
        else if (j == 3) z = 1.91 * z - 0.91 * root(1);
        else z = 2 * z - root(j - 2);
        double pp = 0, z1 = z;
        for (int step = 0;; ++step) {
            if (step >= NEWTON_STEPS) {
                mem_free(q);
                return nullptr;
            }
            double p1 = c, p2 = 0;
            for (int m = 1; m <= n; ++m) {
                const double p3 = p2;
                p2 = p1;
                p1 = z * std::sqrt(2.0 / m) * p2 - std::sqrt((m - 1.0) / m) * p3;
            }
            pp = std::sqrt(2.0 * n) * p2;
            z1 = z - p1 / pp;
            const bool done = std::fabs(z1 - z) <= 3e-14;
            z = z1;
            if (done) break;
        }
        x[j] = -z1;
        x[n - 1 - j] = z1;
        w[j] = w[n - 1 - j] = 2 / (pp * pp);
    }
    return q;
}

double pythag(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
    double p = std::fmax(std::fabs(a), std::fabs(b));
    if (p == 0) return 0;
    double r = std::fmin(std::fabs(a), std::fabs(b)) / p;
    r *= r;
    while (4 + r != 4) {
        const double s = r / (4 + r), u = 1 + 2 * s;
        p = u * p;
        r = (s / u) * (s / u) * r;
    }
    return p;
}

int boxplot_quartiles_walk(const boxplot_source &src, int64_t first, int64_t last, double out[3])
{
    // Trailing missing values (they sort last) are left out.
    while (last >= first && !(src.value(src.ctx, last) < DOT)) --last;
    if (last < first) return 1;
    static const double frac[3] = {0.25, 0.5, 0.75};
    if (!src.weight) {
        const double f = static_cast<double>(last - first + 1);
        for (int i = 0; i < 3; ++i) {
            const double o = f * frac[i];
            const double fl = std::floor(o);
            const int64_t pos = first + static_cast<int64_t>(fl);
            if (o == fl)
                out[i] = (src.value(src.ctx, pos - 1) + src.value(src.ctx, pos)) / 2;
            else
                out[i] = src.value(src.ctx, pos);
        }
        return 0;
    }
    auto wt = [&](int64_t pos) {
        const double w = src.weight(src.ctx, pos);
        return (w > 0 && w < DOT) ? w : 0.0;
    };
    double f = 0;
    for (int64_t pos = first; pos <= last; ++pos) {
        f += wt(pos);
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    }
    if (f == 0) return 1;
    for (int i = 0; i < 3; ++i) {
        const double o = f * frac[i];
        double cum = 0, xprev = 0, wprev = 0;
        int64_t pos = first;
        // Walk until the cumulative weight exceeds o; a total that
        // overflowed to infinity stops at the last position.
        for (;; ++pos) {
            const double w = wt(pos);
            if (w == 0 && pos < last) continue;
            const double before = cum;
            cum += w;
            if (cum > o || pos >= last) {
                const double x = src.value(src.ctx, pos);
                if (before == o && wprev > 0) out[i] = (xprev * wprev + x * w) / (wprev + w);
                else out[i] = x;
                break;
            }
            xprev = src.value(src.ctx, pos);
            wprev = w;
        }
    }
    return 0;
}

namespace {

struct dataset_source {
    int var, sortvar;
    compiled_expr *weight;
};

int64_t obs_at(const dataset_source *d, int64_t pos)
{
    return static_cast<int64_t>(expr_cell_number(d->sortvar, pos)) - 1;
}

double ds_value(void *ctx, int64_t pos)
{
    auto *d = static_cast<dataset_source *>(ctx);
    return expr_cell_number(d->var, obs_at(d, pos));
}

double ds_weight(void *ctx, int64_t pos)
{
    auto *d = static_cast<dataset_source *>(ctx);
    return expr_eval_scalar(d->weight, obs_at(d, pos));
}

}  // namespace

int boxplot_quartiles(int var, int sortvar, int64_t first, int64_t last, compiled_expr *weight, double out[3])
{
    dataset_source d{var, sortvar, weight};
    boxplot_source src{ds_value, weight ? ds_weight : nullptr, &d};
    return boxplot_quartiles_walk(src, first, last, out);
}

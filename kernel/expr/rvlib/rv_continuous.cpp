// The other continuous variates: Student's t by a ratio-of-uniforms
// rejection method, the inverse Gaussian by the transformation of Michael,
// Schucany and Haas, and the logistic, Weibull, exponential, Laplace and
// Cauchy variates by inversion of one uniform.
#include <cmath>

#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/expr/rvlib/rv_library.h"

namespace {

using namespace rv;

// Missing, infinite or NaN.
bool bad(double x) { return missing(x) || !std::isfinite(x); }

// Shared by both Weibull forms: the shape must lie in 0.01..1000000 and b must be positive and
// finite. The cores rely on this when they divide by a and b.
bool weibull_outside(double a, double b) { return bad(a) || a < 0.01 || a > 1000000 || bad(b) || b <= 0; }

void weibull_core(double a, double b, double g, int64_t n, double *out, int64_t stride, int gen)
{
    fill(n, out, stride, [&] {
        const double u = U(gen);
        double x;
        if (a == 1) {
            x = g - b * safe_log(u);
        } else {
            // Computes (-ln u)^(1/a) through logarithms, so that an overflow comes out as missing.
            // With a = 2, b = 3, g = 1 and u = e^-4, r is 2 and x is 2 * 3 + 1 = 7.
            const double r = safe_exp(safe_log(-safe_log(u)) / a);
            x = bad(r) ? MISSING : r * b + g;
        }
        return finite_or_missing(x);
    });
}

void weibullph_core(double a, double b, double g, int64_t n, double *out, int64_t stride, int gen)
{
    // Constant over the fill, so it is taken once outside the draw.
    const double ln_b = b <= 0 ? MISSING : std::log(b);
    fill(n, out, stride, [&] {
        const double u = U(gen);
        double x;
        if (a == 1) {
            x = g - safe_log(u) / b;
        } else {
            const double r = -safe_log(u);
            // Splitting the logarithm keeps r / b from overflowing or
            // underflowing.
            const bool split = (b > 1 && r < 1 && r < TINY * b) || (b < 1 && r > 1 && r > MAXDOUBLE * b);
            // In this form b divides inside the power: with a = 2, b = 4 and r = 16, k is ln(4) /
            // 2, e is 2 and x is 2 + g.
            const double k = split ? (safe_log(r) - ln_b) / a : safe_log(r / b) / a;
            const double e = safe_exp(k);
            x = bad(e) ? MISSING : e + g;
        }
        return finite_or_missing(x);
    });
}

// The setup depends on df alone, so one cache serves all generators and survives between fills.
struct {
    double df = 0, c = 0, K = 0, K2 = 0, R = 0;
} t_c;

}  // namespace

void rv_t(double df, int64_t n, double *out, int64_t stride, int gen)
{
    if (!(df >= 1) || df >= 0x1p53) return fill_value(MISSING, n, out, stride);
    auto &c = t_c;
    if (stale(c.df, df)) {
        // c is the exponent of the exact acceptance test, K and K2 belong to the two quick tests,
        // and R is the width over which v spreads. At df = 1 R is set directly to 2, avoiding 0 to
        // the power 0.
        c.c = -(1 + df) / 4;
        c.K = 4 * power(1 + 1 / df, (1 + df) / 4);
        c.K2 = 16 / c.K;
        c.R = df <= 1 ? 2 : 2 * safe_sqrt(2 * df / (df + 1)) * power((df - 1) / (df + 1), (df - 1) / 4);
    }
    fill(n, out, stride, [&] {
        for (;;) {
            // The initialisers run left to right, so u takes the first uniform and v the second;
            // exchanging them changes the sequence of results.
            const double u = U(gen), v = U(gen) - 0.5;
            const double x = v * c.R / u, x2 = x * x;
            // Quick acceptance without a power. For df = 3, K is 5.333 and R is 1.732; u = 0.5 and
            // v = 0.25 give x = 0.866, and 5 - 0.75 exceeds 2.667, so x is returned. Otherwise the
            // next line rejects quickly, for df of 3 or more, before paying for the exact test.
            if (5 - x2 >= c.K * u) return x;
            if ((df < 3 || x2 < c.K2 / u - 3) && u <= power(x2 / df + 1, c.c)) return x;
        }
    });
}

void rv_logistic_core(double m, double s, int64_t n, double *out, int64_t stride, int gen)
{
    fill(n, out, stride, [&] {
        const double u = U(gen);
        return finite_or_missing(m + s * safe_log(u / (1 - u)));
    });
}

void rv_logistic(double m, double s, int64_t n, double *out, int64_t stride, int gen)
{
    if (bad(s) || s <= 0 || bad(m) || m < -MAXDOUBLE || m > MAXDOUBLE) return fill_value(MISSING, n, out, stride);
    // A subnormal scale gives m itself and consumes no uniform.
    if (s < TINY) return fill_value(m, n, out, stride);
    rv_logistic_core(m, s, n, out, stride, gen);
}

void rv_logistic_scale(double s, int64_t n, double *out, int64_t stride, int gen)
{
    if (bad(s) || s <= 0) return fill_value(MISSING, n, out, stride);
    if (s < TINY) return fill_value(0, n, out, stride);
    rv_logistic_core(0, s, n, out, stride, gen);
}

void rv_weibull(double a, double b, double g, int64_t n, double *out, int64_t stride, int gen)
{
    if (weibull_outside(a, b) || bad(g)) return fill_value(MISSING, n, out, stride);
    weibull_core(a, b, g, n, out, stride, gen);
}

void rv_weibull2(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    rv_weibull(a, b, 0, n, out, stride, gen);
}

void rv_weibullph(double a, double b, double g, int64_t n, double *out, int64_t stride, int gen)
{
    if (weibull_outside(a, b) || bad(g)) return fill_value(MISSING, n, out, stride);
    weibullph_core(a, b, g, n, out, stride, gen);
}

void rv_weibullph2(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    rv_weibullph(a, b, 0, n, out, stride, gen);
}

void rv_exponential(double b, int64_t n, double *out, int64_t stride, int gen)
{
    if (bad(b) || b <= 0) return fill_value(MISSING, n, out, stride);
    fill(n, out, stride, [&] {
        const double y = safe_log(U(gen)) * b;
        return std::isfinite(y) ? -y : MISSING;
    });
}

void rv_igaussian(double m, double l, int64_t n, double *out, int64_t stride, int gen)
{
    if (bad(m) || bad(l) || m <= 0 || l <= 0) return fill_value(MISSING, n, out, stride);
    fill(n, out, stride, [&] {
        double z = 0;
        rv_normal(0, 1, 1, &z, 1, gen);
        const double y = z * z, q = m * y, Q = 4 * l * q + q * q;
        // The smaller root of the transformation; the larger is m * m / A. With m = l = 1 and y =
        // 1 the roots are 0.382 and 2.618, and the smaller is kept when the uniform is at most 1 /
        // 1.382 = 0.724.
        const double A = m + m * m * y / (2 * l) - (m / (2 * l)) * safe_sqrt(Q);
        // Cancellation can leave A at 0 or below; this must be caught before the division, and
        // such a draw uses no second uniform.
        if (!std::isfinite(A) || missing(A) || !(A > 0)) return MISSING;
        return U(gen) <= m / (A + m) ? A : m / A * m;
    });
}

void rv_laplace(double m, double b, int64_t n, double *out, int64_t stride, int gen)
{
    if (bad(m) || m < -1e300 || m > 1e300 || bad(b) || b < 1e-300 || b > 1e300)
        return fill_value(MISSING, n, out, stride);
    fill(n, out, stride, [&] {
        // l is twice the distance from u to the nearer end of 0..1, and the side of 0.5 gives the
        // sign: u = 0.75 gives m + 0.693 b, u = 0.25 gives m - 0.693 b.
        const double u = U(gen), l = 1 - 2 * std::fabs(u - 0.5);
        const double x = u >= 0.5 ? m - b * safe_log(l) : m + b * safe_log(l);
        return bad(x) || x > MAXDOUBLE || x < -MAXDOUBLE ? MISSING : x;
    });
}

void rv_cauchy(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    if (bad(a) || bad(b) || b > 1e300 || b < 1e-100 || a > 1e300 || a < -1e300)
        return fill_value(MISSING, n, out, stride);
    fill(n, out, stride, [&] {
        // The angle runs from -PI/2 to PI/2 and its tangent is the standard Cauchy value; u = 0.75
        // gives PI/4 and so a + b.
        const double g = (U(gen) - 0.5) * PI, cg = std::cos(g);
        if (cg == 0) return MISSING;
        const double x = a + b * std::sin(g) / cg;
        return bad(x) ? MISSING : x;
    });
}

// Gamma and beta variates: dispatchers over exact methods chosen by the
// shapes (Best's rejection for gamma shapes below 1, the G4PE construction
// of Schmeiser and Lal above, powers of uniforms, Johnk's method, the
// switching method of Atkinson and Whittaker, B4PE of Schmeiser and Babu
// and a normal-envelope method for equal beta shapes). Each method keeps
// its set-up for the last shapes it saw.
#include <algorithm>

#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/expr/rvlib/rv_library.h"

namespace {

using namespace rv;

// Lets the beta methods test u itself for underflow: u^(1/x) < TINY holds when u < exp(x *
// LN_TINY).
const double LN_TINY = std::log(TINY);

// ---- gamma ---------------------------------------------------------------------

// The final test of the G4PE methods: ln v <= x3 ln(x / x3) + x3 - x.
bool gamma_accepts(double v, double x, double x3) { return safe_log(v) <= x3 * safe_log(x / x3) + x3 - x; }
// The gamma density divided by its value at the mode x3 = a - 1, so gamma_f(x3, x3) is 1. The
// set-ups rely on this when they take 1 as the top of the boxes beside the mode.
double gamma_f(double x, double x3) { return safe_exp(x3 * safe_log(x / x3) + x3 - x); }

// The regions right of the mode shared by the two G4PE methods. The
// triangle between x4 and x5 (du: u less the areas before it) and the exponential tail beyond x5 (r: the place in
// the tail's area): true when x is accepted at once, else v is the
// ordinate for the final test.
bool gamma_right_triangle(double du, double x4, double x5, double f4, double f5, int gen, double *x, double *v)
{
    // The larger of two uniforms has density 2W, which places x under a chord that falls from f4
    // at x4 to f5 at x5. Given W, v is then uniform below that chord.
    const double w1 = U(gen), w2 = U(gen), W = std::max(w1, w2);
    *x = x5 - (x5 - x4) * W;
    *v = f5 + 2 * W * du / (x5 - x4);
    // The line f4 * W is the tangent to the density at x4; it reaches zero at x5. The density is
    // convex right of x4, so it stays above the tangent and no logarithm is needed here.
    return *v <= f4 * W;
}

bool gamma_right_tail(double r, double x5, double lR, double f5, int gen, double *x, double *v)
{
    *x = x5 - safe_log(r) / lR;
    const double w = U(gen);
    // Since (x5 - x) * lR equals ln r, this compares w * r with 1 + ln r, the tangent to the
    // scaled density at x5. Convexity keeps the density above it. On this path v is left unset, so
    // the caller must return x without the final test.
    if ((x5 - *x) * lR + 1 > w * r) return true;
    *v = f5 * w * r;
    return false;
}

struct {
    double a = 0, t = 0, B = 0, inv_a = 0, one_minus_a = 0;
} small_c;

// Draws one unscaled variate from small_c, so gamma_small_setup must have run for the same shape.
// The product u picks the side of t and, reused, the place within that side.
double gamma_small(int gen)
{
    const auto &c = small_c;
    for (;;) {
        const double u = c.B * U(gen), w = U(gen);
        if (u <= 1) {
            const double x = c.t * power(u, c.inv_a);
            // The exact test is w <= exp(-x). The ratio (2 - x) / (2 + x) never exceeds exp(-x)
            // for x >= 0, so it settles many draws without an exponential.
            if (w <= (2 - x) / (2 + x) || w <= safe_exp(-x)) return x;
        } else {
            const double x = -safe_log(c.t * (c.B - u) / c.a), y = x / c.t;
            // The exact test is w <= y^(a-1). By the inequality of weighted means y^(1-a) <= a +
            // (1 - a) * y, so the first condition implies the second and only saves a power.
            if (w * (c.a + c.one_minus_a * y) < 1 || w <= power(y, c.a - 1)) return x;
        }
    }
}

void gamma_small_setup(double a)
{
    // The set-up never assigns a itself, yet gamma_small reads it: the code relies on stale to
    // store the new shape as well as report the change.
    if (!stale(small_c.a, a)) return;
    small_c.t = 0.07 + 0.75 * safe_sqrt(1 - a);
    small_c.B = 1 + safe_exp(-small_c.t) * a / small_c.t;
    small_c.inv_a = 1 / a;
    small_c.one_minus_a = 1 - a;
}

// Set-up for shapes above 2. x3 is the mode, x2 and x4 the inflection points, x1 and x5 the points
// where the tangents at x2 and x4 reach zero. The p values are running totals of region areas, so
// their order must match the chain of tests in gamma_large.
struct {
    double a = 0;
    double x1, x2, x3, x4, x5, lL, lR, f1, f2, f4, f5;
    double p1, p2, p3, p4, p5, p6, p7, p8, p9, p10;
} large_c;

void gamma_large_setup(double a)
{
    auto &c = large_c;
    if (!stale(c.a, a)) return;
    c.x3 = a - 1;
    const double d = safe_sqrt(c.x3);
    c.x2 = c.x3 - d;
    // Needs d > 1, hence a > 2, to keep x1 and x2 positive. For a = 5: x3 = 4, d = 2, x2 = 2, x1 =
    // 1, x4 = 6 and x5 = 9.
    c.x1 = c.x2 * (1 - 1 / d);
    c.x4 = c.x3 + d;
    c.x5 = c.x4 * (1 + 1 / d);
    // Slopes of the log density at x1 and x5 with the sign reversed: lL is negative and lR
    // positive. For a = 5 they are -3 and 5/9. This is why p9 subtracts f1 / lL while p10 adds f5
    // / lR.
    c.lL = 1 - c.x3 / c.x1;
    c.lR = 1 - c.x3 / c.x5;
    c.f1 = gamma_f(c.x1, c.x3);
    c.f2 = gamma_f(c.x2, c.x3);
    c.f4 = gamma_f(c.x4, c.x3);
    c.f5 = gamma_f(c.x5, c.x3);
    c.p1 = c.f1 * (c.x2 - c.x1);
    c.p2 = c.p1 + c.f2 * (c.x3 - c.x2);
    c.p3 = c.p2 + c.f4 * (c.x4 - c.x3);
    c.p4 = c.p3 + c.f5 * (c.x5 - c.x4);
    c.p5 = c.p4 + (1 - c.f2) * (c.x3 - c.x2);
    c.p6 = c.p5 + (1 - c.f4) * (c.x4 - c.x3);
    c.p7 = c.p6 + (c.f2 - c.f1) * (c.x2 - c.x1) / 2;
    c.p8 = c.p7 + (c.f4 - c.f5) * (c.x5 - c.x4) / 2;
    c.p9 = c.p8 - c.f1 / c.lL;
    c.p10 = c.p9 + c.f5 / c.lR;
}

// Picks a region by area with one uniform, then reuses what is left of u as the position or height
// inside it. Each region either returns, redraws, or leaves x and v for the shared final test.
double gamma_large(int gen)
{
    const auto &c = large_c;
    for (;;) {
        const double u = U(gen) * c.p10;
        double x, v;
        // The first four regions are rectangles lying wholly under the density, so x is returned
        // with no test and no second uniform.
        if (u <= c.p1) return c.x1 + u / c.f1;
        if (u <= c.p2) return c.x2 + (u - c.p1) / c.f2;
        if (u <= c.p3) return c.x3 + (u - c.p2) / c.f4;
        if (u <= c.p4) return c.x4 + (u - c.p3) / c.f5;
        if (u <= c.p5) {
            const double w = U(gen);
            x = c.x2 + (c.x3 - c.x2) * w;
            // Between x2 and x4 the density is concave and so lies above the chords to the mode. A
            // point below the chord is accepted at once; here the chord rises with w, in the next
            // region it falls.
            if ((u - c.p4) / (c.p5 - c.p4) <= w) return x;
            v = c.f2 + (u - c.p4) / (c.x3 - c.x2);
        } else if (u <= c.p6) {
            const double w = U(gen);
            x = c.x3 + (c.x4 - c.x3) * w;
            if ((c.p6 - u) / (c.p6 - c.p5) >= w) return x;
            v = c.f4 + (u - c.p5) / (c.x4 - c.x3);
        } else if (u <= c.p7) {
            const double w1 = U(gen), w2 = U(gen), W = std::max(w1, w2);
            x = c.x1 + (c.x2 - c.x1) * W;
            v = c.f1 + 2 * W * (u - c.p6) / (c.x2 - c.x1);
            // f2 * W is the tangent at x2, zero at x1, and lies below the convex density: the
            // mirror image of the test in gamma_right_triangle.
            if (v <= c.f2 * W) return x;
        } else if (u <= c.p8) {
            if (gamma_right_triangle(u - c.p7, c.x4, c.x5, c.f4, c.f5, gen, &x, &v)) return x;
        } else if (u <= c.p9) {
            const double r = (c.p9 - u) / (c.p9 - c.p8);
            x = c.x1 - safe_log(r) / c.lL;
            // The exponential left tail runs past zero, where the gamma density is zero and the
            // logarithm in the final test has no meaning, so such a point is drawn again.
            if (x <= 0) continue;
            const double w = U(gen);
            if ((c.x1 - x) * c.lL + 1 > w * r) return x;
            v = c.f1 * w * r;
        } else if (gamma_right_tail((c.p10 - u) / (c.p10 - c.p9), c.x5, c.lR, c.f5, gen, &x, &v)) {
            return x;
        }
        if (gamma_accepts(v, x, c.x3)) return x;
    }
}

// Set-up for shapes from 1 to 2, where x3 - sqrt(x3) is not positive and no left inflection point
// exists. One box of height 1 over (0, x3) replaces all the left regions. For a = 1.25: x3 = 0.25,
// x4 = 0.75, x5 = 2.25.
struct {
    double a = 0;
    double x3, x4, x5, lR, f4, f5, p1, p2, p3, p4, p5, p6;
} mid_c;

void gamma_mid_setup(double a)
{
    auto &c = mid_c;
    if (!stale(c.a, a)) return;
    c.x3 = a - 1;
    const double d = safe_sqrt(c.x3);
    c.x4 = c.x3 + d;
    c.x5 = c.x4 * (1 + 1 / d);
    c.lR = 1 - c.x3 / c.x5;
    c.f4 = gamma_f(c.x4, c.x3);
    c.f5 = gamma_f(c.x5, c.x3);
    c.p1 = (c.x4 - c.x3) * c.f4;
    c.p2 = c.p1 + c.f5 * (c.x5 - c.x4);
    c.p3 = c.p2 + c.x3;
    c.p4 = c.p3 + (1 - c.f4) * (c.x4 - c.x3);
    c.p5 = c.p4 + (c.f4 - c.f5) * (c.x5 - c.x4) / 2;
    c.p6 = c.p5 + c.f5 / c.lR;
}

double gamma_mid(int gen)
{
    const auto &c = mid_c;
    for (;;) {
        const double u = U(gen) * c.p6;
        double x, v;
        if (u <= c.p1) return c.x3 + u / c.f4;
        if (u <= c.p2) return c.x4 + (u - c.p1) / c.f5;
        if (u <= c.p3) {
            const double w = U(gen);
            x = c.x3 * w;
            const double h = (u - c.p2) / c.x3;
            // The density is concave from 0 to the mode, so it lies above the chord from the
            // origin, whose height at x = x3 * w is w. A point above the chord takes h as its
            // ordinate for the final test.
            if (h <= w) return x;
            v = h;
        } else if (u <= c.p4) {
            const double w = U(gen);
            x = c.x3 + (c.x4 - c.x3) * w;
            if ((u - c.p3) / (c.p4 - c.p3) <= 1 - w) return x;
            v = c.f4 + (u - c.p3) / (c.x4 - c.x3);
        } else if (u <= c.p5) {
            if (gamma_right_triangle(u - c.p4, c.x4, c.x5, c.f4, c.f5, gen, &x, &v)) return x;
        } else if (gamma_right_tail((c.p6 - u) / (c.p6 - c.p5), c.x5, c.lR, c.f5, gen, &x, &v)) {
            return x;
        }
        if (gamma_accepts(v, x, c.x3)) return x;
    }
}

// ---- beta ----------------------------------------------------------------------

struct {
    double x = 0, inv = 0, e = 0;
} power_c;

// y = U^(1/x) (the smallest normal double below the threshold), or 1 - y.
void beta_power(double x, int64_t n, double *out, int64_t stride, bool complement, int gen)
{
    auto &c = power_c;
    if (stale(c.x, x)) {
        c.inv = 1 / x;
        c.e = safe_exp(x * LN_TINY);
    }
    fill(n, out, stride, [&] {
        const double u = U(gen);
        const double y = u < c.e ? TINY : power(u, c.inv);
        return complement ? 1 - y : y;
    });
}

// Set-up for equal shapes. With x = z / s + 0.5, 4x(1 - x) equals 1 - z^2 / B, so the target is (1
// - z^2 / B)^A under a normal curve. T scales the ratio to a maximum of 1, reached at |z| = 1. T
// divides by A, so a must exceed 1.
struct {
    double a = 0, A = 0, B = 0, s = 0, T = 0;
} sym_c;

void beta_symmetric(double a, int64_t n, double *out, int64_t stride, int gen)
{
    auto &c = sym_c;
    if (stale(c.a, a)) {
        c.A = a - 1;
        c.B = 2 * a - 1;
        c.s = safe_sqrt(8 * a - 4);
        c.T = c.A * safe_log(c.B / (2 * c.A)) - 0.5;
    }
    // Pairs of normal deviates by the polar method, used one after the other
    // within this call.
    double pair[2] = {0, 0};
    // Counts the unused deviates in pair; 2 - left is the index of the next one. It starts at zero
    // on each call, so no deviate carries over to another call or generator.
    int left = 0;
    auto next_deviate = [&] {
        if (left == 0) {
            double x, y, q;
            do {
                x = 2 * (U(gen) - 0.5);
                y = 2 * (U(gen) - 0.5);
                q = x * x + y * y;
            } while (q >= 1);
            const double r = safe_sqrt(-2 * safe_log(q) / q);
            pair[0] = r * x;
            pair[1] = r * y;
            left = 2;
        }
        return pair[2 - left--];
    };
    fill(n, out, stride, [&] {
        for (;;) {
            const double z = next_deviate(), f = z * z;
            // Beyond this bound x would fall outside (0, 1) and the logarithm below would have no
            // positive argument.
            if (f >= c.B) continue;
            const double h = f / 2 - safe_log(U(gen));
            // The first condition replaces ln(1 - y) by its lower bound -y / (1 - y), with y = f /
            // B, so it accepts only what the exact second condition would accept.
            if (h - c.A * f / (c.B - f) + c.T >= 0 || c.A * safe_log(1 - f / c.B) + h + c.T >= 0)
                return z / c.s + 0.5;
        }
    });
}

struct {
    double a = 0, b = 0, inv_a = 0, inv_b = 0, ea = 0, eb = 0;
} johnk_c;

// Powers of two uniforms are accepted when their sum is at most 1, and the first one's share of
// the sum is the variate. The floor at TINY keeps both powers from becoming zero, which would make
// the quotient 0 / 0.
void beta_johnk(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    auto &c = johnk_c;
    // The bitwise | is deliberate in effect: || would skip the second call when a has changed and
    // leave the stored b behind. The other two-shape set-ups need the same.
    if (stale(c.a, a) | stale(c.b, b)) {
        c.inv_a = 1 / a;
        c.inv_b = 1 / b;
        c.ea = safe_exp(a * LN_TINY);
        c.eb = safe_exp(b * LN_TINY);
    }
    fill(n, out, stride, [&] {
        for (;;) {
            const double u1 = U(gen);
            const double y1 = u1 < c.ea ? TINY : power(u1, c.inv_a);
            const double u2 = U(gen);
            const double y2 = u2 < c.eb ? TINY : power(u2, c.inv_b);
            if (y1 + y2 <= 1) return y1 / (y1 + y2);
        }
    });
}

// The split point t, the probability p of drawing from its left, and the weight o of the right
// part. n affects t only when the set-up is rebuilt; any t strictly between 0 and 1 gives the
// right distribution, and a poorer one just rejects more.
struct {
    double a = 0, b = 0, t = 0, o = 0, p = 0, inv_a = 0, inv_b = 0;
} switch_c;

// The switching method for a < 1: from the left of the split point t a
// power of a uniform, from the right the other side's power.
void beta_switch(double a, double b, int64_t n, double *out, int64_t stride, bool complement, int gen)
{
    auto &c = switch_c;
    const bool both_small = b < 1;
    if (stale(c.a, a) | stale(c.b, b)) {
        double t;
        if (both_small) {
            if (n <= 5) {
                t = 0.5;
            } else {
                const double ra = safe_sqrt(a * (1 - a)), rb = safe_sqrt(b * (1 - b));
                t = ra / (ra + rb);
            }
            if (1 - t < 1e-5) t = 0.5;
            c.o = 1 - t;
        } else {
            // Starting point for Newton's method on G * P + t * b = 0, the condition that makes
            // the envelope area smallest. For a = 0.5 and b = 2 it is 0.2; the first step has
            // delta = -0.15 and moves t to 0.35.
            const double start = (1 - a) / (1 - a + b);
            t = start;
            if (n > 10) {
                for (int k = 0; k < 20; ++k) {
                    const double P = power(1 - t, b - 1);
                    const double G = (1 - t) * (a - 1) - t * b;
                    const double delta = (G * P + t * b) / (b - (a - 1 + b) * P - (P / (1 - t)) * G * (b - 1));
                    const double next = t - delta;
                    // A step out of the unit interval abandons the search and returns to the
                    // starting point.
                    if (next < 0 || next > 1) {
                        t = start;
                        break;
                    }
                    const double previous = t;
                    t = next;
                    if (std::fabs(delta) <= 1e-6 * previous) break;
                }
            }
            c.o = power(1 - t, b);
        }
        c.t = t;
        c.p = t * b / (c.o * a + t * b);
        c.inv_a = 1 / a;
        c.inv_b = 1 / b;
    }
    fill(n, out, stride, [&] {
        for (;;) {
            const double u1 = U(gen), u2 = U(gen), E = safe_log(u2);
            double x, V;
            if (u1 <= c.p) {
                x = c.t * power(u1 / c.p, c.inv_a);
                if (missing(x)) continue;
                double C = 1 - x;
                // With b < 1 the factor (1 - x)^(b-1) grows with x, so it is divided by its value
                // at t to keep the acceptance ratio at most 1. For b >= 1 its maximum is already
                // 1, at x = 0.
                if (both_small) C /= 1 - c.t;
                V = (1 - b) * safe_log(C);
            } else {
                const double C = power((1 - u1) / (1 - c.p), c.inv_b);
                if (missing(C)) continue;
                x = 1 - (1 - c.t) * C;
                V = (1 - a) * safe_log(x / c.t);
            }
            if (-E >= V) return complement ? 1 - x : x;
        }
    });
}

// Set-up for unequal shapes above 1, laid out like large_c but on (0, 1) and with the rectangles
// in another order. Here lL and lR are both positive, and C and D are the tail areas.
struct {
    double a = 0, b = 0;
    double A, B, S, x1, x2, x3, x4, x5, f1, f2, f4, f5, lL, lR, C, D, L5, L6;
    double p1, p2, p3, p4, p5, p6, p7, p8, p9, p10;
} b4pe_c;

void beta_b4pe(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    auto &c = b4pe_c;
    auto logf = [&](double x) {
        return c.A * safe_log(x / c.A) + c.B * safe_log((1 - x) / c.B) + c.S * safe_log(c.S);
    };
    if (stale(c.a, a) | stale(c.b, b)) {
        // Everything optional is cleared first because zero marks an absent region. With a <= 2
        // the left side becomes one box of height 1 from 0 to x3; with b <= 2 the right side is a
        // box from x3 to 1.
        c.x1 = c.x2 = c.x4 = c.x5 = c.f1 = c.f2 = c.f4 = c.f5 = c.lL = c.lR = c.C = c.D = 0;
        c.A = a - 1;
        c.B = b - 1;
        c.S = a + b - 2;
        c.x3 = c.A / c.S;
        const double sigma = c.S > 1 ? safe_sqrt(c.A * c.B / (c.S - 1)) / c.S : 0;
        if (a > 2) {
            c.x2 = c.x3 - sigma;
            // Where the tangent at x2 reaches zero. For a = 3, b = 2: x3 = 2/3, sigma = 1/3, x2 =
            // 1/3, x1 = 1/9, and x4 = x5 = 1.
            c.x1 = c.x2 - c.x2 * (1 - c.x2) / (c.A - c.S * c.x2);
            c.lL = c.A / c.x1 - c.B / (1 - c.x1);
            c.f1 = safe_exp(logf(c.x1));
            c.f2 = safe_exp(logf(c.x2));
            c.C = c.f1 / c.lL;
        }
        if (b > 2) {
            c.x4 = c.x3 + sigma;
            // A right point this close to 1 would put 1 - x near zero in logarithms and divisions,
            // so the regions beyond it are dropped.
            if (1 - c.x4 < TOL) {
                c.x5 = 1;
            } else {
                c.f4 = safe_exp(logf(c.x4));
                c.x5 = c.x4 - c.x4 * (1 - c.x4) / (c.A - c.S * c.x4);
                if (1 - c.x5 >= TOL) {
                    c.lR = c.B / (1 - c.x5) - c.A / c.x5;
                    c.f5 = safe_exp(logf(c.x5));
                    c.D = c.f5 / c.lR;
                }
            }
        } else {
            c.x4 = c.x5 = 1;
        }
        c.p1 = c.f2 * (c.x3 - c.x2);
        c.p2 = c.p1 + c.f4 * (c.x4 - c.x3);
        c.p3 = c.p2 + c.f1 * (c.x2 - c.x1);
        c.p4 = c.p3 + c.f5 * (c.x5 - c.x4);
        c.L5 = c.f2 != 0 ? (1 - c.f2) * (c.x3 - c.x2) : c.x3;
        c.p5 = c.p4 + c.L5;
        c.L6 = c.f4 != 0 ? (1 - c.f4) * (c.x4 - c.x3) : 1 - c.x3;
        c.p6 = c.p5 + c.L6;
        c.p7 = c.p6 + (c.f2 - c.f1) * (c.x2 - c.x1) / 2;
        c.p8 = c.p7 + (c.f4 - c.f5) * (c.x5 - c.x4) / 2;
        c.p9 = c.p8 + (c.f1 != 0 ? c.C : 0);
        c.p10 = c.p9 + (c.f5 != 0 ? c.D : 0);
    }
    fill(n, out, stride, [&] {
        for (;;) {
            const double u = U(gen) * c.p10;
            if (u <= c.p4) {
                if (u <= c.p1) return c.x2 + u / c.f2;
                if (u <= c.p2) return c.x3 + (u - c.p1) / c.f4;
                if (u <= c.p3) return c.x1 + (u - c.p2) / c.f1;
                return c.x4 + (u - c.p3) / c.f5;
            }
            // Drawn once for all remaining regions; only the triangles take a further uniform.
            const double w = U(gen);
            double x, v;
            if (u <= c.p5) {
                x = c.x2 + (c.x3 - c.x2) * w;
                if ((u - c.p4) / c.L5 <= w) return x;
                v = c.f2 + (u - c.p4) / (c.x3 - c.x2);
            } else if (u <= c.p6) {
                x = c.x3 + (c.x4 - c.x3) * w;
                if ((c.p6 - u) / c.L6 >= w) return x;
                v = c.f4 + (u - c.p5) / (c.x4 - c.x3);
            } else if (u <= c.p8) {
                const double W = std::max(U(gen), w);
                if (u <= c.p7) {
                    x = c.x1 + (c.x2 - c.x1) * W;
                    v = c.f1 + 2 * W * (u - c.p6) / (c.x2 - c.x1);
                    if (v <= c.f2 * W) return x;
                } else {
                    x = c.x5 - (c.x5 - c.x4) * W;
                    v = c.f5 + 2 * W * (u - c.p7) / (c.x5 - c.x4);
                    if (v <= c.f4 * W) return x;
                }
            } else if (u <= c.p9) {
                const double r = (c.p9 - u) / c.C, y = safe_log(r);
                x = c.x1 + y / c.lL;
                if (x <= 0) continue;
                if (w <= (1 + y) / r) return x;
                v = c.f1 * w * r;
            } else {
                const double r = (c.p10 - u) / c.D, y = safe_log(r);
                x = c.x5 - y / c.lR;
                if (x >= 1) continue;
                if (w <= (1 + y) / r) return x;
                v = c.f5 * w * r;
            }
            const double lv = safe_log(v);
            // A cheap rejection: the log density never exceeds -2 * S * (x - x3)^2, so a point
            // above this bound would fail the exact test too.
            if (lv > -2 * c.S * (x - c.x3) * (x - c.x3)) continue;
            if (lv <= logf(x)) return x;
        }
    });
}

}  // namespace

void rv_gamma(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    // Written so that NaN parameters count as outside the domain too.
    if (!(a >= 1e-4) || a > 1e8 || !(b >= TINY) || missing(b)) return fill_value(MISSING, n, out, stride);
    const bool scaled = std::fabs(b - 1) > TOL;
    // The samplers work at scale 1 and b multiplies the result, which can overflow; hence the
    // check on the product.
    auto scale = [&](double x) { return scaled ? finite_or_missing(x * b) : x; };
    if (near(a, 1)) return fill(n, out, stride, [&] { return scale(-safe_log(U(gen))); });
    if (a < 1) {
        gamma_small_setup(a);
        return fill(n, out, stride, [&] { return scale(gamma_small(gen)); });
    }
    // The set-up must precede the draws, since the sampler takes no shape and reads only the
    // stored constants.
    if (a > 2) {
        gamma_large_setup(a);
        return fill(n, out, stride, [&] { return scale(gamma_large(gen)); });
    }
    gamma_mid_setup(a);
    fill(n, out, stride, [&] { return scale(gamma_mid(gen)); });
}

void rv_beta(double a, double b, int64_t n, double *out, int64_t stride, int gen)
{
    if (!(a >= 0.05) || !(b >= 0.15) || a > 100000 || b > 100000) return fill_value(MISSING, n, out, stride);
    if (near(a, 1)) {
        if (near(b, 1)) return fill(n, out, stride, [&] { return U(gen); });
        // The smaller of two uniforms exceeds x with probability (1 - x)^2, which is the beta law
        // for shapes 1 and 2. The larger one, used below for shapes 2 and 1, stays below x with
        // probability x^2.
        if (std::fabs(b - 2) < 2 * TOL) return fill(n, out, stride, [&] {
            const double u1 = U(gen), u2 = U(gen);
            return std::min(u1, u2);
        });
        return beta_power(b, n, out, stride, true, gen);
    }
    if (near(b, 1)) {
        if (std::fabs(a - 2) < 2 * TOL) return fill(n, out, stride, [&] {
            const double u1 = U(gen), u2 = U(gen);
            return std::max(u1, u2);
        });
        return beta_power(a, n, out, stride, false, gen);
    }
    // Shapes equal to within a relative TOL are treated as equal, and a stands for both.
    if (a >= 1 && std::fabs(a) * TOL > std::fabs(a - b)) return beta_symmetric(a, n, out, stride, gen);
    if (a >= 1 && b >= 1) return beta_b4pe(a, b, n, out, stride, gen);
    // beta_switch needs its first shape below 1, so the shapes are swapped and the result is
    // turned into 1 - x.
    if (a >= 1) return beta_switch(b, a, n, out, stride, true, gen);
    if (b >= 1) return beta_switch(a, b, n, out, stride, false, gen);
    if (a + b > 1) return beta_switch(a, b, n, out, stride, false, gen);
    beta_johnk(a, b, n, out, stride, gen);
}

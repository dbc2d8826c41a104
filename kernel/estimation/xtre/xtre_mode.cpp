// The mode search of a panel's integrand: grid, bracket, bisection, one
// Newton step, and the variance of the normal approximation at the mode.
#include "kernel/estimation/xtre/xtre_mode.h"

#include <cmath>

#include "kernel/interp/core/interp_state.h"

namespace {

constexpr double M = XTRE_MISSING;

// A zero argument would give 0/0, a NaN, so callers rule out zero first or use sign0.
double sign_of(double v) { return v / std::fabs(v); }

// A derivative's sign for the bracket tests: 0 for a zero derivative.
double sign0(double v) { return v == 0 ? 0 : sign_of(v); }

// Returns the Break flag, normally 0: an unusable search is not an error, and the panel goes on
// with the unadapted rule. fmode is left alone.
int fallback(xtre_panel *p)
{
    p->mode = 0;
    p->scale = 1;
    return interp.break_flag;
}

}  // namespace

// For each spacing s the two probes start at x - s and x + s and move outward up to 11 more times,
// so s = 1 reaches 12 either side and s = 0.1 reaches 1.2.
int xtre_bracket_root(double *x, xtre_panel *p, uint8_t *fail, double *step)
{
    for (;;) {
        const double s = *step;
        *fail = 0;
        double lo = *x - s, hi = *x + s;
        double dlo = 0, dhi = 0, dx = 0;
        if (int rc = p->d1_fn(lo, &dlo, p)) return rc;
        if (int rc = p->d1_fn(hi, &dhi, p)) return rc;
        if (int rc = p->d1_fn(*x, &dx, p)) return rc;
        // A zero derivative at the start has no sign to compare with, so no smaller spacing could
        // help.
        if (!(dx != 0)) {
            *fail = 1;
            return 0;
        }
        const double s0 = sign_of(dx);
        // The lower probe is tested first and wins when both sides changed sign. A zero derivative
        // does not count as a change.
        auto found = [&]() {
            if (dlo != 0 && sign_of(dlo) != s0) {
                *x = lo;
                return true;
            }
            if (dhi != 0 && sign_of(dhi) != s0) {
                *x = hi;
                return true;
            }
            return false;
        };
        if (found()) return 0;
        for (int pass = 0; pass < 11; ++pass) {
            // Both probes are on flat ground, so this spacing is given up early for a finer one.
            if (sign0(dlo) == 0 && sign0(dhi) == 0) break;
            hi += s;
            lo -= s;
            if (int rc = p->d1_fn(hi, &dhi, p)) return rc;
            if (int rc = p->d1_fn(lo, &dlo, p)) return rc;
            if (found()) return 0;
        }
        if (!(s > 1e-7)) {
            *fail = 1;
            return 0;
        }
        *step = s * 0.1;
    }
}

int xtre_panel_mode_search(xtre_panel *p)
{
    // 1-3. The grid maximum; 0 wins every tie.
    double best = 0, x0 = 0;
    if (int rc = p->value_fn(0, &best, p)) return rc;
    for (int i = -15; i <= 15; ++i) {
        double v = 0;
        if (int rc = p->value_fn(i, &v, p)) return rc;
        // The upper test keeps a missing value, which is huge, from being taken as the maximum.
        if (v > best && v < M) {
            best = v;
            x0 = i;
        }
    }
    if (interp.break_flag) return interp.break_flag;
    // 4, 5. A sign change of the derivative next to it.
    double x = x0, step = 1;
    uint8_t fail = 0;
    if (int rc = xtre_bracket_root(&x, p, &fail, &step)) return rc;
    if (fail || x == x0) return fallback(p);
    // 6, 7. Bisection.
    double a = x0 < x ? x0 : x, b = x0 < x ? x : x0;
    double ga = 0, gb = 0;
    if (int rc = p->d1_fn(a, &ga, p)) return rc;
    if (!(ga != 0)) return fallback(p);
    if (int rc = p->d1_fn(b, &gb, p)) return rc;
    if (!(gb != 0)) return fallback(p);
    const double sa = sign_of(ga);
    // Eleven halvings shrink the bracket by 2048, so one of width 1 ends near 0.0005.
    for (int k = 0; k < 11; ++k) {
        const double m = (a + b) * 0.5;
        double g = 0;
        if (int rc = p->d1_fn(m, &g, p)) return rc;
        // The bracket is unchanged at this point, so the midpoint taken after the loop is this
        // same root.
        if (g == 0) break;
        if (sign_of(g) == sa) a = m;
        else b = m;
    }
    if (interp.break_flag) return interp.break_flag;
    // 9. One Newton step from the middle of the bracket.
    const double m = (a + b) * 0.5;
    double g = 0, h = 0;
    if (int rc = p->d1_fn(m, &g, p)) return rc;
    if (int rc = p->d2_fn(m, &h, p)) return rc;
    const double N = m - g / h;
    // A zero second derivative makes N infinite or NaN, and the isfinite test catches both.
    if (N < a || !std::isfinite(N) || N > b) return fallback(p);
    double gN = 0;
    if (int rc = p->d1_fn(N, &gN, p)) return rc;
    // The step is kept only if it does not make the slope steeper.
    if (std::fabs(gN) > std::fabs(g)) return fallback(p);
    // 10. The scale at the mode.
    double xs = N, v = 0;
    if (int rc = p->value_fn(xs, &v, p)) return rc;
    if (int rc = p->d1_fn(xs, &g, p)) return rc;
    if (int rc = p->d2_fn(xs, &h, p)) return rc;
    p->fmode = v;
    if (h > 0) {
        p->mode = 0;
        p->scale = 1;
        return interp.break_flag;
    }
    // h / v - (g / v)^2 is the second derivative of the integrand's log, and the variance is minus
    // its inverse. With v = 2, g = 0 and h = -8 it is -4, giving c = 0.25 and a scale of 0.5.
    const double c = -1 / (h / v - (g / v) * (g / v));
    double sigma = c < 0 ? M : std::sqrt(c);
    if (!std::isfinite(sigma) || sigma >= M) {
        sigma = 1;
        xs = 0;
    }
    p->mode = xs;
    // The floor keeps the nodes from collapsing onto one point.
    p->scale = sigma > 1e-6 ? sigma : 1e-6;
    return interp.break_flag;
}

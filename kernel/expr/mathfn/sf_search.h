// Root searches shared by the inverse distribution functions: the Break
// poll of the bisection searches, the two-phase bracketing bisection and
// the Illinois variant of regula falsi.
#pragma once
#include <cmath>

#include "kernel/expr/mathfn/sf_common.h"

// Polls the window system and answers whether Break is pending. Only the
// kernel's main thread (thread 0 of a parallel region) polls; worker
// threads answer false and run their searches to their own bounds.
bool sf_break_poll();

namespace sf {

// The two-phase bisection of the beta, F and gamma inverses: G is
// increasing (inc) or decreasing in x, the root lies in [lo, hi]. tol_floor
// is the smallest tolerance (the tolerance is max(p 1e-6, tol_floor)).
// "." on Break, on a missing G, or when the refinement exhausts its steps
// (60, or 200 when the point is within 1e-6 of 0). bisect2_tau takes the
// tolerance and the two step limits itself.
template <class G>
double bisect2_tau(G g, double p, double lo, double hi, bool inc, double tau, int limit_big, int limit_small)
{
    double point = (lo + hi) / 2, prev = 0, e = 1;
    auto step = [&](bool *fail) {
        const double v = g(point);
        if (missing(v)) {
            *fail = true;
            return;
        }
        e = v - p;
        // e = 0 moves the end on the side where G >= p.
        const bool at_or_above = e >= 0;
        if (at_or_above == inc) hi = point;
        else lo = point;
        prev = point;
        point = (lo + hi) / 2;
        if (sf_break_poll()) *fail = true;
    };
    auto no_progress = [&]() {
        const double gl = g(lo), gh = g(hi);
        if (missing(gl) && missing(gh)) return DOT;
        return std::fabs(gl - p) < std::fabs(gh - p) ? lo : hi;
    };
    bool fail = false;
    while (std::fabs(e) > tau) {
        if (point == prev) return no_progress();
        step(&fail);
        if (fail) return DOT;
    }
    const int limit = std::fabs(prev) > 1e-6 ? limit_big : limit_small;
    int steps = 0;
    while ((std::fabs(e) > tau || std::fabs(point - prev) > 1e-15 * std::fabs(prev)) && steps < limit) {
        if (point == prev) return no_progress();
        step(&fail);
        if (fail) return DOT;
        ++steps;
    }
    if (missing(prev) || steps >= limit) return DOT;
    return prev;
}

template <class G>
double bisect2(G g, double p, double lo, double hi, bool inc, double tol_floor)
{
    return bisect2_tau(g, p, lo, hi, inc, std::fmax(p * 1e-6, tol_floor), 60, 200);
}

// The bisection of the old-version inverses. Phase 1 halves [lo, hi]
// until |G - p| <= tol1 (more than 100 evaluations, a missing G or Break
// give "."); phase 2 halves at most 60 more times while the midpoint moves
// by more than tol_factor times the phase-1 point, without testing G for
// missing values. dot_when_exhausted: "." when all 60 halvings were used.
template <class G>
double old_bisect(G g, double p, double lo, double hi, bool inc, double tol1, double tol_factor,
                  bool dot_when_exhausted)
{
    double x = (lo + hi) / 2, v;
    int evals = 0;
    auto move = [&](double val) {
        if ((val >= p) == inc) hi = x;
        else lo = x;
    };
    for (;;) {
        v = g(x);
        ++evals;
        if (sf_break_poll() || missing(v)) return DOT;
        if (std::fabs(v - p) <= tol1) break;
        if (evals > 100) return DOT;
        move(v);
        x = (lo + hi) / 2;
    }
    const double tol = tol_factor * std::fabs(x);
    int halvings = 0;
    for (;;) {
        move(v);
        const double m = (lo + hi) / 2;
        if (!(std::fabs(m - x) > tol) || halvings >= 60) break;
        x = m;
        v = g(x);
        ++halvings;
        if (sf_break_poll()) return DOT;
    }
    if (dot_when_exhausted && halvings >= 60) return DOT;
    return x >= DOT ? DOT : x;
}

// Grows [lo, hi] from [0, 500] by doubling while G at the upper end is
// not yet past the root (past(v) false), polling after each doubling.
// False on a missing value or Break.
template <class G, class Past>
bool grow_bracket(G g, Past past, double *lo, double *hi)
{
    *lo = 0;
    *hi = 500;
    double v = g(*hi);
    if (missing(v)) return false;
    while (!past(v)) {
        *lo = *hi;
        *hi *= 2;
        v = g(*hi);
        if (missing(v) || sf_break_poll()) return false;
    }
    return true;
}

// Illinois regula falsi on a bracket [a, b] with values fa, fb: the
// secant point c, then at most maxit updates; stops when the bracket is
// relatively below 1e-15 or |f(c)| < 1e-15; accepts c when |f(c)| <= 1e-12.
template <class F>
double illinois(F f, double a, double fa, double b, double fb, int maxit)
{
    double c = b - (b - a) * fb / (fb - fa);
    double fc = f(c);
    if (missing(fc)) return DOT;
    for (int it = 0;;) {
        if (std::fabs(a - b) / (std::fabs(b) + 1) < 1e-15 || std::fabs(fc) < 1e-15) break;
        if (fc * fb < 0) {
            a = b;
            fa = fb;
        } else {
            fa /= 2;
        }
        b = c;
        fb = fc;
        if (++it >= maxit) break;
        c = b - (b - a) * fb / (fb - fa);
        fc = f(c);
        if (missing(fc)) return DOT;
    }
    return std::fabs(fc) <= 1e-12 ? c : DOT;
}

}  // namespace sf

// The poll of long series that keep the user interface alive without
// stopping (period 1,000); thread 0 only.
void sf_idle_poll();

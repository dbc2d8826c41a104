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

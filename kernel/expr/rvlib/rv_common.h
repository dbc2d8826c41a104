// Conventions shared by the fill routines of the random-variate library:
// the numeric constants and tolerance, the guarded arithmetic every routine
// uses, the uniforms it consumes, the parameter caches and the Break poll.
#pragma once
#include <cmath>
#include <cstdint>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/uniform_draws.h"

// Set by kavu_register: takes the code of a Break that stopped a fill.
// Null: the code is only returned.
struct rv_hooks {
    void (*on_break)(int flag);
};
extern rv_hooks rv_hook;

namespace rv {

constexpr double MISSING = 0x1p1023;
constexpr double MAXDOUBLE = 0x1.fffffffffffffp+1022;
constexpr double TINY = 0x1p-1022;       // the smallest normal double
constexpr double TOL = 1024 * 0x1p-52;   // 2^-42: x equals c when |x - c| < TOL
constexpr double PI = 3.141592653589793;

inline bool missing(double x) { return !(x < MISSING); }
inline double safe_log(double x) { return x <= 0 ? MISSING : std::log(x); }
inline double safe_exp(double x) { return x > 709 ? MISSING : x < -709 ? 0.0 : std::exp(x); }
inline double safe_sqrt(double x) { return x < 0 ? MISSING : std::sqrt(x); }
inline double power(double x, double y) { return bif_pow(x, y); }
inline double finite_or_missing(double x) { return std::isfinite(x) ? x : MISSING; }
inline bool near(double x, double c) { return std::fabs(x - c) < TOL; }

// One uniform U of the routine's generator.
inline double U(int gen) { return bif_uniform_dispatch(gen); }

// A parameter cache: true, with the cached value replaced, when v differs
// from it by more than the cached value times TOL (so a cache starting at
// 0 always sets up first).
inline bool stale(double &cached, double v)
{
    if (std::fabs(v - cached) > std::fabs(cached) * TOL) {
        cached = v;
        return true;
    }
    return false;
}

// The Break poll after every 500th draw of a fill: true when a Break is
// pending, which has then been passed to rv_hook.on_break (Kavu stores it
// in its error word). A fill counts its draws with one countdown.
bool poll_break();
struct break_poll {
    int left = 500;
    bool after_draw()
    {
        if (--left > 0) return false;
        left = 500;
        return poll_break();
    }
};

// Writes draw() into out[0], out[stride], ..., polling for Break.
template <class Draw>
void fill(int64_t n, double *out, int64_t stride, Draw draw)
{
    if (n <= 0 || stride <= 0) return;
    break_poll poll;
    for (int64_t i = 0; i < n; ++i) {
        out[i * stride] = draw();
        if (poll.after_draw()) return;
    }
}

// Every output missing (no uniform consumed), or every output one value.
void fill_value(double v, int64_t n, double *out, int64_t stride);
inline bool no_outputs(int64_t n, int64_t stride) { return n <= 0 || stride <= 0; }

// The remainder ln k! - ((k + 1/2) ln k - k + ln(2 pi) / 2) from the
// truncated Stirling series; missing for k < 8 or when k^2 is not finite.
double stirling_tail(double k);
// ln Gamma of the expression language (0 at 1 and 2; missing at or above
// "." and below -2^31).
double safe_lngamma(double x);

}  // namespace rv

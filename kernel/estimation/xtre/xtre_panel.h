// The per-panel record of adaptive quadrature for the random-effects panel
// models, the callback type through which the record reaches its family's
// integrand in the random effect, and the guarded arithmetic that the
// random-effects kernels share.
//
// The mode search and the integrand callbacks work one panel at a time on
// one record; when panels are shared among threads every thread works on a
// copy of its own whose `thread` field holds its number, so that no record
// is written by two threads.
#pragma once
#include <cmath>
#include <cstdint>

struct xtre_panel;

// Evaluates the panel's integrand (or its first or second derivative) at x
// into *out and returns the Break flag as it stands at the end (0
// normally). A Break seen during the pass over the panel returns at once
// and leaves *out as it was.
using xtre_integrand_fn = int (*)(double x, double *out, xtre_panel *panel);

struct xtre_panel {
    double *coef = nullptr;   // the coefficient vector; not read by the callbacks
    int32_t xb_var = 0;       // double variable with each observation's linear prediction
    int32_t y_var = 0;        // the outcome (interval regression: the lower limit)
    int32_t y2_var = 0;       // interval regression: the upper limit
    int32_t cens_var = 0;     // interval regression: the censoring type
    int32_t sign_var = 0;     // long variable: -1 where the outcome is 0, +1 elsewhere
    int64_t first_obs = 1;    // the current panel, inclusive
    int64_t last_obs = 0;
    int32_t logf_var = -1;    // per-panel log scale, below 1 when none
    double sigma_u = 1;       // standard deviation of the random effect
    double scale = 1;         // search results: scale, integrand at the mode, mode
    double fmode = 0;
    double mode = 0;
    double sigma_e = 1;       // interval regression: the observation-level error
    int32_t thread = 0;       // only records with thread 0 poll the window system
    xtre_integrand_fn value_fn = nullptr;
    xtre_integrand_fn d1_fn = nullptr;
    xtre_integrand_fn d2_fn = nullptr;
};

// The system missing value; a value is missing when at or above it.
constexpr double XTRE_MISSING = 0x1p1023;

// The guarded exponential: missing above 709, 0 below -709 (709 itself is
// computed), so that an overflow shows as missing rather than infinity.
inline double xtre_gexp(double v)
{
    if (v > 709) return XTRE_MISSING;
    if (v < -709) return 0;
    return std::exp(v);
}

// The guarded logarithm: missing at or below 0.
inline double xtre_glog(double v) { return v <= 0 ? XTRE_MISSING : std::log(v); }

// The guarded square root: missing below 0.
inline double xtre_gsqrt(double v) { return v < 0 ? XTRE_MISSING : std::sqrt(v); }

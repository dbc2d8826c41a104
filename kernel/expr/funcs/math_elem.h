// Elementary mathematical built-ins: the guarded exponential, the power
// kernel behind ^, accurate logarithms and exponentials, link functions,
// hyperbolic and inverse trigonometric functions, comb(), lnfactorial(),
// the inverse standard normal, the legacy uniform generator, and scalar
// kernels with missing-value rules that other code reuses.
//
// Every kernel is a pure function of doubles (the legacy generator aside),
// safe on any thread: a missing argument, a domain error or an
// overflow gives "." (2^1023); underflow gives 0; nothing is reported.
#pragma once
#include <cstdint>

// The process-wide state of the elementary kernels.
struct math_state {
    uint32_t legacy_seed = 1001;   // legacy congruential generator, always odd
};
extern math_state math_sys;

constexpr double MATH_MISSING = 0x1p1023;
constexpr double MATH_MAXDOUBLE = 0x1.fffffffffffffp+1022;

// Built-ins.
double bif_exp(double x);
double bif_pow(double x, double y);
double bif_expm1(double x);
double bif_ln1p(double x);
double bif_log1p(double x);
double bif_ln1m(double x);
double bif_log1m(double x);
double bif_logit(double x);
double bif_invlogit(double x);
double bif_cloglog(double x);
double bif_invcloglog(double x);
double bif_tanh(double x);
double bif_atanh(double x);
double bif_sinh(double x);
double bif_cosh(double x);
double bif_asinh(double x);
double bif_acosh(double x);
double bif_asin(double x);
double bif_acos(double x);
double bif_atan2(double y, double x);
double bif_tan(double x);
double bif_comb(double n, double k);
double bif_lnfactorial(double n);
double bif_invnormal(double p);
double bif_uniform0();

// The state `set seed0` stores: |n| with the lowest bit set, 1001 for 0.
void math_set_seed0(int64_t n);

// Kernels shared with other subsystems.
double sf_sin(double x);
double sf_cos(double x);
double sf_atan(double x);
double sf_sqrt(double x);
double sf_log(double x);
double sf_hypot(double a, double b);
double sf_epsilon(double x);
double sf_factorial(double n);
// ln(p/(1 - p)) for 0 < p < 1, to full relative accuracy near p = 1/2.
double sf_logit(double p);

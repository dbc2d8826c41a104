// The random-variate library: one fill routine per distribution, writing n
// draws into out[0], out[stride], ... (nothing when n or stride is not
// positive). gen is the generator code: 0 the generator in force, 1 kiss32,
// 2 mt64, 3 mt64s. Parameters outside a routine's domain give n missing
// values without consuming a random number. The one-draw functions of the
// expression language call these with n = 1, so one seed gives the same
// numbers wherever they are drawn. A Break seen after every 500th draw is
// stored in the Kavu error word and ends the fill.
#pragma once
#include <cstdint>

// Normal variates: mean m, standard deviation s (no parameter checks).
void rv_normal(double m, double s, int64_t n, double *out, int64_t stride, int gen);
// The same with the checks: missing for s or m missing, s < 0 or m below
// -maxdouble; n copies of m when s is below the smallest normal double.
void rv_normal_entry(double m, double s, int64_t n, double *out, int64_t stride, int gen);

// Gamma with shape a and scale b; beta with shapes a and b.
void rv_gamma(double a, double b, int64_t n, double *out, int64_t stride, int gen);
void rv_beta(double a, double b, int64_t n, double *out, int64_t stride, int gen);

// Student's t; logistic (mean m, scale s; and with mean 0); Weibull and
// proportional-hazards Weibull (shape a, scale b, location g; and with
// location 0); exponential (mean b); inverse Gaussian (mean m, shape l);
// Laplace (mean m, scale b); Cauchy (location a, scale b).
void rv_t(double df, int64_t n, double *out, int64_t stride, int gen);
void rv_logistic(double m, double s, int64_t n, double *out, int64_t stride, int gen);
void rv_logistic_scale(double s, int64_t n, double *out, int64_t stride, int gen);
void rv_logistic_core(double m, double s, int64_t n, double *out, int64_t stride, int gen);
void rv_weibull(double a, double b, double g, int64_t n, double *out, int64_t stride, int gen);
void rv_weibull2(double a, double b, int64_t n, double *out, int64_t stride, int gen);
void rv_weibullph(double a, double b, double g, int64_t n, double *out, int64_t stride, int gen);
void rv_weibullph2(double a, double b, int64_t n, double *out, int64_t stride, int gen);
void rv_exponential(double b, int64_t n, double *out, int64_t stride, int gen);
void rv_igaussian(double m, double l, int64_t n, double *out, int64_t stride, int gen);
void rv_laplace(double m, double b, int64_t n, double *out, int64_t stride, int gen);
void rv_cauchy(double a, double b, int64_t n, double *out, int64_t stride, int gen);

// Poisson (mean); binomial (trials floored, probability); hypergeometric
// (population N, successes K, sample n, each floored); negative binomial
// (real n, probability p).
void rv_poisson(double m, int64_t n, double *out, int64_t stride, int gen);
void rv_binomial(double trials, double p, int64_t n, double *out, int64_t stride, int gen);
void rv_hypergeometric(double N, double K, double sample, int64_t n, double *out, int64_t stride, int gen);
void rv_nbinomial(double size, double p, int64_t n, double *out, int64_t stride, int gen);

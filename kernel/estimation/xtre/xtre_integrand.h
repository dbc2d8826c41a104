// The integrand callbacks of adaptive quadrature: for one panel (its
// xtre_panel record) and a value x of the random effect, the panel's
// integrand
//     f(x) = exp(S(x) - logF) exp(-x^2 / (2 sigma^2)) / (sigma sqrt(2 pi)),
// S being the sum of the observations' log probabilities at xb + x, and
// its first and second derivatives in x. Each family has a value, a first
// and a second derivative callback; interval regression has one more value
// callback whose log scale the caller holds. The callbacks read the panel's
// cells and the record and write only *out (and the scaled variant the
// caller's log scale), so they may run on any thread with a record of that
// thread's own; only records with thread 0 poll the window system.
#pragma once
#include "kernel/estimation/xtre/xtre_panel.h"

int xtre_integrand_logit(double x, double *out, xtre_panel *panel);
int xtre_integrand_logit_d1(double x, double *out, xtre_panel *panel);
int xtre_integrand_logit_d2(double x, double *out, xtre_panel *panel);
int xtre_integrand_probit(double x, double *out, xtre_panel *panel);
int xtre_integrand_probit_d1(double x, double *out, xtre_panel *panel);
int xtre_integrand_probit_d2(double x, double *out, xtre_panel *panel);
int xtre_integrand_cloglog(double x, double *out, xtre_panel *panel);
int xtre_integrand_cloglog_d1(double x, double *out, xtre_panel *panel);
int xtre_integrand_cloglog_d2(double x, double *out, xtre_panel *panel);
int xtre_integrand_poisson(double x, double *out, xtre_panel *panel);
int xtre_integrand_poisson_d1(double x, double *out, xtre_panel *panel);
int xtre_integrand_poisson_d2(double x, double *out, xtre_panel *panel);
int xtre_integrand_intreg(double x, double *out, xtre_panel *panel);
int xtre_integrand_intreg_d1(double x, double *out, xtre_panel *panel);
int xtre_integrand_intreg_d2(double x, double *out, xtre_panel *panel);

// The interval-regression value with the log scale *log_scale in place of
// the logF cell; with store set, a finite log-likelihood sum S of the pass
// is left in *log_scale after *out (computed with the old scale) is
// written.
int xtre_integrand_intreg_scaled(double x, double *out, xtre_panel *panel, double *log_scale, bool store);

// ln(y!) of a count as the random-effects kernels take it: missing for a
// missing y or y + 1 below -2^31, 0 for y + 1 equal to 1 or 2, else
// lngamma(y + 1).
double xtre_lnfact(double y);

// The three callbacks of a family code (1 probit, 2 logit, 3 cloglog,
// 4 poisson, 6 intreg); false for any other code.
bool xtre_family_callbacks(int family, xtre_integrand_fn *value, xtre_integrand_fn *d1, xtre_integrand_fn *d2);

// The adaptive-quadrature panel likelihood evaluators of the random-effects
// models (probit, logit, complementary log-log, Poisson): each adds one
// panel's log likelihood, integrated over a normal random intercept by
// Gauss-Hermite quadrature whose nodes are moved to the panel's mode hh and
// stretched by its scale shat, to the running total *lnf and, unless todo
// is 0, the panel's gradient to g (elements 0..n) and negative Hessian to
// the upper triangle of negH (row stride matsize), n being the settings
// record's lnsig_index; element n of b is ln sigma_u^2. The derivatives are
// exact for the quadrature formula at fixed shat and hh. A panel with shat
// exactly 1 and hh exactly 0 is handed to the family's non-adaptive
// evaluator unchanged. They read the current settings record and the
// covariates of the global syntax context, use its point and work
// variables as scratch, and print nothing. 0, the Break code, or the
// non-adaptive evaluator's code; a failed panel sets *lnf to missing.
#pragma once
#include <cstdint>

using xtre_eval_fn = int (*)(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                             double *negH, double shat, double hh);
using xtre_noadapt_fn = int (*)(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf,
                                double *g, double *negH);

int xtre_eval_probit(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                     double *negH, double shat, double hh);
int xtre_eval_logit(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                    double *negH, double shat, double hh);
int xtre_eval_cloglog(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                      double *negH, double shat, double hh);
int xtre_eval_poisson(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                      double *negH, double shat, double hh);

// The non-adaptive evaluators the adaptive ones hand a shat 1, hh 0 panel
// to (nodes sqrt(2) sigma x_k, weights w_k / sqrt(pi)): the family's
// evaluator of xtre_plain.h.
int xtre_eval_probit_noadapt(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                             double *negH);
int xtre_eval_logit_noadapt(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                            double *negH);
int xtre_eval_cloglog_noadapt(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                              double *negH);
int xtre_eval_poisson_noadapt(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                              double *negH);

// The inverse Mills ratio s phi(x) / Phi(s x) for a sign s (+1 or -1),
// by its asymptotic series when s x < -30.
double inv_mills_ratio(double s, double x);

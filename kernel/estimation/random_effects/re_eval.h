// The evaluator frame of _XTRENORM and its family evaluators. The frame is
// the maximiser's evaluator: it keeps the linear prediction current, walks
// the panels of the sample range (runs of equal panel identifiers) and
// calls the model's family evaluator once per panel, giving the maximiser
// f = minus the log likelihood, its gradient and its Hessian. A family
// evaluator adds w ln L_i to *lnl and, when deriv is not 0, subtracts
// w d lnL_i / db from g and adds w (-d2 lnL_i / db db') to the upper
// triangle of H (row stride matsize).
//
// The quadrature families (probit, logit, complementary log-log, Poisson,
// interval regression) integrate the random intercept by the plain
// Gauss-Hermite rule of the current settings record and share their
// arithmetic with the _XTLLCalc evaluators; a panel whose quadrature sum
// is at most 1e-307 adds w ln(1e-307 / sqrt(pi)) and no derivatives and
// is counted in the record's n_cd. The linear family is in closed form.
// A panel that cannot be evaluated (sigma_e = 0) makes *lnl missing.
#pragma once
#include <cstdint>

struct mlk_context;

using re_family_eval = int (*)(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl,
                               double *g, double *H);

int re_eval_probit(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl, double *g,
                   double *H);
int re_eval_logit(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl, double *g,
                  double *H);
int re_eval_cloglog(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl, double *g,
                    double *H);
int re_eval_poisson(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl, double *g,
                    double *H);
int re_eval_regress(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl, double *g,
                    double *H);
int re_eval_intreg(int64_t first_obs, int64_t last_obs, const double *b, int deriv, double *lnl, double *g,
                   double *H);

// Stores the linear prediction offset + x'b (+ the constant) of every
// observation of the sample range in the record's xb variable, and with
// signs the +-1 outcome sign (-1 where the dependent variable is 0).
void re_fill_xb(const double *b, bool signs);

// ln sigma_u^2 as the frame evaluates it: clamped into [-14, 14].
double re_clamp_lnsig2u(double theta);

// The maximiser's evaluator (the record's evaluator is the family's).
int re_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);

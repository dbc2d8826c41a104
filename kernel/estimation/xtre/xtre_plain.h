// The non-adaptive quadrature evaluators (probit, logit, complementary
// log-log, Poisson) of the random-effects likelihood
// engine: one panel's log likelihood with the normal random intercept
// integrated out by plain Gauss-Hermite quadrature (nodes at sqrt(2)
// sigma_u x_q, weights w_q / sqrt(pi)) added to *lnf, and unless todo is
// 0 its gradient to g and its negative Hessian to the upper triangle of
// negH (row stride matsize), the parameters being the coefficients of the
// linear index and theta = ln sigma_u^2 (element n of b, n the settings
// record's lnsig_index). They read the current settings record and the
// covariates of the global syntax context, keep their intermediate sums in
// its point and work variables, and print nothing. The Break flag's value
// (0 normally); a failed panel sets *lnf to missing.
#pragma once
#include <cstdint>

int xtre_plain_logit(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                     double *negH);
int xtre_plain_probit(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                      double *negH);
int xtre_plain_cloglog(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                       double *negH);
int xtre_plain_poisson(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                       double *negH);

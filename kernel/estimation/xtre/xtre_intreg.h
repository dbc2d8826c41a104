// The interval-regression members of the random-effects likelihood
// engine's evaluators: the observation terms (log contribution and its
// derivative building blocks at one value of the random effect), the
// plain Gauss-Hermite evaluator and the adaptive one. The parameters are
// the K coefficients, then b[K] (sigma_u = |b[K]|) and b[K+1] (sigma_e =
// |b[K+1]|). The evaluators read the current settings record (depvar is
// the lower limit, the varlist's second column the upper one, cens_var the
// censoring code) and keep their sums in its point and work variables;
// they print nothing. The Break flag's value (0 normally); a failed panel
// sets *lnf to missing.
#pragma once
#include <cstdint>

// d l / d xb, -d2 l / d xb2, d l / d sigma_e, d2 l / d sigma_e2 and
// d2 l / d xb d sigma_e of one observation.
struct xtre_intreg_blocks {
    double s = 0, h = 0, e = 0, k = 0, chi = 0;
};

// A censoring code read as a double, truncated toward zero; missing or out
// of the 32-bit range gives INT32_MIN (an interval).
int32_t xtre_intreg_code(double c);
// The log contribution at index (xb + u): 1 point y1, 2 at most y2, 3 at
// least y1, anything else the interval [y1, y2] (missing when its
// probability is not positive).
double xtre_intreg_ell(int32_t code, double y1, double y2, double index, double se);
// The five building blocks; all 0 for an interval of probability at most
// 1e-307.
xtre_intreg_blocks xtre_intreg_terms(int32_t code, double y1, double y2, double index, double se);

int xtre_plain_intreg(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                      double *negH);
int xtre_eval_intreg(int64_t first_obs, int64_t last_obs, const double *b, int todo, double *lnf, double *g,
                     double *negH, double tau, double mu);

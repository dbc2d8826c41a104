// The scores of the binary-outcome models: each sample observation's
// derivative of the log likelihood with respect to its linear predictor,
// written into a variable for the robust variance and for the user's
// score() variable. The predictor is not limited to the cut-off here, so
// completely determined observations get their scores too.
#pragma once
#include <cstdint>

#include "kernel/estimation/ml/mlk_context.h"

// The unweighted score of one observation with outcome y (0 or 1) at
// linear predictor xb. Probit: phi(xb) / Phi(xb) for a success and
// -phi(xb) / Phi(-xb) for a failure, the upper tail taken directly so that
// no digit is lost far out; beyond 35 on the wrong side of the outcome the
// hazard is its asymptote |xb|. Logit: y - p.
double probit_score(int y, double xb);
double logit_score(int y, double xb);

// The scores of the sample observations of the in range of the global
// syntax context into score_var (1-based; converted to its storage type),
// by the context's model (probit or logit), times the weight when the fit
// is weighted; other observations keep their values. 0 or the Break flag.
int logit_scores(int score_var, const mlk_context *ctx, const double *b);
// The same over the n observations of list on par.threads threads, each
// thread writing only its own observations' cells. 0, the Break flag, or
// 909 when the thread count is not between 1 and the processors setting.
int logit_scores_par(int score_var, const mlk_context *ctx, const double *b, int64_t n, const int64_t *list);

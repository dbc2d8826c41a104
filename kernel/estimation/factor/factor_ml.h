// Maximum-likelihood factor analysis: the concentrated criterion of an
// m-factor model of a correlation matrix R as a function of the p
// uniquenesses, with its gradient and an approximate Hessian, the step
// control that keeps each Newton step inside [0, 1], the runs with the
// automatic lowering of the number of factors, the verification runs from
// random starting values, and the two likelihood-ratio tests.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/factor/factor_record.h"
#include "kernel/estimation/ml/mlk_context.h"

// The evaluator's model (the context's model_data): the record (N, nvars,
// k_f, best_crit, n_eval, boundary_hit, work), R (p x p, stride p), and
// what the last evaluation that got as far as the eigen decomposition left:
// theta (descending eigenvalues of Psi^-1/2 R Psi^-1/2) and its
// eigenvectors W (columns, stride p).
struct factor_ml_model {
    factor_results *st = nullptr;
    std::vector<double> R, theta, W;
};

// Starting values below this are raised to it: a uniqueness of 0 has no
// Psi^-1/2.
constexpr double FACTOR_ML_PSI_FLOOR = 5e-4;

// The criterion f = N/2 sum over k >= m of (theta_k - ln theta_k - 1) at
// the uniquenesses psi, the gradient g of the unscaled sum and the
// approximate Hessian H (row stride matsize), then the step control. Psi
// outside [0, 1] or a non-positive theta_k gives f = 2 best_crit with g and
// H zero. 0, 909, 1 (Break or no convergence of the eigen iteration).
int factor_ml_lnf(mlk_context *ctx, const double *psi, double *f, double *g, double *H, int deriv);
// The step control at psi with the gradient g and Hessian H of an
// evaluation: bound parameters get zero rows and columns, a step that would
// leave [0, 1] is shortened through g, and a poor Newton direction is
// replaced by steepest descent. 0, 909 or 1.
int factor_ml_step_guard(mlk_context *ctx, const double *psi, double *g, double *H);
// One fit from psi. 0, the maximiser's code, or -1 when the number of
// factors was lowered and the fit must be repeated.
int factor_ml_run(bool log, factor_results *st, mlk_context *ctx, double *psi, double *g, double *H);
// p starting values drawn from the uniform generator (raised to the
// floor) into vec and the estimation matrix of that name. 0 or 950.
int factor_random_psi(const char *name, double *vec, int p);
// The verification runs: run 0 from "Psibest", runs 1 .. protect from
// random values; "Psibest" becomes the start of the best run. differing:
// the number of runs whose maximum differed from the best before them.
int factor_ml_protect(factor_results *st, mlk_context *ctx, double *psi, double *g, double *H, int *differing);
// The likelihood-ratio tests against no factors and against more factors,
// r(chi2_0) r(df_0) r(chi2_1) r(df_1) and legacy slots 3 to 6; printed
// unless noprint. 0 or the Break code.
int factor_lr_tests(const factor_results *st, const mlk_context *ctx, bool noprint);
// sqrt(x - 1) when x > 1, else 0.
double sqrt_excess_one(double x);

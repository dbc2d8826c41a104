// Helpers that the kernel estimators share after (and, for the likelihood
// helpers, during) a fit: the standard e() scalars of a maximum-likelihood
// fit and their legacy copy, the model Wald result, the score-variable
// list, the "rules" and means records as e() or r() matrices, and the
// accumulator, Hessian and observation helpers of the binary-outcome
// likelihood evaluators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct mlk_context;

// The name of dataset variable v (1-based).
const char *est_var_name(int v);

// N, ll_0 (when not missing), ll, df_m; with df_r (not -1) e(df_r) and
// e(F), else e(chi2); e(chi2type); e(r2_p); e(offset); e(converged) from
// version 12 on. The weight information first.
void est_post_ml_scalars(int wald, int64_t N, double ll_0, double ll, int df_m, int64_t df_r, double stat,
                         int offset_var, uint8_t status);
// Replaces e(df_m), e(chi2) and e(chi2type) ("Wald"). The code of the last
// post.
int est_post_wald(int df_m, double chi2);
// Keeps a byte copy of data as the estimation-class named object name
// (replacing one of that name) with the attribute word attr and the type
// code its name has (est_record_types.h): 0, or 950.
int est_store_record(const char *name, const void *data, size_t size, int32_t attr);
// Slots 1 N, 2 ll, 3 df_m, 5 df_r, 6 chi2 (or F), 7 r2_p of the legacy
// result array from e().
void est_results_to_legacy();
// Parses an estimation command's line in syntax_global (its varlist,
// factor-variable and weight settings already made; no =exp, options and by
// allowed). *fit: a varlist was given, and then the hidden sample variable
// is made; a replay under by is refused (190). The first code met.
int est_parse_fit_line(bool *fit);
// The working arrays of a fit at the matsize stride, zeroed: b and g of
// matsize + extra cells, H of matsize * matsize + extra; 909 (printed)
// when they cannot be had.
int est_work_arrays(std::vector<double> *b, std::vector<double> *g, std::vector<double> *H, size_t extra);
// e(scorevars): the names of count variables from first.
void est_post_scorevars(int first, int count);
// e(rules) (e_flag 1) or r(rules) from the "rules" record; 0, 950 or the
// stripe's code.
int est_rules_to_matrix(int e_flag);
// e(mns) or r(mns) from the estimation matrix "mns" with the stripe of
// "colnames"; 0, 950 or the matrix routines' code.
int est_means_to_matrix(int e_flag);

// The accumulators of a binary-outcome evaluator (cells 0..5 in
// est_values, 6..11 in est_counts), lnf, and by order the gradient and the
// upper triangle (1) or whole rows (2) of the Hessian (row stride matsize).
void mlk_zero_derivs(mlk_context *c, double *lnf, double *g, double *H, int order);
// Copies the upper triangle of H into the lower one when flag is set; the
// pending Break code.
int mlk_symmetrize(mlk_context *c, double *H, int flag);
// Observation obs of a binary-outcome model: its outcome (the sample
// marker less 1), covariates (the varlist's regressors, 1 for the
// constant), linear predictor and weight, counted in the accumulators. 1
// when it enters the likelihood (xb limited to +-threshold when its sign
// disagrees with the outcome), 0 outside the sample or when determined.
int mlk_fetch_obs(mlk_context *c, const double *b, int64_t obs, double threshold, int *outcome, double *row,
                  double *xb, double *weight);

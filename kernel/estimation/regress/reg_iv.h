// The two-stage least-squares fit of _regress: the varlist's regressors
// reordered (endogenous first), one cross-product matrix over the dependent
// variable, the regressors and the instruments, the first-stage projection
// P = X'Z (Z'Z)^-1 and the second-stage normal equations; then the
// coefficients, the residuals with the observed regressors, the fit
// statistics, the robust variance and the posting.
#pragma once

struct syntax_ctx;
struct reg_options;
struct vce_work;

// Reorders the varlist in place and sets its count to c: the endogenous
// regressors first, then the exogenous ones, then the instruments that are
// not regressors. *first_exog receives 1 + e, *m 1 + the regressors.
int reg_iv_order(syntax_ctx *ctx, int *first_exog, int *m);
// The cross products and the projection (objects "regress", "colnames",
// "mns", "s2", "xrx", "xry", "xTy", "VCE" and, robust, "z'z"). A is a
// matsize x matsize work matrix. 0, 198, 481, 908, 2000, 9772, 950, 1 or
// the accumulation's code.
int reg_accum_iv(syntax_ctx *ctx, reg_options *o, vce_work *w, double *A);
// The fit from those objects. 0, 1, 909, 950 or a code of the passes or
// the robust variance.
int reg_2sls_run(syntax_ctx *ctx, reg_options *o, vce_work *w);
// Both, with the work matrix.
int reg_iv_fit(syntax_ctx *ctx, reg_options *o, vce_work *w);

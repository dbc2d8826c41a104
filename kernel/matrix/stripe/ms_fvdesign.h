// Factor-variable design of estimation results: the estimable-function
// matrix H (per equation, from the cross products of the equation's design
// over the estimation sample), the lists of factor variables declared to be
// treated as balanced or as observed (e(asbalanced), e(asobserved)), and the
// resolution of a factor-variable list written against the posted
// coefficients, where every factor and covariate must be found and the
// special factor _eqns stands for the equations.
#pragma once

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/stripe/ms_types.h"

struct syntax_ctx;

// e(asbalanced) and e(asobserved) from the _fv_design characteristics of
// the stripe's factor variables; nothing for a null stripe or one without
// factor terms. 0, 909 or 1000.
int eret_fv_design_post(ms_stripe *ms);
int ms_fv_design_lists(ms_stripe *ms, char *balanced, char *observed, char *scratch);

// The H matrix of the posted results (estimation-class "H", k x k, sparse
// when smaller) over the sample of the syntax context; equation 1 .. E
// builds only that equation's block. 0, 908, 909, 950, 1 or a builder's
// code (its caller, which posts the results, gives them back on a
// failure).
int eret_build_fvinfo(syntax_ctx *syntax, int addcons, int equation);
// The factor-variable information and H of a stripe (r(H), full storage),
// for _ms_build_fvinfo.
int ms_build_fvinfo(syntax_ctx *syntax, int addcons, int equation, ms_stripe *ms);
// The builder: H into hfull (row stride matsize), block work in hblock,
// order in *k. 9999 for a null k.
int ms_fv_hmatrix(syntax_ctx *syntax, ms_stripe *ms, double *hfull, double *hblock, int32_t *work1,
                  int32_t *work2, int addcons, int equation, int *k);

// The factor-variable steps of posting results: the levels of the
// estimation sample through H, and the copies of the value labels.
int ms_colnames_fv_touse(syntax_ctx *syntax, int addcons, int equation);
int ms_fv_validate(ms_stripe *ms);

// Resolves a list against the coefficients' stripe, term by term: factors
// take their levels, means and frequencies from the stripe, continuous
// covariates their means; then the list's interactions are checked.
// balanced (may be null) becomes 0 when the listed levels' frequencies
// differ. 0, 111 (after the not-found paragraph), 175, 198 or 101.
int fvlist_require_factors(const ms_stripe *ms, fvlist *fv, bool allow_continuous, bool require_base,
                           int *balanced);
// "{p}[level # of ]factor [op.]name not found in list of covariates{p_end}"
// in the error style; 111. A negative level leaves the level words out.
int fv_covariate_not_found(double level, const char *op_text, const char *name);

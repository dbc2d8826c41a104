// The overall and per-term multivariate tests of a manova fit, posted in
// e(): the sample sizes and degrees of freedom, then H, the statistics and
// the eigenvalues of the whole model ("_m") and of every term ("_#", in
// walk order), each term tested against the residual or against the error
// term the model names after a "/". A term that is itself an error term
// only posts its H and degrees of freedom.
#pragma once
#include <cstdint>
#include <string>

struct manova_model;
struct manova10_model;
struct matrix_handle;
struct ms_stripe;

// The term's text (a#b, c|a) with names from vns (positions + 1 without).
std::string manova_term_text(const manova_model *m, int32_t t, const ms_stripe *vns);

// eig holds matsize doubles, work matsize x matsize. 0, 9325 (not partial
// sums of squares), 506 after its paragraph, 908, 909, 950 or a code of
// the routines called; the results posted before a failure stay.
int manova_post_tests(const manova_model *m, double *eig, double *work);

// ---- version 10 (model "manova", stripe "mvn") ----------------------------------------
// The term's text with "*" for interactions (a*b, c|a).
std::string manova10_term_text(const manova10_model *m, int32_t t, const ms_stripe *vn);
// The tests of a version-10 fit: e(N), e(df_m), e(df_r), e(k_eq) first,
// p >= N - k refused, the constraints "mH" / "mH2" from "mL"; the same
// e() names, messages and codes otherwise.
int manova10_post_tests(const manova10_model *m, double *eig, double *work);

// The variance of a fit with a constant in the coordinates of its
// covariates less their means, posted beside e(V) and e(b) (which must be
// posted first): the design was inverted about the means of "mns" (the
// sums of the k design columns, N at the constant's index cons), so that
// each equation pair's block is the residual covariance (E over dfr) times
// the centred inverse, with 1/N for the constant, and a raw design row maps
// to it as each column less its mean times the constant's. The standard
// errors of the predictions are then formed there, whatever the
// covariates' distance from zero. Nothing is posted when "mns" does not
// fit or a value is missing. 0, 909 or 950.
int manova_post_centring(int p, int k, int cons, const matrix_handle &hE, const matrix_handle &hX, double dfr);

// The second half of the least-squares fit of _regress: coefficients, sums
// of squares, fit statistics, the robust, cluster, HC2 or HC3 variance and
// the posting of every result.
#pragma once

struct syntax_ctx;
struct reg_options;
struct vce_work;

// From the cross products and the inverse left by reg_accum_xtx. A, q and
// b are matsize-sized work arrays. 0 or a code (e() cleared after a failure
// past the first post).
int reg_ols(syntax_ctx *ctx, reg_options *o, vce_work *w, double *A, double *q, double *b);
// Stores the e() matrix "V_modelbased" (scale times A's leading k x k
// block, divided by the mean analytic weight) with the stripes of
// "colnames". 0 or 950.
int reg_post_v_modelbased(const syntax_ctx *ctx, const double *A, int k, double scale);
// The robust model F's Wald test of the slopes: est_wald_chi2_nocons over
// the k coefficients in V (row stride matsize, overwritten), its stored
// "VCE" reloaded there. With a constant (last) its row and column are set
// aside first, so that the slopes found dropped are those collinear in
// the slopes' block itself.
void reg_wald_slopes(int *got, double *chi2, int required_rank, int k, bool constant, int exclude_last, double *b,
                     double *V);
// The shared posting of a linear fit's e() scalars, in order: N, df_m,
// df_r, F, r2, rmse, mss, rss, r2_a.
void reg_post_fit_scalars(const struct reg_results *r);

// The overall Wald test of a fitted model, chi2 = b' V^-1 b over the
// estimated parameters with chosen ones (usually the constant) excluded,
// and the copy of the regression results into the legacy result array.
#pragma once
#include <cstdint>

struct reg_results;

// V: k x k in a matsize-stride array (lower triangle read), also stored as
// "VCE" of the current class, from which it is reloaded. exclude: indices
// ended by -1. required_rank: -1 for none. b and V are changed in place.
// chi2 is missing on a rank shortfall (or, with no required rank, when a
// parameter not excluded had to be dropped).
void est_wald_chi2(int *rank, double *chi2, int required_rank, int k, const int32_t *exclude, double *b,
                   double *V);
// The same with the last parameter excluded when exclude_last is set.
void est_wald_chi2_nocons(int *rank, double *chi2, int required_rank, int k, int exclude_last, double *b,
                          double *V);
// Slots 1 to 9: N (truncated), mss, df_m, rss, df_r, F, r2, r2_a, root MSE.
void reg_results_to_legacy(const reg_results *r);

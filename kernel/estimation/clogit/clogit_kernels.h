// The per-group kernels of the conditional (fixed-effects) logit
// likelihood. A group is its members in position order (the members with
// outcome 0 first), with their covariate rows gathered into contiguous
// memory; the kernels know nothing of the dataset.
//
// Every kernel works in the sign of the log likelihood: the group's log
// likelihood, its gradient and minus its Hessian (the conditional
// covariance of the chosen set's covariate sums, positive semi-definite).
//
// Adding a constant to every member's linear predictor leaves the
// conditional likelihood unchanged, so the predictors are centred at the
// group means and measured from the group's largest: every relative odds
// lies in [0, 1] and exactly one member has 1. With one positive member the
// derivatives have closed forms; with k >= 2 the denominator B(N, k), the
// sum over all k-member subsets of the product of the relative odds, and
// its derivatives come from recursions over the members and the subset
// sizes (cells s = 1..k; cell 0 holds the constants B = 1, D = 0), which
// cost about k (N - k + 1) cell updates instead of C(N, k) products. A
// cell that is not finite or reaches the missing value ends a recursion
// with CLOGIT_OVERFLOW.
#pragma once
#include <cstdint>

constexpr int CLOGIT_OVERFLOW = 1400;

// One group as the kernels read it.
struct clogit_group_view {
    int64_t n = 0;                 // members (at least 2)
    int K = 0;                     // covariates
    const double *x = nullptr;     // n rows of K raw covariate values
    const double *off = nullptr;   // n offsets, or null
    const uint8_t *y = nullptr;    // n outcomes, 1 positive
};

// The recursion cells of one group: k + 1 doubles each, cell 0 the
// constant (1 for B, 0 for the others).
struct clogit_cells {
    double *B = nullptr, *Di = nullptr, *Dj = nullptr, *Dij = nullptr;
};

// The group means of the covariates (K doubles) and of the offset (0 without).
void clogit_group_means(const clogit_group_view *g, double *means, double *offset_mean);

// Each member's centred predictor measured from the group's largest, as
// relative odds into odds (n doubles): exactly 1 at the first largest, "."
// more than 709 above it, 0 more than 709 below it, exp otherwise.
// positives: members 2..n with a positive outcome; s_pos: the sum of their
// predictors less the largest; w_sum: the odds of the members other than
// the largest, in position order.
void clogit_group_odds(const clogit_group_view *g, const double *beta, const double *means, double offset_mean,
                       double *odds, int64_t *positives, double *s_pos, double *w_sum);

// One positive member (the last): the gradient weight (z_N - zhat) added
// into grad, zhat into expected, and with scores (n doubles, or null) each
// member's y - p (unweighted).
void clogit_group_grad1(const clogit_group_view *g, const double *odds, double weight, double w_sum,
                        const double *means, double *expected, double *grad, double *scores);
// The scratch doubles clogit_group_hess1 needs for n members and K
// covariates.
int64_t clogit_hess1_scratch(int64_t n, int K);
// One positive member: weight times the probability-weighted covariance of
// the centred covariates added into the diagonal and lower triangle of H
// (row stride hs); the strict upper triangle is the group's scratch.
// deviation (clogit_hess1_scratch doubles) and diag (K doubles) are
// scratch; s_total = 1 + w_sum.
void clogit_group_hess1(const clogit_group_view *g, const double *odds, double weight, double s_total,
                        const double *means, const double *expected, double *deviation, double *diag, double *H,
                        int64_t hs);

// One member step (member n of N, 2 <= n <= N - 1, odds w) of the
// denominator recursion on cells B[1..k].
int clogit_denom_step(double *B, int64_t n, int64_t N, int64_t k, double w);
// B(N, k) of the group, the member at index excluded (0-based; -1 none)
// taken with odds 0. 0 or CLOGIT_OVERFLOW (den unassigned).
int clogit_subset_denom(const double *odds, int64_t N, int64_t k, int64_t excluded, double *B, double *den);
// For covariate p: den = B(N, k), expected_mean = E_p / k with E_p the
// expected centred sum of the chosen set, element = E_p - the centred sum
// over the positives (the gradient of minus the log likelihood). 0 or
// CLOGIT_OVERFLOW.
int clogit_subset_grad(const clogit_group_view *g, int p, const double *odds, int64_t k, double mean,
                       clogit_cells *c, double *expected_mean, double *den, double *element);
// The conditional covariance of the chosen set's sums of covariates i and
// j. 0 or CLOGIT_OVERFLOW.
int clogit_hess_pair(const clogit_group_view *g, int i, int j, const double *odds, int64_t k, double mean_i,
                     double mean_j, double expected_i, double expected_j, clogit_cells *c, double *result);
// Each member's y - P(member chosen) into scores (n doubles), den being
// B(N, k). 0 or CLOGIT_OVERFLOW.
int clogit_subset_scores(const clogit_group_view *g, const double *odds, int64_t k, double den, double *B,
                         double *scores);

// ln C(n, k) as the group set-up forms it (1 <= k <= n - 1).
double clogit_ln_choose(int64_t n, int64_t k);

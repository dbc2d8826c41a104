// The likelihood evaluators of the binary-outcome models (_logit and
// _probit): for coefficients b they return f = minus the log likelihood of
// the sample, its gradient g and Hessian H (row stride matsize), and count
// how the linear predictor classifies the observations.
//
// An observation whose linear predictor lies beyond the cut-off (6 for
// probit, 18 for logit) on the side of its outcome leaves the likelihood
// and is counted as completely determined; one beyond it on the wrong side
// enters at the cut-off itself. The counts go into the context's
// accumulator cells, those mlk_fetch_obs counts into (mlk_binary_cells):
// the classification cell 2 y + (xb >= 0) and the determined cell
// (xb >= 0) of est_counts, with weights the weights' sums in est_values.
//
// The parallel evaluators split a list of the sample's observation numbers
// (ascending) among par.threads threads in contiguous chunks; each thread
// sums into its own set of partial sums, which are added in thread order,
// so a run at a given thread count gives the same result every time.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/ml/mlk_context.h"

constexpr double PROBIT_CUTOFF = 6;
constexpr double LOGIT_CUTOFF = 18;

// Cells of one thread's counters: the determined failures and successes,
// then the four classification cells 2 y + (xb >= 0).
enum : int { LOGIT_PRIV_DETERMINED = 0, LOGIT_PRIV_CLASS = 2, LOGIT_PRIV_CELLS = 6 };

// One thread's partial sums. The Hessian has row stride k and holds the
// diagonal and the upper triangle (and zeros below with deriv 2). Every
// observation writes the counters, lnf, the covariate row and the sums, so
// no two threads' sets may share a cache line: each set starts on a line
// of its own and its work vector keeps LOGIT_PRIV_PAD doubles unused at
// both ends.
constexpr int LOGIT_PRIV_PAD = 8;
struct alignas(64) logit_private_sums {
    int64_t counts[LOGIT_PRIV_CELLS];
    double wcounts[LOGIT_PRIV_CELLS];
    double lnf;
    // The padding, the covariate row (k), the gradient (k) and the Hessian
    // (k x k), the padding.
    std::vector<double> work;
    double *x() { return work.data() + LOGIT_PRIV_PAD; }
};

// The serial evaluators over the in range of the global syntax context.
// 0, the Break flag, or 909 when the covariate row cannot be had. With
// deriv 0 only f and the counts are computed; with deriv 2 the lower
// triangle of H is cleared before the sums.
int probit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);
int logit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);

// The parallel evaluators over the n observations of list (an int64_t
// array, passed as the maximiser's caller arguments), on par.threads
// threads. The same results as the serial ones up to the order of the
// sums; 909 when the thread count is not between 1 and the processors
// setting or the partial sums cannot be had.
int probit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                   void *list);
int logit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                  void *list);

// The observation step of mlk_fetch_obs counting into one thread's
// counters: y, the covariate row x, the linear predictor (limited to the
// cut-off on the wrong side) and the weight (1 without weights). True when
// the observation enters the likelihood.
bool logit_fetch_obs_private(const mlk_context *ctx, const double *b, int64_t obs, double cutoff, int *y, double *x,
                             double *xb, double *w, int64_t *counts, double *wcounts);

// Clears one thread's sums: lnf and the counters, and by deriv the
// gradient and the Hessian's upper triangle (1) or whole rows (2).
void logit_zero_private(double *lnf, double *g, double *H, int k, int deriv, int64_t *counts, double *wcounts);

// The statistics engine of summarize: the sample, the weights, and per
// variable the number of observations used, the sum of weights, the
// (weighted) mean, variance and standard deviation, minimum, maximum and
// sum, with the r() results and legacy slots they are posted as.
//
// An observation of the sample is used for a variable when its value is
// not missing and, with weights, its weight is neither missing nor zero.
// The first pass sums weights and weighted values with compensated
// addition; the second sums the weighted squared deviations from the mean.
// Each pass runs over the sample in one chunk, or (VX edition) in one
// chunk per thread under the MIN_SUMM threshold, the chunks' sums combined
// in chunk order, so that two runs with the same processors setting give
// the same results.
#pragma once
#include <cstdint>

struct syntax_ctx;

// The sample: the observations first .. first + n - 1 (obs null), or
// obs[0 .. n-1]; w, when weighted, the weight of each sample position.
struct summ_sample {
    int64_t first = 1;
    int64_t n = 0;
    int64_t *obs = nullptr;
    double *w = nullptr;
    uint8_t weight_kind = 0;   // syntax_weight of the command, 0 unweighted
};

// One variable's statistics; values that do not exist are missing.
struct summ_result {
    double N, sum_w, mean, Var, sd, min, max, sum;
};

// The sample of the context: its in range, reduced to the observations at
// which the if condition is not 0 (a missing condition counts as true),
// kept as a list only when some observation is left out; then, with
// weights, the weights array. 0, 1 (Break), 909 (memory; reported), 402 or
// 401 (reported).
int summarize_sample_build(syntax_ctx *ctx, summ_sample *smp);
void summarize_sample_free(summ_sample *smp);

// The weight expression of ctx at every sample position into out: 0, 1
// (Break), 402 for a negative weight (unless importance weights) or 401 for
// a frequency weight that is not an integer (the caller reports them), or
// 909 when a thread's copy of the expression cannot be had.
int summarize_weights(syntax_ctx *ctx, double *out, const int64_t *obs, int64_t n, bool contiguous);

// The statistics of nv numeric or string variables (strings give N 0)
// over the sample into out[0 .. nv-1]; with meanonly the variance and
// standard deviation stay missing. The variables are swept together, a
// block of observations at a time, each with the sums it would have
// alone. 0 or 1 (Break).
int summarize_stats_vars(const int32_t *vars, int nv, bool meanonly, const summ_sample &smp, summ_result *out);
// The same for one variable.
int summarize_stats(int var, bool meanonly, const summ_sample &smp, summ_result *out);

// Clears r() and the legacy slots and posts one variable's results: N,
// sum_w, mean, Var, sd, min, max and sum; in the short form (meanonly, or
// N of 0) N, sum_w and sum, then mean, min and max when N is not 0. Legacy
// slots: 1 N, 2 sum_w, 3 mean, 4 Var, 5 min, 6 max, 18 sum.
void summarize_post(const summ_result &r, bool short_form);

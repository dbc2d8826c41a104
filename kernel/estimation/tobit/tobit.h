// Censored-normal regression: _tobit (fixed lower and upper limits) and
// _cnreg (a censoring indicator variable) fit y* = x b + offset + e with e
// normal of standard deviation sigma by maximum likelihood, observations
// being either observed or only known to lie at or below a lower limit
// (left-censored) or at or above an upper limit (right-censored). The
// parameters are b (the regressors, then the constant) and sigma, last.
// The likelihood's observation loop runs on several threads; every
// thread's partial sums (log likelihood, gradient, Hessian) are added in
// thread order, so a fit is the same from run to run at a thread count.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/ml/mlk_context.h"

struct syntax_ctx;

// The censoring limits and counts, kept after a fit as the estimation-class
// object "tobit".
struct tobit_limits {
    double ul;            // upper limit; missing when not given as a number
    double ll;            // lower limit; missing when not given as a number
    double n_left, n_unc, n_right;  // censoring counts (frequency and importance weights add their weight)
    int32_t censor_var;   // the censoring indicator (_cnreg), 0 for _tobit
    uint8_t ul_given;
    uint8_t ll_given;
};

enum : int { TOBIT_LEFT = 0, TOBIT_UNCENSORED = 1, TOBIT_RIGHT = 2 };
enum : int32_t { EST_STATE_TOBIT = 8, EST_STATE_CNREG = 9 };

// What the evaluator reads: the sample list, the variables, the limits and
// the thread plan.
struct tobit_model {
    const syntax_ctx *sc = nullptr;
    const tobit_limits *lim = nullptr;
    std::vector<int64_t> sample;   // observation numbers of the estimation sample
    int32_t dep = 0;               // the dependent variable
    int32_t weight_var = 0;        // the weights, 0 unweighted
    int32_t offset_var = 0;        // added to the prediction, 0 none
    bool aweights = false;         // weights scale sigma instead of weighting terms
    int32_t p = 0;                 // regressors in the current model (the first p of cols)
    std::vector<int32_t> cols;     // the context column of each regressor (factor-variable
                                   // lists: the design columns not omitted)
    bool cons = false;
    // With a constant: the regressors' centring values (p of them); the
    // likelihood reads each regressor less its value and the parameters
    // are in that basis. Null: raw.
    const double *mean = nullptr;
    int32_t threads = 1;           // from the partitioner; 1 runs the serial loop
    int64_t chunk = 0;
};

// The censoring kind of an observation: with a censoring variable c (at
// obs) negative 0, positive or missing 2, zero 1; else 0 when ll is given
// and y <= ll, 2 when ul is given and y >= ul, otherwise 1.
int tobit_censor_kind(double y, const tobit_limits *lim, int64_t obs);

// The evaluator of the maximiser: f = minus the log likelihood, g and H its
// gradient and Hessian (row stride matsize) for ctx->model_data, a
// tobit_model. sigma (the last parameter) not above 0 gives f missing.
// 0, 1 (Break) or 503 (a thread count out of range).
int tobit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);

// The limits check over the sample: limits given without a number become
// the sample's minimum or maximum of y; 2000 after "no uncensored
// observations" when every observation is censored.
int tobit_limits_check(tobit_model *m, tobit_limits *lim);

// The constant-only starting-value search (b = constant, sigma): f is
// lowered by moving the constant, then sigma, then the constant again.
// Always 0.
int tobit_start_search(mlk_context *ctx, double *b, double *g, double *H);
int tobit_search_cons(mlk_context *ctx, double *b, double *f0, double *g, double *H);

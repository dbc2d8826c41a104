// The context of one kernel maximum-likelihood fit: the iteration options
// the estimator sets (through mlopt_parse), the convergence results the
// maximiser writes back, and the estimator's own fields. The field order
// is fixed: a copy of the whole record is stored for replay, and the matrix
// language exchanges a stored context's numbers as one row and its four
// texts in this order.
#pragma once
#include <cstdint>

// The cells of a binary model's counters. est_counts: the classification
// cells 2 y + (xb >= 0) from MLK_CLASS, the completely-determined cells
// (xb >= 0) from MLK_DETERMINED. est_values holds the outcome's mean, sd,
// successes and failures in its first four cells (the rules check's
// EST_DEP_*), so the weighted sums of the same counters follow them, from
// MLK_WCLASS and MLK_WDETERMINED.
enum mlk_binary_cells : int {
    MLK_CLASS = 0,
    MLK_DETERMINED = 4,
    MLK_WCLASS = 4,
    MLK_WDETERMINED = 8,
};

struct mlk_context {
    double ll;              // log likelihood at the estimates (-f), "." when f is missing
    double ll_0;            // log likelihood of the comparison model, "." when none
    double tolerance;       // coefficient tolerance (1e-4)
    double ltolerance;      // log-likelihood tolerance (0)
    double nrtolerance;     // scaled-gradient tolerance (1e-5); -1 with nonrtolerance
    double est_values[10];  // the estimator's own values
    int64_t est_counts[6];  // the estimator's own counts
    int64_t N;              // observations as the estimator counts them (e(N))
    int32_t offset_var;     // offset() variable, 0 none
    int32_t k_x;            // regressors without the constant
    int32_t k;              // parameters: length of b and g, order of H
    int32_t k_eq;           // equations or outcomes
    int32_t k_aux;          // ancillary parameters at the end of b
    int32_t maxiter;        // iteration limit, 0 to 16000
    int32_t iterations;     // iterations of the last maximisation
    int32_t model;          // model kind (3 probit, 4 logit)
    uint8_t has_cons;
    uint8_t keep_collinear;
    uint8_t trace;          // show the coefficients after each iteration
    uint8_t weighted;
    uint8_t est_flag;
    uint8_t tolerance_set;
    uint8_t ltolerance_set;
    uint8_t log;            // show the iteration log
    uint8_t zero_ll_converged;  // a criterion of exactly 0 counts as converged
    uint8_t status;         // convergence status (nr_maximize.h)
    char depvar[129];
    char est_text[20];
    char aux_varname[129];
    char crittype[32];      // the criterion's name, "log likelihood"
    uint8_t crittype_set;
    uint8_t est_flag2;
    void *model_data;       // the estimator's model, read by its evaluator
};

// The evaluator: f = minus the log likelihood at b into *f (a value at or
// above "." or not finite when it cannot be computed); with deriv 1 also
// the gradient g of f and the full symmetric Hessian H of f (row stride
// matsize). 0, or a code that ends the maximisation.
using mlk_evaluator = int (*)(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);
// The same with two caller arguments passed through unchanged.
using mlk_evaluator_ex = int (*)(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv,
                                 int64_t aux_n, void *aux_p);

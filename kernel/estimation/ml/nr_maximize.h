// The Newton-Raphson maximiser that the kernel's likelihood estimators
// share. It minimises f = minus the log likelihood from the starting values
// in b, halving a step that increases f, until the coefficients, the
// criterion or the scaled gradient converge or the iteration limit is
// reached, and prints the iteration log.
//
// Status written into the context at a normal end:
//   1 converged: coefficient change within tolerance (and, unless switched
//     off, scaled gradient g' H^-1 g within nrtolerance);
//   2 converged: criterion change within ltolerance, a criterion of exactly
//     0 under zero_ll_converged, or 50 step halvings used;
//   3 iteration limit reached (with maxiter 0: no iteration at all);
//   4 the last Hessian could be inverted only after ridging (gen_inverse 0),
//     its inverse then has zeros on the diagonal.
//
// With gen_inverse the sweep drops a direction whose pivot is not
// positive. A dropped direction in which the Hessian of f curves downward
// (not concave in the log likelihood) is logged "(not concave)" and moved
// by a gradient step instead of being left where it is, and no iterate
// with such a direction counts as converged. A direction whose row and
// column of H are zero (a parameter the likelihood does not depend on, or
// one the estimator holds) stays dropped and unchanged.
#pragma once
#include <cstdint>

#include "kernel/estimation/ml/mlk_context.h"

struct mlk_basis;

// b: k starting values in, the estimates out; g: k values; H: k x k of row
// stride matsize, on a return of 0 the inverse of the Hessian of f at the
// last evaluated point (the variance), g the gradient there. gen_inverse:
// invert by the sweep with dropped directions, else by the ridged inverse.
// 0, 1 (Break), 430 (more than 50 halvings; or a missing criterion at the
// start or after a step, with its message), 908 (k above matsize), 909, or
// the evaluator's code. On a non-zero return ll, iterations and status keep their values.
//
// With a centred basis (ml_basis.h) b, g and H are in that basis
// throughout: the evaluator gets and returns them there, the coefficient
// test is made there, and H comes back as the inverse there (the caller
// maps b and the variance to raw coordinates). The trace shows the raw
// coefficients.
int nr_maximize(uint8_t gen_inverse, mlk_context *ctx, mlk_evaluator ev, double *b, double *g, double *H,
                const mlk_basis *basis = nullptr);
int nr_maximize_ex(uint8_t gen_inverse, mlk_context *ctx, mlk_evaluator_ex ev, double *b, double *g, double *H,
                   int64_t aux_n, void *aux_p, const mlk_basis *basis = nullptr);

// The record the loop and its log share.
struct nr_iter_state {
    double tolerance, ltolerance, nrtolerance;
    int32_t k, maxiter, iteration, status, halvings;
    uint8_t trace, gen_inverse, zero_ll_converged;
    uint8_t not_concave;  // the Hessian of the current iterate curves the wrong way
};

// True when every |c s_i| / (|b_i| + 0.001) is at most tol (k = 0 passes).
bool nr_coef_converged(const double *s, double c, const double *b, int32_t k, double tol);
// One line of the iteration log for criterion f (and with trace the
// coefficients b); 0 or the Break flag.
int nr_log_iteration(const mlk_context *ctx, const nr_iter_state *st, double f, const double *b);

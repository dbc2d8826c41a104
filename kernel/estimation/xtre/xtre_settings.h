// The settings record of the random-effects commands: the model that a
// command describes to the quadrature services and evaluators it calls
// (which variables hold the panel identifier, the outcome, the weights, the
// linear prediction, the quadrature rule and the scratch values; how many
// quadrature points; which family and evaluator). A command fills one on
// its own stack and publishes it as the current record for the length of
// the command; the services read it through xtre_current.
//
// Its method xtre_panel_moments is the mean-variance form of adaptive
// quadrature: for one panel it iterates the quadrature on the current mean
// and standard deviation of the random effect until both settle.
#pragma once
#include <cstdint>

#include "kernel/estimation/xtre/xtre_panel.h"

struct xtre_settings {
    int32_t panel_var = 0;      // ivar()
    int32_t depvar = 0;         // the first varlist variable
    int32_t pweight_var = 0;    // w(), read at a panel's first observation
    int32_t offset_var = 0;     // 0 for none
    int32_t cens_var = 0;       // interval regression: cvar()
    int32_t logf_var = -1;      // logF(), below 1 for none
    int32_t work_var[9] = {};   // scratch doubles of the derivative stages
    int32_t lnsig_index = 0;    // index of ln sigma_u^2 in b (the fixed-part count)
    int32_t sign_var = 0;       // scratch long: -1 where the outcome is 0, else +1
    int32_t point_var = 0;      // scratch double: observation k gets point k's weighted integrand
    int32_t xb_var = 0;         // the linear prediction
    int32_t n_quad = 12;        // quadrature points
    int32_t weight_var = 0;     // observations 1..n_quad: Gauss-Hermite weights
    int32_t node_var = 0;       // observations 1..n_quad: Gauss-Hermite abscissas
    int32_t family = 0;         // 1 probit, 2 logit, 3 cloglog, 4 poisson, 5 regress, 6 intreg
    int32_t n_coef = 0;
    int64_t n_cd = 0;
    int64_t n_obs = 0;
    uint8_t driver_flag = 0;
    uint8_t has_ll0 = 0;
    uint8_t has_constant = 1;
    uint8_t rho_search = 0;
    double ll0 = 0;
    void *evaluator = nullptr;           // the model's evaluator (its type is the caller's)
    void *evaluator_adaptive = nullptr;  // the dispatcher's adaptive evaluator of the family
    int32_t deriv_mode = 0;
    char b_name[129] = {};
    // The values the covariate columns are read less of, by coefficient
    // (a fit in the centred basis of the covariates), or null: raw columns.
    const double *x_centre = nullptr;
};

// The record of the command that is running; valid until it returns.
extern xtre_settings *xtre_current;

// Refines the panel's mode (the posterior mean of the random effect) and
// scale (its posterior standard deviation) by repeated quadrature on the
// current mean and standard deviation, with the family's value callback
// called directly; may set the panel's logf_var to -1 when the log scale
// makes every node underflow. 0 (the Break flag), 1 after a Break at a
// poll, or a callback's code.
int xtre_panel_moments(xtre_settings *settings, xtre_panel *panel);

// _mlogit: multinomial logistic regression of an outcome with 2 to 50
// distinct values by maximum likelihood, run through the shared estimator
// frame (kernel/estimation/frame/est_frame.h).
//
// The model has one equation per outcome value except the base outcome.
// With x an observation's covariate row (the regressors, then 1 with a
// constant), equation e's linear predictor is x'b_e, the base outcome's is
// 0, and P(y = j) = exp(x'b_j) / (1 + sum over the non-base m of exp(x'b_m)).
//
// Parameter layout: k_eq = regressors (+ 1 with a constant), K = (k_out - 1)
// k_eq; equation e (0-based) belongs to the e-th non-base outcome in
// ascending order of value, and its parameter j sits at e k_eq + j (the
// regressors in varlist order, then the constant). "_b" is the
// (k_out - 1) x k_eq matrix of the equations' rows, "VCE" K x K.
//
// The named objects the results keep: "_b", "VCE", "Cns" with
// constraints; "_bv" (the non-base values ascending, then the base value),
// "_bn" (one element per entry of "_bv" named by the value's label, only
// when the outcome carries a value label), which name the equations;
// "colnames" (all K parameter labels) and, beside it, the rules check's
// single-equation stripe under the name "mlogit"; the saved fit context
// "probit" and the saved outcome table "mlogit".
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/mlk_context.h"

constexpr int MLOGIT_MAX_OUTCOMES = 50;
constexpr int32_t MLOGIT_KIND = 10;  // est.est_state and the model code of the fit context

// The outcome table of one run, kept byte for byte as the results' "mlogit"
// record (the pointers are not read back from the copy).
struct mlogit_outcomes {
    double base_value;                     // missing until given or chosen
    double value[MLOGIT_MAX_OUTCOMES];     // distinct sample values, ascending
    double count[MLOGIT_MAX_OUTCOMES];     // weighted counts
    int32_t base_index;
    int32_t k_out;
    int32_t *param_map;                    // constraints: see mlogit_cns
    const char *cns_text;
    uint8_t has_cns;
    int32_t k_eq;                          // parameters per equation
    int32_t K;                             // all parameters
};

// The linear constraints of a fit, reduced to free parameters: b = T theta
// with theta = (kk, the k free parameters).
struct mlogit_cns {
    int32_t c = 0;                 // constraints
    int32_t K = 0;
    std::vector<int32_t> map;      // per parameter: its constraint (pivot) or -(free index + 1)
    std::vector<double> T;         // K x K, row-major
    std::vector<double> kk;        // c
    std::vector<double> work;      // K doubles of scratch
    std::vector<double> hwork;     // K x K doubles of scratch
    // With a centred basis and a constraint that binds a constant: the
    // constraints on the raw parameters, orthonormal rows (c x K) and their
    // right-hand sides; empty otherwise.
    std::vector<double> raw_q;
    std::vector<double> raw_r;
};

// What the evaluators read: the table, the layout, the variables and the
// constraints (null without).
struct mlogit_model {
    mlogit_outcomes *out = nullptr;
    int32_t k_eq = 0, K = 0, k_x = 0;
    uint8_t has_cons = 0;
    int32_t depvar = 0;               // dataset variable of the outcome
    const int32_t *xvars = nullptr;   // k_x regressors
    int32_t sample_var = 0;           // nonzero for the sample
    int32_t weight_var = 0;           // 0 without weights
    mlogit_cns *cns = nullptr;
    int64_t min_chunk = 100;          // the parallel threshold
    // The regressors' centring values (k_x, with a constant): the likelihood and the scores read each regressor less
    // its mean, the parameters are in that basis; null: raw.
    const double *mean = nullptr;
};

// ---- set-up and labels ------------------------------------------------------
// Tabulates the outcome over the sample (Break polled), chooses the base
// (the given base_value, else the most frequent value, ties to the smaller
// one), checks the sizes and sets the start values (0; the constants at
// ln(count_j / count_base)) into start (matsize doubles). Stores "_b",
// "_bv", "_bn" and, with constraints, "Cns". 0, 1, -1 (fewer than two
// observations, after its message), 111, 148, 149, 908, 950 or the code of
// the constraint build.
int mlogit_setup(mlk_context *ctx, mlogit_outcomes *out, double *start);
// "_bv" and "_bn" of the table; failures are not reported.
void mlogit_outcome_stripes(const mlogit_outcomes *out);
// The full parameter stripe "colnames" at the posting; the rules check's
// one-equation stripe becomes "mlogit". 0, 322, 950 or a stripe code.
int mlogit_colnames(const mlogit_outcomes *out, bool has_cons);
// The equation name of equation e (k_out - 1 names the base): the label
// from "_bn", else the value from "_bv" as %8.0g, else "#" and e + 1.
void mlogit_eq_name(int e, char *out);

// ---- constraints --------------------------------------------------------------
// From "Cns" (c x (K + 1)) and the K start values in b: the map, T and kk;
// b[0 .. k - 1] become the free start values and ctx->k = K - c. 0, 412,
// 908 or 950.
// With a centred basis (the fit's parameters in it, the constraints typed
// on the raw ones) the constraints are taken to the basis first.
int mlogit_cns_reduce(mlk_context *ctx, mlogit_cns *cns, double *b, const mlk_basis *basis = nullptr);
// Back in raw parameters, b (K, or null) and V (K x K, stride hs, or null)
// are projected on the constraints, so that one binding a constant holds as
// typed (the centred basis meets it only to rounding). Nothing without
// such a constraint.
void mlogit_cns_settle(const mlogit_cns *cns, double *b, double *V, int64_t hs);
// b: the k free parameters become all K (b must hold K doubles).
void mlogit_cns_expand(const mlogit_cns *cns, int k, double *b);
// g (K) and H (K x K, stride hs, full) of all parameters become those of
// the k free ones (T_f' g and T_f' H T_f), in their leading entries.
void mlogit_cns_derivs(mlogit_cns *cns, int k, double *g, double *H, int64_t hs);
// The variance of all K parameters T_f V_f T_f' from the k x k variance of
// the free ones in H (stride hs), written over H.
void mlogit_cns_variance(mlogit_cns *cns, int k, double *H, int64_t hs);

// ---- likelihood --------------------------------------------------------------
// One observation's terms (weight w, covariate row x of k_eq values,
// outcome index jy) added into f, g and the upper triangle of H (row
// stride hs); e is k_out doubles of scratch. False when a linear predictor
// is above 709 or the outcome's probability is not positive (f is then to
// be missing).
bool mlogit_obs_add(const mlogit_model *m, const double *b, const double *x, int jy, double w, double *e,
                    double *f, double *g, double *H, int64_t hs);
// The index of y in the table, -1 when absent.
int mlogit_outcome_index(const mlogit_outcomes *out, double y);
// f = minus the log likelihood, its gradient and Hessian (full, stride
// matsize) over all K parameters, reduced to the free ones with
// constraints (b then holds the k free parameters and is left so). The
// serial form runs over the in-range span; the parallel one over the n
// observations of list on par_processors() threads (the thread plan of
// the partitioner with m->min_chunk), per-thread sums merged in thread
// order. 0, 1 (Break) or 909.
int mlogit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);
int mlogit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                   void *list);
// The scores [y = j] - p_j (not weighted) of every sample observation into
// the k_out - 1 variables from first_var, at the K parameters b. With
// several processors and enough observations on several threads. 0, 1 or
// 909.
int mlogit_scores(const mlogit_model *m, int first_var, const double *b);
// One observation's scores into s (k_out - 1): with a predictor above 709
// the equation with the largest one takes its outcome's probability as 1.
void mlogit_obs_scores(const mlogit_model *m, const double *b, const double *x, int jy, double *z, double *s);

// ---- display -----------------------------------------------------------------
// The header, the constraints, the cluster note and one block per
// equation, then "(y==base is the base outcome)". 0, 301, a table code or
// the Break flag.
int mlogit_display(bool rrr);

// ---- collinearity removal ---------------------------------------------------
// _rmcoll's mlogit option: r(k_out), r(baseout), r(ibaseout), r(ll_0),
// r(out) and r(b0) from the outcome over _rmcoll's sample. base: the
// baseoutcome() value, missing when absent. 0, 1, 111, 148, 908, 950 or
// 2001.
int rmcoll_mlogit_base(double base, int constant);

// _ologit and _oprobit: ordered logit and ordered probit regression of an
// outcome with up to 50 ordered values by maximum likelihood, run through
// the shared estimator frame (est_frame.h).
//
// The model has one linear predictor xb = x'b (plus an optional offset)
// and m = K - 1 cut points k1 < ... < km for an outcome with K distinct
// values; the j-th smallest value has probability F(kj - xb) - F(k(j-1) -
// xb) with k0 = -inf and kK = +inf, F the logistic or the standard normal
// distribution function. The parameter vector is (b1 ... bk, k1 ... km).
//
// Evaluators follow the kernel's convention: f is minus the log likelihood,
// g and H its gradient and Hessian (row stride matsize, the upper triangle
// summed and mirrored). Cut points that are not strictly increasing, an
// exponential argument above 709 or a non-positive probability of an
// observed value make f the missing value (return code 0), so that the
// maximiser backs up.
//
// The parallel forms split the list of sample observations (ascending)
// into contiguous chunks, one per thread; each thread sums into its own
// slots, which are added in thread order, so a run at a given thread count
// gives the same result every time.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/interp/parse/esample.h"

struct est_frame_run_state;

// Estimation kinds (est.est_state) and the model codes of the fit context.
enum : int32_t { OLOGIT_KIND_PROBIT = 13, OLOGIT_KIND_LOGIT = 14 };
// The most outcome values a fit takes.
constexpr int OLOGIT_MAX_CATS = 50;
// The context's cell of the count of completely determined observations
// (fitted probability of their own value above 0.999999).
constexpr int OLOGIT_DETERMINED = 0;

// The outcome values of a fit in ascending order with their proportions
// (weighted frequencies over the total weight).
struct ologit_cat_table {
    double value[OLOGIT_MAX_CATS];
    double proportion[OLOGIT_MAX_CATS];
    int32_t count;
};

// The outcome table of an unweighted sample taken while it is marked: the
// marker hands the runs of each of its pieces to the piece's table (see
// ologit_mark_sink), the fit merges them.
struct ologit_premark {
    touse_run_sink sink{};
    bool active = false;
    int64_t first = 0, last = 0;
    int32_t marker = 0, y_var = 0;
    std::vector<ologit_cat_table> tabs;
    std::vector<double> totals;
    std::vector<char> full;  // the piece met a 51st value
};

// What a fit's evaluators and scores read (the context's model_data):
// the outcome table and, when the regressors are centred, the basis (the
// regressors' means, the cut points taking up their levels; null: raw).
struct ologit_model {
    const ologit_cat_table *tab = nullptr;
    const mlk_basis *basis = nullptr;
};

// The options and the outcome table of one run.
struct ologit_options {
    ologit_cat_table tab{};
    mlk_basis basis;
    ologit_model model;
    ologit_premark premark;
    bool logit = true;       // _ologit (else _oprobit)
    bool coef = true;
    bool table = false;
    bool odds_ratios = false;
    char score_text[6451] = "";
};

// The table of the fit a context belongs to.
inline const ologit_cat_table *ologit_table_of(const mlk_context *ctx)
{
    return static_cast<const ologit_model *>(ctx->model_data)->tab;
}

// The regressors' centring values of the fit, or null.
inline const double *ologit_means_of(const mlk_context *ctx)
{
    const mlk_basis *b = static_cast<const ologit_model *>(ctx->model_data)->basis;
    return b && b->centred() ? b->means.data() : nullptr;
}

// ---- evaluator -------------------------------------------------------------

// One observation's contribution: y its outcome, x its k regressors, off
// its offset (0 without), w its weight. lnf, g and H (row stride hs) are
// added to; *determined is raised by one when the probability of the
// observation's value exceeds 0.999999. lnf becomes the missing value
// when the probability cannot be had.
void ologit_lnf_obs(const mlk_context *ctx, const ologit_cat_table *tab, double y, const double *x, double off,
                    double w, const double *b, double *lnf, double *g, double *H, int64_t hs, int deriv,
                    int64_t *determined);
// The serial evaluator over the in range of the global syntax context.
// 0, the Break flag or 909.
int ologit_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);
// The parallel evaluator over the n observations of list (int64_t). 0, the
// Break flag, 503 (thread count outside 1 to processors) or 909.
int ologit_lnf_par(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n,
                   void *list);

// ---- scores and robust variance ------------------------------------------------

// The K scores of observation obs (xb, then each cut point; unweighted)
// into the K variables from first.
void ologit_scores_obs(int first, const mlk_context *ctx, int64_t obs, const double *b);
// The scores at (y, xb) into s[0..K-1]; k_x 0 gives s[0] = 0.
void ologit_scores_at(const mlk_context *ctx, const ologit_cat_table *tab, double y, double xb, const double *b,
                      double *s);
// Every sample observation serially (0 or the Break flag), or over a list
// in parallel (0, the Break flag, 503 or 909).
int ologit_scores(int first, const mlk_context *ctx, const double *b);
int ologit_scores_par(int first, const mlk_context *ctx, const double *b, int64_t n, const int64_t *list);
// The robust (cluster) variance from the score variables from first: H
// (the model variance, stride matsize) becomes it, e(V) and the e()
// entries of the variance are posted and the Wald test replaces the model
// test. 0 or a code.
int ologit_robust(const mlk_context *ctx, int first, int cluster_var, double *b, double *H);

// ---- fit and display ---------------------------------------------------------------

// The fit after the rules check: the tabulation, start values, the
// maximisation, scores, robust variance and the results. 0 or a code.
int ologit_fit(est_frame_run_state *run);
// The taker of the marking's runs that tabulates the outcome of an
// unweighted sample piece by piece for the fit (null with weights).
touse_run_sink *ologit_mark_sink(est_frame_run_state *run);
// The display of the current results: 430 when the fit did not converge
// (shown with the header's note), else the Break flag.
int ologit_display(bool coef, bool table, bool odds_ratios);
// The probability table of the outcome values.
int ologit_prob_table(const mlk_context *ctx, const ologit_cat_table *tab);

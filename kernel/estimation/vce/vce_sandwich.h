// The variance options of the kernel estimators and their robust
// (sandwich) variance: robust, cluster() and the score option, with the
// rule that sampling weights imply robust; the score variables; the
// sandwich V*M*V, where the meat M sums outer products of score-weighted
// covariate rows over observations or clusters, scaled by a small-sample
// factor; and the note under the coefficient table that tells how many
// clusters the standard errors were adjusted for.
#pragma once
#include <vector>
#include <cstdint>

struct syntax_ctx;

// One record per estimation, owned by the estimator: vce_opts_parse fills
// the request fields, the estimator (or vce_work_init) the rest.
struct vce_work {
    int32_t score_var = 0;       // the score variable (the score times the weight); 0: every score 1
    int32_t cluster_var = 0;
    int32_t absorb_var = 0;      // absorbed fixed effects
    int64_t absorb_groups = 0;   // their number; non-zero takes the cross-product route
    uint8_t absorb_nested = 0;   // the groups nest within the clusters
    uint8_t robust = 0;          // the robust variance is asked for
    uint8_t robust_min = 1;      // in: the shortest abbreviation of robust that vce_opts_parse takes
    uint8_t pweighted = 0;
    uint8_t has_score = 0;
    uint8_t hc2 = 0;             // the regression kernel's HC2 variance (not read here)
    int32_t first_var = 0;       // first of n_covariates consecutive variables; 0: context columns 1..
    uint32_t sample_var = 0;     // the sample marker, or with index_count the observation index
    int64_t index_count = 0;
    int32_t weight_var = 0;
    int32_t n_covariates = 0;    // without the constant
    int32_t n_params = 0;        // parameters in the residual degrees of freedom
    int32_t transform_first = 0, transform_end = 0;   // context columns that feed the transform
    char transform_name[129] = "";                    // matrix of the current class
    double n = 0;                // in: observations (or frequency total); out with clusters: clusters
    uint8_t constant = 0;        // the constant takes the last row and column of V
    uint8_t transform = 0;
    uint8_t regress_df = 0;      // times (N - 1)/(N - k) with clusters
    uint8_t hc3 = 0;             // the regression kernel's HC3 variance (not read here)
    uint8_t zero_factor = 0;
    uint8_t no_adjust = 0;
    uint64_t df_r = 0;           // out
    // Centred rows: V is the variance in centred coordinates (the slopes,
    // then the constant at the means) and centre[c] the mean of context
    // column c, taken from each value before it enters a covariate row (a
    // transform then maps the centred columns). The sandwich is formed
    // there and returned in the raw coordinates, the slopes' block as it
    // is, so that shifting a covariate by a constant moves no slope's
    // variance. nullptr: raw rows. With absorbed groups the rows are
    // centred at each group's means (by the cross-product engine) and
    // centre only gives the grand means of the way back. centre_lo
    // (or none) holds what each mean in centre misses of the exact one:
    // values are taken as (x - centre) - centre_lo.
    const double *centre = nullptr;
    const double *centre_lo = nullptr;
    // The likelihood fits' centring (n_covariates values, with a constant
    // only): the rows are x - covariate_centre and V is left in the basis of
    // the centred covariates, which the fit maps back itself; null for raw
    // rows.
    const double *covariate_centre = nullptr;
    // With centre and a constant, when set: receives the sandwich in the
    // centred coordinates (p x p, row-major) before it is mapped back.
    std::vector<double> *centred_out = nullptr;
};

// robust, cluster() and the score option (name score_name, abbreviated
// to at least score_min characters; 0: the estimator reads its own score
// option) of a parsed command. Sampling weights
// imply robust (the context's weights become analytic for the estimator);
// norobust with them gives 403. The score variable is made as a double of
// missing values. 0, 1 after Break, or a code.
int vce_opts_parse(syntax_ctx *ctx, vce_work *w, int score_min, const char *score_name);
// The score() option of multi-equation estimators: n new variables named
// by a list of n names or by a stub ("stub*": stub m, stub m+1, ...).
int score_opt_parse(int n, const char *text, int m);
// score_opt_parse with *first the first of the variables. Under by, the
// first group makes them and each later group fills the same variables
// for its own observations.
int score_opt_make(int n, const char *text, int m, int *first);
// With text: the variables of score_opt_parse, *first the first of them;
// without and with temps: n temporary doubles; else *first = 0.
int score_vars_make(int *first, bool temps, int n, const char *text, int m);
// The defaults for an estimator whose design is the standard-syntax context.
void vce_work_init(syntax_ctx *ctx, vce_work *w);
// V (p x p, row stride matsize, lower triangle read) becomes the robust
// variance (full, symmetric); X is a scratch vector of p doubles. With a
// centre V is read, and the model-based "VCE" stored, in centred
// coordinates. Posts
// e(vce), e(vcetype), e(clustvar), e(N_clust). 0 or a code; callers clear
// e() on failure.
int vce_robust_post(syntax_ctx *ctx, vce_work *w, double *V, double *X);
// Divides the score variable by the weight over the sample.
int vce_scores_unweight(vce_work *w);
// The cluster note "(Std. Err. adjusted for # clusters in name)",
// right-aligned to column 78; nothing without a cluster variable.
void vce_note_print();
// The small-sample factor of the sandwich for d units (clusters or
// observations), n0 observations on entry; also the residual degrees of
// freedom.
double vce_factor(const vce_work *w, double d, double n0, uint64_t *df_r);

// The passes over the observations that the linear-regression fits make
// once the coefficients are known: residual and total sums of squares, the
// residual sum of squares within absorbed groups, and the score variables
// of the robust variance (residuals, within-group residuals, HC2 and HC3
// scaled residuals). Each has a serial form and a parallel one that gives
// every thread one contiguous range (of an observation list, or of the
// group-ordered sample positions) and combines the threads' results in
// thread order, so that results do not depend on scheduling.
//
// Coefficients: b[0 .. k-1] the regressors, b[k] the constant when there is
// one. The reader takes y and the regressors from the design columns of the
// context (column 0 y), or, for the instrumental-variables fit, directly
// from the varlist's variables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct syntax_ctx;
struct vce_work;

struct reg_pass {
    const syntax_ctx *ctx;
    bool direct = false;        // read the varlist's variables instead of design columns
    const double *b = nullptr;
    int k = 0;                  // regressors, without the constant
    bool constant = false;
    int weight_var = 0;         // 0 unweighted
    bool fweight = false;       // the effective weight kind is fweight
    int marker_var = 0;         // the sample marker (or, absorbed, the index of positions)
    int64_t threshold = 100;    // minimum chunk of the parallel forms
    int64_t first = 1, last = 0; // the context's in range within the dataset
    // A fit in deviation form: the means of y (entry 0) and of the
    // regressors (1..k) about which residuals and leverages are formed, so
    // that shifting a column by a constant leaves them as they are. The
    // constant is then implied (b[k] is the mean of y less the means' part
    // of the slopes) and inv_n = 1/N is its leverage.
    // centre_lo (or none) holds what the means in centre miss of the exact
    // weighted means (a mean held in a double is off by up to half a unit
    // in its last place, which a column at 1e7 makes 1e-9): values are
    // taken as (x - centre) - centre_lo.
    const double *centre = nullptr;
    const double *centre_lo = nullptr;
    double inv_n = 0;
    // Plain columns (no design columns): each observation's cells are read
    // from its record by these offsets and storage types, y first.
    bool plain = false;
    std::vector<int64_t> off;
    std::vector<uint16_t> typ;
};

// A pass set up from the context, the sample marker and the weight of the
// sample marking.
reg_pass reg_pass_make(const syntax_ctx *ctx, const double *b, int k, bool constant, bool direct);

// The sample observations of a parallel pass in increasing order: listed,
// or (whole) every observation first .. first + n - 1.
struct reg_obs_list {
    std::vector<int64_t> obs;
    bool whole = false;
    int64_t first = 1, n = 0;
    int64_t size() const { return whole ? n : static_cast<int64_t>(obs.size()); }
    int64_t at(int64_t i) const { return whole ? first + i : obs[static_cast<size_t>(i)]; }
};

// The numbers of the sample observations in the context's in-range, in
// increasing order; their count.
int64_t reg_sample_obs_list(std::vector<int64_t> &list, int64_t first, int64_t last, int marker_var);
// The sample of the pass: the whole in-range without a list when the
// context's unweighted sample count covers it, else the listed
// observations. Their count.
int64_t reg_sample_obs(reg_obs_list &s, const reg_pass &p);
// Whether the partitioner grants a parallel run over n items at the pass's
// threshold.
bool reg_pass_parallel(const reg_pass &p, int64_t n);

// What the means in p.centre miss of the exact weighted means of columns
// 0..cols-1 (y, the regressors and, read directly, further varlist
// columns): lo[j] = sum of w (x_j - centre[j]) / sum of w, compensated.
// Serial over the range, or parallel over list (nullptr: serial). 0, 909
// or the Break code.
int reg_centre_residue(const reg_pass &p, const reg_obs_list *list, int cols, double *lo);
// Sum of w e^2 over the sample (compensated). Serial over the range with
// the sample test, or parallel over list. 0 or the Break code.
int reg_rss(const reg_pass &p, double *out);
int reg_rss_par(const reg_pass &p, const reg_obs_list &list, double *out);
// Writes e (times w when weighted) into score_var.
int reg_write_residuals(const reg_pass &p, int score_var);
int reg_write_residuals_par(const reg_pass &p, const reg_obs_list &list, int score_var);
// HC2 (hc2) or HC3 scores e / sqrt(1 - h) or e / (1 - h), h = x'Vx the
// leverage from the unscaled inverse V (row stride matsize, lower
// triangle), times w for weights other than fweights. With a centre only
// the slopes' block of V is read: h = 1/N + (x - xbar)' V (x - xbar). A leverage of one or
// more gives the score 0 and sets *lev_one.
int reg_hc_scores(const reg_pass &p, const double *V, bool hc2, int score_var, bool *lev_one);
int reg_hc_scores_par(const reg_pass &p, const reg_obs_list &list, const double *V, bool hc2,
                      int score_var, bool *lev_one);

// Absorbed layout: positions 1..N of the marker hold the sample's
// observation numbers, the groups of absorb_var contiguous.
// Sum of w (y - centre)^2 over the positions.
int reg_tss_about(const reg_pass &p, int64_t N, double centre, double *out);
// Residual sum of squares about each group's weighted mean residual.
int reg_absorb_rss(const reg_pass &p, int absorb_var, int64_t N, double *out);
// The within-group scores (sum_j (x_j - xbar_j) b_j) - (y - ybar), times w.
int reg_absorb_scores(const reg_pass &p, int absorb_var, int score_var, int64_t N);

// The serial kernels of the position loops, over [from, to); poll only for
// thread 0.
int reg_tss_slice(const reg_pass &p, int64_t from, int64_t to, double centre, int thread, double *out);
int reg_absorb_rss_slice(const reg_pass &p, int absorb_var, int64_t N, int64_t from, int64_t to, int thread,
                         double *out);
int reg_absorb_scores_slice(const reg_pass &p, int absorb_var, int score_var, int64_t N, int64_t from,
                            int64_t to, int thread, double *xbar);

// Cox proportional-hazards regression: the work state of one fit and the
// routines that every Cox kernel shares.
//
// The set-up copies the estimation sample into the state once: for each
// sample observation i = 0..N-1 its exit and entry times, failure kind,
// weight, covariates, time-varying covariates, offset, frailty group and
// strata keys. The kernels then walk the record order: every sample
// observation contributes an entry record and an exit record, 2N records
// at positions 1..2N, stored as i + 1 for an entry and -(i + 1) for an
// exit. After the sort the order is ascending by strata, record time,
// record kind (1 failure, 2 entry, 3 censoring) and sample index, so at one
// time the failures see the subjects censored then and not the subjects
// entering then.
//
// The kernels reach the state through cox_current, set by the command for
// the length of one fit; no Cox routine runs inside another.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/interp/core/neumaier.h"

enum : uint8_t { COX_FAIL = 1, COX_ENTRY = 2, COX_CENSOR = 3 };
enum : int { COX_BRESLOW = 1, COX_EFRON = 2, COX_EXACTM = 3, COX_EXACTP = 4 };

// One sort key over the sample: numbers (missing values sort last as large
// numbers) or texts, compared byte by byte as unsigned characters whatever
// their storage (fixed-length or long strings alike).
struct cox_key_col {
    bool is_str = false;
    std::vector<double> num;
    std::vector<std::string> str;
};

struct cox_state {
    // The sample, indexed 0..n_obs-1.
    int64_t n_obs = 0;
    std::vector<int64_t> obs;         // dataset observation (1-based) of each sample index
    std::vector<double> t_exit;       // exit time
    std::vector<double> t_entry;      // entry time; empty without t0() or id()
    std::vector<uint8_t> exit_kind;   // COX_FAIL or COX_CENSOR
    std::vector<double> w;            // weights; empty when unweighted
    int p = 0;                        // covariate columns
    std::vector<double> x;            // n_obs x p, row-major
    int n_tvc = 0;                    // time-varying covariates
    std::vector<double> z;            // n_obs x n_tvc, row-major
    std::vector<double> texp;         // texp() at each failure; empty: the time itself
    std::vector<double> offset;       // empty without offset()
    int n_groups = 0;                 // frailty groups (gamma penalty), 0 without theta()
    std::vector<int32_t> group;       // frailty group 1..n_groups of each sample index
    double theta = 0;
    std::vector<cox_key_col> strata;  // strata keys
    std::vector<cox_key_col> id;      // subject identifier (one key) under id()/tvid()
    int ties = COX_BRESLOW;

    // The record order, positions 1..2N at order[0..2N-1].
    std::vector<int64_t> order;

    // The record list (risk set or tie group of a kernel): links over sample
    // indices + 1, 0 ending the list.
    std::vector<int64_t> list_next, list_prev;
    int64_t list_head = 0;
    std::vector<double> exact_work;   // the subset-sum recursions' arrays

    uint8_t fast_sums = 0;   // the evaluator adds plainly (else compensated)
    uint8_t ties_found = 0;  // some failure time is shared by two or more failures

    int k() const { return p + n_tvc + n_groups; }
    int64_t n_recs() const { return 2 * n_obs; }
};

extern cox_state *cox_current;

// A record: the sample index and whether it is the exit record.
struct cox_rec {
    int64_t i;
    bool exit;
};

inline cox_rec cox_rec_at(const cox_state *st, int64_t pos)
{
    const int64_t v = st->order[static_cast<size_t>(pos - 1)];
    return v < 0 ? cox_rec{-v - 1, true} : cox_rec{v - 1, false};
}
inline uint8_t cox_rec_kind(const cox_state *st, cox_rec r)
{
    return r.exit ? st->exit_kind[static_cast<size_t>(r.i)] : static_cast<uint8_t>(COX_ENTRY);
}
// The time of a record: the exit time, or the entry time (0 without one).
inline double cox_rec_time(const cox_state *st, cox_rec r)
{
    if (r.exit) return st->t_exit[static_cast<size_t>(r.i)];
    return st->t_entry.empty() ? 0.0 : st->t_entry[static_cast<size_t>(r.i)];
}
// The multiplier of the time-varying covariates at a failure record: texp()
// when given, else the record's time.
inline double cox_rec_factor(const cox_state *st, cox_rec r)
{
    if (!st->texp.empty()) return st->texp[static_cast<size_t>(r.i)];
    return cox_rec_time(st, r);
}

// Compares two sample indices over key columns: -1, 0 or 1.
int cox_keys_compare(const std::vector<cox_key_col> &keys, int64_t a, int64_t b);
// True when position pos starts a stratum: position 1, or a change of the
// strata keys from the record at pos - 1.
bool cox_stratum_starts(const cox_state *st, int64_t pos);

// The record list over sample indices (1-based in the links).
void cox_list_reset(cox_state *st);
void cox_list_push(cox_state *st, int64_t i1);
void cox_list_unlink(cox_state *st, int64_t i1);

// One compensated addition: sum += x with its rounding error kept.
inline void cox_sum_add(neumaier_sum *s, double x) { s->add(x); }

// The record order: positions 1..N the entry records and N+1..2N the exit
// records, in sample order (no sort yet).
void cox_records_init(cox_state *st);
// Sorts positions lo..hi of the record order by strata, time, kind and
// sample index, after a shuffle drawn from the sort generator. Without
// entry times the entry records of a stratum sort before all its exit
// records, even one at a time of 0 or below. 0, or 1 after a Break (the
// order is then only partly sorted).
int cox_sort_records(cox_state *st, int64_t lo, int64_t hi);
// The record sort proper (no shuffle): a quicksort that recurses into the
// smaller part and loops on the larger, so its depth is logarithmic.
int cox_qsort(cox_state *st, int64_t lo, int64_t hi);
// Entry times implied by the subject identifier: a subject's first record
// (by exit time, within its stratum) enters at 0, each later one at the
// previous record's exit time. 498 after "implied t0() >= " and timevar
// when a subject's exit times do not increase (or its first is not above
// 0); 0, or 1 after a Break. The sort generator moves as a shuffle of the
// n entry records (n div 2 swaps) moves it.
int cox_implied_t0(cox_state *st, const char *timevar);

// The evaluator of the maximiser over cox_current: f = minus the log
// partial likelihood (Breslow or Efron ties, with the gamma frailty penalty
// when n_groups > 0), g and H its gradient and Hessian (row stride
// matsize) with deriv. A risk that overflows (a predictor above about 709)
// or a risk set whose sum is not positive gives f ".". 0 or 1 (Break).
int cox_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv);
// The same with an explicit state and row stride, for the kernels' callers
// that are not the maximiser.
int cox_lnf_state(cox_state *st, const double *b, double *f, double *g, double *H, int64_t stride, int deriv);

// The covariate vector of sample index i at time factor gamma into x
// (covariates, time-varying covariates times gamma, frailty-group
// indicators); returns the linear predictor, offset included.
double cox_obs_x(const cox_state *st, int64_t i, double gamma, const double *b, double *x);
// *r = w exp(eta); false (a missing risk) when the exponential overflows.
bool cox_risk(double w, double eta, double *r);

// The exact partial likelihood of a set of m >= 2 tied failures. The record
// list holds the risk set (failures included, most recent entry first). The
// subset sums over the first n members: B_m, the sum over every m-subset of
// the product of the members' risks exp(eta) (no weights, time factor 0),
// and its derivatives D1_m(a) in coefficient a and D2_m(a, c). x is k
// doubles of work space. *out is "." when a member's risk overflows.
// 0, 1 after a Break, or 9377 / 9378 / 9379 when the list ends before n
// members.
int cox_subset_sum(cox_state *st, int64_t n, int64_t m, const double *b, double *x, double *out);
int cox_subset_sum_d1(cox_state *st, int64_t n, int64_t m, const double *b, double *x, int a, double *out);
int cox_subset_sum_d2(cox_state *st, int64_t n, int64_t m, const double *b, double *x, int a, int c, double *out);
// Adds the set's term eta sum - log B_m to loglik and, with deriv, the
// derivatives of minus it to g and to hl (the lower triangle of the Hessian
// of f, row i at i(i+1)/2); xsum is the failures' covariate sum. A risk set
// no larger than the set adds nothing. B not positive or missing sets
// *missing. 0, 1 or a recursion's code. The caller takes the failures out
// of the sums and the list.
int cox_ties_exactp(cox_state *st, int64_t m, const double *b, int deriv, double etasum, const double *xsum,
                    neumaier_sum *loglik, double *g, double *hl, bool *missing);

// The nodes and weights of the 15-point Gauss-Laguerre rule.
const double *cox_laguerre15_nodes();
const double *cox_laguerre15_weights();
// The exact marginal likelihood of the failures at record positions
// first .. next-1 against the survivors' risk sum S (the failures already
// taken out): L = int_0^inf e^-t prod_j (1 - exp(-t r_j / S))^w_j dt by the
// 15-point rule, its derivative in coefficient a (s1a the survivors' first
// moment) and its second derivative in a and c (s2ac their second moment).
// *out is "." when a failure's risk overflows. 0 or 1 after a Break.
int cox_marginal_integral(cox_state *st, int64_t first, int64_t next, const double *b, double *x, double S,
                          double *out);
int cox_marginal_integral_d1(cox_state *st, int64_t first, int64_t next, const double *b, double *x, int a,
                             double s1a, double S, double *out);
int cox_marginal_integral_d2(cox_state *st, int64_t first, int64_t next, const double *b, double *x, int a, int c,
                             double s1a, double s1c, double s2ac, double S, double *out);
// Adds log L to loglik and, with deriv, the derivatives of -log L to g and
// hl; s1 and s2 (lower triangle) are the survivors' moments. No survivor
// (S <= 0) adds nothing; an L that is not positive (underflowed) or missing
// sets *missing. 0 or 1 after a Break.
int cox_ties_exactm(cox_state *st, int64_t first, int64_t next, const double *b, int deriv, double S,
                    const double *s1, const double *s2, neumaier_sum *loglik, double *g, double *hl, bool *missing);

// After a fit, at coefficients b (the post-estimation passes). Results are
// per sample index; a missing value is ".". A missing risk (a predictor
// above about 709) makes every value that depends on it missing.
constexpr double COX_MISSING_VALUE = 0x1p1023;
// The weighted risk score w exp(xb) of every sample index, without the
// time-varying terms.
void cox_risk_scores(const cox_state *st, const double *b, std::vector<double> *r);
// The baseline survivor function, hazard contributions and cumulative
// hazard; a null output is not computed. testb solves single failures by
// bisection too. 0 or 1 (Break).
int cox_baseline(cox_state *st, const double *b, std::vector<double> *surv, std::vector<double> *hc,
                 std::vector<double> *chaz, bool testb);
// Martingale residuals (per observation, weights divided out). 0 or 1.
int cox_mgale(cox_state *st, const double *b, std::vector<double> *m);
// Efficient score residuals (weighted; n_obs x m, m = p + n_tvc) and
// Schoenfeld residuals (n_obs x m, 0 for observations that did not fail),
// in the Breslow or the Efron form by st->ties; a null output is not
// computed. 0 or 1.
int cox_residuals(cox_state *st, const double *b, std::vector<double> *esr, std::vector<double> *sch);

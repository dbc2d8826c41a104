// The variance of a fit in the coordinates of its centred covariates,
// kept beside e(V) for what is formed after the fit from the variance.
//
// A fit whose covariates are centred about the sample means (x - m, the
// constant taking up the levels) knows its variance Vc in those
// coordinates; e(V) is then A Vc A' for the map A to the raw coefficients.
// A quadratic form x V x' of a raw design row x (the leverage, the
// standard error of the prediction) cancels the terms of the means'
// squares when a covariate lies far from zero: at 1e9 nothing of it is
// left. Formed as u Vc u' with u = x A (x less the means, times its
// constant), it keeps its digits whatever the shift.
//
// The map is kept as the matrix P of u = P x, built from the identity by
// the steps that took Vc to e(V), each V <- F V F' making P <- P F'. With
// the coefficients c in the centred coordinates (e(b) = A c) the linear
// prediction is u c', so that the residuals of the studentized statistics
// keep their digits as well. The fit posts Vc, P and c after e(b) and e(V)
// with a fingerprint of both; a later change of either (a repost) leaves
// the fingerprint behind, and the predictions then use e(b) and e(V) as
// they are.
#pragma once
#include <cstdint>
#include <vector>

struct est_centring {
    int32_t k = 0;
    std::vector<double> Vc;        // k x k, row-major
    std::vector<double> hi, lo;    // P = hi + lo, k x k row-major
    std::vector<double> coef;      // k, or empty: the coefficients in the centred coordinates
};

// Vc (k x k, row stride stride) copied and P = I. 0, or 909.
int est_centring_begin(est_centring *c, const double *Vc, int32_t k, int64_t stride);
// The step V <- A V A' with A = I + (by_hi + by_lo) e_to e_from', by which
// a raw coefficient b_to takes up by times the centred coefficient c_from
// (the constant, less a covariate's mean times its slope). No index may be
// both a `to` and a `from` of the steps taken together.
void est_centring_term(est_centring *c, int32_t to, int32_t from, double by_hi, double by_lo);
// The step of reg_hascons_fold (its arguments): the constant (index k - 1)
// moves to column col as 1/value of it, less coef_i/value on column i.
void est_centring_fold(est_centring *c, int32_t col, double value, const double *coef);
// The coefficients in the centred coordinates (k values). 0, or 909.
int est_centring_coef(est_centring *c, const double *coef);
// Stores Vc, P (its non-zero entries) and the coefficients beside the
// current "VCE" and "_b" with their fingerprint; nothing when those are
// not of order k or memory is short (the predictions then use e(V) as it
// is). 0, or 950.
int est_centring_post(const est_centring *c);

// The centring of a fit with a constant whose design was inverted about
// the means of "mns" (the sums of the k design columns, N at the
// constant's index cons): G (k x k, row stride gstride) is that inverse,
// whose constant's row and column are those of the raw design; S the
// p x p covariance by which e(V) scales G in each pair of equations (null:
// one equation, e(V) the unscaled G). Vc is S times G's block of the
// covariates with 1/N for the constant, and P takes each column less its
// mean times the constant's. Posted after "VCE" and "_b" (est_centring_post);
// nothing when "mns" does not fit or a value is missing. 0, 909 or 950.
int est_centring_post_about_means(int32_t p, int32_t k, int32_t cons, const double *G, int64_t gstride,
                                  const double *S);

// The fingerprint of the leading k x k block of V (row stride stride) and
// of b (k values: the rows of "_b" one after another).
void est_centring_fingerprint(const double *V, int32_t k, int64_t stride, const double *b, double out[2]);

// The posted centring of the current results, when it belongs to the
// "VCE" given (its leading k x k block, row stride stride, k the columns
// of "VCE") and to the current "_b": Vc (k x k), the non-zero entries of P
// by rows and the centred coefficients (empty when the fit posted none).
// False when there is none, it belongs to other results, or memory is
// short (*failed then set).
struct est_centring_view {
    int32_t k = 0;
    std::vector<double> Vc;
    std::vector<int32_t> row_start;   // k + 1 offsets into col/val_hi/val_lo
    std::vector<int32_t> col;
    std::vector<double> val_hi, val_lo;
    std::vector<double> coef;
};
bool est_centring_load(const double *V, int32_t k, int64_t stride, est_centring_view *out, bool *failed);

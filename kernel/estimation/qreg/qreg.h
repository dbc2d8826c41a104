// Linear quantile regression: _qreg finds coefficients b minimising the
// sum of w_i * rho_q(y_i - x_i'b), rho_q(r) = q r for r >= 0 and (q - 1) r
// for r < 0, by a simplex-type method over basic solutions (k observations
// fitted exactly). The basis is held as an LU factorisation over a column
// order; each iteration removes the basis observation whose dual value is
// furthest outside its bounds and brings in the observation at the
// weighted median of the break points along the new direction.
//
// Per-observation state lives in temporary dataset variables (residual,
// sign, direction and a work list), so that beyond the matsize-sized
// arrays the fit needs only the sample list and the line search's
// candidate set (ratio, slope and observation of each slot, and the
// tournament tree over the slots).
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/matrix/xpx/xpx_fetch.h"

struct syntax_ctx;

// The fit context's fields as _qreg uses them.
enum : int {
    QREG_Q = 4,           // est_values: the quantile
    QREG_ACCURACY = 5,    // the tolerance of the method
    QREG_OBJECTIVE = 6,   // the current sum of weighted deviations
};

// Everything one fit owns. Arrays are 1-based with matsize + 1 elements;
// the basis matrix has matsize x matsize elements, row i (1-based) at
// (i - 1) * matsize, columns 1-based at offset column - 1.
struct qreg_fit_state {
    mlk_context *ctx = nullptr;
    syntax_ctx *syn = nullptr;
    int ms = 0;                 // matsize
    int k = 0;                  // design columns (covariates, then the constant)
    int kb = 0;                 // basis rows (design columns not omitted)
    std::vector<uint8_t> omitted; // per design column (1-based): base or omitted
    int m = 0;                  // covariates
    bool cons = true;
    bool weighted = false;
    double q = 0.5;
    double accuracy = 1e-10;
    std::vector<double> B;       // basis factors
    std::vector<double> work;    // right-hand sides
    std::vector<double> b;       // coefficients, design numbering
    std::vector<double> g;       // sum vector
    std::vector<int64_t> bobs;   // observation of each basis row
    std::vector<int32_t> order;  // design column pivoted in each basis row
    std::vector<double> dual;    // dual values, then the direction
    // Per covariate (1-based), the value taken off it throughout the fit
    // with a constant, so that the factors and residuals keep their digits
    // for covariates far from zero; b and g are then those of the shifted
    // covariates until qreg_unshift gives the ones of the data. Empty: none.
    std::vector<double> centre;
    // temporary variables
    int v_resid = 0, v_sign = 0, v_dir = 0, v_list = 0;
    xpx_reader rd;               // y, the covariates, the marker and the weight
    double &el(int i, int c) { return B[static_cast<size_t>(i - 1) * static_cast<size_t>(ms) + static_cast<size_t>(c - 1)]; }
    double el(int i, int c) const { return B[static_cast<size_t>(i - 1) * static_cast<size_t>(ms) + static_cast<size_t>(c - 1)]; }
};

// The design row of an observation: x[1..k] (the constant 1 last), y and
// the weight (1 unweighted). False when it is not in the sample.
bool qreg_obs(const qreg_fit_state &f, int64_t obs, double *x, double *y, double *w);
// Takes the sample means of the covariates off them for the rest of the fit
// (with a constant only). 0 or the Break code.
int qreg_centre(qreg_fit_state &f);
// The coefficients and sums of the data's covariates from those of the
// shifted ones (1-based, k elements); either output may be null.
void qreg_unshift(const qreg_fit_state &f, double *b, double *g);

// Sets up, fits and posts. 0 or a positive code.
int qreg_fit(mlk_context *ctx);
// The first basic solution through up to five tries of growing accuracy.
int qreg_initial(qreg_fit_state &f);
int qreg_basic_solution(qreg_fit_state &f);
// Factorises basis rows first_row .. kb, choosing observations (choose 1)
// or reusing the recorded ones. -1 when no basis can be completed, else
// the last observation used.
int64_t qreg_factor(qreg_fit_state &f, int first_row, int choose);
// B x = c when the first m rows of c are 0 (m = 0: a full solve); x in
// design numbering.
void qreg_solve(const qreg_fit_state &f, int m, double *x, const double *c);
// B' d = g; d in basis-row numbering.
void qreg_solve_transposed(const qreg_fit_state &f, double *d, const double *g);
// The numbers of the observations in range whose marker is not 0; their
// count.
int64_t qreg_sample_list(const qreg_fit_state &f, int64_t *out);
// The pivot search over the candidate ratios a[1..n]: the position of the
// largest element above x, the first one when several share the maximum.
// qreg_argmax_slice scans positions from..to (both inclusive) and gives -1
// when none of them exceeds x (so also when from > to). qreg_argmax_merge
// combines per-thread answers in thread order: a slot replaces the choice
// so far only when it is not -1 and its element is strictly larger, which
// gives the serial scan's position. qreg_argmax runs the scan on several
// threads above MIN_QUANT1b; -1 none, -909 when the per-thread slots cannot
// be had.
int64_t qreg_argmax_slice(const double *a, int64_t from, int64_t to, double x);
int64_t qreg_argmax_merge(const double *a, const int64_t *slots, int32_t nslots);
int64_t qreg_argmax(const double *a, int64_t n, double x);
// The candidate set of the line search as a tournament tree over its slots:
// every node holds the slot of the largest ratio below it, the lower slot
// when two are equal, so the root is the slot the serial scan
// (qreg_argmax_slice over 1..n) finds, in O(log n) per change instead of a
// scan of the whole set per search. The set grows at its end without
// touching the tree; qreg_tree_top brings the appended slots in first.
// Slot 0 marks an empty node.
struct qreg_ratio_tree {
    const double *a = nullptr;   // the ratios, 1-based
    int64_t leaves = 0;          // a power of two, at least the capacity
    int64_t built = 0;           // slots 1..built are in the tree
    int64_t high = 0;            // the most slots in the tree since the last clear
    std::vector<int64_t> node;   // node[1] the root; slot j's leaf at leaves + j - 1
};
// Room for capacity slots of the ratios a; 909 when it cannot be had.
int qreg_tree_open(qreg_ratio_tree &t, const double *a, int64_t capacity);
// Empties the tree, in time proportional to the slots it held.
void qreg_tree_clear(qreg_ratio_tree &t);
// The slot of the largest ratio above x among slots 1..n (n the set's
// size now, at least the slots already in the tree), the first one when
// several share it; -1 when none is above x.
int64_t qreg_tree_top(qreg_ratio_tree &t, int64_t n, double x);
// Slot j's ratio has changed.
void qreg_tree_update(qreg_ratio_tree &t, int64_t j);
// The set loses its last slot n (after slot j < n took its ratio, or n
// itself was removed).
void qreg_tree_drop_last(qreg_ratio_tree &t, int64_t n);
// The iterations with their log. 0, 1 (Break while printing), the Break
// code or 909.
int qreg_lp_iterate(qreg_fit_state &f);
// r(), the legacy results, "_b", "mns", "colnames" and "regress".
int qreg_post(qreg_fit_state &f);

// The cross-product engine: sums over the estimation sample of a parsed
// command, taken over the design columns of its syntax context (plain
// variables, factor levels, interaction cells, operated variables).
//
//   X'w    weighted column sums (matrix vecaccum, mlvecsum, the matrix
//          language's vector sums)
//   X'WX   the weighted cross-product matrix with the constant (matrix
//          accum and the correlation-style commands), optionally of the
//          columns centred at their weighted means (deviations), at the
//          means of the groups of an absorbed variable (absorb()), or the
//          middle matrix of a robust variance with absorbed groups (the
//          score path, by observation or by cluster)
//   X'DX   the Hessian-type sum of mlmatsum with one equation
//   X1'DX2 the off-diagonal block of mlmatsum with two equations
//
// A factor block (a factor variable, or an interaction of factors with at
// most continuous members beside them) has at most one non-zero level
// column at any observation, so the kernels touch one element per pair of
// blocks and observation, never a whole level column.
//
// Every entry takes a zero-filled xaccum_opts that the caller has set up,
// a column list (syn_column_list) and a plan (xaccum_plan_create) holding
// the work arrays; syn_accum_xx and syn_accum_vecsum_kavu make and free
// their own. Results are written into caller arrays (row stride matsize
// unless said otherwise). Every entry returns 0, a return code, or the
// Break code.
//
// Sums split over observations on several threads add the threads' partial
// results in thread order, so they are the same on every run with the same
// processors setting and differ between thread counts only in the last
// bits; sums split over result rows (more columns than vxvarpar) are those
// of one thread exactly.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xaccum/xaccum_opts.h"

struct syntax_ctx;
struct fvcol_list;
struct fvlist;

// The work area of one accumulation: one zero-filled block holding the
// result blocks and six column vectors of m doubles (m = level count +
// dense count + constant + second constant), and the separately allocated
// sample list and weights.
//
// Without a split: block_a is the packed lower triangle over the dense
// columns (g(g+1)/2 doubles, g = dense count + constant; the kernels use
// its first D(D+1)/2), block_b the cross block (a row of L level entries
// per dense column), block_d the packed lower triangle over the L level
// columns. With a split (two equations): block_a is D1 x D2, block_b
// D1 x L2, block_c D2 x L1 and block_d L1 x L2, all by rows.
struct xaccum_plan {
    double *block_a, *block_b, *block_c, *block_d;
    double *values;             // the current observation's column values (serial scratch)
    double *comps;              // compensation terms of compensated sums
    double *level_sums;         // weighted sums (or means) of the level columns
    double *dense_sums;         // weighted sums (or means) of the dense columns
    double *saved_level_sums;   // grand means of the score path
    double *saved_dense_sums;
    int64_t *sample;            // observation numbers of the sample, N + 1 entries
    double *weights;            // one per listed observation; null: every weight 1
    double *saved_weights;      // the accumulation's weights when score weights replace them
    int64_t n;                  // positions of the sample list
    int64_t size_a, size_b, size_c, size_d;   // doubles of each block (0: absent)
    int32_t m;
    uint8_t with_blocks;
    uint8_t caller_sample;      // the sample list and weights belong to the caller
};

// The engine's process-wide state: the column-value routine of the current
// call, installed before any region starts and read by every thread.
struct xaccum_state {
    double (*value)(const syntax_ctx *ctx, int j, int64_t obs);
};
extern xaccum_state xacc;

// ---- entries ---------------------------------------------------------------------------

// The cross-product matrix of the context's columns: (n+1) x (n+1), index
// 0 the constant, element (0,0) the sum of weights, (0, j+1) the weighted
// sum of column j. mins and maxs (n+1 floats each) receive each column's
// least and greatest value when opts->show_means is set (else null). The
// absorbed-group count goes to opts->k_absorb. 0, 459, 909 or the Break code.
int syn_accum_xx(syntax_ctx *ctx, xaccum_opts *opts, double *result, float *mins, float *maxs);
int syn_accum_xx_worker(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result,
                        float *mins, float *maxs);
// matrix vecaccum: column 0 is y; entry j-1 the weighted sum of y times
// column j, entry n-1 that of y when opts->constant is set.
int syn_accum_matrix(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);
// mlvecsum: entry j the weighted sum of the context's expression times
// column j, entry n (with the constant) the weighted sum of the expression.
// A missing value leaves opts->missing_found set and returns 0.
int syn_vecsum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);
// mlmatsum with one equation: the square X'DX of order n (+1 with the
// constant, placed last), D the weight times the expression.
int syn_matsum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);
// mlmatsum with two equations: the block X1'DX2, rows the first split
// columns then the first constant, columns the others then the second.
int syn_matsum_xy(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);
// The matrix-language forms: the caller's sample list (n observation
// numbers) and weights (null: 1), row stride the result's own order.
int syn_accum_vecsum_kavu(syntax_ctx *ctx, xaccum_opts *opts, const int64_t *sample, int64_t n,
                          const double *weights, bool skip_missing, double *result);
int syn_matsum_sq_kavu(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                       const int64_t *sample, int64_t n, const double *weights, bool skip_missing, double *result);
int syn_matsum_kavu(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, const int64_t *sample,
                    int64_t n, const double *weights, bool skip_missing, double *result);

// ---- the plan ----------------------------------------------------------------------------

// A zeroed plan for list (with_blocks: the result blocks of a matrix sum),
// or null when opts or list is null, or the size cannot be had (it is
// computed in 64 bits and refused rather than wrapped).
xaccum_plan *xaccum_plan_create(const xaccum_opts *opts, const fvcol_list *list, int with_blocks);
// Frees the sample list, weights and saved weights (not a caller's), then
// the plan; null does nothing.
void xaccum_plan_free(xaccum_plan *plan);
// The doubles a plan for these counts needs, or -1 when the count does not
// fit in 64 bits.
int64_t xaccum_plan_doubles(const xaccum_opts *opts, const fvcol_list *list, int with_blocks);

// ---- result matrices -------------------------------------------------------------------

// Clears rows 0..k-1 of a square matrix, columns 0..i of row i.
void xaccum_zero_lower(double *m, int64_t k, int64_t stride);
void xaccum_zero_block(double *m, int64_t rows, int64_t cols, int64_t stride);
// Copies the lower triangle of the leading k x k part into the upper.
void xaccum_fill_upper(double *m, int64_t k, int64_t stride);
// Clears the entries of omitted design columns (skipping the first skip
// columns) in a vector of k entries.
void fvlist_zero_omitted_vec(const fvlist *fv, int skip_first, double *v, int64_t k);
// Clears the rows and columns of omitted design columns in a square result
// of order k and their entries in the constant's row (row k-1 when
// constant is set).
void fvlist_zero_omitted_sq(const fvlist *fv, double *v, bool constant, int64_t k, int64_t stride);
// Clears row_len entries of the rows of omitted first-block columns
// (design columns 0..k1-1) and col_len entries of the columns of omitted
// second-block columns (design columns k1..k1+k2-1).
void fvlist_zero_omitted_block(const fvlist *fv, double *m, int k1, int64_t row_len, int k2, int64_t col_len,
                               int64_t stride);
// j + 1 + counts[0] + ... + counts[i-1].
int64_t xaccum_packed_offset(const int32_t *counts, int i, int j);

// The column sums of the plan written into a result, the level sums in
// block order and the dense sums in list order: a vector (positions
// shifted down by skip; the total at total_at when it is not negative),
// column 0 of the general worker's matrix (the total at (0,0)), the
// constant's row of a square sum (row `row`, the total on its diagonal),
// or the constants' row and column of a two-block sum (row first_cols
// holds the second-block sums when the first block has the constant,
// column second_cols the first-block sums when the second has one, the
// total where they meet).
void xaccum_put_vector(const xaccum_opts *opts, const fvcol_list *list, const xaccum_plan *plan, double *v,
                       int skip, int64_t total_at, double total);
void xaccum_put_first_col(const xaccum_opts *opts, const fvcol_list *list, const xaccum_plan *plan, double *m,
                          int64_t stride);
void xaccum_put_const_row(const xaccum_opts *opts, const fvcol_list *list, const xaccum_plan *plan, double *m,
                          int64_t row, int64_t stride, double total);
void xaccum_put_const_block(const xaccum_opts *opts, const fvcol_list *list, const xaccum_plan *plan, double *m,
                            int64_t first_cols, int64_t second_cols, int64_t stride, double total);

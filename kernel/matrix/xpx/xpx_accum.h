// Cross-product accumulation: the matrix of sums and cross products of a
// command's varlist over its estimation sample, with the constant at index
// 0, that correlate, matrix accum, the regressions, manova and the factor
// command share. xpx_accum marks the sample, expands the varlist, checks
// the matrix size and the number of observations around the dispatcher,
// and prints the "(obs=" line and, on request, a table of means, standard
// deviations, minima and maxima. The dispatcher hands lists with operators
// or an absorbed variable to the cross-product engine, the rest to the
// plain kernels (xpx_kernels.h).
//
// The result is a dense array of row stride matsize: (0,0) N (the count,
// or the weight total for frequency, probability and importance weights;
// analytic weights are scaled to mean 1), (0,i) = (i,0) the weighted sum of
// column i, (i,j) the weighted cross product of columns i and j, or of
// their deviations from the means.
#pragma once

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xaccum/xaccum_opts.h"

// Allocates the minimum and maximum vectors (matsize floats each) and runs
// xpx_accum_run. 0, 2000 (N too small; the matrix is as accumulated), 909,
// 908, 1400, 1 after Break, or the code of the marker, the expansion or the
// kernels.
int xpx_accum(syntax_ctx *ctx, xaccum_opts *opts, double *out);
int xpx_accum_run(syntax_ctx *ctx, xaccum_opts *opts, double *out, float *mins, float *maxs);
// Chooses the engine or the plain kernels and accumulates; callable
// without xpx_accum_run when the caller marked the sample itself and owns
// the two vectors. 908 when the columns do not fit below reserve_rows.
int xpx_accum_dispatch(syntax_ctx *ctx, xaccum_opts *opts, double *out, float *mins, float *maxs);
// "(sum of wgt is " total ")" in the text style.
void print_sum_of_wgt(double total);
// The covariance or correlation matrix of the global context's varlist
// (reuse_marker 1, the "(obs=" line): row 0 the means (centre) or zeros,
// rows 1..k the covariances with divisor N - 1, or unless cov_only the
// correlations with the standard deviations on the diagonal.
int xpx_corr_matrix(double *out, bool show_means, bool use_formats, bool centre, bool cov_only);

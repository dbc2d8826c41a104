// The entries of the cross-product engine that matrix accum and matrix
// vecaccum hand their work to: sums over factor-variable design columns,
// time-series operated columns and absorbed groups. The engine is not in
// the kernel yet; until it is, each entry answers as an unrecognized
// command (199) and the plain kernels keep the plain lists.
#pragma once
#include <cstdint>

#include "kernel/matrix/xaccum_opts.h"

struct syntax_ctx;
struct fvcol_list;

// The engine's work buffers for one accumulation (opaque to its callers).
struct xaccum_plan;

// The cross-product matrix X'X with the constant at index 0 into result
// (row stride matsize, indexes 0..k), minima and maxima into mins and maxs
// (k + 1 floats each, null without opts->show_means); the absorbed-group
// count into opts->k_absorb. 0 or a return code.
int syn_accum_xx(syntax_ctx *ctx, xaccum_opts *opts, double *result, float *mins, float *maxs);

// The row vector y'X of matrix vecaccum: column 0 of the list is y; entry
// j-1 the weighted sum of y times column j, the last entry that of y when
// opts->constant is set. The weight total into opts->sum_w, the sample
// count into ctx->obs_count. 0 or a return code.
int syn_accum_matrix(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);

// A plan for list (with_blocks: the block arrays of a matrix sum), or null
// when memory is refused; xaccum_plan_free releases it (null allowed).
xaccum_plan *xaccum_plan_create(const xaccum_opts *opts, const fvcol_list *list, int with_blocks);
void xaccum_plan_free(xaccum_plan *plan);

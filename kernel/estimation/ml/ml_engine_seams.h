// What the evaluator sums need from the cross-product engine for equations
// with factor variables: the sums over design columns by factor blocks and
// the column-value routine the engine reads through. The engine is not in
// the kernel yet; until it is, each sum answers as an unrecognized command
// (199), and equations without factor variables take the sums' own loops.
#pragma once
#include <cstdint>

#include "kernel/matrix/xaccum_engine_seams.h"

struct syntax_ctx;
struct fvcol_list;

// The routine through which the engine reads column j at an observation.
struct xaccum_state {
    double (*value)(const syntax_ctx *ctx, int j, int64_t obs);
};
extern xaccum_state xacc;

// mlvecsum: entry j the weighted sum of the context's expression times
// column j, the last entry (with the constant) the weighted sum of the
// expression; a missing value leaves opts->missing_found set.
int syn_vecsum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);
// mlmatsum with one equation: the square X'DX (the constant last).
int syn_matsum(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);
// mlmatsum with two equations: the block X1'DX2.
int syn_matsum_xy(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, double *result);

// Storing the results of the evaluator sums as global matrices with the
// equations' columns as stripes, and the missing-value mark: element [1,1]
// and the global scalar scalarname set to ".".
#pragma once
#include <cstdint>

struct syntax_ctx;

// The 1 x k row vector g (row stripe "r1", the columns as column stripe,
// "_cons" last when has_constant). 0, 950, a stripe code, or the scalar's.
int mlvecsum_store(syntax_ctx *ctx, int k, bool has_constant, double *g, const char *name, bool missing,
                   const char *scalarname);
// The symmetric k x k matrix from the lower triangle of H (row stride
// matsize), both stripes the equation's columns.
int mlmatsum_store(syntax_ctx *ctx, int k, bool has_constant, double *H, const char *name, bool missing,
                   const char *scalarname);
// The full a x c block of H: rows the first equation's columns (context
// columns 0..a-1), columns the second's (a..a+c-1).
int mlmatsum_store_cross(syntax_ctx *ctx, int a, bool has_constant1, int c, bool has_constant2, double *H,
                         const char *name, bool missing, const char *scalarname);

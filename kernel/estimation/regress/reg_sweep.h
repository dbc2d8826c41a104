// Sweep inversion of a block of a symmetric cross-product matrix, with the
// pivot order taken from the factor-variable design, and the product H L of
// the inverse with the cross products it came from, whose rows are the
// estimable functions that the tests of factor-variable models read.
#pragma once
#include <cstdint>

struct syntax_ctx;

// Inverts rows and columns first .. last of A (row stride matsize) in place.
// fv_order: with a factor-variable list, sweep its columns in the design's
// order under the factor-variable tolerance (tol 2). first_col: the first
// design column looked at (design column j sits at index j + 1 of A).
// constant: the block holds a constant. last_pivot: an index swept last, or
// -1. store: keep the block before inversion as "L" and after it as "H" in
// the estimation class. Design columns the list marks base or omitted are
// dropped. 0, or 950, 909, 171, 1 after Break.
int reg_invert_xpx(syntax_ctx *ctx, int fv_order, double *A, int first_col, int first, int last, int constant,
                   int last_pivot, int store);
// Replaces "H" by H x L over order a (P, at least a x a with row stride
// matsize, is scratch), with entries within relative 1e-7 of an integer of
// magnitude below 32000 set to that integer, and drops "L". 0, or 1 (Break)
// or 950 when a store fails (e() is then cleared).
int anova_lh_product(int a, double *P);
// The same basis for a fit in deviation form, built in the centred
// coordinates the fit was inverted in, so that a covariate far from zero
// keeps its digits: with P = Gc Cc over the a - 1 design columns (Gc their
// inverse: G with row stride g_stride, or, when G is null, the block of
// the unscaled inverse "VCE"; Cc their centred cross products before
// inversion, C, row stride a - 1) and m their means, "H" =
// [P 0; m'(I - P) 1], the constant last. This is G X'X of the raw design
// with G the raw inverse. P is snapped as in anova_lh_product; "L" is
// dropped. 0, or 1 (Break), 909, or 950 when a store fails (e() is then
// cleared).
int anova_lh_centered(int a, const double *C, const double *means, const double *G = nullptr,
                      int64_t g_stride = 0);
// The rounding rule of anova_lh_product for one entry.
double lh_snap(double x);

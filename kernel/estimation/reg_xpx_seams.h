// What the estimable-function builder needs from linear regression (the
// sweep inversion of a cross-product block and the product H L), which is
// not in the kernel yet. Both answer as for an absent regression: 9999
// after its standard message, nothing stored.
#pragma once
#include <cstdint>

struct syntax_ctx;

// Stores rows and columns first .. last of X (row stride matsize) as the
// estimation-class "L", inverts them in place by the sweep operator in the
// order of the factor-variable bases and omitted levels and stores "H".
int reg_invert_xpx(syntax_ctx *syntax, double *X, int first, int last, int constant);
// Writes the k x k product of "H" and "L" into X, rounds the entries near
// an integer, stores it as "H" and drops "L".
int anova_lh_product(int k, double *X);

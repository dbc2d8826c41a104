// The user's own constant of a hascons fit. The cross products are
// accumulated about the means, so that a covariate far from zero keeps its
// digits; a column of the list without spread is the constant the user
// supplied. The fit then runs as one with a constant (the centred products
// and the bordered inverse), and afterwards the constant's estimate and
// variance are put in that column, the appended _cons being the one dropped,
// as a fit on the raw products with _cons pivoted last has it.
#pragma once
#include <cstdint>
#include <vector>

// The first of the columns first..last of the centred cross products A
// (row stride matsize, A[0][0] = N, row 0 the weighted sums) that has no
// spread and a value other than 0, with that value in *value; -1 for none.
int reg_hascons_column(const double *A, int first, int last, double *value);
// Sets the rows and columns (from index 1) of every column first..last
// without spread to 0, so that the sweep drops them; the sums stay.
void reg_hascons_zero_unspread(double *A, int first, int last);
// After the sweep of the centred products over columns lo..hi (A, the
// dropped ones with a diagonal of 0; row 0 the sums; centred the products
// before the sweep): the dropped column j whose raw values are, but for
// the constant c0 = value, a combination sum a_i x_i of the kept columns of
// lo..hi (a column of one value, or a set of indicators that sum to one).
// *col receives j - 2 (-1 when no dropped column makes up a constant),
// *value c0 and *coef the a_i by coefficient index i - 2 (0 for the
// others). 0, or 909.
int reg_hascons_find(const double *A, const double *centred, int lo, int hi, int32_t *col, double *value,
                     std::vector<double> *coef);
// The fit with _cons (index k - 1 of b and of the k x k matrix V, row
// stride stride) turned into the fit with the user's constant: since
// 1 = (x_col - sum a_i x_i) / value, the constant's estimate b_c moves to
// index col as b_c / value and every kept index i loses a_i b_c / value
// (coef, k values, may be null for none); index k - 1 becomes 0 and V
// follows (M V M'). Either pointer may be null.
void reg_hascons_fold(double *V, int64_t stride, double *b, int k, int col, double value, const double *coef);

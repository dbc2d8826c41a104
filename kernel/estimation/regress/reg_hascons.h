// The user's own constant of a hascons fit. The cross products are
// accumulated about the means, so that a covariate far from zero keeps its
// digits; a column of the list without spread is the constant the user
// supplied. The fit then runs as one with a constant (the centred products
// and the bordered inverse), and afterwards the constant's estimate and
// variance are put in that column, the appended _cons being the one dropped,
// as a fit on the raw products with _cons pivoted last has it.
#pragma once
#include <cstdint>

// The first of the columns first..last of the centred cross products A
// (row stride matsize, A[0][0] = N, row 0 the weighted sums) that has no
// spread and a value other than 0, with that value in *value; -1 for none.
int reg_hascons_column(const double *A, int first, int last, double *value);
// Sets the rows and columns (from index 1) of every column first..last
// without spread to 0, so that the sweep drops them; the sums stay.
void reg_hascons_zero_unspread(double *A, int first, int last);
// Turns centred cross products over columns 1..n back into raw ones.
void reg_hascons_uncentre(double *A, int n);
// Moves the constant, index k - 1 of b and of the k x k matrix V (row
// stride stride), into index col divided by value (the column's value);
// index k - 1 becomes 0. Either pointer may be null.
void reg_hascons_fold(double *V, int64_t stride, double *b, int k, int col, double value);

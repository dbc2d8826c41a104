// The product of a generalized inverse with the cross products it came
// from, and the snapping of its nearly integral entries to integers: the
// two steps that turn a sweep inverse into the matrix of estimable
// functions. Both split the rows of the result among threads when the
// partitioner approves; each row belongs to one thread and every entry is
// summed in the same order, so the result is the same for every thread
// count.
#pragma once
#include <cstdint>

// Inverts the symmetric block first..last of A (row stride stride) in place
// by the sweep, in column order and with the caller's sweep settings, when
// column first is the constant: the block is swept about the column means
// (entry (first, first) the count, (first, c) the column sums) and the
// inverse turned back to that of the raw cross products. The sweep's
// tolerance is relative to each column's diagonal, so a column whose mean
// is large against its spread is judged by its spread, not taken for a
// copy of the constant. In exact arithmetic the result is the inverse the
// raw block gives. Returns the sweep's code.
// centred, when given, holds the block about the means already (row
// stride last + 1, indices as in A), formed from the data so that no
// digits are lost to cancellation; otherwise it is formed from A.
int anova_sweep_about_means(double *A, int64_t stride, int32_t first, int32_t last, const double *centred = nullptr);

// P (row stride stride) = A B over the leading n x n blocks of two
// row-major arrays of row length a_cols and b_cols. B must be symmetric:
// entry (i, j) is the sum over l in increasing order of A[i][l] B[l][j],
// which equals A[i][l] B[j][l]. Returns the Break flag.
int anova_matmul_par(double *P, int64_t stride, const double *A, int64_t a_cols, const double *B, int64_t b_cols,
                     int32_t n);
// Snaps rows and columns 0..m of P (row stride stride): an entry below
// 32000 in magnitude within relative 1e-7 of an integer (absolute, for 0)
// becomes that integer with the entry's sign. Returns the Break flag.
int anova_snap_integers(double *P, int64_t stride, int32_t m);
// The snapping rule for one entry.
double anova_snap_value(double x);

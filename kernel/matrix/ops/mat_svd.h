// matrix svd U w V = A: the singular value decomposition of a global matrix
// into three global matrices, built under the scratch names "<mat1>" (U),
// "<mat2>" (w) and "<mat3>" (V) and published under the target names only
// when the decomposition has succeeded.
#pragma once

// The subcommand; work: the dispatcher's vector of matsize doubles.
int mat_svd_cmd(double *work);
// "<mat1>" becomes a full copy of the global matrix A with A's row and
// column names. 0, 950 or a stripe code.
int svd_copy_input(const char *A);
// Decomposes "<mat1>" (m x n, m >= n) in place into U, writing w into
// "<mat2>" (1 x n) and V into "<mat3>" (n x n). 0, 430 (reported), 909
// (reported) or the Break code.
int mat_svd_kernel(double *work);

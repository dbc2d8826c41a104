// The symmetric eigen decomposition of dense arrays: Householder reduction
// of a symmetric matrix to tridiagonal form with the accumulated orthogonal
// transformation (tred2), the implicit-shift QL iteration on the tridiagonal
// matrix (tql2), and the decomposition that chains them with descending
// eigenvalues and sign-normalised eigenvectors.
//
// Arrays are row-major doubles with row stride matsize unless a routine takes
// its own stride. Every sum runs over its index in increasing order, as the
// algorithms are written; the kernels work on the transpose internally so
// that the inner loops walk memory contiguously, which changes no operation.
#pragma once
#include <cstdint>

// Reduces the symmetric n x n matrix A (only its lower triangle is read) to
// tridiagonal form T = V' A V: d receives T's diagonal, e[i] = T[i][i-1] for
// i >= 1 and e[0] = 0, V the orthogonal transformation (V may be A). 0, or
// the Break code (the outputs are then unusable).
int eigen_kernel(int32_t n, double *A, double *d, double *e, double *V);
int eigen_kernel_stride(int32_t n, double *A, int64_t lda, double *d, double *e, double *V, int64_t ldv);

// Eigenvalues (into d) and eigenvectors (columns of Z, which holds the
// transformation of the reduction, or the identity, on entry) of the
// symmetric tridiagonal matrix with diagonal d and subdiagonal e[1..n-1]
// (e is destroyed), by the implicit-shift QL method; the values come out in
// descending order (the first of equal values first) with the columns of Z
// alike, and every column whose elements sum to less than 0 is negated. 0,
// or 1 when an eigenvalue needs more than 30 iterations (d and Z are then
// partly updated). n = 1 returns at once with nothing changed.
int tridiag_ql_eigen(int32_t n, double *d, double *e, double *Z);
int tridiag_ql_eigen_stride(int32_t n, double *d, double *e, double *Z, int64_t ldz);

// The eigen decomposition of the symmetric n x n matrix A (lower triangle
// read, row stride matsize): the eigenvectors replace A as columns, of unit
// length and with non-negative element sums, the eigenvalues go to values
// in descending order. 0; 909 (reported) when the work vector cannot be
// had; 1 when the QL iteration does not converge; 1 after Break.
int mat_symeigen(int32_t n, double *A, double *values);
int mat_symeigen_stride(int32_t n, double *A, int64_t lda, double *values);

// sqrt(a^2 + b^2) without destructive overflow or underflow, by the
// iteration of the EISPACK routine pythag.
double eigen_pythag(double a, double b);

// Transposes the leading n x n block of an array of row stride ld in place.
void mat_transpose_square(double *A, int64_t ld, int32_t n);

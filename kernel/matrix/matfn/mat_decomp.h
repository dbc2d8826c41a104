// Matrix inversion, decompositions and the product of matrix expressions:
// invsym() (syminv()), inv(), cholesky(), sweep(), corr() and A * B, on
// class-qualified names with the expression's work buffer (matsize x
// matsize doubles, row stride matsize); and the LU inversion behind inv().
//
// Codes: 111 an absent or empty operand, 503 not square or shapes that do
// not conform, 504 a missing element (after the built-in's name) or a
// singular matrix for inv(), 505 not symmetric, 506 cholesky() of a matrix
// that is not positive definite, 508 a zero sweep() pivot, 908 beyond
// matsize, 909 work memory, 950 the store, 1 Break.
#pragma once
#include <cstdint>

int bif_invsym(const char *dst, const char *A, double *work);
int bif_inv(const char *dst, const char *A, double *work);
int bif_cholesky(const char *dst, const char *A, double *work);
int bif_sweep(const char *dst, const char *A, double k, double *work);
int bif_corr(const char *dst, const char *A, double *work);
// A * B; a 1 x 1 factor that does not conform scales the other.
int mat_mul(const char *dst, const char *A, const char *B, double *work);

// Inverts the square matrix src (class-qualified) into the existing full
// scratch matrix "1<>2" of the matrix kind dst_kind by LU decomposition
// with scaled partial pivoting; work: matsize x matsize doubles. 0, 504 (a
// row of zeros or a zero pivot, reported) or 909.
int mat_inv_lu(int dst_kind, const char *src, double *work);

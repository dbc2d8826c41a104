// The Wald test of the linear constraints R b = r held in the matrix "Rr"
// ([R | r], current matrix class) on the current estimation results:
// W = v' (R V R')^-1 v with v = r - R b, constraints that are linearly
// dependent on the others dropped, reported as F = W / (q d) with the
// residual degrees of freedom of the results or as chi2 = W / d without
// them, and posted in r(). The middle product R V R' runs on threads;
// every element is computed by one thread in one order, so the result is
// the same for any number of processors.
#pragma once
#include <cstdint>

struct matrix_handle;

// minimum: leave out of R V R' the coefficients collinear with those no
// constraint names. matvlc: the name of a global matrix to receive
// d R V R', or empty. 0, 301, 908, 909, 9000, or the Break code.
int test_wald(int minimum, const char *matvlc);
int test_wald_run(int minimum, const char *matvlc, double *A, double *v, double *b, int32_t *pivots, uint8_t *keep);
// The coefficients that take part in R V R'.
int test_keep_mask(uint8_t *keep, int minimum, const matrix_handle *Rr, double *A, int32_t *pivots, int m, int k);
// A = R V R' (full m x m, row stride matsize) over the kept coefficients.
int test_rvr(double *A, const matrix_handle *Rr, const matrix_handle *V, const uint8_t *keep, int m, int k);
// The elements first .. end-1 of the lower triangle of A, numbered row by
// row, (i, j) -> i (i + 1) / 2 + j, for V in full, packed or sparse
// storage; work holds k doubles; thread 0 polls for Break.
int test_rvr_rows_full(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr,
                       const matrix_handle *V, double *work, const uint8_t *keep, int m, int k);
int test_rvr_rows_packed(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr,
                         const matrix_handle *V, double *work, const uint8_t *keep, int m, int k);
int test_rvr_rows_sparse(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr,
                         const matrix_handle *V, double *work, const uint8_t *keep, int m, int k);

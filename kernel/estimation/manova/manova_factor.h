// Dense steps of the multivariate hypothesis tests on a row-major work
// array of row stride lda: the compensated Cholesky factor of the error
// matrix, the inverse of that lower triangle, and the whitened hypothesis
// C^-1 H C^-T whose eigenvalues are those of E^-1 H.
#pragma once
#include <cstdint>

struct matrix_handle;

// In place over rows and columns first..last: the lower factor C with
// E = C C' (entries right of the diagonal set to 0), by the Cholesky
// kernel's rule chol_rule_manova. A zero diagonal leaves its column as it
// is. 0, 506 (reported) when a pivot fails the relative size test, or the
// Break code.
int manova_cholesky(double *A, int64_t lda, int32_t first, int32_t last);
// In place: the inverse of the n x n lower triangle. 0, 506 (reported) for
// a zero diagonal, or the Break code.
int manova_tri_inverse(double *C, int64_t lda, int32_t n);
// With C^-1 in the lower triangle of A: A becomes the full symmetric
// W = C^-1 H C^-T (H an n x n stored matrix, any storage). diag is scratch
// of n doubles. 0 or the Break code.
int manova_whiten(double *A, int64_t lda, const matrix_handle *H, int32_t n, double *diag);

// The singular value decomposition A = U diag(w) V' of an m x n matrix with
// m >= n by Householder bidiagonalisation and implicitly shifted QR
// iteration on the bidiagonal form (the Golub-Reinsch method).
//
// The kernel works on column-major arrays (element (r, c) at c * ld + r), so
// that the column operations of the method walk memory contiguously; the
// row-major callers transpose in and out. Every sum runs over its index in
// increasing order as the method is written.
#pragma once
#include <cstdint>

// a: m x n, column stride lda (A on entry, U on return); w: n singular
// values, non-negative and in the order the iteration produced them; v: n x n,
// column stride ldv (V on return); rv: n doubles of work (the super-diagonal);
// scratch: m doubles of work. Each column of U whose elements sum to less than
// 0 is negated together with the same column of V. 0, 430 (nothing printed)
// when a singular value has not converged after 30 passes, or the Break code.
int svd_golub_reinsch(int32_t m, int32_t n, double *a, int64_t lda, double *w, double *v, int64_t ldv,
                      double *rv, double *scratch);

// The numerical kernels of matrix expressions and of the kernels' own
// matrix work, on plain row-major arrays: the product, one pivot of the
// sweep, the LU decomposition and inverse, and the elimination of det().
//
// Every kernel keeps the order of operations of its algorithm exactly (each
// sum runs over its index in increasing order, the LU and sweep updates
// subtract one product at a time): blocking and vector lanes only group
// independent elements, so a result does not depend on the path taken, the
// processor's vector width or the number of threads. The files of this
// folder are built without fused multiply-adds.
#pragma once
#include <cstdint>

// The system missing value ".": every value at or above it is missing.
constexpr double MAT_MISSING = 0x1p1023;

inline bool mat_is_missing(double x) { return !(x < MAT_MISSING); }
// A computed element: one that lands at or above "." or is not finite
// (an overflow, an infinity, a NaN) is stored as ".".
inline double mat_result(double x)
{
    return (x < MAT_MISSING && x > -__builtin_inf()) ? x : MAT_MISSING;
}

// ---- product -------------------------------------------------------------------
// Rows i0 .. i1-1 of C = A * B (A: ra x n with row stride lda, B: n x cb
// with row stride ldb; C row stride ldc). Element (i, j) is the sum over k
// = 0 .. n-1 of a_ik * b_kj, added in increasing k to an accumulator that
// starts at 0; it is "." when any a_ik of row i or b_kj of column j is
// missing, and "." from the first step at which the accumulator is at or
// above "." (it stays "." thereafter). col_missing[j] is non-zero when
// column j of B holds a missing value (mm_column_missing).
void mm_product_rows(double *C, int64_t ldc, const double *A, int64_t lda, const double *B, int64_t ldb,
                     int32_t i0, int32_t i1, int64_t n, int32_t cb, const uint8_t *col_missing, double bmax);
// col_missing[j] for the cb columns of B (n rows); returns bmax, the
// largest |b| over the columns without missing values (0 when none).
double mm_column_missing(const double *B, int64_t ldb, int64_t n, int32_t cb, uint8_t *col_missing);

// ---- sweep ---------------------------------------------------------------------
// One pivot of the sweep on the n x n block at A (row stride lda) whose
// upper triangle holds the matrix. status: per pivot 0 not swept, 1 swept,
// 2 dropped. Rows rlo .. rhi-1 of the row update (step 1 of the pivot):
// for every row i other than k in the range, with c = element(i, k) / d,
// every stored (i, j), j from i to n-1 and j other than k, decreases by
// element(k, j) * c; pk holds element(k, j) for every j (sweep_pivot_row).
void sweep_update_rows(double *A, int64_t lda, int32_t n, const uint8_t *status, int32_t k, const double *pk,
                       int32_t rlo, int32_t rhi);
// The update reads row k only through pk (and each row i only itself), so
// row k and other rows may change on other threads meanwhile.
// element(k, j) for j = 0 .. n-1 into pk (pk[k] is the diagonal).
void sweep_pivot_row(const double *A, int64_t lda, int32_t n, const uint8_t *status, int32_t k, double *pk);
// Step 2 of a pivot: column k above the diagonal becomes -value / d, row k
// right of the diagonal value / d, the diagonal 1 / d; the status toggles.
void sweep_finish_pivot(double *A, int64_t lda, int32_t n, uint8_t *status, int32_t k);

// ---- LU ------------------------------------------------------------------------
// Crout's LU decomposition with scaled partial pivoting of the n x n block
// at A (row stride lda), in place: L below the diagonal (unit diagonal
// implied), U on and above it. pivot[j] is the row exchanged with row j at
// step j; scale is n doubles of work. 0, or 504 for a row of zeros or an
// exactly zero pivot (nothing is reported here).
int lu_decompose(double *A, int64_t lda, int32_t n, int32_t *pivot, double *scale);
// Forward and back substitution with the row exchanges, for the right-hand
// side b (n doubles), in place.
void lu_backsubst(const double *A, int64_t lda, int32_t n, const int32_t *pivot, double *b);
// The inverse from the decomposition: column c of X (n x n, row stride
// ldx) is lu_backsubst of the unit vector e_c. work: n doubles.
void lu_inverse(const double *A, int64_t lda, int32_t n, const int32_t *pivot, double *X, int64_t ldx,
                double *work);

// ---- determinant ---------------------------------------------------------------
// The determinant by elimination with row exchanges (det()): the n x n
// block at A (row stride lda) is overwritten.
double det_eliminate(double *A, int64_t lda, int32_t n);

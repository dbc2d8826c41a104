// Dense kernels of the Kavu estimation code: the lower-triangular inverse
// behind _invlower_u() and _solvelower_u(), backward substitution with the
// package's rank tolerance rule, the rank-revealing Cholesky factor behind
// _factorsym(), and small strided helpers. Matrices are row-major; a
// strided matrix is given with its own row stride, so a kernel can work on
// a block of a larger array.
//
// The rank tolerance rule of the triangular solves, for an n x n
// triangular U and a tolerance t: t >= 0 gives the threshold
// h = (1e-13 / n) * sum |U_ii|, times t when t > 0; t < 0 gives h = -t. A
// pivot is accepted when |U_ii| > h and it is not missing; a rejected pivot
// makes its row of the solution 0. The solve returns the number of
// accepted pivots.
#pragma once
#include <cstdint>

// The threshold of the rank tolerance rule for U (n x n, row stride ld).
double kv_rank_threshold(int64_t n, const double *u, int64_t ld, double t);

// Solves U X = B for an upper-triangular n x n U (stride ldu) and an n x c
// B (stride ldb) by backward substitution into X (stride ldx; X may be B).
// Returns the rank.
int64_t kv_backsolve_upper(int64_t n, int64_t c, const double *u, int64_t ldu, const double *b, int64_t ldb,
                           double *x, int64_t ldx, double t);

// Inverts the lower triangle of the n x n matrix at re (and im, for a
// complex matrix held as two planes; null for a real one), row stride ld,
// in place. A pivot counts when its absolute value (modulus) exceeds tol;
// a rejected pivot's row left of the diagonal becomes 0 and its diagonal
// stays. With unit set, every diagonal element is taken as (dre, dim)
// without reading the stored one. The upper triangle is not touched.
// Returns the number of accepted pivots.
int64_t kv_invert_lower(int64_t n, double *re, double *im, int64_t ld, double tol, bool unit, double dre, double dim);

// The Cholesky factor L (L L' = A) of the symmetric n x n matrix at a
// (stride ld; only the lower triangle read), in place, with every pivot
// not above the threshold turned into a zero column: tol >= 0 is that
// threshold; tol < 0 takes 16 eps times the sum of |A_ii| (eps = 2^-52).
// The strict upper triangle becomes 0. Returns the rank.
int64_t kv_chol_rank(int64_t n, double *a, int64_t ld, double tol);

// Sum of log |A_ii| over the first r diagonal elements of a strided
// matrix, skipping those at or below 2^-1022 in absolute value; missing as
// soon as a logarithm is missing.
double kv_sum_log_diag(int64_t r, const double *a, int64_t ld);
// A := (A + A') / 2 for a square n x n matrix (stride ld), in place.
void kv_symmetrize(int64_t n, double *a, int64_t ld);
// Q := P' for an r x c strided P (stride ldp) into Q (c x r, stride ldq).
void kv_transpose_copy(int64_t r, int64_t c, const double *p, int64_t ldp, double *q, int64_t ldq);
// Sum of the diagonal of an n x n strided matrix; missing when not finite.
double kv_trace(int64_t n, const double *a, int64_t ld);
// Copies r rows of c elements from src (stride lds) to dst (stride ldd).
void kv_copy_rows(int64_t r, int64_t c, const double *src, int64_t lds, double *dst, int64_t ldd);

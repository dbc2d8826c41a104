// Dense real kernels over raw double arrays with row strides (element
// (i, j) of a matrix with stride s at i * s + j), for the estimation kernels
// of Kavu built-ins. No Kavu values, no allocation, no error word: callers
// check sizes. Products skip zero multipliers; outputs must not overlap the
// inputs unless said.
#pragma once
#include <cstdint>

// Flag bits of the products: add to C (else C is set to 0 first); negate A.
enum : int32_t { KV_KERN_ADD = 1, KV_KERN_NEGATE = 2 };

// C (r x m) = A (r x n) B (n x m), row k of B added through daxpy.
void kv_kern_mult_axpy(int32_t flags, int64_t r, int64_t n, const double *A, int64_t a, int64_t m,
                       const double *B, int64_t b, double *C, int64_t c);
// C (r x m) = A' B with A n x r.
void kv_kern_mult_axpy2(int32_t flags, int64_t n, int64_t r, const double *A, int64_t a, int64_t m,
                        const double *B, int64_t b, double *C, int64_t c);
// C (count x len, stride len) = X Y' for X count x k and Y len x k (stride k).
void kv_kern_outer2(int64_t count, int64_t k, int64_t len, const double *X, const double *Y, double *C);
// C (m x m, stride m) = V' V for V n x m (stride m).
void kv_kern_outer(int64_t n, int64_t m, const double *V, double *C);
// C (count x count) = W W' for W count x n.
void kv_kern_outer_strided(int64_t count, int64_t n, const double *W, int64_t w, double *C, int64_t c);
// C = A + B (r x m).
void kv_kern_add(int64_t r, int64_t m, const double *A, int64_t a, const double *B, int64_t b, double *C, int64_t c);
// Square m x m, T = A(i, j) + B(j, i): kind 0 C = T, 1 C += T, 2 C = -T, 3 C -= T.
void kv_kern_add_transpose(int32_t kind, int64_t m, const double *A, int64_t a, const double *B, int64_t b,
                           double *C, int64_t c);
// C = x A (C may be A itself).
void kv_kern_scale(double x, int64_t r, int64_t m, const double *A, int64_t a, double *C, int64_t c);
// The sum of log v[k s] for k < n by compensated summation; missing when an
// element is not positive or the sum is not finite.
double kv_kern_sum_log(int64_t n, const double *v, int64_t s);
// Solves L X = B (L n x n lower triangular; B, X n x m) by forward
// substitution; a dropped pivot's row of X is 0. Returns the pivots used.
int64_t kv_kern_solve_lower(int64_t n, int64_t m, const double *L, int64_t l, const double *B, int64_t b, double *X,
                            int64_t x, double tol);
// Inverts the lower triangle of L (n x n, stride n) in place with dropped
// pivots; returns the pivots used.
int64_t kv_invlower(int64_t n, double *L, double tol);

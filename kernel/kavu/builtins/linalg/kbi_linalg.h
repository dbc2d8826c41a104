// Kernels of Kavu's decompositions and densities that other kernels call.
#pragma once
#include <cstdint>

struct KavuValue;

// Factors the real symmetric or complex Hermitian positive definite value A
// in place into its lower-triangular Cholesky factor L (A = L L' or L L^H;
// only A's lower triangle is read; the strict upper triangle becomes 0).
// Errors go to the error word (3102 a function, 3103 a view, 3251 not
// numeric, 3205 not square, 3900 no room for the order conversion: flag 0;
// 3930 LAPACK refused an argument, 1 Break: flag 1). *failed is 1 when A
// was not factored: a missing value (A unchanged) or not positive definite
// (A partly overwritten), without an error.
void kv_cholesky(KavuValue *A, int32_t *failed);

// The log density of the n-variate normal with mean M and variance V (an
// n x n row-major symmetric work copy, overwritten) at X. "." when an
// element is missing or beyond +-8e307, or V is not positive definite;
// "." with the error word 3930 when LAPACK refused an argument.
double kv_lnmvnormalden(int64_t n, const double *M, double *V, const double *X);

// The log densities of the Wishart and inverse Wishart distributions at the
// n x n X with df degrees of freedom and scale V. V and X are row-major
// symmetric work copies (overwritten); M is a real n x n value holding X
// (Wishart) or V (inverse Wishart), only read. "." when df <= n - 1 or df >
// 1e100, an element is missing or beyond maxdouble, V or X is not positive
// definite, or the result is not finite; with the error word 3930 when
// LAPACK refused an argument.
double kv_lnwishartden(double df, int64_t n, KavuValue *M, double *V, double *X);
double kv_lniwishartden(double df, int64_t n, KavuValue *M, double *V, double *X);

// ln Gamma_n(a), the log of the multivariate gamma function.
double kv_lnmvgamma(int64_t n, double a);

// Householder QR on values (changed in place; errors in the error word).
// kv_hqr_pivoted: A (m x n, m >= n) becomes its column-pivoted Householder
// form (DGEQP3/ZGEQP3), tau the 1 x n scalar factors, p (a 1 x n row of 0/1
// flags, 1 = a leading column, or a missing scalar: all free) the 1-based
// permutation. kv_hqr_mult: X becomes Q X, or Q' X (Q^H X) when trans's
// element is not 0 (DORMQR/ZUNMQR). kv_hqr_q1: H becomes the first n
// columns of Q (DORGQR/ZUNGQR); returns the error code.
void kv_hqr_pivoted(KavuValue *A, KavuValue *tau, KavuValue *p);
void kv_hqr_mult(KavuValue *H, KavuValue *tau, KavuValue *trans, KavuValue *X);
int kv_hqr_q1(KavuValue *H, KavuValue *tau, bool real);

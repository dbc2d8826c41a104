// In-place block kernels of the diagonal-vech multivariate GARCH
// estimator, on real Kavu arrays stored row by row. Indices are 0-based.
// The routines that check shapes set the error word to 3200 and leave
// their target unchanged when the shapes do not fit (return true then).
#pragma once
#include <cstdint>

struct KavuValue;

// *d := product over the diagonal of L[i,i]^2 (1 for 0 x 0): det(L L').
void dvech_d2p(const KavuValue *L, double *d);
// *q := sum over r of (sum over j <= r of L[r,j] X[i0,j])^2 (the lower
// triangle of L only).
bool dvech_ipsqf(const KavuValue *L, const KavuValue *X, int64_t i0, double *q);
// D := (A + B) + C elementwise; D may be any of the three.
bool dvech_ipadd3(const KavuValue *A, const KavuValue *B, const KavuValue *C, KavuValue *D);
// The n x n block of D at columns i0 n .. (i0+1) n - 1 := v v' for row i0
// of the m x n X (D is n x m n; the row must lie inside X).
bool dvech_vop(const KavuValue *X, int64_t i0, KavuValue *D);
// Every element of A := x.
void dvech_ipput(KavuValue *A, double x);
// C[rc+u, cc+w] += A[r1+u, c1+w] B[rb+u, cb+w] over rows r1..r2 and columns
// c1..c2 of A; nothing for an empty range.
bool dvech_iphp(const KavuValue *A, int64_t r1, int64_t c1, int64_t r2, int64_t c2, const KavuValue *B,
                int64_t rb, int64_t cb, KavuValue *C, int64_t rc, int64_t cc);
// The same over k x k blocks of raw row-major arrays with row strides sa,
// sb, sc (no checks).
void dvech_iphpk(const double *A, int64_t ra, int64_t ca, const double *B, int64_t rb, int64_t cb, int64_t k,
                 double *C, int64_t rc, int64_t cc, int64_t sa, int64_t sb, int64_t sc);

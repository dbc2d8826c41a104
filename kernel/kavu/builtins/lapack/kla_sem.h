// The two linear blocks of the second derivatives of the linear SEM normal
// log likelihood, written straight into the caller's result matrix H (and
// its mirror image). Pairs (i, j), i <= j, are taken in vech order with
// the first index slowest; f is the cut-off on a pair's first index
// (1 <= f <= K), n the scale. Both poll for Break once per pair (error
// word 1) and leave the rest of their block as it was when they stop.
#pragma once
#include <cstdint>

struct KavuValue;

// For each pair P = (i, j) at position p, column and row b0 + p of H over
// its first K rows and columns: 0 when i >= f, else -(n (u_i A[l,j] +
// [i != j] u_j A[l,i])) with u = v A (zero entries of v skipped). v is
// 1 x K, A K x K.
void sem_d2L_dth2_block(KavuValue *H, const double *v, const double *A, double n, int64_t f, int64_t K,
                        int64_t b0);

// For pairs P1 <= P2 at positions p1 <= p2, H[a0 + p2, a0 + p1] and its
// mirror: 0 when P1's first index is at or above f, else the element of
// A (and of Q when given, else null) scaled by n, halved when P2 has equal
// indices. An element at or above "." sets the error word to 3351.
void sem_d2L_dS2_block(KavuValue *H, const double *A, const double *Q, double n, int64_t f, int64_t K,
                       int64_t a0);

// Cross products of data matrices for Kavu: X'Z and X'WX over the rows
// without missing values, plain or with compensated sums.
#pragma once
#include <cstdint>

struct KavuValue;

// The compensated cross product X'(Z, 1) of the rows whose mask byte is 1
// into out, a real 1 x (cols(Z) + 1) row the caller owns. The mask has
// rows(Z) bytes and count ones; the three unused positions are passed as
// null. On failure the error word is set (3253 for a non-real out, 3200 or
// 3201 for its shape, 3200 when X gives more than one row, 1 on Break,
// 3900) and out is left unchanged.
void kv_cross_into_row(const uint8_t *mask, int64_t count, const KavuValue *X, const void *, const void *,
                       const KavuValue *Z, const void *, KavuValue *out);

// (X - xm)'(X - xm) over the rows whose mask byte is 1 into out, a real
// cols(X) x cols(X) array the caller owns; X and xm are real arrays, xm
// with cols(X) elements. Plain sums, no constant, no weights. On failure
// the error word is set (3253, 3102, 3103, 3200 for out; 3200 for xm; 1 on
// Break; 3900) and out is left unchanged.
void kv_cross_into_square(const uint8_t *mask, const KavuValue *X, const KavuValue *xm, KavuValue *out);

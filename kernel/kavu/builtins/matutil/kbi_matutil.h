// Kavu matrix utilities that other kernels call directly.
#pragma once
#include <cstdint>

struct KavuValue;

// The whole count of a double for the Wishart draws: x rounded as
// floor(x + 0.5) must be a whole number n with 1 <= n <= 2^40 - 1 that
// converts back to exactly x. On failure the error word is 3300 and the
// answer true; on success *count holds n.
bool kv_count_arg_whole(double x, int64_t *count);

// rows * cols as a 64-bit count; 3300 in the error word and true when
// either is negative or the product exceeds 2147483646.
bool kv_rows_times_cols(int64_t rows, int64_t cols, int64_t *n);

// Symmetry of a square real or complex value (Hermitian for complex):
// issymmetriconly tests A == A' exactly (complex: A == transpose without
// conjugation), issymmetric A == A' with conjugation for complex.
bool kv_issymmetriconly(const KavuValue *a);
bool kv_issymmetric(const KavuValue *a);

// The drivers of the random-variate built-ins: replicate counts r and c
// (arguments 1 and 2), then zero to three parameter matrices, the result
// tiled from one call of a per-cell fill routine of the random-variate
// library per parameter position and row replicate. The drivers set the
// error word on failure and leave the arguments on the stack.
#pragma once
#include <cstdint>

struct KavuValue;

// Fill routines of the library's shape: parameters, then n draws into
// out[0], out[stride], ... from generator gen.
using rv_cell1 = void (*)(double, int64_t, double *, int64_t, int);
using rv_cell2 = void (*)(double, double, int64_t, double *, int64_t, int);
using rv_cell3 = void (*)(double, double, double, int64_t, double *, int64_t, int);

// A replicate count (which 0 for r, 1 for c): real (3253), 1 x 1 (3204),
// not negative ("row/column specification must be a nonnegative integer",
// 3300), not missing nor above 2147483647 (3300); floored.
bool rv_dim_arg(const KavuValue *v, int which, int64_t *count);

// No parameter: r x c, each row one call with (0, 1).
void rv_fill0(int32_t n, rv_cell2 cell, int gen);
// One parameter P: (r rows(P)) x (c cols(P)).
void rv_fill1(int32_t n, rv_cell1 cell, int gen);
// Two parameters, rows then columns pairwise conformable (equal, or one of
// them 1 beside a nonempty other), else "<word> parameter matrices
// nonconform" and 3200.
void rv_fill2(int32_t n, rv_cell2 cell, int gen, const char *word);
// Three parameters, each c-conformable with the largest size (else 3200).
void rv_fill3(int32_t n, rv_cell3 cell, int gen);

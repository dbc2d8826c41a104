// Kavu's matrix products by tiles: rows lo .. hi - 1 of C = A B for arrays
// (row-major; complex values as separate real and imaginary planes), every
// element of C summed over k = 0 .. n - 1 in ascending order from 0, each
// product and each addition rounded as in the plain row loop of
// kv_arith.cpp. The loops are blocked so that the pieces of A and B in use
// stay in the processor's caches and the sums run in vector registers, but
// no element's sum is split or reordered.
//
// The plain loop skips a zero multiplier A[i, k]; these routines add its
// products instead, which gives the same bits when every element of B is
// finite (the product is then a zero, and a sum that starts at +0 never
// becomes -0, so adding a zero leaves it as it is). The callers use them
// only then (and, for complex products, when A is finite too: the
// imaginary plane of a real operand is taken as zeros). Rows of A holding
// a missing value and the final passes are the caller's.
#pragma once
#include <cstdint>

// True when every element of x[0 .. count - 1] is finite.
bool kv_tiles_all_finite(const double *x, int64_t count);

// Rows [lo, hi) of the real product: C (r x nc) = A (r x n) B (n x nc).
// first: the caller's own thread, which polls the window system between
// blocks; every thread stops once the Break flag is set (C is then
// incomplete). 0 done; 1 Break; -1 when the work space cannot be had
// (nothing written: the caller sums these rows by the row loop).
int kv_tiles_real(double *c, const double *a, const double *b, int64_t n, int64_t nc, int64_t lo, int64_t hi,
                  bool first);

// The same for a complex product; aim or bim null for a real operand.
int kv_tiles_complex(double *cre, double *cim, const double *are, const double *aim, const double *bre,
                     const double *bim, int64_t n, int64_t nc, int64_t lo, int64_t hi, bool first);

// The smallest product (rows x inner x columns) worth the tiles.
constexpr double KV_TILES_MIN_WORK = 32.0 * 32.0 * 32.0;

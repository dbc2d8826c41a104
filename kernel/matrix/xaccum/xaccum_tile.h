// Observation tiles of the dense kernels: the rows of up to XACCUM_TILE
// observations are fetched first and then added into each element of a
// block one observation after another, with the element held in a register
// for the whole tile. Every element receives exactly the additions, in
// exactly the order, of the loop that updates the block once per
// observation: the tile only saves the loads and stores in between.
//
// A skipped term (a zero value that the per-observation loop passes over)
// enters a tile as 0 times a finite value; adding that zero changes no sum
// whose start is +0, so the results are those of the skipping loop.
//
// The loops run on two or, where the processor has them, four lanes; each
// lane does the same additions and multiplications as the other form, so
// both give the same bits.
#pragma once
#include <cstdint>

constexpr int XACCUM_TILE = 8;

// Elements (j, k), k <= j, of the rows j in [a0, a1) then [b0, b1) of a
// packed lower triangle receive, for q = 0..nq-1 in order,
// f[j * XACCUM_TILE + q] * x[q * stride + k].
void xaccum_tile_rows(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, const double *f,
                      const double *x, int64_t stride, int nq);
// The compensated sums s[k] (compensations c[k]), k < n, receive x[q * stride
// + k] for q = 0..nq-1 in order, zero values passed over.
void xaccum_tile_sums(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq);

// The same with two lanes whatever the processor (to compare the forms).
void xaccum_tile_rows_2(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, const double *f,
                        const double *x, int64_t stride, int nq);
void xaccum_tile_sums_2(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq);

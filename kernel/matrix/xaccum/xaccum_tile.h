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
// The loops run on two or, where the processor has them, four lanes (with
// AVX-512, a triangle of up to eleven rows from row 1 is held in registers
// for the whole tile); each lane does the same additions and
// multiplications as the other forms, so all of them give the same bits.
#pragma once
#include <cstdint>

constexpr int XACCUM_TILE = 8;

// Elements (j, k), k <= j, of the rows j in [a0, a1) then [b0, b1) of a
// packed lower triangle receive, for q = 0..nq-1 in order,
// f[j * XACCUM_TILE + q] * x[q * stride + k].
void xaccum_tile_rows(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, const double *f,
                      const double *x, int64_t stride, int nq);
// The same for the rows 1..k (a0 = 1, a1 = k + 1, no second range) with
// each row's multipliers its own column of the tile: element (j, c)
// receives x[q * stride + j] * x[q * stride + c] (columns 0..k). False,
// with the block as it was, when one of those values is not finite. f is
// scratch of XACCUM_TILE entries for each of the rows 0..k.
bool xaccum_tile_self(double *block, int32_t k, const double *x, int64_t stride, int nq, double *f);
// The compensated sums s[k] (compensations c[k]), k < n, receive x[q * stride
// + k] for q = 0..nq-1 in order, zero values passed over.
void xaccum_tile_sums(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq);

// The same with two lanes whatever the processor (to compare the forms).
void xaccum_tile_rows_2(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, const double *f,
                        const double *x, int64_t stride, int nq);
void xaccum_tile_sums_2(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq);

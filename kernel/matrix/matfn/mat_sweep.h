// Sweep inversion of symmetric, possibly singular matrices in place: the
// sweep operator pivot by pivot on a square block of a dense work array of
// row stride matsize, dropping pivots that are numerically zero (their rows
// and columns come back 0, a generalised inverse), with an optional forced
// order of pivots and one pivot kept for last; and the repetition with an
// inflated diagonal (a ridge) that maximisers use.
#pragma once
#include <cstdint>

// Kernel-wide values that other kernels may replace for one call.
struct sweep_settings {
    double reltol = 1e-9;      // relative pivot tolerance
    double abstol = 1e-19;     // its absolute floor
    uint8_t choose = 1;        // pivot choice by the largest diagonal
    uint8_t trace = 0;         // print the block and each pivot
    uint8_t ridge = 0;         // set by mat_invsym_tmp when it inflated the diagonal
};
extern sweep_settings sweep_cfg;

// Inverts rows and columns first .. last (absolute, inclusive) of A (row
// stride matsize) in place. order: absolute indices swept first, ended by
// -1 (null: none); keep: an absolute index swept last, or -1. 0, 909 (after
// its message) when the work arrays cannot be had, or 1 after Break (the
// block is then partly swept).
int mat_invsym_sweep(double *A, int32_t first, int32_t last, const int32_t *order, int32_t keep);
// The same on an array of any row stride.
int mat_invsym_sweep_stride(double *A, int64_t stride, int32_t first, int32_t last, const int32_t *order,
                            int32_t keep);
// One pivot k (relative to first) of the block.
void sweep_pivot(double *A, int64_t stride, int32_t n, uint8_t *status, int32_t k);
// "matrin " and the label, then the lower triangle of the block.
void sweep_trace(const char *label, const double *A, int64_t stride, int32_t first, int32_t last);
// Inverts the leading (n+1) x (n+1) block of A (row stride matsize), and
// again on an inflated diagonal while a pivot that was not exactly zero was
// dropped; the ridge flag tells whether it had to. 0, 950 when the saved
// copy cannot be stored, 909, or 1 after Break.
int mat_invsym_tmp(double *A, int32_t n);

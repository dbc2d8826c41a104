// Contrast matrices of a factor with k levels: one column per level, one
// row per comparison (each level against the next, the previous, the mean,
// the later or earlier levels, the base, or orthogonal polynomials). The
// builders make a new temporary real value in *out and are shared by
// contrastmat() and the contrast and margins kernels.
//
// Per-level inputs, each optional (null):
//  - omit: one byte per level; nonzero: the level gets no row of its own
//    (the row count shrinks) but still takes part in other rows;
//  - skip: one byte per level; nonzero: the level takes no part at all (its
//    own row, if any, is zeros; it is left out of every comparison);
//  - weights: one double per level (null: equal weights); unusable weights
//    (a missing value, or all 0) give a matrix of "." of the normal size;
//  - level values (polynomials only): one int32 per level (null: the
//    positions 1, 2, ... of the levels not skipped);
//  - base: a level index from -1 (no base) to k - 1.
//
// Return codes: 0 with the matrix in *out; 322 or 9999 when the row count
// was refused (its message printed); 950 when the result cannot be made
// (3900 reported by the constructor); 909 when the polynomial work space
// cannot be had (its standard message printed). Main thread only.
#pragma once
#include <cstdint>

struct KavuValue;

// The operator codes (letters in the stripes): 1 a, 2 ar, 3 g, 4 gw, 5 h,
// 6 hw, 7 j, 8 jw, 9 p, 10 pw, 11 q, 12 qw, 13 r, 14 u.
enum : int32_t {
    CONTRAST_NEXT = 1,
    CONTRAST_PREVIOUS = 2,
    CONTRAST_MEAN = 3,
    CONTRAST_MEAN_W = 4,
    CONTRAST_LATER = 5,
    CONTRAST_LATER_W = 6,
    CONTRAST_EARLIER = 7,
    CONTRAST_EARLIER_W = 8,
    CONTRAST_POLY_VALUES = 9,
    CONTRAST_POLY_VALUES_W = 10,
    CONTRAST_POLY = 11,
    CONTRAST_POLY_W = 12,
    CONTRAST_BASE = 13,
    CONTRAST_USER = 14,
};

// The number of rows (at least 1) of a contrast of k levels with the omit
// flags, the base and the drop-base flag; or -9999 ("internal coding
// error: ..." printed) for k < 0, base < -1 or base >= k, or -322 ("invalid
// contrast;" and "factor with only one level not allowed") when no row is
// left.
int contrast_count_rows(int32_t k, const uint8_t *omit, int32_t base, bool drop);
// True when the weights hold a missing value or are all 0, or k <= 0;
// false for null weights.
bool contrast_weights_unusable(const double *w, int32_t k);

// One row per level that is not omitted, 1 in its column.
int contrast_mat_levels(KavuValue **out, int32_t k, const uint8_t *omit, int32_t base);
// Each level minus the next level (code 1).
int contrast_mat_1(KavuValue **out, int32_t k, const uint8_t *omit, const uint8_t *skip);
// Each level minus the previous level (code 2).
int contrast_mat_2(KavuValue **out, int32_t k, const uint8_t *omit, const uint8_t *skip);
// Each level minus the (weighted) mean of all levels (codes 3 and 4); the
// base is only validated.
int contrast_mat_weighted(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, int32_t base,
                          const uint8_t *skip);
// Each level minus the (weighted) mean of the later levels (codes 5, 6).
int contrast_mat_5(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, const uint8_t *skip);
// Each level minus the (weighted) mean of the earlier levels (codes 7, 8).
int contrast_mat_7(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, const uint8_t *skip);
// Orthogonal polynomials in the level values or positions (codes 9-12),
// each row p_d(c) / N_c with N_c = 1 + sum over d of p_d(c)^2. A
// non-positive variance step (repeated level values) gives a matrix of ".".
int contrast_mat_poly(KavuValue **out, int32_t k, const int32_t *levels, const uint8_t *omit, const double *w,
                      const uint8_t *skip);
// Each level minus the base level (code 13); zeros for base -1 or a skipped
// base.
int contrast_mat_13(KavuValue **out, int32_t k, const uint8_t *omit, int32_t base, const uint8_t *skip);

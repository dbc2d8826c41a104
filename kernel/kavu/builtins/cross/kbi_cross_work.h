// The accumulation shared by the cross products and the deviation cross
// products: the observation mask and the product of a bound problem.
#pragma once
#include <cstdint>

struct KavuValue;

struct kbi_cross_problem {
    const uint8_t *mask = nullptr;
    int64_t n = 0, s = 0;  // rows of Z, selected rows
    const KavuValue *X = nullptr, *Z = nullptr, *w = nullptr;
    bool fx = false, fz = false;
    bool quad = false;
    // Deviations: the values subtracted from X's and Z's own columns (null
    // for none) and the values that stand for the constant columns.
    const double *xm = nullptr, *zm = nullptr;
    double cx = 1.0, cz = 1.0;
    // The symmetric route: X'X with one triangle formed and mirrored.
    bool symmetric = false;
};

// Whether the cross-product tiles run in 4-element vectors (set at start
// when the processor has them; the sums are the same either way).
extern bool kbi_cross_wide_vectors;

// Fills the mask of rows(Z) bytes (1: the row has no missing value in Z,
// in X when X has those rows and is not Z, in its weight) and counts the
// ones. False with the error word set on Break or exhausted memory.
bool kbi_cross_mask(const KavuValue *X, const KavuValue *Z, const KavuValue *w, uint8_t *mask, int64_t *count);
// The product as a new real temporary, or null with the error word set.
KavuValue *kbi_cross_product(const kbi_cross_problem &p);

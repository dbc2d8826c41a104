// The accumulation shared by the cross products and the deviation cross
// products: the observation mask and the product of a bound problem.
#pragma once
#include <cstdint>

struct KavuValue;

struct kbi_cross_problem {
    // The rows to add: mask[i] 1 for row i; without a mask, the rows that
    // hold no missing value in Z, in X when X has those rows and is not Z,
    // and in their weight, found as the rows are read.
    const uint8_t *mask = nullptr;
    int64_t n = 0, s = 0;  // rows of Z; selected rows (0: none, nothing read)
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

// The elements of the vectors the cross-product tiles run in: 8 or 4 when
// the processor has such vectors, else 2 (set at start; the sums are the
// same with each).
extern int kbi_cross_vector_lanes;

// Whether no row can be selected because a 1 x 1 X or weight standing for
// every row of Z is missing.
bool kbi_cross_none(const KavuValue *X, const KavuValue *Z, const KavuValue *w);
// The product as a new real temporary, or null with the error word set.
KavuValue *kbi_cross_product(const kbi_cross_problem &p);

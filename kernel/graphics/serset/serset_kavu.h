// The one place where serset createkavu reads a Kavu global matrix.
#pragma once
#include <cstdint>

// A read-only view of a real Kavu matrix: its size and an element reader
// (row i, column j, both 0-based) that also serves views.
struct kavu_matrix_view {
    int64_t rows;
    int64_t cols;
    const void *ctx;
    double (*at)(const void *ctx, int64_t i, int64_t j);
};

// Finds the global Kavu matrix of that name: 0 with *out filled, or 198
// after "Kavu matrix <name> not found" or "matrix <name> is not type real".
int serset_kavu_matrix(const char *name, kavu_matrix_view *out);

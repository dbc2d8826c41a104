#pragma once
// The five-number summary behind the version-7 box plots, margin box plots
// and box crosses, and the relative box widths of the box plot's cells.
// The values come sorted ascending, missing values last; weights (null:
// none) go with the values.
#include <cstdint>
#include <vector>

// Lower adjacent value, first quartile, median, third quartile, upper
// adjacent value.
struct boxplot_summary {
    double v[5];
};

// The quartiles (p = .25, .5, .75) of the sorted values: with n values,
// the (floor(n p) + 1)-th when n p is not an integer, else the mean of the
// (n p)-th and (n p + 1)-th. Weighted (weights above 0 and not missing
// count; W their total): the first value whose cumulated weight exceeds
// W p, or, when the weight before it equals W p exactly, the weighted mean
// of it and the value before. false (no data) with fewer than two values
// or W equal to 0.
bool box_quartiles(const double *sorted, const double *weights, int64_t n, double out[3]);

// The summary: quartiles, then the adjacent values, the outermost values
// inside q1 - 1.5 IQR and q3 + 1.5 IQR. false when there is no data.
bool boxplot_whiskers(const double *sorted, const double *weights, int64_t n, boxplot_summary *out);

// Relative widths, percent, of cells with the given counts: 100 for empty
// cells or without by_count, else trunc(count * 100 * nonempty / T) with T
// the total of the counts (square roots with root). The number of
// non-empty cells is returned.
int gr7_box_widths(const std::vector<double> &counts, bool by_count, bool root, std::vector<int32_t> *widths);

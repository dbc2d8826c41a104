// inspect: a one-screen summary of each variable of a varlist (counts of
// negative, zero, positive and missing values, integers among them, a small
// histogram, the range, the number of distinct values and the values a
// value label leaves undocumented), left in r() and the legacy result
// slots as well.
#pragma once
#include <cstdint>

struct vlab_set;

// The counts of one variable.
struct inspect_summary {
    double minimum = 0, maximum = 0;
    int64_t negative = 0, zero = 0, positive = 0;
    int64_t negative_int = 0, zero_int = 0, positive_int = 0;
    int64_t missing = 0;
    int64_t distinct = 0;   // counted up to 100
    int32_t bins = 0;
    int64_t heights[5] = {};
    const vlab_set *labels = nullptr;
    int64_t labelled = 0;
};

// The passes over one variable; each returns 0 or 1 (Break). scratch is
// the variable that marks the observations taking part in the histogram.
int inspect_counts(int var, int scratch, inspect_summary *rec);
int inspect_histogram(int var, int scratch, inspect_summary *rec);
int inspect_output(int var, inspect_summary *rec);

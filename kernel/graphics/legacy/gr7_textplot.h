#pragma once
// The plot command's text mode: a scatter plot of one to three y
// variables against x, printed as a grid of characters in the Results
// window so that a plot can be had without a graphics device.
#include <cstdint>

struct syntax_ctx;
struct parse_ctx;

// The lowest and highest x and, per y variable, the lowest and highest
// non-missing y over observations first..last that pass sc's if
// condition, have a non-missing x and at least one non-missing y. Ranges
// start at the missing value (low) and its negative (high). 0 or the
// Break code.
int gr7_data_ranges(syntax_ctx *sc, const int32_t *yvars, int ny, int32_t xvar, int64_t first, int64_t last,
                    double *ylow, double *yhigh, double *xlow, double *xhigh);
// Every y range widened: equal ends become low - 1 .. high + 1, a range
// without data -1 .. 1.
void gr7_widen_ranges(int ny, double *ylow, double *yhigh);
// Every y range replaced by the smallest low and the largest high of all,
// then widened.
void gr7_common_range(int ny, double *ylow, double *yhigh);

// The text plot over the parsed standard syntax in sc: reads its options,
// prints the grid; 0, an error code after its message, or the Break code.
int gr7_textplot(parse_ctx *tok, syntax_ctx *sc);

// The plot command word.
int cmd_plot(int);

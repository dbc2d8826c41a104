#pragma once
// Box plots drawn beside an axis of a version-7 plot (margin box plots)
// and the bivariate box cross, from the five-number summary of a variable
// over the plot's observations.
#include <cstdint>

#include "kernel/graphics/legacy/gr7_boxstats.h"

// The two axes of a plot: data ends, log flags, and the legacy
// coordinates of the ends (y: bottom then top; x: left then right).
struct gr7_box_scale {
    int64_t first = 1, last = 0;
    int32_t yvar = 0, xvar = 0;
    double ylo = 0, yhi = 1, xlo = 0, xhi = 1;
    uint8_t ylog = 0, xlog = 0;
    int32_t y_ends[2] = {}, x_ends[2] = {};
};

// The summary of var over the observations that pass if, have the
// variable and (weighted) a weight above 0; true when there is no data.
bool gr7_box_summary(const gr7_box_scale *s, int32_t var, boxplot_summary *out);
// Each value replaced by its natural logarithm when log (at or below 0:
// missing).
void gr7_box_log(boxplot_summary *out, const boxplot_summary &in, bool log);
// The box plot of x (which 1, across from g to h vertically) or of y
// (which 0, across horizontally).
void gr7_margin_box(const gr7_box_scale *s, int which, int32_t g, int32_t h);
// The same from a given summary.
void gr7_draw_box(const gr7_box_scale *s, int which, int32_t g, int32_t h, const boxplot_summary &raw);
void gr7_box_cross(const gr7_box_scale *s, const boxplot_summary &y, const boxplot_summary &x);

#pragma once
// The value axis of the version-7 bar chart, box plot and histogram: the
// vertical numeric axis with yscale(), ytick(), yline() and ylabel(), its
// range rules and its drawing; and the variable legend in the top bands.
#include <cstdint>

#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"

constexpr int VA_VALUES = 25;

struct gr7_value_axis {
    int32_t scale_count = 0;
    double scale_v[2] = {};
    uint8_t tick_sw = 0, line_sw = 0, label_sw = 0;
    int32_t tick_n = 0, line_n = 0, label_n = 0;
    double ticks[VA_VALUES] = {}, lines[VA_VALUES] = {}, labels[VA_VALUES] = {};
    double min = 0, max = 0;
    double slope = 0, intercept = 0;
};

// yscale(), ytick(), yline() and ylabel(); 0 or 198.
int value_axis_options(gr7_value_axis *a);
// Extends [min, max] by the given values and chooses the labels and
// ticks; with zero_rule the range reaches 0.
void value_axis_range(gr7_value_axis *a, bool zero_rule);
// Extends the range by the scale, tick, line and label values.
void value_axis_extend(gr7_value_axis *a);
inline int32_t value_axis_y(const gr7_value_axis &a, double v)
{
    return static_cast<int32_t>(v * a.slope + a.intercept);
}
// The titles, the axis (when axis_line), ticks, labels and grid lines.
void value_axis_draw(const gr7_value_axis &a, const gr7_titles &t, const gr7_frame &f, bool axis_line);
// The legend of the plotted variables in the top bands.
// The legend of the plotted variables in the top bands; each key a shaded
// box, or with box_key a small box plot.
void value_axis_legend(const gr7_titles &t, const gr7_frame &f, int nvars, const int32_t *pens,
                       const int32_t *shading, bool box_key = false);

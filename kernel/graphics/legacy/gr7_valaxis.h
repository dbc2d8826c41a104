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

// Where an axis keeps the values of its scale(), tick(), line() and
// label() options; each list holds capacity values.
struct gr7_axis_slots {
    int32_t *scale_count;
    double *scale_v;
    uint8_t *tick_sw, *line_sw, *label_sw;
    int32_t *tick_n, *line_n, *label_n;
    double *ticks, *lines, *labels;
    int capacity;
};
// The slots of an axis record with the fields named as above.
template <class Axis>
gr7_axis_slots gr7_axis_slots_of(Axis *a)
{
    return {&a->scale_count, a->scale_v, &a->tick_sw, &a->line_sw, &a->label_sw, &a->tick_n, &a->line_n,
            &a->label_n, a->ticks, a->lines, a->labels, static_cast<int>(sizeof a->ticks / sizeof a->ticks[0])};
}
// The options of axis letter L: Lscale() (none or two numbers), Ltick(),
// Lline() and Llabel() (lists or plain switches); *given tells whether any
// was given. 0 or 198.
int gr7_axis_value_options(char letter, const gr7_axis_slots &s, bool *given);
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

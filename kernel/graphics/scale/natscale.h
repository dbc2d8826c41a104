// Nice-number axis scales: equally spaced ticks whose step is 1, 2, 5, 10
// or 20 times a power of ten and whose ends lie on multiples of the step,
// placed to cover or hug a data range.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"

// One candidate scale: ticks lowest + k*step for k = 0 .. count-1.
struct scale_candidate {
    double lowest;
    double highest;
    double step;
    double score;
    int32_t count;
};

// Lays out c.count ticks over [min, max] (min < max) with tolerance eps:
// sets lowest, highest and step.
void nice_grid_layout(double min, double max, scale_candidate *c, double eps);
// The short scale (3 to 5 ticks) of the old plots over [min, max].
int32_t axis_ticks_search(double min, double max, double *lowest, double *highest, double *step);
// Scores candidate c (its count set) for the wanted count, trimming it.
void natscale_score(double min, double max, scale_candidate *c, int32_t wanted);
// The scale for a wanted tick count over a and b (either order, either
// may be missing): the tick count, with the ends and the step.
int32_t natscale_search(double a, double b, int32_t wanted, double *lowest, double *highest, double *step);

// Reads one number of the scale commands: 0 with *out, or 198 after the
// invalid-syntax message. allow_missing admits "." and ".a" to ".z".
int scale_read_number(parse_ctx *pc, bool allow_missing, double *out);
// The wanted count: the nearest integer, halves up, limited to +/-2147483647.
int32_t scale_wanted_count(double x);

// _natscale a b n: r(n), r(min), r(max), r(delta).
int cmd_natscale(int);

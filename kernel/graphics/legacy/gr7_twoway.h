#pragma once
// The version-7 twoway plot: y variables against the last variable of the
// varlist on up to four axes, with titles, keys, margin box plots, rugs,
// a box cross and by-group graphs; its options and the scales of its axes.
#include <cstdint>
#include <string>

#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_series.h"

constexpr int TW_MAXY = 20;
constexpr int TW_VALUES = 25;

struct twoway_axis {
    int32_t scale_count = 0;
    uint8_t shown = 0, reverse = 0, log = 0, tick_sw = 0, line_sw = 0, label_sw = 0, labels_gen = 0,
            ticks_gen = 0;
    int32_t tick_n = 0, line_n = 0, label_n = 0;
    double *min = nullptr, *max = nullptr;
    double scale_v[2] = {};
    double ticks[TW_VALUES] = {}, lines[TW_VALUES] = {}, labels[TW_VALUES] = {};
};

struct twoway_key {
    int32_t given = 0;
    int32_t symbol = 255;
    int32_t pen = 1;
    char pattern[8] = "X";
    std::string text;
};

struct gr7_twoway_opts {
    int32_t k = 0;            // y variables
    int32_t byvar = 0;
    int32_t ngroups = 1;
    int32_t mode = 1;         // 1 common y scale, 2 left and right, k each its own
    int32_t gap = 8;
    int32_t bsize = 70;
    uint8_t rescale = 0, Rescale = 0, sort = 0, rbox = 0, box = 0, axis_mode = 2, single = 0, totals = 0,
            accumulate = 0, junk = 1;
    gr7_symbol sym[TW_MAXY];
    gr7_connect con[TW_MAXY];
    int32_t pens[TW_MAXY] = {};
    gr7_titles titles;
    twoway_axis ax[4];        // top, left, bottom, right
    double ymin[TW_MAXY] = {}, ymax[TW_MAXY] = {};
    double xmin = 0, xmax = 0;
    char yfmt[64] = "%8.0g", xfmt[64] = "%8.0g";
    const vlab_set *ylabels = nullptr, *xlabels = nullptr;
    twoway_key keys[4];
    bool outer[4] = {true, true, true, true};
    int32_t label_pct = 48;   // label size percent of the data box text
    gr7_series ser;
};

int twoway_parse_options(gr7_twoway_opts *o);
int twoway_scales(gr7_twoway_opts *o, int64_t first, int64_t last);
int twoway_key_parse(const char *name, const char *text, twoway_key *key);

// The twoway plot over the running command's parsed syntax; 0 or a code.
int graph7_twoway();

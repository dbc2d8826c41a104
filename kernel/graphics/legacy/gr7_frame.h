#pragma once
// The plot frame of the version-7 plots: a region of the legacy page is
// cut, side by side, into bands from the outside in (titles, axis labels,
// margin plots, ticks); what remains is the inner box of the axes, and the
// data box inside it is where the data scale onto. Also the square grid
// on which by-group graphs share one page and the two routines that place
// text in a band.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct gr7_box_rec;

// One rectangle of the legacy page with the character cell of its text.
struct gr7_region {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t text_h = 0, text_w = 0;
    int32_t orient = 0;   // 0 horizontal text, 1 vertical
};

enum : int { GR7_TOP = 0, GR7_LEFT = 1, GR7_BOTTOM = 2, GR7_RIGHT = 3 };

struct gr7_frame {
    int32_t label_width = 8;     // characters reserved for the left and right axis labels
    int32_t band_size[4][5] = {};   // percent of the cell, 0 the band's default
    uint8_t present[4][5] = {};
    gr7_region band[4][5];
    gr7_region inner;
    gr7_region data;
};

// nearest(a b / c) in integers, halves up for non-negative values.
inline int32_t gr7_near(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int32_t>((2 * a * b / c + 1) / 2);
}

// A page position from a computed coordinate, truncated: a value that is no
// number is 0 and one far off the page is held at +-2^30, so that scales of
// extreme data never reach an integer conversion out of range.
inline int32_t gr7_unit(double v)
{
    if (!(v == v)) return 0;
    constexpr double lim = 1073741824.0;
    if (v > lim) return static_cast<int32_t>(lim);
    if (v < -lim) return -static_cast<int32_t>(lim);
    return static_cast<int32_t>(v < 0 ? -std::floor(-v) : std::floor(v));
}

// The ends of an axis whose own rule left them equal or past the largest
// number (data near the largest double): they are spread by half the
// value's size and held within the numbers, so that the scale has a width.
void gr7_spread_ends(double *lo, double *hi);

// The page region of a plot without a bounding box: 0, 0, 22376, 32000
// with the character cell of the textsize setting.
gr7_region gr7_standard_region();

void gr7_frame_reset(gr7_frame *f);
void gr7_frame_layout(const gr7_region &region, gr7_frame *f);
void gr7_cut_band(const gr7_region &region, int side, int32_t thickness, gr7_region *band, gr7_region *rest);
// The cell of graph index (1-based) of count on the by-graph grid, with
// flags telling which of its sides (top, left, bottom, right) are on the
// outside of the grid.
void gr7_by_cell(int index, int count, bool with_total, const gr7_region &page, gr7_region *cell, bool outer[4]);
// Text in a band, alignment -1 left, 0 centred, 1 right.
void gr7_band_text(const gr7_region &band, const std::string &text, int alignment);
// An axis label at a tick position: mode -1 left axis, 1 right axis, 0
// bottom (or top) axis.
void gr7_axis_label_text(const gr7_region &band, int32_t position, int mode, const std::string &text);

// The page a plot draws on: the bbox() box when one was given, else the
// standard region, whose box is then stored in gbox.
gr7_region gr7_plot_page(bool bbox, gr7_box_rec *gbox);
// Marks the title bands that the eight title slots (top, left, bottom,
// right; first and second line each) fill.
void gr7_frame_titles(gr7_frame *f, const std::string *slot);
// Draws the non-empty title slots into their bands (top titles centred
// above, the others as gr7_band_text places them).
void gr7_frame_draw_titles(const gr7_frame &f, const std::string *slot);
// The page of a plot with its legend on the right: *f laid out on page
// with the title slots; *area the data region widened to the inner box,
// less its right third and a gap; *legend that right third, its text at
// 70% of the inner box's.
void gr7_legend_layout(const gr7_region &page, const std::string *title_slots, gr7_frame *f, gr7_region *area,
                       gr7_region *legend);
// A cell of a plot grid with its title in a top band of band_size: the
// title drawn with pen 1 at the band's left; the region left for the
// cell's drawing.
gr7_region gr7_titled_cell(const gr7_region &cell, int32_t band_size, const std::string &title);
// When want is set, appends the total group (observations first .. last)
// after the ng by-groups, raising ng and setting *total; 134 when the cap
// of groups is full.
int gr7_add_total_group(bool want, int64_t first, int64_t last, int cap, std::vector<int64_t> *starts,
                        std::vector<int64_t> *ends, int *ng, bool *total);

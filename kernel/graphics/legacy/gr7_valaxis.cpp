// The value axis and variable legend of the version-7 bar, box and
// histogram plots.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/legacy/gr7_valaxis.h"
#include "kernel/graphics/legacy/gr7_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_boxdraw.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Values at or above this bound count as missing, so tests use >= and not equality, and larger
// codes are skipped as well.
const double VA_MISSING = 0x1p1023;

// Widens the range in place and never narrows it. With n of 0, or with nothing but missing values,
// both ends stay as they were.
void va_extend(double *lo, double *hi, const double *v, int n)
{
    for (int k = 0; k < n; ++k) {
        if (v[k] >= VA_MISSING) continue;
        *lo = std::min(*lo, v[k]);
        *hi = std::max(*hi, v[k]);
    }
}

}  // namespace

// Reads the scale, tick, line and label options whose names start with the given letter, for
// example yscale, ytick, yline and ylabel for 'y'. A bad scale returns before any slot or *given
// is written.
int gr7_axis_value_options(char letter, const gr7_axis_slots &s, bool *given)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    const std::string L(1, letter);
    double v[2] = {VA_MISSING, VA_MISSING};
    const int n = opt_number_list_arg(tok, sc, (L + "scale").c_str(), 2, v, 2, true);
    // Zero numbers means the option is absent; a lone number is an error because a scale needs
    // both ends. Either end may still be missing, which value_axis_range treats as not given.
    if (n != 0 && n != 2) return err_report(198);
    *s.scale_count = n;
    s.scale_v[0] = v[0];
    s.scale_v[1] = v[1];
    struct {
        const char *word;
        int min;
        uint8_t *sw;
        int32_t *count;
        double *vals;
    } lists[] = {{"tick", 2, s.tick_sw, s.tick_n, s.ticks},
                 {"line", 3, s.line_sw, s.line_n, s.lines},
                 {"label", 3, s.label_sw, s.label_n, s.labels}};
    // Each word is looked up twice: with a number list, which fills the values and count, and as a
    // bare switch, which asks value_axis_range to generate the values.
    for (auto &l : lists) {
        const std::string name = L + l.word;
        *l.count = opt_number_list_arg(tok, sc, name.c_str(), l.min, l.vals, s.capacity, true);
        *l.sw = opt_switch(tok, sc, name.c_str(), l.min, 0) == 1;
    }
    *given = n || *s.tick_sw || *s.tick_n || *s.line_sw || *s.line_n || *s.label_sw || *s.label_n;
    return 0;
}

int value_axis_options(gr7_value_axis *a)
{
    bool given = false;
    return gr7_axis_value_options('y', gr7_axis_slots_of(a), &given);
}

// Listed values and the scale can only widen the axis: a range of 5 to 95 with a scale of 10 to 50
// stays 5 to 95.
void value_axis_extend(gr7_value_axis *a)
{
    if (a->scale_count) va_extend(&a->min, &a->max, a->scale_v, 2);
    va_extend(&a->min, &a->max, a->ticks, a->tick_n);
    va_extend(&a->min, &a->max, a->lines, a->line_n);
    va_extend(&a->min, &a->max, a->labels, a->label_n);
}

// Settles the final range and the values to draw. On entry min and max must already hold the range
// to start from; generated values replace listed ones of the same kind.
void value_axis_range(gr7_value_axis *a, bool zero_rule)
{
    // The zero rule pulls the near end to zero unless the scale option fixed that end: 20 to 80
    // becomes 0 to 80, and -80 to -20 becomes -80 to 0.
    if (zero_rule) {
        const bool lo_given = a->scale_count && a->scale_v[0] < VA_MISSING;
        const bool hi_given = a->scale_count && a->scale_v[1] < VA_MISSING;
        if (a->min > 0 && !lo_given) a->min = 0;
        if (a->max < 0 && !hi_given) a->max = 0;
    }
    value_axis_extend(a);
    if (a->min == a->max) {
        a->max = 2 * a->max + 1;
        gr7_spread_ends(&a->min, &a->max);
    }
    if (a->tick_sw || a->line_sw || a->label_sw) {
        double lowest = 0, highest = 0, step = 0;
        // The cap keeps the loop below inside vals.
        const int32_t n = std::min<int32_t>(axis_ticks_search(a->min, a->max, &lowest, &highest, &step), VA_VALUES);
        double vals[VA_VALUES];
        for (int k = 0; k < n; ++k) {
            vals[k] = lowest + k * step;
            // Rounding can leave a residue where zero is meant: -0.3 + 3 * 0.1 gives about
            // 5.6e-17, which would be printed as such. Very small steps are exempt, since there
            // such values can be real.
            if (step > 1e-15 && std::fabs(vals[k]) < 1e-15) vals[k] = 0;
        }
        if (a->label_sw) {
            std::copy(vals, vals + n, a->labels);
            a->label_n = n;
        }
        if (a->tick_sw) {
            std::copy(vals, vals + n, a->ticks);
            a->tick_n = n;
        }
        if (a->line_sw) {
            std::copy(vals, vals + n, a->lines);
            a->line_n = n;
        }
        // Generated values may lie beyond the current ends, so the range is widened again before
        // the default labels are taken from it.
        value_axis_extend(a);
    }
    // Without labels the ends are labelled, and without ticks the middle and quarter points are
    // marked: 0 to 80 gets labels 0 and 80 and ticks 40, 20 and 60.
    if (a->label_n == 0) {
        a->labels[0] = a->min;
        a->labels[1] = a->max;
        a->label_n = 2;
        if (a->tick_n == 0) {
            const double mid = (a->min + a->max) / 2;
            a->ticks[0] = mid;
            a->ticks[1] = (mid + a->min) / 2;
            a->ticks[2] = (mid + a->max) / 2;
            a->tick_n = 3;
        }
    }
}

void value_axis_draw(const gr7_value_axis &a, const gr7_titles &t, const gr7_frame &f, bool axis_line)
{
    gr_select_pen(1);
    gr7_frame_draw_titles(f, t.slot);
    const gr7_region &in = f.inner;
    if (axis_line) {
        gdi_line_xy(in.left, in.top, in.left, in.bottom);
        // The horizontal line sits at the bottom when nothing is negative, at the top when nothing
        // is positive, and at the intercept row only when the range spans zero.
        const int32_t y = a.min >= 0 ? in.bottom : a.max <= 0 ? in.top : static_cast<int32_t>(a.intercept);
        gdi_line_xy(in.left, y, in.right, y);
    }
    const gr7_region &tb = f.band[GR7_LEFT][4];
    for (int k = 0; k < a.tick_n; ++k) {
        if (a.ticks[k] >= VA_MISSING) continue;
        const int32_t y = value_axis_y(a, a.ticks[k]);
        gdi_line_xy(tb.right, y, tb.left, y);
    }
    // A label draws its own tick mark, so it needs no matching entry in ticks.
    for (int k = 0; k < a.label_n; ++k) {
        if (a.labels[k] >= VA_MISSING) continue;
        const int32_t y = value_axis_y(a, a.labels[k]);
        gdi_line_xy(tb.right, y, tb.left, y);
        char out[DISPLAY_BUFFER_SIZE];
        dfmt_number_to(out, "%8.0g", a.labels[k]);
        gr7_axis_label_text(f.band[GR7_LEFT][2], y, 1, out);
    }
    for (int k = 0; k < a.line_n; ++k) {
        if (a.lines[k] >= VA_MISSING) continue;
        const int32_t y = value_axis_y(a, a.lines[k]);
        gdi_line_xy(in.right, y, in.left, y);
    }
}

void value_axis_legend(const gr7_titles &t, const gr7_frame &f, int nvars, const int32_t *pens,
                       const int32_t *shading, bool box_key)
{
    // Titles set by the user take precedence over the keys. Slot 0 matters only from three
    // variables on, because fewer keys leave the first band unused.
    if (!t.slot[1].empty() || (nvars >= 3 && !t.slot[0].empty())) return;
    const int per_row = nvars > 4 ? 3 : 2;
    const gr7_region &b0 = f.band[GR7_TOP][0];
    const int32_t width = (b0.right - b0.left) / per_row;
    for (int j = 0; j < nvars; ++j) {
        // One or two keys go in the second band alone; more fill the first band and then the
        // second. With five variables, keys 0 to 2 take the first band and 3 and 4 the second, at
        // positions 0 and 1.
        const bool second = nvars < 3 || j >= per_row;
        const gr7_region &band = f.band[GR7_TOP][second ? 1 : 0];
        const int pos = j >= per_row ? j - per_row : j;
        const int32_t left = band.left + pos * width;
        gr_select_pen(pens[j]);
        if (box_key) {
            // A throwaway scale maps 0 to 100 onto the height of the band, so the evenly spaced
            // sample summary gives a miniature box that fills it.
            gr7_box_scale bs{};
            bs.ylo = 0;
            bs.yhi = 100;
            bs.y_ends[0] = band.bottom;
            bs.y_ends[1] = band.top;
            gr7_draw_box(&bs, 0, left, left + 570, boxplot_summary{{0, 25, 50, 75, 100}});
        } else {
            gr7_box(band.top, left, band.bottom, left + 570, shading[j]);
        }
        // The text goes back to pen 1 after the coloured key. The font size is set in the shared
        // gr7_legacy and is not restored here.
        gr_select_pen(1);
        gr7_legacy.font_h = band.text_h;
        gr7_legacy.font_w = band.text_w;
        const int32_t h = band.text_h;
        const std::string text = " " + gr7_axis_title(j, 32);
        // The offset is about a fifth of the text height: h of 100 gives (43 + 1) / 2 = 22. It
        // shifts the text from the band's bottom, or from the right edge of the key's column in
        // the other orientation.
        if (band.orient == 0)
            gr7_text(text, band.bottom - (h * 430 / 1000 + 1) / 2, left + 570, 0, -1);
        else
            gr7_text(text, band.bottom, left + width - (h * 430 / 1000 + 1) / 2, 1, -1);
    }
}

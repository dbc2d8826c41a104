// The version-7 scatter-plot matrix.
#include "kernel/graphics/legacy/gr7_matrix.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/sort/sort_index.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/gr7_series.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws every pair of up to thirty variables against each other in a square grid, with the
// variable titles on the diagonal. One pass over the data finds a scale per variable, and that
// scale is shared by the whole row and column of the variable. The grid is then walked column by
// column, so a connected plot needs one sort per x variable. Each off-diagonal cell refills the
// same gr7_series record with its box, variables and scales and hands it to the series drawing.
constexpr int MX_MAXV = 30;
const double MX_MISSING = 0x1p1023;

// The scale of one variable: min and max are the ends of the plot box, while first, step and count
// describe the values labelled along it.
struct mx_scale {
    double min = 0, max = 0, first = 0, last = 0, step = 0;
    int32_t count = 0;
};

// label has three states: 0 draws no axis labels, 1 labels round values and 2, the default, labels
// just the two ends. sc is indexed by the variable's place in the command's list.
struct matrix_opts {
    int32_t half = 0, label = 2, border = 0, label_pct = 48;
    gr7_titles titles;
    gr7_series ser;
    gr7_symbol sym[1];
    gr7_connect con[1];
    mx_scale sc[MX_MAXV];
};

// Reads the options into *o and returns 0 or an error code. The list must have 2 to 30 variables,
// the upper bound being the size of the sc array.
int matrix_parse_options(matrix_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (sc->var_count > MX_MAXV) return err_report(103);
    if (sc->var_count < 2) return err_report(102);
    if (int rc = gr7_int_option(&o->ser.jitter, "jitter", 1, 0, 0, 30)) return rc;
    o->sym[0] = gr7_symbol{4, nullptr, 0};
    if (int rc = gr7_symbol_option(1, o->sym)) return rc;
    if (int rc = gr7_trim_option(&o->ser.trim)) return rc;
    if (int rc = gr7_size_option(&o->ser.psize, 'p', 1, 100)) return rc;
    // Point labels start at 48 percent of the cell's text and follow psize, so this must come
    // after that option is read: a psize of 150 gives 72.
    o->label_pct = gr7_near(48, o->ser.psize, 100);
    bool ns = false;
    if (int rc = gr7_connect_option(1, 1, o->con, &ns)) return rc;
    // This line style is drawn as the ordinary one here, and the styles tested next are refused.
    if (o->con[0].style == GR7_CN_BIGL) o->con[0].style = GR7_CN_L;
    if (o->con[0].style == GR7_CN_J || o->con[0].style == GR7_CN_BARS || o->con[0].style == GR7_CN_CAPS)
        return err_report(198);
    if (int rc = gr7_int_option(&o->ser.bands, "bands", 2, 200, 3, 200)) return rc;
    if (int rc = gr7_int_option(&o->ser.density, "density", 1, 5, 1, 300)) return rc;
    o->label = opt_switch(tok, sc, "label", 1, 2);
    o->half = opt_switch(tok, sc, "half", 1, 0) == 1;
    // The border default depends on half, which therefore has to be read first.
    o->border = opt_switch(tok, sc, "border", 2, o->half) == 1;
    gr7_title_options(&o->titles);
    return opt_report_leftover(tok, sc);
}

// Finds the range of each of the k variables and the values to label. It returns 2000 when the
// range is empty or no variable has a value, and the break flag on an interrupt.
int matrix_ranges(matrix_opts *o, int k)
{
    syntax_ctx *sc = &syntax_global;
    for (int v = 0; v < k; ++v) {
        o->sc[v].min = MX_MISSING;
        o->sc[v].max = -MX_MISSING;
    }
    if (sc->first > sc->last) return 2000;
    bool any = false;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!gr7_if_holds(i)) continue;
        for (int v = 0; v < k; ++v) {
            double x = 0;
            // A missing value skips just this variable, so an observation still counts towards the
            // ranges of the others.
            if (gr7_value_at(&x, sc->varlist[v], i, false)) continue;
            o->sc[v].min = std::min(o->sc[v].min, x);
            o->sc[v].max = std::max(o->sc[v].max, x);
            any = true;
        }
    }
    if (!any) return 2000;
    for (int v = 0; v < k; ++v) {
        mx_scale &s = o->sc[v];
        // A variable without values, when others have some, gets -1 to 1 so that its cells still
        // have a scale.
        if (s.min >= MX_MISSING) {
            s.min = -1;
            s.max = 1;
        } else if (s.min == s.max) {
            const double old = s.max;
            s.max = s.max + 1;
            // Adding 1 to a very large number changes nothing, so half its size is added instead:
            // 1e20 gets an upper end of 1.5e20.
            if (s.max == old) s.max = old + std::fabs(old) / 2;
            gr7_spread_ends(&s.min, &s.max);
        }
        if (o->label == 1) {
            s.count = axis_ticks_search(s.min, s.max, &s.first, &s.last, &s.step);
            // Round values may lie outside the data, so the box is widened to hold them.
            s.min = std::min(s.min, s.first);
            s.max = std::max(s.max, s.last);
        } else {
            s.first = s.min;
            s.last = s.max;
            s.count = 2;
            s.step = s.max - s.min;
        }
    }
    return 0;
}

// Labels variable v along one side of the grid. box supplies the positions along the axis and the
// frame's bands supply the place across it.
void matrix_axis_labels(const matrix_opts *o, const gr7_frame &f, const gr7_region &box, int side, int v)
{
    if (o->label == 0) return;
    const mx_scale &s = o->sc[v];
    const bool vertical = side == GR7_LEFT || side == GR7_RIGHT;
    gr_select_pen(1);
    double val = s.first;
    for (int t = 0; t < s.count; ++t) {
        if (t > 0) {
            val += s.step;
            // Repeated addition leaves a residue near zero, for example about 2.8e-17 after three
            // steps of 0.1 from -0.3; it is set to zero so that the label reads 0.
            if (s.step > 1e-15 && std::fabs(val) < 1e-15) val = 0;
        }
        const double frac = (val - s.min) / (s.max - s.min);
        const int32_t p = vertical ? gr7_unit(box.bottom + frac * (box.top - box.bottom))
                                   : gr7_unit(box.left + frac * (box.right - box.left));
        // Two labels mark the ends of the box and get no ticks; any other count does.
        if (s.count != 2) {
            const gr7_region &tb = f.band[side][4];
            if (vertical)
                gdi_line_xy(tb.left, p, tb.right, p);
            else
                gdi_line_xy(p, tb.top, p, tb.bottom);
        }
        char out[DISPLAY_BUFFER_SIZE];
        dfmt_number_to(out, "%8.0g", val);
        gr7_axis_label_text(f.band[side][2], p, side == GR7_LEFT ? 1 : side == GR7_RIGHT ? -1 : 0, out);
    }
}

// Writes a variable's title in the middle of its diagonal cell, on one line if it fits and
// otherwise broken in two at the blank nearest the middle.
void matrix_diag_title(const gr7_region &c, int entry)
{
    gr_select_pen(1);
    std::string title = gr7_axis_title(entry, 50);
    const size_t a = title.find_first_not_of(' ');
    title = a == std::string::npos ? "" : title.substr(a, title.find_last_not_of(' ') - a + 1);
    const int32_t t = gr7_near(11, c.text_h, 10), fw = gr7_near(11, c.text_w, 10);
    const int32_t v = gr7_near(215, t, 1000);
    // The two edges are halved separately before adding. The extra text height is an offset for
    // the text position, from which v is then taken back.
    const int32_t D = c.top / 2 + c.bottom / 2 + t;
    gr7_legacy.font_h = t;
    gr7_legacy.font_w = fw;
    const int32_t x = c.left / 2 + c.right / 2;
    // The title counts as fitting when it is narrower than about 95 percent of the box.
    if (gr7_text_width(title) < gr7_near(c.right - c.left, 100, 105)) {
        gr7_text(title, D - v, x, 0, 0);
        return;
    }
    // Half the distance between two lines: for a text height of 1000 it is 650, so the lines lie
    // 1300 apart.
    const int32_t o = gr7_near(15, t, 100) + t / 2;
    const int64_t mid = static_cast<int64_t>(title.size()) / 2;
    int64_t split = -1;
    for (int64_t d = 0; d <= mid + 1 && split < 0; ++d) {
        // The search moves outwards from the middle and tries the right side first. In "Miles per
        // gallon" the middle is 8 and the blank at 9 is found before the one at 5, giving "Miles
        // per" and "gallon".
        for (int64_t pos : {mid + d, mid - d})
            if (pos >= 0 && pos < static_cast<int64_t>(title.size()) && title[size_t(pos)] == ' ') {
                split = pos;
                break;
            }
    }
    // A title without a blank is drawn whole at the height of the upper line, even though it is
    // too wide.
    if (split < 0) {
        gr7_text(title, D - o - v, x, 0, 0);
        return;
    }
    std::string l1 = title.substr(0, size_t(split)), l2 = title.substr(size_t(split));
    while (!l1.empty() && l1.back() == ' ') l1.pop_back();
    const size_t b = l2.find_first_not_of(' ');
    l2 = b == std::string::npos ? "" : l2.substr(b);
    gr7_text(l1, D - o - v, x, 0, 0);
    gr7_text(l2, D + o - v, x, 0, 0);
}

}  // namespace

// Runs the command from parsing to closing the graph. Ranges and weights are worked out before the
// page is begun, so a failure there leaves no partial drawing.
int graph7_matrix()
{
    syntax_ctx *sc = &syntax_global;
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph7, matrix", &gbox, &unused, &bbox)) return rc;
    auto holder = std::make_unique<matrix_opts>();
    matrix_opts &o = *holder;
    if (int rc = matrix_parse_options(&o)) return rc;
    const int k = sc->var_count;
    gr7_series &s = o.ser;
    s.pen = 2;
    s.symbol = o.sym[0];
    s.connect = o.con[0];
    // Connecting lines must run through the points in x order, so sorting is needed as soon as a
    // connect style is set.
    const bool sorted = o.con[0].style != GR7_CN_NONE;
    if (int rc = matrix_ranges(&o, k)) {
        // Having no observations is reported to the user, but the command itself ends with 0;
        // other codes are passed on.
        if (rc == 2000) {
            err_report(2000);
            return 0;
        }
        return rc;
    }
    if (int rc = gr7_weight_range(&s, sc->first, sc->last)) return rc;
    gr7_region page = gr7_plot_page(bbox, &gbox);
    gr7_frame f;
    gr7_frame_reset(&f);
    // Label and tick bands shrink as the grid gets finer: four variables give 44 and 23 percent,
    // two give 66 and 34. These sizes must be set before the frame is laid out.
    const int32_t lsize = k == 2 ? (528 / 4 + 1) / 2 : (352 / k + 1) / 2;
    const int32_t tsize = k == 2 ? (270 / 4 + 1) / 2 : (180 / k + 1) / 2;
    for (int side = 0; side < 4; ++side) {
        f.band_size[side][2] = lsize;
        f.band_size[side][4] = tsize;
        const bool on = o.label != 0 && (!o.half || side == GR7_LEFT || side == GR7_BOTTOM);
        f.present[side][2] = f.present[side][4] = on;
    }
    gr7_frame_titles(&f, o.titles.slot);
    gr7_frame_layout(page, &f);
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    gr_select_pen(1);
    gr7_frame_draw_titles(f, o.titles.slot);
    const gr7_region &in = f.inner;
    const int64_t W = in.right - in.left, H = in.bottom - in.top;
    int rc = 0;
    for (int i = 0; i < k && rc == 0; ++i) {
        // Zero means the data's own order; a connected plot replaces it with the scratch variable
        // that the sort fills for this column.
        s.index_var = 0;
        if (sorted) {
            if ((rc = sort_by_var_with_index(sc->varlist[i], graph7_state.scratch[0], sc->first, sc->last, 0))) break;
            s.index_var = graph7_state.scratch[0];
        }
        // j is the row, counted from the top, and i the column, so starting at i leaves the lower
        // triangle and the diagonal.
        for (int j = o.half ? i : 0; j < k && rc == 0; ++j) {
            gr7_region cell = in;
            // Each edge is computed from the full width, so neighbouring cells share an edge and
            // rounding does not build up: a width of 100 in three cells splits at 33 and 67.
            cell.left = in.left + gr7_near(i, W, k);
            cell.right = in.left + gr7_near(i + 1, W, k);
            cell.top = in.top + gr7_near(j, H, k);
            cell.bottom = in.top + gr7_near(j + 1, H, k);
            if (k == 2) {
                cell.text_h = gr7_near(3, in.text_h, 4);
                cell.text_w = gr7_near(3, in.text_w, 4);
            } else if (k > 2) {
                // Text shrinks with the number of variables; with four it is half the frame's
                // size.
                cell.text_h = gr7_near(2, in.text_h, k);
                cell.text_w = gr7_near(2, in.text_w, k);
            }
            // The gap around the box is 5 percent of the cell's width, used for its height as
            // well.
            const int32_t m = gr7_near(5, cell.right - cell.left, 100);
            gr7_region box = cell;
            box.top += m;
            box.left += m;
            box.bottom -= m;
            box.right -= m;
            // Labels alternate between opposite sides so that neighbours do not collide: even
            // columns at the bottom, odd ones at the top, odd rows on the left, even ones on the
            // right. Under half, the top and right labels are dropped.
            if (j == k - 1 && i % 2 == 0) matrix_axis_labels(&o, f, box, GR7_BOTTOM, i);
            if (i == 0 && j % 2 == 1) matrix_axis_labels(&o, f, box, GR7_LEFT, j);
            if (!o.half) {
                if (i == k - 1 && j % 2 == 0) matrix_axis_labels(&o, f, box, GR7_RIGHT, j);
                if (j == 0 && i % 2 == 1) matrix_axis_labels(&o, f, box, GR7_TOP, i);
            }
            if (i != j || o.border) {
                gr_select_pen(1);
                gdi_line_xy(box.left, box.top, box.right, box.top);
                gdi_line_xy(box.right, box.top, box.right, box.bottom);
                gdi_line_xy(box.right, box.bottom, box.left, box.bottom);
                gdi_line_xy(box.left, box.bottom, box.left, box.top);
            }
            if (i == j) {
                matrix_diag_title(box, i);
                continue;
            }
            s.top = box.top;
            s.left = box.left;
            s.bottom = box.bottom;
            s.right = box.right;
            // The row gives the y variable and the column the x variable, and the scales below
            // must use the same indices.
            s.yvar = sc->varlist[j];
            s.xvar = sc->varlist[i];
            s.ybot = o.sc[j].min;
            s.ytop = o.sc[j].max;
            s.xleft = o.sc[i].min;
            s.xright = o.sc[i].max;
            s.first = sc->first;
            s.last = sc->last;
            s.label_h = gr7_near(cell.text_h, o.label_pct, 100);
            s.label_w = gr7_near(cell.text_w, o.label_pct, 100);
            rc = gr7_series_draw(&s);
        }
    }
    // The close is reached after a failed drawing too and is given its code, so the page is dealt
    // with in both cases.
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    return interp.break_flag;
}

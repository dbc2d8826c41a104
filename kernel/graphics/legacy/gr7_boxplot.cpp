// The version-7 box plot.
#include "kernel/graphics/legacy/gr7_boxplot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_boxdraw.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/gr7_series.h"
#include "kernel/graphics/legacy/gr7_valaxis.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws one box per group and variable in two passes over the data. The first pass finds the value
// range and the weighted count of each cell, which fix the axis and the relative box widths; the
// second walks the groups from left to right, summarises each non-empty cell and draws the box and
// the values outside it. Cells are stored as group times number of variables plus variable.
// Options must be parsed before the groups are formed, and the range must be known before the page
// is laid out.
constexpr int BX_MAXV = 6;
constexpr int BX_GROUPS = 50;
constexpr int BX_BOXES = 150;
const double BX_MISSING = 0x1p1023;

struct box7_opts {
    int32_t nvars = 0;
    int32_t byvar = 0;
    uint8_t totals = 0, accumulate = 0, axis = 1, vwidth = 0, root = 0;
    // alt stays -1 when the option is not given; graph7_box then decides by the number of groups.
    int32_t jitter = 0, psize = 100, trim = 8, gap = 8, alt = -1;
    gr7_symbol symbol{1, nullptr, 0};
    int32_t pens[BX_MAXV] = {};
    int32_t shading[BX_MAXV] = {};
    gr7_titles titles;
    gr7_value_axis axis_v;
};

int box7_parse_options(box7_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // Comes first because it sets nvars, which gr7_pen_option needs further down.
    if (int rc = gr7_grouped_plot_options(1, BX_MAXV, &o->nvars, &o->byvar, &o->accumulate, &o->totals)) return rc;
    o->axis = opt_switch(tok, sc, "axis", 2, 1) != 0;
    o->vwidth = opt_switch(tok, sc, "vwidth", 1, 0) == 1;
    // Looked up just when vwidth is on, since root changes nothing but widths that follow the
    // counts.
    if (o->vwidth) o->root = opt_switch(tok, sc, "root", 1, 0) == 1;
    if (int rc = gr7_int_option(&o->jitter, "jitter", 1, 0, 0, 30)) return rc;
    char buf[200];
    opt_string_arg_raw(tok, sc, "symbol", 1, buf, sizeof buf);
    if (buf[0])
        if (int rc = gr7_symbol_parse(buf, 1, false, &o->symbol)) return rc;
    if (int rc = gr7_trim_option(&o->trim)) return rc;
    if (int rc = gr7_size_option(&o->psize, 'p', 2, 100)) return rc;
    gr7_title_options(&o->titles);
    if (int rc = gr7_pen_option(2, o->nvars, o->pens)) return rc;
    if (int rc = gr7_int_option(&o->gap, "gap", 1, 8, 1, 10)) return rc;
    o->alt = opt_switch(tok, sc, "alt", 2, -1);
    if (int rc = value_axis_options(&o->axis_v)) return rc;
    return opt_report_leftover(tok, sc);
}

// Applies the same if and weight tests as gr7_box_summary, so the counts behind the widths and the
// summaries rest on the same observations. The weight is 1 in an unweighted plot.
bool box7_counts_obs(int64_t i, double *w)
{
    if (!gr7_if_holds(i)) return false;
    *w = 1;
    if (gr7_weighted()) {
        *w = gr7_weight_at(i);
        if (!(*w > 0 && *w < BX_MISSING)) return false;
    }
    return true;
}

void box7_outside_values(const box7_opts *o, const gr7_value_axis &ax, int32_t var, int64_t first, int64_t last,
                         int32_t left, int32_t right, const boxplot_summary &s, int32_t th)
{
    gr_device *dev = gr_current;
    const int32_t x = left / 2 + right / 2;
    for (int64_t i = first; i <= last; ++i) {
        double v = 0, w = 1;
        if (gr7_value_at(&v, var, i, false)) continue;
        // A value equal to an adjacent value belongs to the whisker and gets no marker.
        if (v >= s.v[0] && v <= s.v[4]) continue;
        if (!box7_counts_obs(i, &w)) continue;
        const int32_t y = value_axis_y(ax, v);
        if (!o->symbol.is_text) {
            gr7_marker(y, x, 166, o->symbol.code);
        } else if (dev) {
            gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, 2);
            gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, 1);
            gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 0);
            gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, th * 1.2 * dev->st.ysize * 72 / GR7_ROWS);
            gr_text_change(dev);
            gr_text_at(x, y, gr7_point_label(o->symbol, i, o->trim), false);
        }
    }
}

}  // namespace

int graph7_box()
{
    syntax_ctx *sc = &syntax_global;
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph, box", &gbox, &unused, &bbox)) return rc;
    box7_opts o;
    if (int rc = box7_parse_options(&o)) return rc;
    gr7_groups groups;
    if (int rc = gr7_plot_groups(o.byvar, o.totals, BX_GROUPS, &groups)) return rc;
    if (groups.n == 0) return 0;
    auto &[starts, ends, last, ng, total] = groups;
    const int nv = o.nvars;
    // The limit counts boxes, those of a total group included: 50 groups of 4 variables ask for
    // 200 and end with code 134.
    if (ng * nv > BX_BOXES) return err_report(134);
    if (o.alt < 0) o.alt = ng > 7 ? 1 : 0;
    // Counts and range.
    std::vector<double> counts(size_t(ng * nv), 0.0);
    gr7_value_axis &ax = o.axis_v;
    // The range starts reversed, so the first value counted replaces both ends.
    ax.min = BX_MISSING;
    ax.max = -BX_MISSING;
    // The total group is left out of the scan, because its counts are the sums of the other
    // groups' counts.
    const int real_groups = total ? ng - 1 : ng;
    for (int g = 0; g < real_groups; ++g)
        for (int64_t i = starts[size_t(g)]; i <= ends[size_t(g)]; ++i) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            double w = 1;
            if (!box7_counts_obs(i, &w)) continue;
            for (int j = 0; j < nv; ++j) {
                double v = 0;
                if (gr7_value_at(&v, sc->varlist[j], i, false)) continue;
                ax.min = std::min(ax.min, v);
                ax.max = std::max(ax.max, v);
                counts[size_t(g * nv + j)] += w;
            }
        }
    // Must come before the accumulation: counts 3, 4, 5 give a total of 12 and then become 3, 7,
    // 12, whereas summing the accumulated counts would give 22.
    if (total)
        for (int g = 0; g < real_groups; ++g)
            for (int j = 0; j < nv; ++j) counts[size_t((ng - 1) * nv + j)] += counts[size_t(g * nv + j)];
    if (o.accumulate && ng > 1)
        for (int g = 1; g < real_groups; ++g)
            for (int j = 0; j < nv; ++j) counts[size_t(g * nv + j)] += counts[size_t((g - 1) * nv + j)];
    std::vector<int32_t> widths;
    // No cell with a value leaves nothing to scale or draw, so the command ends with code 2000
    // before the page is begun.
    if (gr7_box_widths(counts, o.vwidth, o.root, &widths) == 0) return err_report(2000);
    value_axis_range(&ax, false);
    gr7_region page = gr7_plot_page(bbox, &gbox);
    gr7_frame f;
    gr7_frame_reset(&f);
    gr7_frame_titles(&f, o.titles.slot);
    f.present[GR7_TOP][1] = 1;
    if (nv >= 3) f.present[GR7_TOP][0] = 1;
    f.present[GR7_LEFT][2] = f.present[GR7_LEFT][4] = f.present[GR7_BOTTOM][2] = 1;
    if (o.alt == 1) f.present[GR7_BOTTOM][1] = 1;
    f.label_width = o.gap;
    gr7_frame_layout(page, &f);
    gr7_region &d = f.data;
    d.left = f.inner.left;
    d.right = f.inner.right;
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    // Puts ax.min on the bottom edge and ax.max on the top: with 0 to 100 between rows 20000 and
    // 2000 the slope is -180, and 50 falls on 11000.
    ax.slope = (d.bottom - d.top) / (ax.min - ax.max);
    ax.intercept = d.bottom - ax.slope * ax.min;
    value_axis_draw(ax, o.titles, f, false);
    if (o.axis) {
        gr_select_pen(1);
        gdi_line_xy(f.inner.left, d.top, f.inner.left, f.inner.bottom);
        gdi_line_xy(f.inner.left, f.inner.bottom, f.inner.right, f.inner.bottom);
    }
    value_axis_legend(o.titles, f, nv, o.pens, o.shading, true);
    gr7_box_scale bs{};
    // Takes the ends as value_axis_range left them, so boxes use the same mapping as the axis and
    // the outside values.
    bs.ylo = ax.min;
    bs.yhi = ax.max;
    bs.y_ends[0] = d.bottom;
    bs.y_ends[1] = d.top;
    const int32_t th = ((2 * d.text_h * o.psize) / 100 + 1) / 2;
    const int32_t J = (d.right - d.left) / ng;
    const int32_t c = nv == 1 ? 3 : 2 * nv + 2;
    // Splits a group's share J into a margin L and a slot K per variable, of which M is gap and U
    // the box at 100 percent. For J = 6000 and two variables, K and L are 2000, M is 400 and U is
    // 1600, and L + 2K fills J. For one variable K is 4000, L is 2000 and there is no gap.
    const int32_t K = ((4 * J) / c + 1) / 2;
    const int32_t L = nv == 1 ? K / 2 : K;
    const int32_t M = nv == 1 ? 0 : ((2 * K) / 5 + 1) / 2;
    const int32_t U = K - M;
    int32_t xg = d.left;
    int rc = 0;
    for (int g = 0; g < ng && rc == 0; ++g) {
        int64_t wsum = 0;
        for (int j = 0; j < nv; ++j) wsum += widths[size_t(g * nv + j)];
        const int64_t a = wsum / nv;
        // The group takes its margin plus the mean percentage of the rest: with J = 6000, L = 2000
        // and a = 50 it is 4000 wide, and with a = 100 it is the full 6000.
        const int32_t xend = xg + L + static_cast<int32_t>((2 * a * (J - L)) / 100 + 1) / 2;
        // The group label as the bar chart places it.
        if (ng > 1) {
            const std::string text = total && g == ng - 1 ? "Total" : gr7_group_label(o.byvar, starts[size_t(g)], true);
            const bool lower = o.alt == 1 && g % 2 == 1;
            // A title in slot 5 occupies the lower label row, so the odd groups' labels give way
            // to it.
            if (!(lower && !o.titles.slot[5].empty())) {
                const gr7_region &band = f.band[GR7_BOTTOM][lower ? 1 : 2];
                gr7_legacy.font_h = band.text_h;
                gr7_legacy.font_w = band.text_w;
                gr_select_pen(1);
                gr7_text(text, band.bottom - (band.text_h * 430 / 1000 + 1) / 2, xg / 2 + xend / 2, 0, 0);
            }
        }
        // Accumulated boxes reach back to the first observation of the command, matching the
        // accumulated counts.
        const int64_t first = o.accumulate ? sc->first : starts[size_t(g)];
        int32_t cursor = xg + L / 2;
        for (int j = 0; j < nv; ++j) {
            if (interp_poll_break(winpoll.pollrate[0])) {
                rc = interp.break_flag;
                break;
            }
            const int32_t left = cursor + M / 2;
            const int32_t p = widths[size_t(g * nv + j)];
            // Rounds p percent of U in 64 bits. By count p can exceed 100, and a very small cell
            // can come out at 0 and is then not drawn.
            const int32_t width = static_cast<int32_t>((2 * static_cast<int64_t>(p) * U) / 100 + 1) / 2;
            if (width > 0) {
                cursor = left + width;
                // An empty cell has width 100, so the cursor has already moved past its place and
                // the later boxes keep their positions.
                if (counts[size_t(g * nv + j)] > 0) {
                    bs.first = first;
                    bs.last = ends[size_t(g)];
                    bs.yvar = sc->varlist[j];
                    boxplot_summary s;
                    if (!gr7_box_summary(&bs, bs.yvar, &s)) {
                        gr_select_pen(o.pens[j]);
                        gr7_draw_box(&bs, 0, left, left + width, s);
                        box7_outside_values(&o, ax, bs.yvar, bs.first, bs.last, left, left + width, s, th);
                    }
                    // gr7_box_summary also answers true on a break, so the flag tells that apart
                    // from a cell with too few values. The nonzero rc stops the loop over groups
                    // as well.
                    if (interp.break_flag) {
                        rc = interp.break_flag;
                        break;
                    }
                }
            }
            cursor += M / 2;
        }
        xg = xend;
    }
    // Closing gets the drawing's code, and results are stored just when it returns 0.
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    const struct {
        const char *name;
        double v;
    } res[] = {{"ymin", ax.min}, {"ymax", ax.max}, {"ay", ax.slope}, {"by", ax.intercept}};
    for (int k = 0; k < 4; ++k) {
        ret_set_scalar(res[k].name, res[k].v, RESULT_VISIBLE);
        legacy_result_set(k + 1, res[k].v);
    }
    return interp.break_flag;
}

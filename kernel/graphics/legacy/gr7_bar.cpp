// The version-7 bar chart.
#include "kernel/graphics/legacy/gr7_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/legacy/gr7_page.h"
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

// Sizes the pen and shading arrays, so the option parser is given the same limit. The limit on
// values binds before the one on groups when there are many variables: 6 variables allow 25
// groups, not 50.
constexpr int BAR_MAXV = 6;
constexpr int BAR_GROUPS = 50;
constexpr int BAR_VALUES = 150;
// Weights at or above this value count as missing, and graph7_bar also starts its search for the
// smallest and largest value from it.
const double BAR_MISSING = 0x1p1023;

struct bar7_opts {
    int32_t nvars = 0;
    int32_t byvar = 0;
    uint8_t totals = 0, accumulate = 0, means = 0, axis = 1, stack = 0;
    int32_t gap = 8;
    // -1 stands for "not typed"; graph7_bar then decides from the number of groups.
    int32_t alt = -1;
    int32_t shading[BAR_MAXV] = {};
    int32_t pens[BAR_MAXV] = {};
    gr7_titles titles;
    gr7_value_axis axis_v;
};

int bar7_parse_options(bar7_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = gr7_grouped_plot_options(1, BAR_MAXV, &o->nvars, &o->byvar, &o->accumulate, &o->totals)) return rc;
    o->axis = opt_switch(tok, sc, "axis", 2, 1) != 0;
    o->means = opt_switch(tok, sc, "means", 1, 0) == 1;
    // Stacking is read only for two or more variables and without means. Otherwise a typed stack
    // stays unread and falls to the leftover check at the end.
    if (!o->means && o->nvars >= 2) o->stack = opt_switch(tok, sc, "stack", 2, 0) == 1;
    gr7_title_options(&o->titles);
    if (int rc = gr7_pen_option(1, o->nvars, o->pens)) return rc;
    int32_t prev = 2;
    for (int k = 0; k < BAR_MAXV; ++k) {
        // The default shadings follow from one another as 2, 0, 3, 1, 2, 0. They are filled in
        // first so that the shading option can override them.
        o->shading[k] = k == 0 ? 2 : prev == 0 ? 3 : prev == 1 ? 2 : prev - 2;
        prev = o->shading[k];
    }
    if (int rc = gr7_shading_option(o->nvars, o->shading)) return rc;
    if (int rc = gr7_int_option(&o->gap, "gap", 1, 8, 1, 10)) return rc;
    o->alt = opt_switch(tok, sc, "alt", 2, -1);
    if (int rc = value_axis_options(&o->axis_v)) return rc;
    return opt_report_leftover(tok, sc);
}

int bar7_sum(bool means, int32_t var, int64_t first, int64_t last, double *out)
{
    double sum = 0, wsum = 0;
    const bool weighted = gr7_weighted();
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!gr7_if_holds(i)) continue;
        double v = 0;
        if (gr7_value_at(&v, var, i, false)) continue;
        double w = 1;
        if (weighted) {
            w = gr7_weight_at(i);
            // Written as a negated range so that a NaN weight is dropped along with zero, negative
            // and missing ones.
            if (!(w > 0 && w < BAR_MISSING)) continue;
        }
        // Values 2 and 4 with weights 1 and 3 give a sum of 14 and a mean of 14 / 4 = 3.5. If no
        // observation counts, both forms give 0, so the bar has a defined height.
        sum += v * w;
        wsum += w;
    }
    *out = means ? (wsum != 0 ? sum / wsum : 0) : sum;
    return 0;
}

std::string bar7_trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(' ');
    // A label of nothing but blanks becomes empty; the substr below relies on a non-blank being
    // present.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void bar7_group_label(const bar7_opts *o, const gr7_frame &f, int g, int ngroups, bool is_total, int64_t obs,
                      int32_t left, int32_t right)
{
    if (ngroups <= 1) return;
    const std::string text = is_total ? "Total" : bar7_trim(gr7_group_label(o->byvar, obs, true));
    // With alternation on, groups 1, 3, 5 and so on, counted from 0, go to the lower band. Those
    // labels are left out when title slot 5 is in use.
    const bool lower = o->alt == 1 && g % 2 == 1;
    if (lower && !o->titles.slot[5].empty()) return;
    const gr7_region &band = f.band[GR7_BOTTOM][lower ? 1 : 2];
    // gr7_text takes its size from this shared state, so the band's size is set before drawing.
    gr7_legacy.font_h = band.text_h;
    gr7_legacy.font_w = band.text_w;
    const int32_t h = band.text_h;
    // The label is centred on the group by halving each edge before adding, which keeps the sum in
    // range. It is shifted from the band's edge by about 0.215 of the text height: 215 for a
    // height of 1000.
    gr_select_pen(1);
    if (band.orient == 0)
        gr7_text(text, band.bottom - (h * 430 / 1000 + 1) / 2, left / 2 + right / 2, 0, 0);
    else
        gr7_text(text, band.top / 2 + band.bottom / 2, right - (h * 430 / 1000 + 1) / 2, 1, 0);
}

}  // namespace

// Computes all bar values first, since the axis range depends on them, then lays out the frame,
// opens the page and draws. Errors found before gr7_begin therefore return without a page having
// been started.
int graph7_bar()
{
    syntax_ctx *sc = &syntax_global;
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph, bar", &gbox, &unused, &bbox)) return rc;
    bar7_opts o;
    if (int rc = bar7_parse_options(&o)) return rc;
    gr7_groups groups;
    if (int rc = gr7_plot_groups(o.byvar, o.totals, BAR_GROUPS, &groups)) return rc;
    if (groups.n == 0) return 0;
    auto &[starts, ends, last, ng, total] = groups;
    if (ng * o.nvars > BAR_VALUES) return err_report(134);
    if (o.alt < 0) o.alt = ng > 7 ? 1 : 0;
    // Values lie group by group: with 3 variables, variable 1 of group 2 is at 2 * 3 + 1 = 7. The
    // drawing loop uses the same index.
    std::vector<double> vals(size_t(ng * o.nvars));
    gr7_value_axis &ax = o.axis_v;
    // The range starts inside out so that the first value replaces both ends.
    ax.min = BAR_MISSING;
    ax.max = -BAR_MISSING;
    for (int g = 0; g < ng; ++g) {
        // Accumulating groups all start at the first group's start, so each bar covers its own
        // group and those before it.
        const int64_t first = o.accumulate ? starts[0] : starts[size_t(g)];
        double pos = 0, neg = 0;
        for (int k = 0; k < o.nvars; ++k) {
            double &v = vals[size_t(g * o.nvars + k)];
            if (int rc = bar7_sum(o.means, sc->varlist[k], first, ends[size_t(g)], &v)) return rc;
            if (o.stack) {
                (v >= 0 ? pos : neg) += v;
                // Positive and negative values pile up separately, and both piles start at 0, so
                // the range includes 0. Values 3, -2 and 4 give a range from -2 to 7.
                ax.min = std::min({ax.min, pos, neg});
                ax.max = std::max({ax.max, pos, neg});
            } else {
                ax.min = std::min(ax.min, v);
                ax.max = std::max(ax.max, v);
            }
        }
    }
    value_axis_range(&ax, true);
    gr7_region page = gr7_plot_page(bbox, &gbox);
    gr7_frame f;
    gr7_frame_reset(&f);
    gr7_frame_titles(&f, o.titles.slot);
    f.present[GR7_TOP][1] = 1;
    if (o.nvars >= 3) f.present[GR7_TOP][0] = 1;
    f.present[GR7_LEFT][2] = f.present[GR7_LEFT][4] = f.present[GR7_BOTTOM][2] = 1;
    if (o.alt == 1) f.present[GR7_BOTTOM][1] = 1;
    f.label_width = o.gap;
    gr7_frame_layout(page, &f);
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    f.inner.top = f.data.top;
    // Maps ax.min to the bottom and ax.max to the top. With bottom 20000, top 2000 and a range of
    // 0 to 10, the slope is -1800 and the intercept 20000, so 10 lands on 2000.
    ax.slope = (f.inner.bottom - f.data.top) / (ax.min - ax.max);
    ax.intercept = f.inner.bottom - ax.slope * ax.min;
    value_axis_draw(ax, o.titles, f, o.axis);
    value_axis_legend(o.titles, f, o.nvars, o.pens, o.shading);
    const int32_t A = (f.inner.right - f.inner.left) / ng;
    const int kb = o.stack ? 1 : o.nvars;
    // Bars plus a quarter bar of margin on each side fill the group. A group 1000 wide with two
    // bars gives w = 400, so they span 100 to 500 and 500 to 900.
    const int32_t w = ((4 * A) / (2 * kb + 1) + 1) / 2;
    // Bars grow from zero when it lies within the axis, otherwise from the nearer end. base_v
    // below is the same choice in data units and must stay in step with it.
    const int32_t base_y = ax.min > 0 ? f.inner.bottom : ax.max < 0 ? f.inner.top : static_cast<int32_t>(ax.intercept);
    const double base_v = ax.min > 0 ? ax.min : ax.max < 0 ? ax.max : 0;
    int rc = 0;
    for (int g = 0; g < ng && rc == 0; ++g) {
        const int32_t gl = f.inner.left + g * A, gr = f.inner.left + (g + 1) * A;
        bar7_group_label(&o, f, g, ng, total && g == ng - 1, starts[size_t(g)], gl, gr);
        int32_t x = gl + w / 4;
        double pos = base_v, neg = base_v;
        for (int k = 0; k < o.nvars; ++k) {
            if (interp_poll_break(winpoll.pollrate[0])) {
                // Leaves both loops through rc, yet gr7_command_close still runs and is given the
                // code.
                rc = interp.break_flag;
                break;
            }
            const double v = vals[size_t(g * o.nvars + k)];
            int32_t top, bottom;
            if (!o.stack) {
                top = value_axis_y(ax, v);
                bottom = base_y;
            } else {
                double &s = v >= 0 ? pos : neg;
                // Each piece starts where the last one of the same sign ended: 3 then 4 from a
                // base of 0 cover 0 to 3 and 3 to 7.
                bottom = value_axis_y(ax, s);
                top = value_axis_y(ax, s + v);
                s += v;
            }
            gr_select_pen(o.pens[k]);
            // A bar below its base has top and bottom the other way round, so they are put in
            // order here.
            gr7_box(std::min(top, bottom), x, std::max(top, bottom), x + w, o.shading[k]);
            if (!o.stack) x += w;
        }
    }
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    const gr7_region &d = f.data;
    gr7_store_dbox(gr7_box_rec{d.top, d.left, d.bottom, d.right, d.text_h, d.text_w, d.orient});
    const double ay = (d.top - d.bottom) / (ax.max - ax.min);
    // Scale factors for placing things on the finished graph: row = ay * y + by and column = ax *
    // x + bx, where x runs from 0 at the left edge of the data area to 1 at the right.
    const struct {
        const char *name;
        double v;
    } res[] = {{"ymin", ax.min}, {"ymax", ax.max}, {"xmin", 0}, {"xmax", 1}, {"ay", ay},
               {"by", d.bottom - ay * ax.min}, {"ax", double(d.right - d.left)}, {"bx", double(d.left)}};
    for (int k = 0; k < 8; ++k) {
        ret_set_scalar(res[k].name, res[k].v, RESULT_VISIBLE);
        legacy_result_set(k + 1, res[k].v);
    }
    return interp.break_flag;
}

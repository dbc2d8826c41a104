// The version-7 pie chart.
#include "kernel/graphics/legacy/gr7_pie.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws a pie chart by summing the plotted variables over a range of observations and turning each
// sum into a fraction of their total. graph7_pie reads the options, finds the groups and lays out
// the page, then computes the shares of the whole sample for the legend. It then recomputes them
// for each group and draws that group's slices. Both uses share the one array in pie7_opts, so the
// legend must be drawn before the group loop overwrites it.
constexpr int PIE_MAXV = 16;
constexpr int PIE_GROUPS = 64;
const double PIE_MISSING = 0x1p1023;

// The arrays run parallel to the variable list, one entry per plotted variable. share is
// meaningful only while defined is true; otherwise it still holds the result of an earlier range.
struct pie7_opts {
    int32_t nvars = 0;
    int32_t byvar = 0;
    uint8_t totals = 0, accumulate = 0;
    int32_t bsize = 90;
    int32_t shading[PIE_MAXV] = {};
    int32_t pens[PIE_MAXV] = {};
    gr7_titles titles;
    double share[PIE_MAXV] = {};
    bool defined = false;
};

// The order matters: the first call sets nvars and byvar, which the later ones depend on, and the
// leftover check runs last, after the known options have been read.
int pie7_parse_options(pie7_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = gr7_grouped_plot_options(2, PIE_MAXV, &o->nvars, &o->byvar, &o->accumulate, &o->totals)) return rc;
    if (o->byvar)
        if (int rc = gr7_size_option(&o->bsize, 'b', 1, 90)) return rc;
    gr7_title_options(&o->titles);
    if (int rc = gr7_pen_option(1, o->nvars, o->pens)) return rc;
    static const int32_t shades[4] = {2, 0, 3, 1};
    // The defaults repeat after four variables, so the fifth gets shading 2 like the first; the
    // option then overrides them.
    for (int k = 0; k < PIE_MAXV; ++k) o->shading[k] = shades[k % 4];
    if (int rc = gr7_shading_option(o->nvars, o->shading)) return rc;
    return opt_report_leftover(tok, sc);
}

// Sums of 30, 50 and 20 give shares 0.3, 0.5 and 0.2. Without a positive total, defined becomes
// false and share is left alone, which avoids a division by zero.
int pie7_shares(pie7_opts *o, int64_t first, int64_t last)
{
    syntax_ctx *sc = &syntax_global;
    double sum[PIE_MAXV] = {};
    const bool weighted = gr7_weighted();
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!gr7_if_holds(i)) continue;
        double w = 1;
        if (weighted) {
            w = gr7_weight_at(i);
            // An observation with a zero, negative or missing weight is left out for all
            // variables.
            if (!(w > 0 && w < PIE_MISSING)) continue;
        }
        for (int k = 0; k < o->nvars; ++k) {
            double v = 0;
            // An unusable value drops out of its own variable's sum only; the other variables
            // still count that observation.
            if (!gr7_value_at(&v, sc->varlist[k], i, false)) sum[k] += v * w;
        }
    }
    double total = 0;
    for (int k = 0; k < o->nvars; ++k) total += sum[k];
    o->defined = total > 0;
    if (o->defined)
        for (int k = 0; k < o->nvars; ++k) o->share[k] = sum[k] / total;
    return 0;
}

void pie7_legend(const pie7_opts *o, const gr7_region &area, const gr7_frame &f)
{
    gr_select_pen(1);
    static const int sides[4] = {GR7_TOP, GR7_LEFT, GR7_BOTTOM, GR7_RIGHT};
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 2; ++b) {
            // The slots hold two titles per side in the order of sides, so slot 5 is the second
            // title on the bottom. Titles at the top are aligned left, the others centred.
            const std::string &t = o->titles.slot[2 * s + b];
            if (!t.empty()) gr7_band_text(f.band[sides[s]][b], t, sides[s] == GR7_TOP ? -1 : 0);
        }
    const int32_t h = area.text_h;
    int32_t cursor = area.top;
    for (int k = 0; k < o->nvars; ++k) {
        cursor += h / 2;
        // With a text height of 570, a gap of 285 rows is followed by a box 760 rows high.
        const int32_t top = cursor, bottom = cursor + (8 * h / 3 + 1) / 2;
        cursor = bottom;
        gr_select_pen(o->pens[k]);
        gr7_box(top, area.left, bottom, area.left + 570, o->shading[k]);
        char num[64];
        std::snprintf(num, sizeof num, "%3.0f", o->share[k] * 100);
        const std::string text = std::string(" ") + num + "% " + gr7_axis_title(k, 32);
        // The box was drawn with the variable's own pen, so pen 1 is selected again for the text.
        gr_select_pen(1);
        gr7_legacy.font_h = area.text_h;
        gr7_legacy.font_w = area.text_w;
        gr7_text(text, bottom - (h * 430 / 1000 + 1) / 2, area.left + 570, 0, -1);
    }
}

int pie7_slices(const pie7_opts *o, const gr7_region &d)
{
    const int32_t cx = d.left / 2 + d.right / 2, cy = d.top / 2 + d.bottom / 2;
    // The diameter is three quarters of the region's width: 16000 columns give a radius of 6000.
    const int32_t radius = ((d.right - d.left) * 6 / 8 + 1) / 2;
    double start = 0;
    for (int k = 0; k < o->nvars; ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // The last slice ends at the full turn whatever truncation lost. Three equal shares end at
        // 10922, 21844 and 32767.
        const double end = k == o->nvars - 1 ? 32767.0 : start + std::trunc(o->share[k] * 32767);
        gr_select_pen(o->pens[k]);
        gr7_pie(cy, cx, radius, start, end, o->shading[k]);
        start = end;
    }
    return 0;
}

int pie7_no_obs()
{
    disp_text_at(1, "no observations\n");
    return 0;
}

}  // namespace

int graph7_pie()
{
    syntax_ctx *sc = &syntax_global;
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph7, pie", &gbox, &unused, &bbox)) return rc;
    pie7_opts o;
    if (int rc = pie7_parse_options(&o)) return rc;
    gr7_groups groups;
    if (int rc = gr7_plot_groups(o.byvar, o.totals, PIE_GROUPS, &groups)) return rc;
    if (groups.n == 0) return 0;
    auto &[starts, ends, last, ng, total] = groups;
    gr7_region page = gr7_plot_page(bbox, &gbox);
    gr7_frame f;
    gr7_region pie_area, legend;
    gr7_legend_layout(page, o.titles.slot, &f, &pie_area, &legend);
    if (int rc = pie7_shares(&o, sc->first, last)) return rc;
    // Tested before gr7_begin, so leaving here opens no page.
    if (!o.defined) return pie7_no_obs();
    bool already = false;
    // From here on the function must leave through gr7_command_close, or the page would stay open.
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    pie7_legend(&o, legend, f);
    int rc = 0;
    for (int g = 0; g < ng && rc == 0; ++g) {
        // With accumulate, a pie covers everything from the first observation to the end of its
        // group.
        const int64_t first = o.accumulate ? sc->first : starts[size_t(g)];
        gr7_region d = pie_area;
        if (ng > 1) {
            gr7_region cell;
            bool outer[4];
            gr7_by_cell(g + 1, ng, total, pie_area, &cell, outer);
            const std::string label = total && g == ng - 1 ? "Total"
                                                           : gr7_group_label(o.byvar, starts[size_t(g)], false);
            d = gr7_titled_cell(cell, o.bsize, label);
        }
        if ((rc = pie7_shares(&o, first, ends[size_t(g)]))) break;
        // A group without a positive total gets no slices, and the loop goes on with the next
        // group.
        if (o.defined) rc = pie7_slices(&o, d);
    }
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    return 0;
}

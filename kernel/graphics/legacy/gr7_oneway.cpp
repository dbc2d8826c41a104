// The version-7 oneway plot.
#include "kernel/graphics/legacy/gr7_oneway.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_boxdraw.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Parses the command's options, splits the observations into by-groups and draws one strip for
// each pairing of variable and group. One options record travels through the code: parsing fills
// its switches, the entry point rewrites its span, variable and strip index before each strip, and
// the drawing step derives bands and labels from it. The value range has to be known before a
// strip is laid out and labelled; it is gathered once over all variables or, with rescaling,
// afresh for each strip.
constexpr int OW_MAXV = 20;
constexpr int OW_GROUPS = 52;
constexpr int OW_STRIPS = 60;
// Starting bound of the range search, and the exclusive upper limit for a usable weight.
const double OW_MISSING = 0x1p1023;

struct oneway_opts {
    int32_t strips = 0, index = 0;
    int32_t rescale = 0;
    int32_t byvar = 0;
    int32_t box = 0, jitter = 0;
    int32_t pens[OW_MAXV] = {};
    double min = 0, max = 0, wtotal = 0;
    uint8_t accumulate = 0, totals = 0;
    gr7_titles titles;
    // Inclusive span of the current strip; the defaults 1 and 0 form an empty span.
    int64_t first = 1, last = 0;
    // var is a 1-based variable number, entry the 0-based place in the variable list that the
    // title lookup needs.
    int32_t var = 0, entry = 0;
    gr7_region R, box_band, mark_band, label_band;
};

int oneway_parse_options(oneway_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // Checked before the pens are read, because pens has room for OW_MAXV entries and one is
    // written per variable.
    if (sc->var_count > OW_MAXV) return err_report(103);
    if (sc->var_count < 1) return err_report(102);
    if (int rc = gr7_pen_option(1, sc->var_count, o->pens)) return rc;
    o->rescale = opt_switch(tok, sc, "rescale", 1, 0) == 1;
    if (!o->rescale) o->rescale = opt_switch(tok, sc, "Rescale", 1, 0) == 1;
    o->box = opt_switch(tok, sc, "box", 1, 0) == 1;
    if (int rc = gr7_int_option(&o->jitter, "jitter", 1, 0, 0, 20)) return rc;
    const int by = gr7_by_option();
    if (by < 0) return -by;
    o->byvar = by;
    // Both switches are read only with by(); otherwise they stay unread for the leftover check,
    // which therefore has to come last.
    if (by) {
        o->accumulate = opt_switch(tok, sc, "accumulate", 1, 0) == 1;
        o->totals = opt_switch(tok, sc, "totals", 1, 0) == 1;
    }
    gr7_title_options(&o->titles);
    return opt_report_leftover(tok, sc);
}

// mode 1 starts the scale, 2 extends it, 0 only totals the weights.
int oneway_range(oneway_opts *o, int mode)
{
    // Reset in every mode, so after a pass over several variables it holds the weights of the last
    // one only; weighted strips total their own again.
    o->wtotal = 0;
    if (mode == 1) {
        o->min = OW_MISSING;
        o->max = -OW_MISSING;
    }
    const bool weighted = gr7_weighted();
    if (mode == 0 && !weighted) return 0;
    for (int64_t i = o->first; i <= o->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!gr7_if_holds(i)) continue;
        double v = 0;
        if (gr7_value_at(&v, o->var, i, false)) continue;
        if (weighted) {
            const double w = gr7_weight_at(i);
            // Written as a negated test so that a NaN weight is skipped too; such an observation
            // does not widen the range either.
            if (!(w > 0 && w < OW_MISSING)) continue;
            o->wtotal += w;
        }
        if (mode) {
            o->min = std::min(o->min, v);
            o->max = std::max(o->max, v);
        }
    }
    return 0;
}

void oneway_cell_layout(oneway_opts *o)
{
    const gr7_region &R = o->R;
    const int32_t e = (R.bottom - R.top) / o->strips;
    const int32_t top = R.top + o->index * e;
    const int32_t h = R.text_h;
    // Height needed, in percent of the text height. Mark band, label band and their gaps take 4/3
    // + 1 + 2 * 0.3, about 2.93, and 353 leaves some 0.6 spare; the box band and its gap add 1.3,
    // hence 483.
    const int32_t K = o->box ? 483 : 353;
    const int32_t g = gr7_near(h, K, 100);
    int32_t start = top, th = h, tw = R.text_w;
    // A strip tall enough centres its content: text height 100 without a box needs 353, so a strip
    // of 400 starts 23 down. In a strip of 300 the text shrinks to about 85 and its width by the
    // same proportion.
    if (g <= e) {
        start = top + (e - g) / 2;
    } else {
        th = gr7_near(e, 100, K);
        const int32_t p = gr7_near(th, 100, h);
        tw = gr7_near(R.text_w, p, 100);
    }
    const int32_t m = gr7_near(3, th, 10);
    const int32_t inset = gr7_near(3, R.right - R.left, 100);
    // Each call moves start past a gap and the new band, so the order of the calls is the order
    // from top to bottom. Box and marks share the inset sides and thus line up; the label takes
    // the full width.
    auto band = [&](int32_t height, bool full) {
        start += m;
        gr7_region b{start, full ? R.left : R.left + inset, start + height, full ? R.right : R.right - inset, th, tw,
                     R.orient};
        start += height;
        return b;
    };
    if (o->box) o->box_band = band(th, false);
    o->mark_band = band(gr7_near(4, th, 3), false);
    o->label_band = band(th, true);
}

// group_first is passed apart from o->first, since with accumulate the span starts at the
// command's first observation, whose by-value would name the wrong group.
void oneway_cell_labels(oneway_opts *o, int64_t group_first, bool last_group)
{
    gr_select_pen(1);
    const gr7_region &b = o->label_band;
    std::string title = gr7_axis_title(o->entry, 40);
    if (o->byvar) {
        std::string g = o->totals && last_group ? "Total" : gr7_group_label(o->byvar, group_first, false);
        if (!text_trim(title).empty()) g += ", " + title;
        title = g;
    }
    gr7_band_text(b, title, 0);
    const storage_type t = dsa_sys.cur->typ[o->var - 1];
    const char *fmt = storage_type_is_numeric(t) ? dsa_sys.mirror.fmt + static_cast<size_t>(o->var - 1) * DSA_FMT_SLOT
                                                 : "%8.0g";
    char out[DISPLAY_BUFFER_SIZE];
    gr7_band_text(b, text_trim(dfmt_number_to(out, fmt, o->min)), -1);
    gr7_band_text(b, text_trim(dfmt_number_to(out, fmt, o->max)), 1);
}

int oneway_cell_draw(oneway_opts *o, int64_t group_first, int32_t pen, bool last_group)
{
    const bool weighted = gr7_weighted();
    // A single strip keeps the range and weight total of the entry point's pass. With several,
    // rescaling renews both, while mode 0 renews the weight total and leaves the common scale
    // alone.
    if ((o->rescale || weighted) && o->strips > 1)
        if (int rc = oneway_range(o, o->rescale ? 1 : 0)) return rc;
    // A constant variable would divide by zero below. The value 5 gets the maximum 6; at 1e17
    // adding 1 changes nothing, so the maximum becomes 2e17, and for -1e17 it becomes -5e16. This
    // precedes the labels, which therefore show the widened ends.
    if (o->min == o->max) {
        const double old = o->max;
        o->max = o->min + 1;
        if (o->max == old) o->max = o->min < 0 ? o->min * 0.5 : o->min * 2;
        gr7_spread_ends(&o->min, &o->max);
    }
    oneway_cell_layout(o);
    oneway_cell_labels(o, group_first, last_group);
    const gr7_region &mk = o->mark_band;
    // Linear map taking min to the left edge and max to the right: with edges 100 and 1100 and
    // range 0 to 50, xs is 20, off is 100 and the value 10 lands at 300.
    const double xs = (mk.right - mk.left) / (o->max - o->min), off = mk.left - xs * o->min;
    // Dots to share out by weight. Ten observations with jitter 3 give 30, so a weight of 5 in a
    // total of 20 earns 7.5, truncated to 7 dots; a small enough share draws none.
    const double H = static_cast<double>(o->last - o->first + 1) * o->jitter;
    gr_select_pen(pen);
    for (int64_t i = o->first; i <= o->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!gr7_if_holds(i)) continue;
        double v = 0;
        if (gr7_value_at(&v, o->var, i, false)) continue;
        const int32_t x = gr7_unit(xs * v + off);
        int64_t n = o->jitter;
        if (weighted) {
            const double w = gr7_weight_at(i);
            n = w > 0 && w < OW_MISSING ? static_cast<int64_t>(std::trunc(w / o->wtotal * H)) : 0;
        }
        if (o->jitter == 0) {
            gdi_line_xy(x, mk.top, x, mk.bottom);
            continue;
        }
        for (int64_t k = 0; k < n; ++k) {
            const int32_t y = mk.top + gr7_unit((mk.bottom - mk.top + 1) * bif_uniform0());
            gr7_marker(y, x, 166, 0);
        }
    }
    if (o->box) {
        gr7_box_scale bs{};
        bs.first = o->first;
        bs.last = o->last;
        bs.xvar = o->var;
        // The box plot gets the same value range and side edges as the marks, so a quartile sits
        // above the marks of equal value.
        bs.xlo = o->min;
        bs.xhi = o->max;
        bs.x_ends[0] = o->box_band.left;
        bs.x_ends[1] = o->box_band.right;
        gr7_margin_box(&bs, 1, o->box_band.top, o->box_band.bottom);
        if (interp.break_flag) return interp.break_flag;
    }
    return 0;
}

}  // namespace

int graph7_oneway()
{
    syntax_ctx *sc = &syntax_global;
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph7, oneway", &gbox, &unused, &bbox)) return rc;
    oneway_opts o;
    if (int rc = oneway_parse_options(&o)) return rc;
    gr7_groups groups;
    if (int rc = gr7_plot_groups(o.byvar, o.totals, OW_GROUPS, &groups)) return rc;
    if (groups.n == 0) return 0;
    // Bound by position, so the names must follow the order of the fields in gr7_groups.
    auto &[starts, ends, last, ng, total] = groups;
    // Without this the last ordinary group would be labelled "Total" when no total group was
    // added.
    if (!total) o.totals = 0;
    const int nv = sc->var_count;
    o.strips = ng * nv;
    if (o.strips > OW_STRIPS) return err_report(134);
    if (o.strips == 1) o.rescale = 0;
    // Weights act through the number of dots, and plain lines have none to vary.
    if (gr7_weighted() && o.jitter == 0) o.jitter = 3;
    if (!o.rescale) {
        o.first = sc->first;
        o.last = last;
        for (int j = 0; j < nv; ++j) {
            win_poll(winpoll.pollrate[0]);
            o.var = sc->varlist[j];
            // The first variable starts the scale and the others extend it: ranges 0 to 5, -2 to 3
            // and 1 to 9 give -2 to 9.
            if (int rc = oneway_range(&o, j == 0 ? 1 : 2)) return rc;
        }
    }
    gr7_region page = gr7_plot_page(bbox, &gbox);
    gr7_frame f;
    gr7_frame_reset(&f);
    gr7_frame_titles(&f, o.titles.slot);
    gr7_frame_layout(page, &f);
    const int32_t inset = gr7_near(2, f.inner.right - f.inner.left, 100);
    o.R = f.inner;
    o.R.top += inset;
    o.R.left += inset;
    o.R.bottom -= inset;
    o.R.right -= inset;
    o.R.text_h = gr7_near(7, f.inner.text_h, 10);
    o.R.text_w = gr7_near(7, f.inner.text_w, 10);
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    gr_select_pen(1);
    gr7_frame_draw_titles(f, o.titles.slot);
    // Drawing a strip may widen o.min and o.max, so the common range is kept here and restored
    // before each strip.
    const double common_min = o.min, common_max = o.max;
    int rc = 0;
    int drawn = 0;
    for (int j = 0; j < nv && rc == 0; ++j)
        for (int k = 0; k < ng && rc == 0; ++k) {
            o.index = drawn++;
            // With accumulate, groups 1-10 and 11-25 are drawn as 1-10 and 1-25.
            o.first = o.accumulate ? sc->first : starts[size_t(k)];
            o.last = ends[size_t(k)];
            o.var = sc->varlist[j];
            o.entry = j;
            if (!o.rescale) {
                o.min = common_min;
                o.max = common_max;
            }
            rc = oneway_cell_draw(&o, starts[size_t(k)], o.pens[j], k == ng - 1);
        }
    // Called after a failed or interrupted strip as well, so that the drawing begun above is
    // closed.
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    // These are the ends the last strip was drawn with: its own range under rescaling, otherwise
    // the common one.
    ret_set_scalar("xmin", o.min, RESULT_VISIBLE);
    ret_set_scalar("xmax", o.max, RESULT_VISIBLE);
    legacy_result_set(1, o.min);
    legacy_result_set(2, o.max);
    return interp.break_flag;
}

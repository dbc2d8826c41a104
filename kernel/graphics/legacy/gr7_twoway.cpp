// The version-7 twoway plot: options, scales, frame, titles, keys, axes,
// series and results.
#include "kernel/graphics/legacy/gr7_twoway.h"
#include "kernel/graphics/legacy/gr7_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/graphics/device/line_stroker.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_boxdraw.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/gr7_textplot.h"
#include "kernel/graphics/legacy/gr7_valaxis.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Draws one or more y variables against x in a frame with axes, titles and keys, either as one
// plot or as one cell per by group. twoway_parse_options fills a gr7_twoway_opts that all later
// steps share and change. twoway_scales then sets the ranges and the axis values, the frame is
// laid out, and each series is drawn through gr7_series_draw. The axes hold pointers into the
// ranges of that struct, so extending an axis changes the scale of the series too. The scales must
// be set before anything is placed by value, and for a by graph with Rescale they are set again
// for each group.
const double TW_MISSING = 0x1p1023;

parse_ctx *tw_tok() { return &interp.parse; }
syntax_ctx *tw_sc() { return &syntax_global; }

// An empty name slot means that the variable has no value labels, and the result is then null.
const vlab_set *tw_var_labels(int32_t v)
{
    const char *lbl = dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
    return *lbl ? vlab_find(lbl) : nullptr;
}

const char *tw_var_format(int32_t v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }

// Reads the options of one axis, whose names start with its letter. They depend on o->mode, which
// must be set before the call.
int tw_axis_options(char letter, gr7_twoway_opts *o, twoway_axis *a)
{
    parse_ctx *tok = tw_tok();
    syntax_ctx *sc = tw_sc();
    const std::string L(1, letter);
    a->reverse = opt_switch(tok, sc, (L + "reverse").c_str(), 2, 0) == 1;
    a->log = opt_switch(tok, sc, (L + "log").c_str(), 3, 0) == 1;
    // Above mode 2 each of three or more variables has its own scale, so no single y axis could be
    // right for all. The value options are then left unread, while reverse and log have been taken
    // already and still act on the series.
    if ((letter == 'y' || letter == 'r') && o->mode > 2) {
        a->scale_count = 0;
        a->tick_sw = a->line_sw = a->label_sw = 0;
        a->tick_n = a->line_n = a->label_n = 0;
        a->shown = 0;
        return 0;
    }
    bool shown = false;
    if (int rc = gr7_axis_value_options(letter, gr7_axis_slots_of(a), &shown)) return rc;
    a->shown = shown;
    return 0;
}

int tw_key_error(const char *name)
{
    err_print(std::string("error in option ") + name + "()\n");
    return 198;
}

// The values of each list extend [*lo, *hi].
void tw_extend(double *lo, double *hi, const double *v, int n)
{
    for (int k = 0; k < n; ++k) {
        // A missing value in a list must not become an end of the scale.
        if (v[k] >= TW_MISSING) continue;
        *lo = std::min(*lo, v[k]);
        *hi = std::max(*hi, v[k]);
    }
}

// The minimum and maximum of an axis point into o, so this widens the plotted ranges themselves.
// It needs the low end in min and must therefore run before twoway_scales exchanges the ends of a
// reversed axis.
void tw_extend_ranges(gr7_twoway_opts *o)
{
    for (twoway_axis &a : o->ax) {
        if (!a.min) continue;
        if (a.scale_count) tw_extend(a.min, a.max, a.scale_v, 2);
        tw_extend(a.min, a.max, a.lines, a.line_n);
        tw_extend(a.min, a.max, a.labels, a.label_n);
        tw_extend(a.min, a.max, a.ticks, a.tick_n);
    }
    // In mode 1 the axes point at the first variable's range, so its extended ends are copied to
    // the others to keep the scale common.
    if (o->mode == 1)
        for (int j = 1; j < o->k; ++j) {
            o->ymin[j] = o->ymin[0];
            o->ymax[j] = o->ymax[0];
        }
}

// Fills each list that was asked for without values of its own with round values found for the
// range. True tells the caller that the ranges must be extended again, since these values may lie
// outside the data.
bool tw_axis_auto(twoway_axis *a)
{
    if (!a->min || !(a->tick_sw || a->line_sw || a->label_sw)) return false;
    double lowest = 0, highest = 0, step = 0;
    const int32_t n = axis_ticks_search(*a->min, *a->max, &lowest, &highest, &step);
    double vals[TW_VALUES];
    const int m = std::min<int>(n, TW_VALUES);
    for (int k = 0; k < m; ++k) {
        double v = lowest + k * step;
        // Repeated steps can miss zero by rounding: -0.3 + 3 * 0.1 gives about 5.6e-17, which
        // would be labelled as such. With a step of 1e-15 or less such a value may be genuine and
        // is kept.
        if (step > 1e-15 && std::fabs(v) < 1e-15) v = 0;
        vals[k] = v;
    }
    // A log scale has no place for 0. If the search starts at 0 for data that start at 3, the
    // first value becomes 3.
    if (a->log && m > 0 && vals[0] <= 0) vals[0] = *a->min;
    if (a->label_sw) {
        std::copy(vals, vals + m, a->labels);
        a->label_n = m;
        a->labels_gen = 1;
    }
    if (a->tick_sw) {
        std::copy(vals, vals + m, a->ticks);
        a->tick_n = m;
        a->ticks_gen = 1;
    }
    if (a->line_sw) {
        std::copy(vals, vals + m, a->lines);
        a->line_n = m;
    }
    return true;
}

// An axis without labels is labelled at its ends; only then, and when it
// has no ticks either, it gets the midpoint and quarter ticks: labels that
// a bare or a listed label option chose get tick marks of their own only.
void tw_axis_defaults(twoway_axis *a, bool junk)
{
    if (!a->min || a->label_n != 0) return;
    a->labels[0] = *a->min;
    a->labels[1] = *a->max;
    a->label_n = 2;
    a->labels_gen = 1;
    // For an axis from 0 to 8 the labels are 0 and 8 and the ticks 4, 2 and 6.
    if (a->tick_n == 0 && junk) {
        const double mid = (*a->min + *a->max) / 2;
        a->ticks[0] = mid;
        a->ticks[1] = (mid + *a->min) / 2;
        a->ticks[2] = (mid + *a->max) / 2;
        a->tick_n = 3;
        a->ticks_gen = 1;
    }
}

}  // namespace

// Takes c(), s(), p() and a quoted text in any order, each at most once, with blanks between them
// ignored. given is set at the very end, so a key that fails to parse does not count as given.
int twoway_key_parse(const char *name, const char *text, twoway_key *key)
{
    bool seen_c = false, seen_s = false, seen_p = false, seen_t = false;
    const char *p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (*p == '"') {
            const char *q = std::strchr(p + 1, '"');
            if (!q || seen_t) return tw_key_error(name);
            seen_t = true;
            key->text = gr7_cut_utf8(std::string(p + 1, q), 31);
            p = q + 1;
            continue;
        }
        const char item = *p;
        if ((item != 'c' && item != 's' && item != 'p') || p[1] != '(') return tw_key_error(name);
        const char *q = std::strchr(p + 2, ')');
        if (!q) return tw_key_error(name);
        const std::string arg(p + 2, q);
        p = q + 1;
        if (item == 'c') {
            if (seen_c) return tw_key_error(name);
            seen_c = true;
            gr7_connect c[1];
            bool ns = false;
            if (gr7_connect_parse(arg.c_str(), 1, 1, c, &ns)) return 198;
            // "X" stands for no line; twoway_keys_draw compares the pattern with it.
            if (c[0].style == GR7_CN_NONE)
                std::strcpy(key->pattern, "X");
            else
                std::memcpy(key->pattern, c[0].pattern, sizeof key->pattern);
        } else if (item == 's') {
            if (seen_s) return tw_key_error(name);
            seen_s = true;
            gr7_symbol s[1];
            if (gr7_symbol_parse(arg.c_str(), 1, true, s)) return 198;
            // 255 means no marker. A text symbol has no single marker to show, so its key gets
            // none.
            key->symbol = s[0].is_text ? 255 : s[0].code;
        } else {
            if (seen_p || arg.size() != 1 || arg[0] < '0' || arg[0] > '9') return tw_key_error(name);
            seen_p = true;
            key->pen = arg[0] - '0';
        }
    }
    key->given = 1;
    return 0;
}

// The order of the steps matters: the by variable decides the defaults of gap and symbols, and the
// mode decides which axis options are read. An option that does not apply stays unread and is left
// for opt_report_leftover at the end.
int twoway_parse_options(gr7_twoway_opts *o)
{
    parse_ctx *tok = tw_tok();
    syntax_ctx *sc = tw_sc();
    o->k = sc->var_count - 1;
    if (o->k < 1) return err_report(102);
    if (o->k > TW_MAXY) return err_report(103);
    const int32_t y1 = sc->varlist[0], xv = sc->varlist[o->k];
    dfmt_merge_widths_t("%8.0g", tw_var_format(y1), o->yfmt);
    dfmt_merge_widths_t("%8.0g", tw_var_format(xv), o->xfmt);
    o->ylabels = tw_var_labels(y1);
    o->xlabels = tw_var_labels(xv);
    o->junk = opt_switch(tok, sc, "junk", 2, 1) != 0;
    o->rescale = opt_switch(tok, sc, "rescale", 1, 0) == 1;
    o->sort = opt_switch(tok, sc, "sort", 2, 0) == 1;
    // Mode 1 is one common y scale, mode 2 a left and a right scale, and a higher mode one scale
    // per variable without y axes. rescale with a single y variable therefore changes nothing
    // here.
    o->mode = o->rescale ? o->k : 1;
    if (o->k == 1) {
        o->rbox = opt_switch(tok, sc, "rbox", 1, 0) == 1;
        o->box = opt_switch(tok, sc, "box", 3, 0) == 1;
    }
    gr7_series &s = o->ser;
    if (int rc = gr7_int_option(&s.jitter, "jitter", 1, 0, 0, 30)) return rc;
    s.oneway = opt_switch(tok, sc, "oneway", 1, 0) == 1;
    bool needs_sort = false;
    if (int rc = gr7_connect_option(TW_MAXY, o->k, o->con, &needs_sort)) return rc;
    // Some connecting styles ask for the data in x order, which turns sorting on even without the
    // sort option.
    if (needs_sort) o->sort = 1;
    if (int rc = gr7_int_option(&s.bands, "bands", 2, 200, 3, 200)) return rc;
    if (int rc = gr7_int_option(&s.density, "density", 1, 5, 1, 300)) return rc;
    const int by = gr7_by_option();
    if (by < 0) return -by;
    o->byvar = by;
    if (int rc = gr7_int_option(&o->gap, "gap", 1, by ? 5 : 8, 1, 10)) return rc;
    if (by) {
        o->Rescale = opt_switch(tok, sc, "Rescale", 1, 0) == 1;
        o->totals = opt_switch(tok, sc, "totals", 2, 0) == 1;
        o->accumulate = opt_switch(tok, sc, "accumulate", 2, 0) == 1;
        if (int rc = gr7_size_option(&o->bsize, 'b', 2, 70)) return rc;
    }
    static const int32_t plain[3] = {1, 3, 2}, byset[3] = {4, 6, 5};   // O T S; o p d
    // The first three variables get distinct markers, from a separate set in a by graph, and later
    // ones code 0. The defaults are stored before the symbol option is read.
    for (int j = 0; j < TW_MAXY; ++j) o->sym[j] = gr7_symbol{j < 3 ? (by ? byset[j] : plain[j]) : 0, nullptr, 0};
    if (int rc = gr7_symbol_option(TW_MAXY, o->sym)) return rc;
    if (int rc = gr7_size_option(&s.psize, 'p', 2, 100)) return rc;
    o->label_pct = gr7_near(48, s.psize, 100);
    if (int rc = gr7_trim_option(&s.trim)) return rc;
    gr7_title_options(&o->titles);
    static const char letters[4] = {'t', 'y', 'x', 'r'};
    for (int a = 0; a < 4; ++a)
        if (int rc = tw_axis_options(letters[a], o, &o->ax[a])) return rc;
    twoway_axis &T = o->ax[GR7_TOP], &Y = o->ax[GR7_LEFT], &X = o->ax[GR7_BOTTOM], &R = o->ax[GR7_RIGHT];
    // Top and bottom show the same x scale, so the log setting of the bottom axis replaces that of
    // the top one.
    T.log = X.log;
    X.shown = 1;
    // A scale given for the right axis forces two y scales even without rescale.
    if (R.scale_count) o->mode = 2;
    if (o->mode == 1 || o->mode == 2) Y.shown = 1;
    if (o->mode == 2 && o->rescale) R.shown = 1;
    // Outside mode 2 the right axis shows the same scale as the left and must agree with it on
    // log.
    if (o->mode != 2) R.log = Y.log;
    // The default of -1 tells an absent option from a negated one. Mode 0 draws no axis lines, 1
    // the left and bottom lines and 2 all four. Without the option, the border is on by default
    // when a right or top axis is shown.
    const int axis = opt_switch(tok, sc, "axis", 2, -1);
    if (axis == 1)
        o->axis_mode = 1;
    else if (axis == 0)
        o->axis_mode = 0;
    else
        o->axis_mode = opt_switch(tok, sc, "border", 2, R.shown || T.shown) == 1 ? 2 : 1;
    char buf[200];
    for (int k = 0; k < 4; ++k) {
        const std::string name = "key" + std::to_string(k + 1);
        opt_string_arg_raw(tok, sc, name.c_str(), 4, buf, sizeof buf);
        // An absent key is told from an empty one by this flag, not by the text in buf.
        if (!interp.opt_last_matched) continue;
        if (int rc = twoway_key_parse(name.c_str(), buf, &o->keys[k])) return rc;
    }
    if (int rc = gr7_pen_option(2, o->k, o->pens)) return rc;
    // Bars and caps join a variable with the next one, so the pair shares pen and symbol. Going
    // upwards lets a chain pass them on: if variables 1 and 2 both have such a style, variable 3
    // ends with the pen of variable 1.
    for (int j = 0; j + 1 < o->k; ++j)
        if (o->con[j].style == GR7_CN_BARS || o->con[j].style == GR7_CN_CAPS) {
            o->pens[j + 1] = o->pens[j];
            o->sym[j + 1] = o->sym[j];
        }
    return opt_report_leftover(tok, sc);
}

// Works out the scales and axis values for first..last, starting afresh from the data so that it
// can run once per group. Returns 411 without a message when a log axis has a range reaching 0 or
// below; the caller reports it.
int twoway_scales(gr7_twoway_opts *o, int64_t first, int64_t last)
{
    syntax_ctx *sc = tw_sc();
    const int32_t xv = sc->varlist[o->k];
    if (int rc = gr7_data_ranges(sc, sc->varlist, o->k, xv, first, last, o->ymin, o->ymax, &o->xmin, &o->xmax))
        return rc;
    if (o->mode == 1)
        gr7_common_range(o->k, o->ymin, o->ymax);
    else
        gr7_widen_ranges(o->k, o->ymin, o->ymax);
    if (o->xmin >= TW_MISSING) {
        o->xmin = -1;
        o->xmax = 1;
    } else if (o->xmin == o->xmax) {
        o->xmin -= 1;
        o->xmax += 1;
        gr7_spread_ends(&o->xmin, &o->xmax);
    }
    twoway_axis *ax = o->ax;
    ax[GR7_TOP].min = ax[GR7_BOTTOM].min = &o->xmin;
    ax[GR7_TOP].max = ax[GR7_BOTTOM].max = &o->xmax;
    ax[GR7_LEFT].min = &o->ymin[0];
    ax[GR7_LEFT].max = &o->ymax[0];
    // The right axis belongs to the second y variable when there are two scales, and otherwise
    // shows the first one's range.
    const int r = o->mode == 2 && o->k > 1 ? 1 : 0;
    ax[GR7_RIGHT].min = &o->ymin[r];
    ax[GR7_RIGHT].max = &o->ymax[r];
    // Values generated for an earlier group are dropped, while values listed by the user stay.
    // Without this, the defaults of the first group would count as given labels and also stretch
    // the scale of the next group.
    for (twoway_axis &a : o->ax) {
        if (a.label_sw || a.labels_gen) {
            a.label_n = 0;
            a.labels_gen = 0;
        }
        if (a.tick_sw || a.ticks_gen) {
            a.tick_n = 0;
            a.ticks_gen = 0;
        }
        if (a.line_sw) a.line_n = 0;
    }
    // Listed values widen the range before round values are searched for, and the generated values
    // may widen it once more. The default labels come last because they mark the final ends of the
    // axis.
    tw_extend_ranges(o);
    bool any = false;
    for (twoway_axis &a : o->ax) any = tw_axis_auto(&a) || any;
    if (any) tw_extend_ranges(o);
    tw_axis_defaults(&ax[GR7_BOTTOM], o->junk);
    tw_axis_defaults(&ax[GR7_LEFT], o->junk);
    if (o->mode == 2) tw_axis_defaults(&ax[GR7_RIGHT], o->junk);
    // The log tests look at the low ends alone, so they must come before the ends are exchanged
    // for reversed axes.
    if (ax[GR7_BOTTOM].log && o->xmin <= 0) return 411;
    if (ax[GR7_LEFT].log) {
        const int n = o->mode == 2 ? 1 : o->k;
        for (int j = 0; j < n; ++j)
            if (o->ymin[j] <= 0) return 411;
    }
    if (o->mode == 2 && ax[GR7_RIGHT].log && o->k > 1 && o->ymin[1] <= 0) return 411;
    // A reversed axis exchanges the ends of every scale it shows.
    auto swap_x = [&] { std::swap(o->xmin, o->xmax); };
    // From here on a reversed scale has its larger value in min. tw_pos still works, since both of
    // its differences change sign together.
    if (ax[GR7_BOTTOM].reverse) swap_x();
    if (ax[GR7_LEFT].reverse) {
        const int n = o->mode == 2 ? 1 : o->k;
        for (int j = 0; j < n; ++j) std::swap(o->ymin[j], o->ymax[j]);
    }
    if (o->mode == 2 && ax[GR7_RIGHT].reverse && o->k > 1) std::swap(o->ymin[1], o->ymax[1]);
    o->ser.xleft = o->xmin;
    o->ser.xright = o->xmax;
    return 0;
}

namespace {

// Bars and caps do not count as a line here, so a variable drawn with them alone is not a shown
// series.
bool tw_shown_series(const gr7_twoway_opts *o, int j)
{
    const int32_t st = o->con[j].style;
    return o->sym[j].code != 255 || o->sym[j].is_text ||
           (st != GR7_CN_NONE && st != GR7_CN_BARS && st != GR7_CN_CAPS);
}

bool tw_visible_symbol(const gr7_twoway_opts *o, int j) { return o->sym[j].is_text || o->sym[j].code != 255; }

// Fills in default titles and marks which bands round the plot need room. In present[side][band],
// bands 0 and 1 are for titles, 2 for axis labels, 3 for the margin box and 4 for ticks or the
// rug. It must run before gr7_frame_layout, which turns these marks into regions.
void twoway_frame_setup(gr7_twoway_opts *o, gr7_frame *f)
{
    syntax_ctx *sc = tw_sc();
    gr7_frame_reset(f);
    f->label_width = o->gap;
    std::string *t = o->titles.slot;   // t1 t2 l1 l2 b1 b2 r1 r2
    if (t[5].empty()) t[5] = gr7_axis_title(o->k, 32);
    int shown = 0, with_symbol = 0, one = -1;
    for (int j = 0; j < o->k; ++j) {
        if (tw_shown_series(o, j)) ++shown;
        if (tw_visible_symbol(o, j)) {
            ++with_symbol;
            one = j;
        }
    }
    o->single = shown <= 1;
    if (with_symbol) {
        // With one common scale and one visible symbol the left title can name the variable.
        // Otherwise single is cleared so that keys at the top tell the series apart, and with two
        // scales the first two variables also name the left and right sides.
        if (o->mode == 1 && with_symbol == 1) {
            if (t[2].empty()) t[2] = gr7_axis_title(one, 32);
        } else {
            o->single = 0;
            if (o->mode == 2) {
                if (t[2].empty()) t[2] = gr7_axis_title(0, 32);
                if (t[6].empty() && o->k > 1) t[6] = gr7_axis_title(1, 32);
            }
        }
    }
    (void)sc;
    // The keys are made later, in twoway_titles_axes, so their rows are reserved now: one row
    // holds two keys, and a third variable needs the second row.
    if (!o->single) {
        f->present[GR7_TOP][0] = 1;
        if (o->k > 2) f->present[GR7_TOP][1] = 1;
    }
    static const int sides[4] = {GR7_TOP, GR7_LEFT, GR7_BOTTOM, GR7_RIGHT};
    for (int s = 0; s < 4; ++s) {
        if (!t[2 * s].empty()) f->present[sides[s]][0] = 1;
        if (!t[2 * s + 1].empty()) f->present[sides[s]][1] = 1;
    }
    f->present[GR7_BOTTOM][1] = 1;
    if (o->keys[0].given || o->keys[1].given) f->present[GR7_TOP][0] = 1;
    if (o->keys[2].given || o->keys[3].given) f->present[GR7_TOP][0] = f->present[GR7_TOP][1] = 1;
    if (o->byvar) {
        // The title "Graphs by" is filled in after the layout, so its band is reserved here
        // although the text may still be empty. The outer frame needs no axis bands, because each
        // cell has its own.
        f->present[GR7_BOTTOM][0] = 1;
        return;
    }
    if (o->box) f->present[GR7_TOP][3] = f->present[GR7_RIGHT][3] = 1;
    for (int s = 0; s < 4; ++s) {
        f->present[s][4] = 1;
        if (o->ax[s].shown) f->present[s][2] = 1;
    }
}

// Places v linearly between the ends of the axis, after taking logs on a log axis. With a data box
// from bottom 1000 to top 0 and an axis from 0 to 10, v = 2.5 gives 750; reversed, the same value
// gives 250.
int32_t tw_pos(const gr7_twoway_opts *o, const gr7_frame *f, int side, double v)
{
    const twoway_axis &a = o->ax[side];
    double lo = *a.min, hi = *a.max;
    if (a.log) {
        v = v > 0 ? std::log(v) : TW_MISSING;
        lo = lo > 0 ? std::log(lo) : TW_MISSING;
        hi = hi > 0 ? std::log(hi) : TW_MISSING;
    }
    const gr7_region &d = f->data;
    const double t = (v - lo) / (hi - lo);
    if (side == GR7_LEFT || side == GR7_RIGHT) return gr7_unit(d.bottom + t * (d.top - d.bottom));
    return gr7_unit(d.left + t * (d.right - d.left));
}

void tw_tick(const gr7_region &band, int side, int32_t p)
{
    // A band that takes no room has no tick to draw.
    if (band.top == band.bottom && band.left == band.right) return;
    if (side == GR7_LEFT || side == GR7_RIGHT)
        gdi_line_xy(band.left, p, band.right, p);
    else
        gdi_line_xy(p, band.top, p, band.bottom);
}

// Draws labels, ticks and reference lines of one side. mirror names the opposite side that repeats
// the ticks, or is -1. kind is 1 for a single plot, 2 and 3 for the outer frame of a by graph with
// and without Rescale, and 4 and 5 for its cells in the same order.
void twoway_axis_draw(gr7_twoway_opts *o, gr7_frame *f, int side, int mirror, int kind)
{
    // The outer frame of a by graph has no data of its own; its cells draw the axes.
    if (kind == 2 || kind == 3) return;
    const twoway_axis &a = o->ax[side];
    if (!a.min || (!a.label_n && !a.tick_n && !a.line_n)) return;
    const bool oneway = o->ser.oneway;
    // The tick bands at the top and right are where oneway puts its rugs, so no ticks go there.
    const bool no_ticks = oneway && (side == GR7_TOP || side == GR7_RIGHT);
    const gr7_region &tb = f->band[side][4];
    const gr7_region *mb = mirror >= 0 ? &f->band[mirror][4] : nullptr;
    const bool vertical = side == GR7_LEFT || side == GR7_RIGHT;
    const char *fmt = vertical ? o->yfmt : o->xfmt;
    const vlab_set *labels = vertical ? o->ylabels : o->xlabels;
    const int mode = side == GR7_LEFT ? 1 : side == GR7_RIGHT ? -1 : 0;
    for (int k = 0; k < a.label_n; ++k) {
        if (a.labels[k] >= TW_MISSING) continue;
        const int32_t p = tw_pos(o, f, side, a.labels[k]);
        // Cells with a common scale carry labels just on the outer sides of the grid. The ticks
        // below are still drawn in every cell.
        if (!(kind == 5 && !o->outer[side])) {
            char out[DISPLAY_BUFFER_SIZE];
            dfmt_value_labeled_to(out, fmt, a.labels[k], labels);
            gr7_axis_label_text(f->band[side][2], p, mode, out);
        }
        if (!no_ticks) tw_tick(tb, side, p);
        if (mb) tw_tick(*mb, mirror, p);
    }
    for (int k = 0; k < a.tick_n; ++k) {
        if (a.ticks[k] >= TW_MISSING) continue;
        const int32_t p = tw_pos(o, f, side, a.ticks[k]);
        if (!no_ticks) tw_tick(tb, side, p);
        if (mb) tw_tick(*mb, mirror, p);
    }
    const gr7_region &d = f->data;
    for (int k = 0; k < a.line_n; ++k) {
        if (a.lines[k] >= TW_MISSING) continue;
        const int32_t p = tw_pos(o, f, side, a.lines[k]);
        if (vertical)
            gdi_line_xy(d.right, p, d.left, p);
        else
            gdi_line_xy(p, d.bottom, p, d.top);
    }
}

// Keys 1 and 2 share the first top band and keys 3 and 4 the second, each taking half the width.
// In a band from 0 to 20000 the second key starts at 10000, has its marker at 11450 in the middle
// of the line sample, and its text from 12900.
void twoway_keys_draw(gr7_twoway_opts *o, gr7_frame *f)
{
    for (int k = 0; k < 4; ++k) {
        const twoway_key &key = o->keys[k];
        if (!key.given) continue;
        const gr7_region &b = f->band[GR7_TOP][k < 2 ? 0 : 1];
        const int32_t left = k % 2 == 0 ? b.left : b.left / 2 + b.right / 2;
        const int32_t mid = b.top / 2 + b.bottom / 2;
        gr_select_pen(key.pen);
        if (key.symbol != 255) gr7_marker(mid, left + 1450, 166, key.symbol);
        if (std::strcmp(key.pattern, "X") != 0) {
            line_stroker st{};
            dash_pattern_parse(&st, key.pattern);
            dash_lineto(&st, mid, left);
            dash_lineto(&st, mid, left + 2900);
        }
        gr_select_pen(1);
        gr7_region tb = b;
        tb.left = left + 2900;
        tb.orient = 0;
        gr7_band_text(tb, " " + key.text, -1);
    }
}

// Ticks are mirrored just when the full border is drawn and the opposite side has no axis of its
// own. Above mode 2 no y axis is drawn.
void twoway_axes(gr7_twoway_opts *o, gr7_frame *f, int kind)
{
    const bool mirror_ok = o->axis_mode == 2 && !o->ser.oneway;
    twoway_axis_draw(o, f, GR7_BOTTOM, mirror_ok && !o->ax[GR7_TOP].shown ? GR7_TOP : -1, kind);
    if (o->ax[GR7_TOP].shown) twoway_axis_draw(o, f, GR7_TOP, -1, kind);
    if (o->mode == 1 || o->mode == 2) {
        twoway_axis_draw(o, f, GR7_LEFT, mirror_ok && !o->ax[GR7_RIGHT].shown ? GR7_RIGHT : -1, kind);
        if (o->ax[GR7_RIGHT].shown) twoway_axis_draw(o, f, GR7_RIGHT, -1, kind);
    }
}

// Relies on o->single and the title bands set by twoway_frame_setup, and on the regions laid out
// after it.
void twoway_titles_axes(gr7_twoway_opts *o, gr7_frame *f, int kind)
{
    std::string *t = o->titles.slot;
    if (t[4].empty() && o->byvar) t[4] = "Graphs by " + gr7_var_title(o->byvar, 50);
    gr_select_pen(1);
    static const int sides[4] = {GR7_TOP, GR7_LEFT, GR7_BOTTOM, GR7_RIGHT};
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 2; ++b) {
            const std::string &text = t[2 * s + b];
            if (text.empty()) continue;
            gr7_band_text(f->band[sides[s]][b], text, sides[s] == GR7_TOP ? -1 : 0);
        }
    bool any_key = false;
    for (const twoway_key &k : o->keys) any_key = any_key || k.given;
    // Keys are made up when several series are shown and the user gave neither a top title nor a
    // key. At most four are made, and series with pen 0, without symbol or line, or with a title
    // starting with "__" are passed over without using up a key.
    if (!o->single && t[0].empty() && t[1].empty() && !any_key) {
        int n = 0;
        for (int j = 0; j < o->k && n < 4; ++j) {
            const int32_t st = o->con[j].style;
            const bool line = st != GR7_CN_NONE && st != GR7_CN_BARS && st != GR7_CN_CAPS;
            if (o->pens[j] == 0 || !(tw_visible_symbol(o, j) || line)) continue;
            const std::string title = gr7_axis_title(j, 31);
            if (title.rfind("__", 0) == 0) continue;
            twoway_key &k = o->keys[n++];
            k.given = 1;
            k.pen = o->pens[j];
            k.symbol = o->sym[j].is_text ? 255 : o->sym[j].code;
            if (line)
                std::memcpy(k.pattern, o->con[j].pattern, sizeof k.pattern);
            else
                std::strcpy(k.pattern, "X");
            k.text = title;
        }
    }
    twoway_keys_draw(o, f);
    // A single plot is its own outer cell and gets labels on all sides. In a by graph gr7_by_cell
    // sets these flags for each cell.
    if (kind == 1)
        for (bool &b : o->outer) b = true;
    twoway_axes(o, f, kind);
}

}  // namespace

// Runs the whole command: options, groups, scales, page, then for each group its frame and series,
// and last the stored results. Errors before gr7_begin return at once, while later ones go through
// rc so that gr7_command_close still runs.
int graph7_twoway()
{
    syntax_ctx *sc = tw_sc();
    gr7_box_rec gbox{}, dbox2{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph7, twoway", &gbox, &dbox2, &bbox)) return rc;
    auto opts = std::make_unique<gr7_twoway_opts>();
    gr7_twoway_opts *o = opts.get();
    if (int rc = twoway_parse_options(o)) return rc;
    constexpr int CAP = 400;
    // One entry more than the group limit leaves room for the total group.
    std::vector<int64_t> starts(CAP + 1), ends(CAP + 1);
    int64_t last = sc->last;
    int ng = gr7_by_groups(o->byvar, sc->first, &last, starts.data(), ends.data(), CAP);
    if (ng < 0) return -ng;
    if (ng == 0) {
        err_report(2000);
        return 2000;
    }
    sc->last = last;
    bool total = false;
    if (int rc = gr7_add_total_group(ng > 1 && o->totals, sc->first, last, CAP, &starts, &ends, &ng, &total)) return rc;
    o->ngroups = ng;
    gr7_series &s = o->ser;
    s.xvar = sc->varlist[o->k];
    // With Rescale and several groups each cell sets its own scales in the loop. The titles are
    // then drawn before any scale exists, which works because twoway_axis_draw returns at once for
    // kind 2.
    if (!(ng > 1 && o->Rescale)) {
        if (int rc = twoway_scales(o, sc->first, last)) return rc == 411 ? err_report(411) : rc;
    }
    if (int rc = gr7_weight_range(&s, sc->first, last)) return rc;
    gr7_region page = gr7_plot_page(bbox, &gbox);
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    gr_select_pen(1);
    gr7_frame frame;
    twoway_frame_setup(o, &frame);
    gr7_frame_layout(page, &frame);
    const int kind = ng == 1 ? 1 : o->Rescale ? 2 : 3;
    twoway_titles_axes(o, &frame, kind);
    gr7_region databox = frame.data;
    int rc = 0;
    for (int g = 0; g < ng && rc == 0; ++g) {
        // With accumulate every group starts at the first one's start, so the cells show growing
        // stretches of the data.
        const int64_t first = o->accumulate ? starts[0] : starts[size_t(g)];
        const int64_t glast = ends[size_t(g)];
        gr7_frame cellf;
        gr7_frame *f = &frame;
        if (ng > 1) {
            gr7_region cell;
            // The cells are cut from the inner region of the outer frame, and o->outer is set for
            // this cell before twoway_axes reads it.
            gr7_by_cell(g + 1, ng, total, frame.inner, &cell, o->outer);
            gr7_frame_reset(&cellf);
            cellf.label_width = o->gap;
            cellf.band_size[GR7_TOP][1] = o->bsize;
            cellf.present[GR7_TOP][1] = 1;
            if (o->box) cellf.present[GR7_TOP][3] = cellf.present[GR7_RIGHT][3] = 1;
            if (o->ax[GR7_TOP].shown) cellf.present[GR7_TOP][2] = 1;
            if (o->Rescale) cellf.present[GR7_TOP][0] = 1;
            for (int sd = 0; sd < 4; ++sd) cellf.present[sd][4] = 1;
            cellf.present[GR7_LEFT][2] = cellf.present[GR7_BOTTOM][2] = cellf.present[GR7_RIGHT][2] = 1;
            gr7_frame_layout(cell, &cellf);
            f = &cellf;
            const std::string label =
                total && g == ng - 1 ? "Total" : gr7_group_label(o->byvar, starts[size_t(g)], tw_var_labels(o->byvar) != nullptr);
            gr_select_pen(1);
            gr7_band_text(cellf.band[GR7_TOP][1], label, -1);
            if (o->Rescale) {
                // This must come before the axes and series of the cell, which read the ranges
                // stored in o.
                rc = twoway_scales(o, first, glast);
                if (rc) {
                    if (rc == 411) err_report(411);
                    break;
                }
            }
            twoway_axes(o, f, o->Rescale ? 4 : 5);
        }
        // The box of the last group drawn remains and is stored after the loop.
        databox = f->data;
        s.top = f->data.top;
        s.left = f->data.left;
        s.bottom = f->data.bottom;
        s.right = f->data.right;
        s.label_h = gr7_near(f->data.text_h, o->label_pct, 100);
        s.label_w = gr7_near(f->data.text_w, o->label_pct, 100);
        // The rugs use the tick bands at the top and right and run outwards from the data box.
        s.rug[0] = f->band[GR7_TOP][4].bottom;
        s.rug[1] = f->band[GR7_TOP][4].top;
        s.rug[2] = f->band[GR7_RIGHT][4].left;
        s.rug[3] = f->band[GR7_RIGHT][4].right;
        const gr7_region &in = f->inner;
        if ((o->axis_mode == 1 || o->axis_mode == 2) && in.right > in.left && in.bottom > in.top) {
            gr_select_pen(1);
            if (o->axis_mode == 2) {
                gdi_line_xy(in.left, in.top, in.right, in.top);
                gdi_line_xy(in.right, in.top, in.right, in.bottom);
            }
            gdi_line_xy(in.left, in.bottom, in.right, in.bottom);
            gdi_line_xy(in.left, in.top, in.left, in.bottom);
        }
        s.first = first;
        s.last = glast;
        // Reset for each group, so that an index stands just when sorting for this group has
        // succeeded.
        s.index_var = 0;
        if (o->sort) {
            if ((rc = sort_by_var_with_index(s.xvar, graph7_state.scratch[0], first, glast, 0))) break;
            s.index_var = graph7_state.scratch[0];
        }
        for (int j = 0; j < o->k && rc == 0; ++j) {
            s.yvar = sc->varlist[j];
            // varlist has the x variable after the last y, so j + 1 stays inside the list even for
            // the last series, whose second variable is then x itself.
            s.y2var = sc->varlist[j + 1];
            s.ybot = o->ymin[j];
            s.ytop = o->ymax[j];
            s.symbol = o->sym[j];
            s.connect = o->con[j];
            s.pen = o->pens[j];
            // With two scales, the second and later variables follow the log setting of the right
            // axis.
            s.ylog = o->mode == 2 && j >= 1 ? o->ax[GR7_RIGHT].log : o->ax[GR7_LEFT].log;
            rc = gr7_series_draw(&s);
        }
        if (rc) break;
        // These options are read just for a single y variable, so the first range and the first
        // variable are the right ones.
        if (o->rbox || o->box) {
            gr_select_pen(2);
            gr7_box_scale bs{};
            bs.first = first;
            bs.last = glast;
            bs.yvar = sc->varlist[0];
            bs.xvar = s.xvar;
            bs.ylo = o->ymin[0];
            bs.yhi = o->ymax[0];
            bs.xlo = o->xmin;
            bs.xhi = o->xmax;
            bs.ylog = o->ax[GR7_LEFT].log;
            bs.xlog = o->ax[GR7_BOTTOM].log;
            bs.y_ends[0] = s.bottom;
            bs.y_ends[1] = s.top;
            bs.x_ends[0] = s.left;
            bs.x_ends[1] = s.right;
            if (o->rbox) {
                boxplot_summary ys, xs;
                const bool ny = gr7_box_summary(&bs, bs.yvar, &ys), nx = gr7_box_summary(&bs, bs.xvar, &xs);
                // Both summaries are computed first, and a true result from either one leaves the
                // cross out.
                if (!ny && !nx) gr7_box_cross(&bs, ys, xs);
            }
            if (o->box) {
                gr7_margin_box(&bs, 1, f->band[GR7_TOP][3].top, f->band[GR7_TOP][3].bottom);
                gr7_margin_box(&bs, 0, f->band[GR7_RIGHT][3].left, f->band[GR7_RIGHT][3].right);
            }
            // The results of the box routines are not checked, so a Break during them is picked up
            // from the flag.
            if (interp.break_flag) rc = interp.break_flag;
        }
    }
    // A page that an enclosing drawing opened stays open for it.
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    gr7_store_dbox(gr7_box_rec{databox.top, databox.left, databox.bottom, databox.right, databox.text_h,
                               databox.text_w, databox.orient});
    // The y entries are those of the last series drawn, in the last group. They are the values at
    // the bottom and top of the box, so with a reversed axis ymin holds the larger one.
    const struct {
        const char *name;
        double v;
    } res[] = {{"ymin", s.ybot}, {"ymax", s.ytop}, {"xmin", s.xleft}, {"xmax", s.xright},
               {"ay", s.ay},     {"by", s.by},     {"ax", s.ax},      {"bx", s.bx}};
    for (int k = 0; k < 8; ++k) {
        ret_set_scalar(res[k].name, res[k].v, RESULT_VISIBLE);
        legacy_result_set(k + 1, res[k].v);
    }
    return interp.break_flag;
}

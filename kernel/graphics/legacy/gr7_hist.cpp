// The version-7 histogram.
#include "kernel/graphics/legacy/gr7_hist.h"
#include "kernel/graphics/legacy/gr7_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/gr7_valaxis.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws a histogram of one variable, either as a single plot or as a grid with one plot per
// by-group. The options, the axes and the current bins live in one hist7_opts record that the
// helpers pass along and overwrite. The x axis is prepared first, because its possibly widened
// ends set the bin edges; binning then yields the tallest bar, from which the y axis is prepared,
// and drawing comes last. With a common scale all groups are binned once to find that bar and
// binned again when drawn, while rescaling runs the whole sequence for each group. The scales of
// the last plot drawn are left as results.
constexpr int H_GROUPS = 400;
// Threshold for missing values: a number at or above it is treated as missing, and plus or minus
// this value serves as the starting point of a minimum or maximum search.
const double H_MISSING = 0x1p1023;

// Holds both the parsed options and the working state of the group being drawn. xmin to ymax are
// in data units, whereas lo, hi, origin and width are on the log scale when log is set. heights,
// total, ymax and the fitted mean and sd change with each binning.
struct hist7_opts {
    int32_t var = 0;
    int32_t byvar = 0;
    uint8_t rescale = 0, totals = 0, accumulate = 0, junk = 1, log = 0;
    int32_t bsize = 70, gap = 8;
    int32_t kind = 0;   // 0 fraction, 1 frequency, 2 percent
    int32_t bins = 5;
    int32_t axis = 1;   // 0 none, 1 axis lines, 2 border
    int32_t normal = 0;
    double mean = 0, sd = 0;
    int32_t density = 100;
    int32_t pens[2] = {2, 3};
    int32_t shading[1] = {1};
    gr7_titles titles;
    gr7_value_axis ax[4];   // top, left, bottom, right
    bool used[4] = {};
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // Fifty cells match the upper limit that the bin option is given, so raising that limit means
    // enlarging this array and the fill in hist7_bins.
    double heights[50] = {};
    double total = 0, origin = 0, width = 1;
    double lo = 0, hi = 1;   // the transformed x range of the bins
    bool outer[4] = {true, true, true, true};
    bool gen_labels[4] = {}, gen_ticks[4] = {};   // defaults made for the last range
};

int hist7_invalid_normal()
{
    err_print("invalid normal\n");
    return 198;
}

// Parses one axis's value options, where the letter picks the axis, and lets used record whether
// the axis was asked for.
int hist7_axis_options(char letter, gr7_value_axis *a, bool *used)
{
    return gr7_axis_value_options(letter, gr7_axis_slots_of(a), used);
}

// Reads the options into *o and returns 0 or an error code. Order matters in places: the by
// variable decides which further options are read and the default gap, and the log switch must be
// known before the normal parameters are converted. Whatever has not been consumed by the end is
// reported as an error.
int hist7_parse_options(hist7_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (sc->var_count < 1) return err_report(102);
    if (sc->var_count > 1) return err_report(103);
    o->var = sc->varlist[0];
    o->junk = opt_switch(tok, sc, "junk", 2, 1) != 0;
    o->log = opt_switch(tok, sc, "log", 2, 0) == 1;
    if (opt_switch(tok, sc, "freq", 1, 0) == 1)
        o->kind = 1;
    else if (opt_switch(tok, sc, "percent", 7, 0) == 1)
        o->kind = 2;
    if (int rc = gr7_int_option(&o->bins, "bin", 1, 5, 2, 50)) return rc;
    const int by = gr7_by_option();
    // A negative result carries an error code, zero means no by variable, and a positive number is
    // the variable itself.
    if (by < 0) return -by;
    o->byvar = by;
    if (by) {
        o->rescale = opt_switch(tok, sc, "Rescale", 1, 0) == 1;
        if (!o->rescale) o->rescale = opt_switch(tok, sc, "rescale", 1, 0) == 1;
        o->totals = opt_switch(tok, sc, "totals", 2, 0) == 1;
        o->accumulate = opt_switch(tok, sc, "accumulate", 2, 0) == 1;
        if (int rc = gr7_size_option(&o->bsize, 'b', 2, 70)) return rc;
    }
    if (int rc = gr7_int_option(&o->gap, "gap", 1, by ? 5 : 8, 1, 10)) return rc;
    gr7_title_options(&o->titles);
    static const char letters[4] = {'t', 'y', 'x', 'r'};
    for (int a = 0; a < 4; ++a)
        if (int rc = hist7_axis_options(letters[a], &o->ax[a], &o->used[a])) return rc;
    // The left and bottom axes are drawn whether or not they were given values. This comes after
    // the option loop so that parsing cannot switch them off.
    o->used[GR7_LEFT] = o->used[GR7_BOTTOM] = true;
    const int axis = opt_switch(tok, sc, "axis", 2, -1);
    if (axis == 0)
        o->axis = 0;
    else if (axis == 1)
        o->axis = 1;
    else
        o->axis = opt_switch(tok, sc, "border", 2, o->used[GR7_TOP] || o->used[GR7_RIGHT]) == 1 ? 2 : 1;
    double nv[3];
    const int nn = opt_number_list_arg(tok, sc, "normal", 4, nv, 3, false);
    if (interp.opt_last_matched) {
        // The form with numbers needs exactly two, a mean and a positive standard deviation. The
        // negated comparison also rejects a value that is not a number.
        if (nn != 2 || !(nv[1] > 0)) return hist7_invalid_normal();
        o->normal = 2;
        o->mean = nv[0];
        o->sd = nv[1];
        if (o->log) {
            if (!(o->mean > 0)) return hist7_invalid_normal();
            // The parameters are given in data units but the curve is drawn over logs, so the sd
            // becomes the relative sd, a first-order approximation. A mean of 100 with sd 20 turns
            // into about 4.605 with sd 0.2. The division has to come before the mean is
            // overwritten by its log.
            o->sd = o->sd / o->mean;
            o->mean = std::log(o->mean);
        }
    } else if (opt_switch(tok, sc, "normal", 4, 0) == 1) {
        o->normal = 1;
    }
    if (o->normal)
        if (int rc = gr7_int_option(&o->density, "density", 1, 100, 1, 300)) return rc;
    // A second pen is read just when a curve will be drawn; otherwise the curve's pen keeps its
    // default.
    if (int rc = gr7_pen_option(2, o->normal ? 2 : 1, o->pens)) return rc;
    if (int rc = gr7_shading_option(1, o->shading)) return rc;
    return opt_report_leftover(tok, sc);
}

// Decides whether observation i counts, and delivers its value and weight. It fails when the if
// condition does not hold, when the value is missing, or when a weight is zero, negative or
// missing. *x is the untransformed value, so callers take the log themselves, and without weights
// *w is 1.
bool hist7_in_sample(const hist7_opts *o, int64_t i, double *x, double *w)
{
    if (!gr7_if_holds(i)) return false;
    if (gr7_value_at(x, o->var, i, false)) return false;
    *w = 1;
    if (gr7_weighted()) {
        *w = gr7_weight_at(i);
        if (!(*w > 0 && *w < H_MISSING)) return false;
    }
    return true;
}

// Settles the scale of the x or y axis pair and fills in the values to label, tick and rule. mn
// and mx are references into *o, so any widening changes xmin and xmax, or ymin and ymax, for the
// steps that follow. Explicit values are taken into account first, then values are chosen for bare
// switches, and finally defaults are made for the bottom or left axis.
void hist7_prepare(hist7_opts *o, bool x_axis)
{
    double &mn = x_axis ? o->xmin : o->ymin;
    double &mx = x_axis ? o->xmax : o->ymax;
    // Equal ends would give a zero-width scale and a division by zero later. Two missing ends
    // become 1 to 2; a single value such as 5 becomes 5 to 6 before the spread routine handles
    // very large numbers.
    if (mn == mx) {
        if (mn >= H_MISSING) {
            mn = 1;
            mx = 2;
        } else {
            mx = mn + 1;
            gr7_spread_ends(&mn, &mx);
        }
    }
    const int pair[2] = {x_axis ? GR7_BOTTOM : GR7_LEFT, x_axis ? GR7_TOP : GR7_RIGHT};
    // Each side starts from the ends the side before it left, so values listed on one axis also
    // stretch the opposite one.
    for (int side : pair) {
        gr7_value_axis &a = o->ax[side];
        a.min = mn;
        a.max = mx;
        value_axis_extend(&a);
        mn = a.min;
        mx = a.max;
    }
    for (int side : pair) {
        gr7_value_axis &a = o->ax[side];
        if (!(a.tick_sw || a.line_sw || a.label_sw)) continue;
        double lowest = 0, highest = 0, step = 0;
        // The number of round values is capped at the size of the axis arrays they are copied
        // into.
        const int32_t n = std::min<int32_t>(axis_ticks_search(mn, mx, &lowest, &highest, &step), VA_VALUES);
        double vals[VA_VALUES];
        for (int k = 0; k < n; ++k) {
            vals[k] = lowest + k * step;
            // Rounding can leave a residue where zero is meant: -0.3 + 3 * 0.1 gives about
            // 5.6e-17, which would be labelled as such. Steps that are themselves this tiny are
            // exempt.
            if (step > 1e-15 && std::fabs(vals[k]) < 1e-15) vals[k] = 0;
        }
        // A log axis cannot show zero or less, so a first round value there is replaced by the
        // lower end. For data from 3 to 97 with round values 0, 20, 40 the list becomes 3, 20, 40.
        if (x_axis && o->log && n > 0 && vals[0] <= 0) vals[0] = mn;
        if (a.label_sw) {
            std::copy(vals, vals + n, a.labels);
            a.label_n = n;
        }
        if (a.tick_sw) {
            std::copy(vals, vals + n, a.ticks);
            a.tick_n = n;
        }
        if (a.line_sw) {
            std::copy(vals, vals + n, a.lines);
            a.line_n = n;
        }
        a.min = mn;
        a.max = mx;
        value_axis_extend(&a);
        mn = a.min;
        mx = a.max;
    }
    // Both sides of the pair end up with identical ends, because bars, labels and ticks are
    // positioned from either side's record and must agree.
    gr7_value_axis &p = o->ax[pair[0]];
    p.min = o->ax[pair[1]].min = mn;
    p.max = o->ax[pair[1]].max = mx;
    // With no labels chosen, the two ends are labelled. The flag marks them as made for this
    // range, so that a rescaled group discards them instead of taking them for the user's list.
    if (p.label_n == 0) {
        p.labels[0] = mn;
        p.labels[1] = mx;
        p.label_n = 2;
        o->gen_labels[pair[0]] = true;
    }
    if (p.tick_n == 0 && o->junk) {
        o->gen_ticks[pair[0]] = true;
        // Default ticks fall at the middle and the two quarter points: a range of 0 to 8 gets 4, 2
        // and 6. The ends already have a tick from their labels.
        const double mid = (mn + mx) / 2;
        p.ticks[0] = mid;
        p.ticks[1] = (mid + mn) / 2;
        p.ticks[2] = (mid + mx) / 2;
        p.tick_n = 3;
    }
}

// Counts observations first to last into equal-width bins, then converts the counts to the
// requested unit. The x ends must be final before the call, since the bins span exactly xmin to
// xmax. It returns nonzero just when the user interrupts. ymax is raised but not reset here, so a
// caller can run several groups and obtain their common maximum.
int hist7_bins(hist7_opts *o, const std::vector<uint8_t> &sample, int64_t first, int64_t last)
{
    o->lo = o->log ? std::log(o->xmin) : o->xmin;
    o->hi = o->log ? std::log(o->xmax) : o->xmax;
    // Bins per unit of the transformed x; the bin width stored at the end is its reciprocal.
    const double m = o->bins / (o->hi - o->lo);
    std::fill(o->heights, o->heights + 50, 0.0);
    double k = 0, sx = 0, sxx = 0;
    // sample is indexed from the start of the command's in-range, not from the start of the group.
    const int64_t base = syntax_global.first;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!sample[size_t(i - base)]) continue;
        double x = 0, w = 1;
        // The result can be ignored because the sample mask has already passed this observation;
        // the call just fetches its value and weight again.
        hist7_in_sample(o, i, &x, &w);
        if (o->log) x = std::log(x);
        int idx = static_cast<int>(std::trunc(x * m - m * o->lo));
        // The largest value would land one past the end. With 5 bins over 0 to 10, x = 10 gives
        // index 5 and is moved into bin 4, while x = 4 gives 2, so a value on an inner edge
        // belongs to the upper bin. The clamp also absorbs rounding at the lower end.
        idx = std::min(o->bins - 1, std::max(0, idx));
        o->heights[idx] += w;
        if (o->normal == 1) {
            // k counts observations, while the sums carry the weights; the variance below needs
            // both.
            k += 1;
            sx += w * x;
            sxx += w * x * x;
        }
    }
    o->total = 0;
    for (int b = 0; b < o->bins; ++b) o->total += o->heights[b];
    if (o->normal == 1) {
        if (k < 2) {
            o->mean = 0;
            o->sd = 0;
        } else {
            o->mean = sx / o->total;
            // The weighted variance is scaled by k / (k - 1). For 1, 2, 3 without weights this is
            // (14/3 - 4) * 3/2 = 1. Rounding can push the difference slightly below zero for
            // constant data, hence the test before the square root.
            const double var = (sxx / o->total - o->mean * o->mean) * k / (k - 1);
            o->sd = var > 0 ? std::sqrt(var) : 0;
        }
    }
    // A group whose total is zero keeps its zero heights, which avoids dividing by zero. After
    // conversion total becomes 1 or 100, so the normal curve is scaled in the same unit as the
    // bars.
    if (o->kind != 1 && o->total > 0) {
        for (int b = 0; b < o->bins; ++b) o->heights[b] = o->heights[b] / o->total * (o->kind == 2 ? 100 : 1);
        o->total = o->kind == 2 ? 100 : 1;
    }
    o->ymin = 0;
    for (int b = 0; b < o->bins; ++b) o->ymax = std::max(o->ymax, o->heights[b]);
    o->origin = o->lo;
    o->width = 1 / m;
    return 0;
}

// Turns an axis value into a page position inside the data box. Page rows grow downwards, so the
// axis minimum sits at d.bottom. Under log both the value and the ends are transformed: on an axis
// from 1 to 100, the value 10 lies halfway.
int32_t hist7_pos(const hist7_opts *o, const gr7_frame &f, int side, double v)
{
    const gr7_value_axis &a = o->ax[side];
    const gr7_region &d = f.data;
    if (side == GR7_LEFT || side == GR7_RIGHT)
        return gr7_unit(d.bottom + (v - a.min) / (a.max - a.min) * (d.top - d.bottom));
    double lo = a.min, hi = a.max;
    if (o->log) {
        v = std::log(v);
        lo = std::log(lo);
        hi = std::log(hi);
    }
    return gr7_unit(d.left + (v - lo) / (hi - lo) * (d.right - d.left));
}

void hist7_tick(const gr7_region &band, int side, int32_t p)
{
    if (side == GR7_LEFT || side == GR7_RIGHT)
        gdi_line_xy(band.left, p, band.right, p);
    else
        gdi_line_xy(p, band.top, p, band.bottom);
}

// Draws one axis: labels with their ticks, extra ticks, then lines across the inner box. repeat
// names an opposite side that gets the same ticks without labels, or is -1. In mode 3, the grid
// with a common scale, labels are left out on sides that are not on the outside of the grid, but
// ticks still appear.
void hist7_axis_draw(const hist7_opts *o, const gr7_frame &f, int side, int repeat, int mode)
{
    if (!o->used[side]) return;
    const gr7_value_axis &a = o->ax[side];
    const bool xside = side == GR7_TOP || side == GR7_BOTTOM;
    // Variables are numbered from 1, and each has a fixed-size slot in the format table; the label
    // table below works alike.
    const char *vfmt = dsa_sys.mirror.fmt + static_cast<size_t>(o->var - 1) * DSA_FMT_SLOT;
    char fmt[64];
    if (xside)
        dfmt_merge_widths_t("%8.0g", vfmt, fmt);
    else
        dfmt_merge_widths("%8.0g", vfmt, fmt);
    const char *lbl = dsa_sys.mirror.lbl + static_cast<size_t>(o->var - 1) * DSA_LBL_SLOT;
    // Value labels belong to the variable's own values, so they apply on the x axes and not to the
    // heights.
    const vlab_set *labels = xside && *lbl ? vlab_find(lbl) : nullptr;
    const int align = side == GR7_LEFT ? 1 : side == GR7_RIGHT ? -1 : 0;
    for (int k = 0; k < a.label_n; ++k) {
        if (a.labels[k] >= H_MISSING) continue;
        const int32_t p = hist7_pos(o, f, side, a.labels[k]);
        if (!(mode == 3 && !o->outer[side])) {
            char out[DISPLAY_BUFFER_SIZE];
            dfmt_value_labeled_to(out, fmt, a.labels[k], labels);
            gr7_axis_label_text(f.band[side][2], p, align, out);
        }
        hist7_tick(f.band[side][4], side, p);
        if (repeat >= 0) hist7_tick(f.band[repeat][4], repeat, p);
    }
    for (int k = 0; k < a.tick_n; ++k) {
        if (a.ticks[k] >= H_MISSING) continue;
        const int32_t p = hist7_pos(o, f, side, a.ticks[k]);
        hist7_tick(f.band[side][4], side, p);
        if (repeat >= 0) hist7_tick(f.band[repeat][4], repeat, p);
    }
    const gr7_region &in = f.inner;
    for (int k = 0; k < a.line_n; ++k) {
        if (a.lines[k] >= H_MISSING) continue;
        const int32_t p = hist7_pos(o, f, side, a.lines[k]);
        if (xside)
            gdi_line_xy(p, in.bottom, p, in.top);
        else
            gdi_line_xy(in.right, p, in.left, p);
    }
}

void hist7_axes(const hist7_opts *o, const gr7_frame &f, int mode)
{
    const bool border = o->axis == 2;
    // With a full border, a top or right side lacking its own axis mirrors the ticks of the side
    // facing it.
    hist7_axis_draw(o, f, GR7_BOTTOM, border && !o->used[GR7_TOP] ? GR7_TOP : -1, mode);
    hist7_axis_draw(o, f, GR7_TOP, -1, mode);
    hist7_axis_draw(o, f, GR7_LEFT, border && !o->used[GR7_RIGHT] ? GR7_RIGHT : -1, mode);
    hist7_axis_draw(o, f, GR7_RIGHT, -1, mode);
}

// Draws the axis lines, the bars and the optional curve of the current bins into frame f. The axes
// and bins must already be prepared. It returns nonzero when interrupted between bars.
int hist7_draw(const hist7_opts *o, const gr7_frame &f)
{
    const gr7_region &in = f.inner;
    if (o->axis && in.right > in.left && in.bottom > in.top) {
        gr_select_pen(1);
        if (o->axis == 2) {
            gdi_line_xy(in.left, in.top, in.right, in.top);
            gdi_line_xy(in.right, in.top, in.right, in.bottom);
        }
        gdi_line_xy(in.left, in.bottom, in.right, in.bottom);
        gdi_line_xy(in.left, in.top, in.left, in.bottom);
    }
    // A group without counted observations shows an empty box.
    if (o->total == 0) return 0;
    const gr7_region &d = f.data;
    // Both scales are linear, position = slope * value + offset. With the box from 1000 at the top
    // to 5000 at the bottom and heights 0 to 50, ys is -80 and yi is 5000, so a height of 25 lands
    // at 3000.
    const double ys = (d.bottom - d.top) / (o->ax[GR7_LEFT].min - o->ax[GR7_LEFT].max);
    const double yi = d.bottom - ys * o->ax[GR7_LEFT].min;
    const double xlo = o->log ? std::log(o->ax[GR7_BOTTOM].min) : o->ax[GR7_BOTTOM].min;
    const double xhi = o->log ? std::log(o->ax[GR7_BOTTOM].max) : o->ax[GR7_BOTTOM].max;
    const double xs = (d.right - d.left) / (xhi - xlo), xi = d.left - xs * xlo;
    auto X = [&](double v) { return gr7_unit(xs * v + xi); };
    auto Y = [&](double v) { return gr7_unit(ys * v + yi); };
    gr_select_pen(o->pens[0]);
    for (int b = 0; b < o->bins; ++b) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!(o->heights[b] > 0)) continue;
        // Bars stand on yi, the position of height zero. When the y axis reaches below zero, that
        // lies above the bottom of the box.
        gr7_box(Y(o->heights[b]), X(o->origin + b * o->width), static_cast<int32_t>(yi),
                X(o->origin + (b + 1) * o->width), o->shading[0]);
    }
    // A zero sd, left by fewer than two observations or by constant data, has no curve to draw.
    if (o->normal && o->sd > 0) {
        gr_select_pen(o->pens[1]);
        const double step = (o->hi - o->lo) / o->density;
        // The density is multiplied by bin width and total to match the bar heights. With
        // fractions, a width of 2 and an sd of 1, the peak is 2 / 2.507, about 0.8.
        const double scale = o->width * o->total / (o->sd * std::sqrt(2 * M_PI));
        bool have = false;
        int32_t px = 0, py = 0;
        for (int j = 0; j <= o->density; ++j) {
            const double x = o->lo + j * step;
            // Adding up steps may put the last point a hair beyond hi; the tolerance keeps it, so
            // the curve still reaches the right end.
            if (x > o->hi + 1e-12 * std::fabs(o->hi)) break;
            const double z = (x - o->mean) / o->sd;
            const double e = -z * z / 2;
            // More than ten standard deviations out, the height is taken as zero without calling
            // exp.
            const double h = std::fabs(z) > 10 || e < -709 ? 0 : scale * std::exp(e);
            int32_t yy = Y(h);
            // The y axis is fitted to the bars alone, so a narrow curve can rise above the box;
            // its height is cut off at this position.
            if (yy < -1000) yy = -1000;
            const int32_t xx = X(x);
            if (have) gdi_line_xy(px, py, xx, yy);
            px = xx;
            py = yy;
            have = true;
        }
    }
    return 0;
}

// A failure in the group loop: the page and the front end's save file go.
void hist7_abandon(bool bbox)
{
    // Under bbox() nothing is torn down here, and the page stays open.
    if (bbox) return;
    if (gr_current) gr_close_current();
    gr7_legacy.open = 0;
    gr_mirror.fd = -1;
    gr_mirror.active = 0;
    gr_mirror.failed = 0;
    gr7_save_close(false);
}

}  // namespace

// Runs the command from parsing to stored results and returns 0, an error code or the break flag.
// Checks on options, groups and data come before the page is begun, so those failures leave no
// half-drawn graph behind.
int graph7_histogram()
{
    syntax_ctx *sc = &syntax_global;
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph7, histogram", &gbox, &unused, &bbox)) return rc;
    auto holder = std::make_unique<hist7_opts>();
    hist7_opts &o = *holder;
    if (int rc = hist7_parse_options(&o)) return rc;
    std::vector<int64_t> starts(H_GROUPS + 1), ends(H_GROUPS + 1);
    int64_t last = sc->last;
    // last is passed by address and may come back lower; observations beyond it are left out of
    // the sample below.
    int ng = gr7_by_groups(o.byvar, sc->first, &last, starts.data(), ends.data(), H_GROUPS);
    if (ng < 0) return -ng;
    if (ng == 0) return 0;
    // A single group is drawn as a plain histogram, without cell title or total.
    if (ng == 1) {
        o.byvar = 0;
        o.totals = 0;
    }
    bool total = false;
    if (int rc = gr7_add_total_group(o.byvar && o.totals, sc->first, last, H_GROUPS, &starts, &ends, &ng, &total)) return rc;
    // The sample over the whole in-range.
    std::vector<uint8_t> sample(size_t(std::max<int64_t>(0, sc->last - sc->first + 1)));
    o.xmin = H_MISSING;
    o.xmax = -H_MISSING;
    bool any = false;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        double x = 0, w = 1;
        const bool in = i <= last && hist7_in_sample(&o, i, &x, &w);
        // The mask is filled once for the whole range, so the binning passes need not evaluate the
        // if condition to select observations.
        sample[size_t(i - sc->first)] = in;
        if (!in) continue;
        // Logs need positive values, so one zero or negative value in the sample stops the
        // command.
        if (o.log && x <= 0) return err_report(411);
        o.xmin = std::min(o.xmin, x);
        o.xmax = std::max(o.xmax, x);
        any = true;
    }
    if (!any) return 0;
    gr7_region page = gr7_plot_page(bbox, &gbox);
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    gr_select_pen(1);
    gr7_frame f;
    gr7_frame_reset(&f);
    f.label_width = o.gap;
    std::string *t = o.titles.slot;
    // Slots hold two lines per side in the order top, left, bottom, right: 5 is the second bottom
    // line, 2 the first left line and 4 the first bottom line. Defaults fill just the ones left
    // empty.
    if (t[5].empty()) t[5] = gr7_axis_title(0, 32);
    if (t[2].empty()) t[2] = o.kind == 1 ? "Frequency" : o.kind == 2 ? "Percent" : "Fraction";
    if (o.byvar && t[4].empty()) t[4] = "Histograms by " + gr7_var_title(o.byvar, 50);
    gr7_frame_titles(&f, t);
    f.present[GR7_BOTTOM][1] = 1;
    // With groups, the outer frame reserves title bands alone, because each cell has its own label
    // and tick bands.
    if (o.byvar) {
        f.present[GR7_BOTTOM][0] = 1;
    } else {
        for (int s = 0; s < 4; ++s) {
            if (o.used[s]) f.present[s][2] = 1;
            f.present[s][4] = 1;
        }
    }
    gr7_frame_layout(page, &f);
    gr7_frame_draw_titles(f, t);
    int rc = 0;
    const int mode = ng == 1 ? 1 : o.rescale ? 2 : 3;
    const gr7_region main_data = f.data;
    gr7_region last_data = f.data;
    // With accumulate, a group starts at the first observation instead of its own, so each plot
    // includes the groups before it.
    auto group_first = [&](int g) { return o.accumulate ? sc->first : starts[size_t(g)]; };
    if (!o.rescale) {
        hist7_prepare(&o, true);
        // ymax is cleared once before the loop, so it ends as the tallest bar over all the groups.
        // A single histogram's bins from this pass are the ones drawn.
        o.ymax = 0;
        for (int g = 0; g < ng && rc == 0; ++g) rc = hist7_bins(&o, sample, group_first(g), ends[size_t(g)]);
        if (rc == 0) hist7_prepare(&o, false);
    }
    for (int g = 0; g < ng && rc == 0; ++g) {
        const int64_t first = group_first(g), glast = ends[size_t(g)];
        if (o.rescale) {
            o.xmin = H_MISSING;
            o.xmax = -H_MISSING;
            for (int64_t i = first; i <= glast; ++i) {
                if (!sample[size_t(i - sc->first)]) continue;
                double x = 0, w = 1;
                hist7_in_sample(&o, i, &x, &w);
                o.xmin = std::min(o.xmin, x);
                o.xmax = std::max(o.xmax, x);
            }
            // A group without a value in the sample has both ends missing,
            // which the axis turns into 1 to 2.
            if (o.xmin > o.xmax) o.xmin = o.xmax = H_MISSING;
            // Values chosen for the previous group's range are chosen again.
            for (int s = 0; s < 4; ++s) {
                gr7_value_axis &a = o.ax[s];
                // Lists made for the previous group must go, or they would be kept as if the user
                // had given them and would stretch the new range. Explicit lists stay.
                if (a.label_sw || o.gen_labels[s]) a.label_n = 0;
                if (a.tick_sw || o.gen_ticks[s]) a.tick_n = 0;
                if (a.line_sw) a.line_n = 0;
                o.gen_labels[s] = o.gen_ticks[s] = false;
            }
            hist7_prepare(&o, true);
            o.ymax = 0;
            if ((rc = hist7_bins(&o, sample, first, glast))) break;
            hist7_prepare(&o, false);
        } else if (ng > 1) {
            if ((rc = hist7_bins(&o, sample, first, glast))) break;
        }
        gr7_frame cf;
        const gr7_frame *fr = &f;
        if (ng > 1) {
            gr7_region cell;
            // Besides the cell, this sets the outer flags that decide which labels a common-scale
            // grid shows.
            gr7_by_cell(g + 1, ng, total, main_data, &cell, o.outer);
            gr7_frame_reset(&cf);
            cf.label_width = o.gap;
            cf.present[GR7_TOP][1] = 1;
            cf.band_size[GR7_TOP][1] = o.bsize;
            cf.present[GR7_LEFT][2] = cf.present[GR7_BOTTOM][2] = cf.present[GR7_RIGHT][2] = 1;
            if (o.used[GR7_TOP]) cf.present[GR7_TOP][2] = 1;
            for (int s = 0; s < 4; ++s) cf.present[s][4] = 1;
            gr7_frame_layout(cell, &cf);
            const std::string label = total && g == ng - 1 ? "Total" : gr7_group_label(o.byvar, starts[size_t(g)], false);
            gr_select_pen(1);
            const gr7_region &tb = cf.band[GR7_TOP][1];
            gr7_legacy.font_h = tb.text_h;
            gr7_legacy.font_w = tb.text_w;
            // The text sits slightly above the band's bottom, by about 0.215 of its height: 215
            // units for a character height of 1000.
            gr7_text(label, tb.bottom - (tb.text_h * 430 / 1000 + 1) / 2, tb.left, 0, -1);
            fr = &cf;
        } else {
            for (bool &b : o.outer) b = true;
        }
        gr_select_pen(1);
        hist7_axes(&o, *fr, mode);
        rc = hist7_draw(&o, *fr);
        last_data = fr->data;
    }
    if (rc) {
        // The page is abandoned just when this command began it; one that was already open is left
        // to its owner.
        if (!already) hist7_abandon(bbox);
        return rc;
    }
    if (!already)
        if (int frc = gph_save_finish(false)) return frc;
    // Earlier results are cleared after the graph has been finished, so a failure up to here does
    // not wipe them.
    result_clear_all();
    gr7_store_gbox(gbox);
    const gr7_region &d = last_data;
    gr7_store_dbox(gr7_box_rec{d.top, d.left, d.bottom, d.right, d.text_h, d.text_w, d.orient});
    const double ymin = o.ax[GR7_LEFT].min, ymax = o.ax[GR7_LEFT].max;
    const double xmin = o.ax[GR7_BOTTOM].min, xmax = o.ax[GR7_BOTTOM].max;
    // Slope and offset let a caller convert data to page positions. For heights 0 to 50 in a box
    // from 1000 to 5000, ay is -80 and by is 5000. With several groups these describe the last
    // cell.
    const double ay = (d.top - d.bottom) / (ymax - ymin), ax = (d.right - d.left) / (xmax - xmin);
    const struct {
        const char *name;
        double v;
    } res[] = {{"ymin", ymin}, {"ymax", ymax}, {"xmin", xmin}, {"xmax", xmax},
               {"ay", ay},     {"by", d.bottom - ay * ymin}, {"ax", ax}, {"bx", d.left - ax * xmin}};
    // Each result is stored twice, under its name and under a number from 1 to 8 in table order.
    for (int k = 0; k < 8; ++k) {
        ret_set_scalar(res[k].name, res[k].v, RESULT_VISIBLE);
        legacy_result_set(k + 1, res[k].v);
    }
    return interp.break_flag;
}

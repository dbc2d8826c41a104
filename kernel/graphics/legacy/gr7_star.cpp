// The version-7 star plot.
#include "kernel/graphics/legacy/gr7_star.h"

#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws one star for each selected observation with complete values on a square grid of cells,
// together with a legend that shows which ray belongs to which variable. Options are parsed first,
// then one pass over the data finds each variable's scale and counts the stars, and a second pass
// draws them. Everything travels in one star7_opts, whose r array is refilled before each
// star7_draw call. The scales and the ray directions must be ready before the legend or a star is
// drawn.
constexpr int ST_MAXV = 16;
constexpr int ST_MAXSTARS = 81;
const double ST_MISSING = 0x1p1023;

// scale and offset turn a value into a ray length as value * scale + offset; sn and cs hold the
// ray directions, fixed for the whole plot. r holds the lengths of the star about to be drawn and
// is overwritten by the legend and by each observation.
struct star7_opts {
    int32_t label = 0;
    int32_t pen = 2;
    int64_t first = 1, last = 0;
    int32_t bsize = 90;
    gr7_titles titles;
    int32_t n = 0;
    double min[ST_MAXV] = {}, max[ST_MAXV] = {}, scale[ST_MAXV] = {}, offset[ST_MAXV] = {};
    double sn[ST_MAXV] = {}, cs[ST_MAXV] = {}, r[ST_MAXV] = {};
    int64_t count = 0;
};

int star7_parse_options(star7_opts *o)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    o->n = sc->var_count;
    if (o->n > ST_MAXV) return err_report(103);
    if (o->n < 2) return err_report(102);
    gr7_title_options(&o->titles);
    int32_t pen[1];
    if (int rc = gr7_pen_option(1, 1, pen)) return rc;
    o->pen = pen[0];
    char buf[130];
    opt_string_arg(tok, sc, "label", 2, buf, sizeof buf, 1);
    if (buf[0]) {
        const int v = varname_lookup_wild(buf);
        if (v < 0) return -v;
        o->label = v;
    }
    o->first = sc->first;
    o->last = sc->last;
    double sel[2] = {ST_MISSING, ST_MISSING};
    const int ns = opt_number_list_arg(tok, sc, "select", 1, sel, 2, true);
    // A missing entry in select() leaves the bound of the in range in force. A fraction is
    // dropped, so 2.7 selects from observation 2.
    if (ns >= 1 && sel[0] < ST_MISSING) o->first = static_cast<int64_t>(sel[0]);
    if (ns >= 2 && sel[1] < ST_MISSING) o->last = static_cast<int64_t>(sel[1]);
    if (ns > 0) {
        if (!(o->first > 0) || o->last < o->first) return err_report(198);
        // Clipping comes after the order check, so a selection wholly beyond the data passes,
        // becomes empty here and ends as "no observations".
        if (o->last > sc->last) o->last = sc->last;
    }
    if (int rc = gr7_size_option(&o->bsize, 'b', 1, 90)) return rc;
    return opt_report_leftover(tok, sc);
}

// On false, v may be partly filled and must not be used. The counting pass and the drawing pass
// share this test.
bool star7_obs_values(const star7_opts *o, int64_t i, double *v)
{
    if (!gr7_if_holds(i)) return false;
    for (int k = 0; k < o->n; ++k)
        if (gr7_value_at(&v[k], syntax_global.varlist[k], i, false)) return false;
    return true;
}

// The ranges cover the whole in range and not just select(), so a star keeps its shape whichever
// others are selected with it. count is limited to the selection.
int star7_ranges(star7_opts *o)
{
    syntax_ctx *sc = &syntax_global;
    for (int k = 0; k < o->n; ++k) {
        o->min[k] = ST_MISSING;
        o->max[k] = -ST_MISSING;
    }
    o->count = 0;
    double v[ST_MAXV];
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!star7_obs_values(o, i, v)) continue;
        for (int k = 0; k < o->n; ++k) {
            o->min[k] = std::min(o->min[k], v[k]);
            o->max[k] = std::max(o->max[k], v[k]);
        }
        if (i >= o->first && i <= o->last) ++o->count;
    }
    for (int k = 0; k < o->n; ++k) {
        const double range = o->max[k] - o->min[k];
        if (range > 0) {
            // Values from 10 to 30 give scale 0.05 and offset -0.5, so 10 has a ray of length 0,
            // 20 one of 0.5 and 30 one of 1.
            o->scale[k] = 1 / range;
            o->offset[k] = -o->scale[k] * o->min[k];
        } else {
            // A constant variable has no range to divide by. A constant 5 gets scale 1/5 and so a
            // full ray; a constant 0, or a variable without a usable observation, gets scale 0.
            o->scale[k] = o->min[k] != 0 && o->min[k] < ST_MISSING ? 1 / o->min[k] : 0;
            o->offset[k] = 0;
        }
    }
    return 0;
}

// Each vertex is the centre plus direction times length, and each variable contributes its ray and
// the edge to the next vertex. ys is negative because page y grows downwards, so ray 0 points up
// and the others follow clockwise.
int star7_draw(const star7_opts *o, int32_t top, int32_t left, int32_t bottom, int32_t right, bool key)
{
    const int n = o->n;
    const int32_t g = ((right - left) * 4 / 100 + 1) / 2;
    // With three or more variables the centre is the middle of the box: from 0 to 1000, g is 20,
    // xs 480 and x0 500. Two rays at a right angle fill one quadrant, so the centre moves to the
    // lower left corner: xs is 960 and x0 is 20.
    const double e = n == 2 ? 0 : -1, d = e - 1;
    const double ys = (bottom - 2.0 * g - top) / d, y0 = bottom - g - ys * e;
    const double xs = (left + 2.0 * g - right) / d, x0 = left + g - xs * e;
    std::vector<int32_t> vx(size_t(n + 1)), vy(size_t(n + 1));
    for (int i = 0; i < n; ++i) {
        vy[size_t(i)] = gr7_unit(ys * o->cs[i] * o->r[i] + y0);
        vx[size_t(i)] = gr7_unit(xs * o->sn[i] * o->r[i] + x0);
    }
    // The first vertex is repeated at the end so that the edge from the last ray closes the
    // outline.
    vx[size_t(n)] = vx[0];
    vy[size_t(n)] = vy[0];
    gr_select_pen(o->pen);
    for (int i = 0; i < n; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        gdi_line_xy(x0, y0, vx[size_t(i)], vy[size_t(i)]);
        gdi_line_xy(vx[size_t(i)], vy[size_t(i)], vx[size_t(i + 1)], vy[size_t(i + 1)]);
    }
    if (key && n > 2) {
        gr_select_pen(1);
        gr7_marker(static_cast<int32_t>(y0), static_cast<int32_t>(x0), static_cast<int32_t>(xs), 1);
    }
    return 0;
}

int star7_legend(star7_opts *o, const gr7_region &area, const gr7_frame &f)
{
    gr_select_pen(1);
    gr7_frame_draw_titles(f, o->titles.slot);
    const int32_t h = area.text_h;
    int32_t cursor = area.top;
    for (int k = 0; k < o->n; ++k) {
        cursor += h / 2;
        const int32_t top = cursor, bottom = cursor + (8 * h / 3 + 1) / 2;
        cursor = bottom;
        // With every other length at 0 the star collapses to the single ray of variable k.
        for (int j = 0; j < o->n; ++j) o->r[j] = j == k ? 1 : 0;
        if (int rc = star7_draw(o, top, area.left, bottom, area.left + 900, true)) return rc;
        gr_select_pen(1);
        gr7_legacy.font_h = area.text_h;
        gr7_legacy.font_w = area.text_w;
        gr7_text(" " + gr7_axis_title(k, 32), bottom - (h * 430 / 1000 + 1) / 2, area.left + 900, 0, -1);
    }
    return 0;
}

// size * num / den rounded to the nearest integer: 601 at 3/4 is 450.75 and gives 451.
int32_t st_scaled(int32_t size, int num, int den) { return (num * size * 2 / den + 1) / 2; }

}  // namespace

int graph7_star()
{
    gr7_box_rec gbox{}, unused{};
    bool bbox = false;
    if (int rc = gr7_command_open("graph7, star", &gbox, &unused, &bbox)) return rc;
    star7_opts o;
    if (int rc = star7_parse_options(&o)) return rc;
    if (int rc = star7_ranges(&o)) return rc;
    if (o.count == 0) {
        disp_text_at(1, "no observations\n");
        return 0;
    }
    if (o.count > ST_MAXSTARS) return err_report(134);
    // Two variables are set at a right angle, more are spread evenly round the circle, so five are
    // 72 degrees apart.
    const double step = o.n == 2 ? M_PI / 2 : 2 * M_PI / o.n;
    for (int k = 0; k < o.n; ++k) {
        o.sn[k] = std::sin(k * step);
        o.cs[k] = std::cos(k * step);
    }
    gr7_region page = gr7_plot_page(bbox, &gbox);
    gr7_frame f;
    gr7_region area, legend;
    gr7_legend_layout(page, o.titles.slot, &f, &area, &legend);
    bool already = false;
    gr7_begin(&already, graph7_state.xsize, graph7_state.ysize);
    int rc = star7_legend(&o, legend, f);
    // j becomes the smallest side whose square holds all stars: 10 stars need a 4 by 4 grid.
    int64_t j = 1;
    while (j * j < o.count) ++j;
    int64_t b = 0;
    double v[ST_MAXV];
    for (int64_t i = o.first; i <= o.last && rc == 0; ++i) {
        if (!star7_obs_values(&o, i, v)) continue;
        ++b;
        gr7_region box = area;
        if (o.count > 1) {
            win_poll(winpoll.pollrate[0]);
            // Columns count from 0 and rows from 1: with j = 4 the sixth star has c = 1 and r = 2.
            const int64_t c = (b - 1) % j, r = (b - 1) / j + 1;
            const int64_t w = area.right - area.left, hgt = area.bottom - area.top;
            gr7_region cell = area;
            // Neighbouring cells compute their common edge by the same formula and so leave no
            // gap: a width of 1000 with j = 3 is cut at 333 and 667.
            cell.left = static_cast<int32_t>(area.left + (2 * c * w / j + 1) / 2);
            cell.right = static_cast<int32_t>(area.left + (2 * (c + 1) * w / j + 1) / 2);
            cell.top = static_cast<int32_t>(area.top + ((2 * r - 2) * hgt / j + 1) / 2);
            cell.bottom = static_cast<int32_t>(area.top + (2 * r * hgt / j + 1) / 2);
            const int num = j == 1 ? 1 : j == 2 ? 3 : 2, den = j == 1 ? 1 : j == 2 ? 4 : static_cast<int>(j);
            cell.text_h = st_scaled(f.inner.text_h, num, den);
            cell.text_w = st_scaled(f.inner.text_w, num, den);
            const std::string title = o.label ? gr7_group_label(o.label, i, false) : std::to_string(i);
            box = gr7_titled_cell(cell, o.bsize, title);
        }
        for (int k = 0; k < o.n; ++k) o.r[k] = v[k] * o.scale[k] + o.offset[k];
        rc = star7_draw(&o, box.top, box.left, box.bottom, box.right, false);
    }
    // A failure in the legend or in a star ends the loop through rc and still passes here, so the
    // page that gr7_begin started is closed.
    if (int frc = gr7_command_close(rc, already, gbox)) return frc;
    return 0;
}

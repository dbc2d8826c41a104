// The screen device's lines, curves, dashed runs, stroked paths and serset
// lines.
#include <algorithm>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

// The first dash length alone decides: zero or less means solid lines, and callers then skip the
// stroker.
bool scr_dashed(const scr_device *s) { return s->dash[0] > 0; }

// Keeps the current point in device units and in pixels together, so a relative step such as a
// stair corner and the start of the next segment agree. The float pixel values go to drawing; the
// pending copy is cut to whole pixels.
void scr_set_current(gr_device *dev, int32_t x, int32_t y)
{
    scr_device *s = dev->scr;
    dev->pend.cur_x = x;
    dev->pend.cur_y = y;
    s->cur_px = scr_px(dev, x);
    s->cur_py = scr_py(dev, y);
    dev->pend.cur_px = static_cast<int32_t>(s->cur_px);
    dev->pend.cur_py = static_cast<int32_t>(s->cur_py);
}

// The stroker's callbacks: moves and lines in device units.
void scr_stroke_move(void *ctx, double x, double y)
{
    // The last argument must stay false in all three callbacks: true would send the piece back
    // into the dash stroker that has just produced it, and the calls would never end. Fractions
    // are cut toward zero.
    scr_moveto(static_cast<gr_device *>(ctx), static_cast<int32_t>(x), static_cast<int32_t>(y), false);
}
void scr_stroke_line(void *ctx, double x, double y)
{
    scr_lineto(static_cast<gr_device *>(ctx), static_cast<int32_t>(x), static_cast<int32_t>(y), false);
}
void scr_stroke_seg(void *ctx, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    scr_line(static_cast<gr_device *>(ctx), x1, y1, x2, y2, false);
}

// A temporary open geometry through the points, stroked; its integer
// bounds when asked for.
bool scr_stroke_bezier(scr_device *s, const float p[8], void *style, d2d_rect_i *bounds)
{
    void *path = nullptr, *sink = nullptr;
    if (d2d_create_path(s->factory, &path) < 0) return false;
    bool ok = false;
    if (d2d_path_begin(path, p[0], p[1], &sink) >= 0) {
        d2d_path_add_bezier(sink, p[2], p[3], p[4], p[5], p[6], p[7]);
        if (d2d_path_end(sink, 0) >= 0) {
            d2d_path(s->target, s->factory, path, 0, 0, scr_stroke_width(s), 1, s->line_brush, style);
            if (bounds) *bounds = d2d_path_get_bounds(path);
            ok = true;
        }
    }
    d2d_safe_release(sink);
    d2d_safe_release(path);
    return ok;
}

// An opaque stroked path is drawn in pieces of this many lines or curves,
// each piece going on from where the last one ended: the library's stroke
// of a long path whose segments cross (a line through a million noisy
// observations) takes time that grows with the square of its length. With
// the round caps and joins of the path's style the pieces cover what the
// whole path covers. A path drawn in a colour that lets the page show
// through stays whole: where pieces crossed, their colour would be laid on
// twice.
constexpr int32_t SCR_PATH_PIECE = 64;

// Counts one more segment and, at the limit, draws the piece and opens the next. Callers must set
// the current point first, because scr_path_begin starts there. A run of 150 solid lines in one
// figure gives pieces of 64, 64 and 22.
void scr_path_piece_done(gr_device *dev)
{
    scr_device *s = dev->scr;
    // The count goes up only for an open stroked path; a polygon being gathered for filling must
    // not be split, since its area needs the whole outline.
    if (!s->path || !s->path_stroked || ++s->path_segments < SCR_PATH_PIECE) return;
    double rgba[4];
    // A brush that isn't one plain colour also keeps the path whole. The count then stays past the
    // limit, so the brush is asked again after each further segment.
    if (!d2d_brush_solid(s->line_brush, rgba) || rgba[3] < 1.0) return;
    scr_path_end(dev);
    scr_path_begin(dev);
}

// Round caps for lines and curves under `set linestyleend round`.
void *scr_end_style(scr_device *s) { return perm_settings.linestyleend == 1 ? nullptr : s->stroke_style; }

}  // namespace

void scr_stroker_setup(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    const double m = std::max(dev->st.x_extent, dev->st.y_extent);
    axis_scale_init(&s->stroker, s->dash, 0, m, m);
    s->stroker.move_cb = scr_stroke_move;
    s->stroker.line_cb = scr_stroke_line;
    s->stroker.seg_cb = scr_stroke_seg;
    // The callbacks cast this back to the device, so it must be the device and not the screen
    // state.
    s->stroker.ctx = dev;
}

// A dashed move sets the stroker up anew and feeds it the start point, so later dashed scr_lineto
// calls carry on from here. A solid move during an open path ends the running figure and begins
// another in the same path.
void scr_moveto(gr_device *dev, int32_t x, int32_t y, bool dash)
{
    scr_device *s = scr_get(dev);
    if (dash && scr_dashed(s)) {
        scr_stroker_setup(dev);
        // The stroker takes y before x, the reverse of its callbacks.
        dash_lineto(&s->stroker, y, x);
        // Set after the stroker call, because its callbacks move the current point to wherever a
        // dash ends, while the caller expects the point it asked for.
        scr_set_current(dev, x, y);
        return;
    }
    scr_set_current(dev, x, y);
    if (s->path && s->sink) {
        d2d_path_end_figure(s->sink, s->figure_end ? 1 : 0);
        d2d_path_begin_figure(s->sink, s->cur_px, s->cur_py, 0);
    }
}

void scr_lineto(gr_device *dev, int32_t x, int32_t y, bool dash)
{
    scr_device *s = scr_get(dev);
    if (dash && scr_dashed(s)) {
        dash_lineto(&s->stroker, y, x);
        scr_set_current(dev, x, y);
        return;
    }
    const float px = scr_px(dev, x), py = scr_py(dev, y);
    // With a path open the segment is only gathered and appears when the path ends. If
    // scr_path_begin failed, the path is null and the lines are drawn one by one instead.
    if (s->path && s->sink) d2d_path_add_line(s->sink, px, py);
    else d2d_line(s->target, s->cur_px, s->cur_py, px, py, scr_stroke_width(s), s->line_brush, s->stroke_style);
    // The object grows by the segment from the old current point, so this has to come before
    // scr_set_current.
    scr_object_extend(dev, s->cur_px, s->cur_py, px, py, true);
    scr_set_current(dev, x, y);
    scr_path_piece_done(dev);
}

// A line on its own, drawn at once even while a path is open. When dashed, it sets up the stroker
// for itself, so the pattern doesn't run on from an earlier line.
void scr_line(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool dash)
{
    scr_device *s = scr_get(dev);
    if (dash && scr_dashed(s)) {
        scr_stroker_setup(dev);
        dash_lineto(&s->stroker, y1, x1);
        dash_lineto(&s->stroker, y2, x2);
        scr_set_current(dev, x2, y2);
        return;
    }
    const float ax = scr_px(dev, x1), ay = scr_py(dev, y1), bx = scr_px(dev, x2), by = scr_py(dev, y2);
    d2d_line(s->target, ax, ay, bx, by, scr_stroke_width(s), s->line_brush, scr_end_style(s));
    scr_object_extend(dev, ax, ay, bx, by, true);
    scr_set_current(dev, x2, y2);
}

// The curve starts at the current point, and the three given points are its two controls and its
// end. There is no dash choice here: the curve doesn't pass through the stroker.
void scr_curveto(gr_device *dev, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    scr_device *s = scr_get(dev);
    const float p[8] = {s->cur_px, s->cur_py, scr_px(dev, x2), scr_py(dev, y2),
                        scr_px(dev, x3), scr_py(dev, y3), scr_px(dev, x4), scr_py(dev, y4)};
    if (s->path && s->sink) d2d_path_add_bezier(s->sink, p[2], p[3], p[4], p[5], p[6], p[7]);
    else if (s->target) scr_stroke_bezier(s, p, nullptr, nullptr);
    scr_set_current(dev, x4, y4);
    scr_path_piece_done(dev);
}

void scr_bezier(gr_device *dev, const int32_t pts[8])
{
    scr_device *s = scr_get(dev);
    float p[8];
    for (int i = 0; i < 4; ++i) {
        p[2 * i] = scr_px(dev, pts[2 * i]);
        p[2 * i + 1] = scr_py(dev, pts[2 * i + 1]);
    }
    d2d_rect_i b;
    // The bounds are read only after success, as they are unset otherwise.
    if (s->target && scr_stroke_bezier(s, p, scr_end_style(s), &b)) {
        scr_object_extend(dev, static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
                          static_cast<float>(b.bottom), false);
        sem_draw_object *o = s->cur_object;
        // Only the first curve of an object leaves its pixel points here; later ones widen the
        // bounds but don't replace them.
        if (o && !o->first_set) {
            for (int i = 0; i < 8; ++i) o->first[i] = static_cast<int32_t>(p[i]);
            o->first_set = 1;
        }
    }
    scr_set_current(dev, pts[6], pts[7]);
}

// A path still open is dropped undrawn, so scr_path_end must come first if it is to show. On
// failure the path stays null, which sends later segments to direct drawing.
void scr_path_begin(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    if (!s->factory) return;
    d2d_safe_release(s->sink);
    d2d_safe_release(s->path);
    s->sink = s->path = nullptr;
    s->path_segments = 0;
    s->path_stroked = 1;
    if (d2d_create_path(s->factory, &s->path) < 0) return;
    s->figure_end = 0;
    if (d2d_path_begin(s->path, s->cur_px, s->cur_py, &s->sink) < 0) {
        d2d_safe_release(s->path);
        s->path = nullptr;
    }
}

void scr_path_end(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    if (!s->path) return;
    if (d2d_path_end(s->sink, 0) >= 0)
        d2d_path(s->target, s->factory, s->path, 0, 0, scr_stroke_width(s), 1, s->line_brush, s->stroke_style);
    d2d_safe_release(s->sink);
    s->sink = nullptr;
    s->figure_end = 0;
    if (s->cur_object) {
        // The bounds come from the geometry, so they are taken before it is released.
        const d2d_rect_i b = d2d_path_get_bounds(s->path);
        scr_object_extend(dev, static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
                          static_cast<float>(b.bottom), false);
    }
    d2d_safe_release(s->path);
    s->path = nullptr;
}

// Maps each observation to device units and joins them in stored order. The serset that was
// current on entry is noted and put back at the end, also when the wanted one can't be used.
void scr_serset_line(gr_device *dev, int serset, int xvar, int yvar)
{
    const int32_t noted = serset_sys.current;
    if (serset_use(serset) == 0 && serset_sys.current >= 0) {
        const int64_t n = serset_sys.hdr.N;
        if (n > 1) scr_path_begin(dev);
        const int type = dev->st.scatterline_connect_type;
        bool pen_up = true;
        for (int64_t i = 0; i < n; ++i) {
            const double x = serset_value(xvar, i), y = serset_value(yvar, i);
            // Missing values compare above all ordinary numbers, so one test per variable catches
            // them. The point is skipped; unless missings are to be connected, the next good point
            // starts a new line instead of bridging the gap.
            if (x >= MATH_MISSING || y >= MATH_MISSING) {
                if (!dev->st.scatterline_connect_missing) pen_up = true;
                continue;
            }
            const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
            // This type joins points only while x doesn't fall: mapped x of 10, 20, 15 gives a
            // line from 10 to 20 and a fresh path at 15. The test uses whole device units, so a
            // smaller fall can go unnoticed.
            if (type == 4 && X < dev->pend.cur_x) {
                scr_path_end(dev);
                scr_path_begin(dev);
                scr_moveto(dev, X, Y, true);
                pen_up = false;
            } else if (pen_up) {
                scr_moveto(dev, X, Y, true);
                pen_up = false;
            } else if (type == 2) {
                // Stairs going across first: from (0,0) to (10,5) by way of (10,0). The next type
                // rises first, by way of (0,5).
                scr_lineto(dev, X, dev->pend.cur_y, true);
                scr_lineto(dev, X, Y, true);
            } else if (type == 3) {
                scr_lineto(dev, dev->pend.cur_x, Y, true);
                scr_lineto(dev, X, Y, true);
            } else {
                scr_lineto(dev, X, Y, true);
            }
        }
        if (n > 1) scr_path_end(dev);
    }
    // A negative number means no serset was current, so the one selected here is released rather
    // than exchanged.
    if (noted < 0) {
        if (serset_sys.current >= 0) serset_release();
    } else if (serset_sys.current != noted) {
        serset_select(noted);
    }
}

// The drawing library's geometry: the stroke style, lines, rectangles,
// ellipses, polygons, pie slices and paths, with strokes centred on an
// outline or lying wholly inside or outside it.
#include <cmath>
#include <new>

#include "kernel/graphics/draw/d2d_lib.h"
#include "kernel/graphics/draw/d2d_objects.h"

namespace {

// Turns shapes given in user coordinates into Cairo paths, then fills or strokes them. Drawing
// calls take the context from d2d_cr, return quietly without one or without a brush, and finish in
// d2d_paint_path, either directly or through d2d_aligned_stroke. A reusable path is recorded first
// through a sink: d2d_path_begin opens it, figures and segments are added, and d2d_path_end seals
// it for good. The context's current path is shared state, so each shape must leave it empty for
// the next one.
constexpr float D2D_PI = 3.1415927f;

// Sets every stroke property each time, so nothing carries over from the previous shape. No style
// means butt caps and mitred joins with a limit of 10; unknown cap or join values also fall back
// to butt and mitre.
void d2d_stroke_setup(cairo_t *cr, float width, const void *style)
{
    cairo_set_line_width(cr, width);
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    double miter = 10;
    if (style) {
        const d2d_stroke_style *s = static_cast<const d2d_stroke_style *>(style);
        cap = s->cap == 2 ? CAIRO_LINE_CAP_ROUND : s->cap == 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
        join = s->join == 2 ? CAIRO_LINE_JOIN_ROUND : s->join == 1 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER;
        miter = s->miter;
    }
    cairo_set_line_cap(cr, cap);
    cairo_set_line_join(cr, join);
    cairo_set_miter_limit(cr, miter);
}

// Whether painting with the brush leaves every pixel as it was: a colour
// of no opacity over the picture.
bool d2d_paints_nothing(cairo_t *cr, const d2d_brush *brush)
{
    // The operator matters: under one that replaces or clears, a fully transparent colour would
    // still change pixels.
    return !brush->pattern && brush->rgba[3] == 0 && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER;
}

// Fills the context's path, or strokes it centred with the width.
void d2d_paint_path(cairo_t *cr, int32_t fill, float width, const d2d_brush *brush, const void *style)
{
    if (d2d_paints_nothing(cr, brush)) {
        // Filling and stroking use up the path, so an early exit has to drop it too. Otherwise
        // this shape would be painted together with the next one.
        cairo_new_path(cr);
        return;
    }
    d2d_use_brush(cr, brush);
    if (fill) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        return;
    }
    if (width == 0) {
        cairo_new_path(cr);
        return;
    }
    d2d_stroke_setup(cr, width, style);
    cairo_stroke(cr);
}

// The aligned stroke of the geometry that `build` appends: a stroke of
// twice the width of which only the half inside (0) or outside (2) the
// geometry shows; centred for any other alignment.
template <typename Build>
void d2d_aligned_stroke(cairo_t *cr, float width, int32_t alignment, const d2d_brush *brush,
                        const void *style, Build build)
{
    if (width == 0) return;
    // A plain stroke straddles the outline, half its width on each side.
    if (alignment != 0 && alignment != 2) {
        build(cr);
        d2d_paint_path(cr, 0, width, brush, style);
        return;
    }
    cairo_save(cr);
    if (alignment == 0) {
        build(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Clipping to the shape hides the outer half. For width 3 the stroke is 6 wide, and the 3
        // inside remain. The clip uses up the path, which is why build runs again.
        cairo_clip(cr);
        build(cr);
        d2d_paint_path(cr, 0, 2 * width, brush, style);
    } else {
        // The stroke goes to a temporary layer, because erasing its inner half directly would also
        // erase the picture beneath. Popping the group brings back the operator that was set
        // before it.
        cairo_push_group(cr);
        build(cr);
        d2d_paint_path(cr, 0, 2 * width, brush, style);
        build(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

// The arc from p0 to p1 on a circle of radius r, counter-clockwise on the
// screen, the large or the small one: appended to the path after p0.
void d2d_arc_to(cairo_t *cr, double x0, double y0, double x1, double y1, double r, bool large)
{
    // Equal ends give a zero chord, by which the code below would divide.
    if (x0 == x1 && y0 == y1) return;
    const double hx = (x0 - x1) / 2, hy = (y0 - y1) / 2;
    const double h2 = hx * hx + hy * hy;
    // A circle too small to reach both points grows until the chord is its diameter.
    if (r * r < h2) r = std::sqrt(h2);
    // Endpoint to centre: the sweep runs toward decreasing screen angles.
    const bool sweep = false;
    // k is the distance from the chord's middle to the centre, measured in half chords. From (10,
    // 0) to (0, -10) with r = 10, h2 is 50 and k is 1; the small arc flips it to -1, which puts
    // the centre at (0, 0). The fmax keeps a rounding error from giving the root of a negative
    // number.
    double k = std::sqrt(std::fmax(0.0, (r * r - h2) / h2));
    if (large == sweep) k = -k;
    const double cx = k * hy + (x0 + x1) / 2, cy = -k * hx + (y0 + y1) / 2;
    const double t0 = std::atan2(y0 - cy, x0 - cx);
    double t1 = std::atan2(y1 - cy, x1 - cx);
    // Makes the end angle no greater than the start. In the same example t0 is 0 and t1 is -pi/2,
    // so the arc is a quarter turn through the upper right.
    if (t1 > t0) t1 -= 2 * M_PI;
    cairo_arc_negative(cr, cx, cy, r, t0, t1);
}

}  // namespace

// Cap, join and limit are stored as given; d2d_stroke_setup interprets them when a stroke is
// drawn.
int32_t d2d_create_stroke_style(void *factory, int32_t cap, int32_t join, float miter_limit, void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    if (!factory) return D2D_E_POINTER;
    auto *s = new d2d_stroke_style();
    s->cap = cap;
    s->join = join;
    s->miter = miter_limit;
    *out = s;
    return 0;
}

void d2d_line(void *target, float x1, float y1, float x2, float y2, float width, void *brush, void *style)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr || !brush || width == 0) return;
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    d2d_paint_path(cr, 0, width, static_cast<d2d_brush *>(brush), style);
}

void d2d_rectangle(void *target, float x1, float y1, float x2, float y2, int32_t fill, int32_t, float width,
                   void *brush, void *style)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr || !brush) return;
    // The width matters only for outlines, so a fill with width 0 still goes ahead.
    if (!fill && width == 0) return;
    if (d2d_paints_nothing(cr, static_cast<d2d_brush *>(brush))) return;
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    d2d_paint_path(cr, fill, width, static_cast<d2d_brush *>(brush), style);
}

void d2d_ellipse(void *target, float x1, float y1, float x2, float y2, int32_t fill, int32_t, float width,
                 void *brush, void *style)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr || !brush) return;
    if (!fill && width == 0) return;
    if (d2d_paints_nothing(cr, static_cast<d2d_brush *>(brush))) return;
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double rx = std::fabs(x2 - x1) / 2.0, ry = std::fabs(y2 - y1) / 2.0;
    // Scaling by zero would put the Cairo context into an error state, and the rest of the draw
    // would be lost.
    if (rx == 0 || ry == 0) {
        // A flat ellipse is the segment across its box.
        cairo_move_to(cr, cx - rx, cy - ry);
        cairo_line_to(cr, cx + rx, cy + ry);
    } else {
        // The unit circle is stretched while the path is built, and the matrix is restored before
        // painting. The path survives the restore, while the pen keeps an even width instead of
        // being stretched along with it.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
    }
    d2d_paint_path(cr, fill, width, static_cast<d2d_brush *>(brush), style);
}

void d2d_polygon(void *target, void *factory, const d2d_point *points, int32_t count, int32_t fill, int32_t,
                 float width, void *brush, void *style)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr || !factory || !brush || count <= 0 || !points) return;
    if (!fill && width == 0) return;
    d2d_point *copy = new (std::nothrow) d2d_point[static_cast<size_t>(count)];
    if (!copy) return;
    for (int32_t i = 0; i < count; ++i) copy[i] = points[i];
    // Starting at the last point lets the loop visit every point in order: for three points, move
    // to the third, then draw to the first, second and third.
    cairo_move_to(cr, copy[count - 1].x, copy[count - 1].y);
    for (int32_t i = 0; i < count; ++i) cairo_line_to(cr, copy[i].x, copy[i].y);
    cairo_close_path(cr);
    d2d_paint_path(cr, fill, width, static_cast<d2d_brush *>(brush), style);
    delete[] copy;
}

void d2d_pie(void *target, void *factory, float cx, float cy, float radius, float start_angle, float end_angle,
             int32_t fill, int32_t, float width, int32_t alignment, void *brush, void *style)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr || !factory || !brush) return;
    // Angles are in degrees, with 0 pointing right and growing counter-clockwise on the screen,
    // hence the minus before the sines. From 0 to 90 with radius 10 about (0, 0), the ends are
    // (10, 0) and (0, -10).
    const float a0 = start_angle * D2D_PI / 180.0f, a1 = end_angle * D2D_PI / 180.0f;
    const float x0 = cx + radius * std::cos(a0), y0 = cy - radius * std::sin(a0);
    const float x1 = cx + radius * std::cos(a1), y1 = cy - radius * std::sin(a1);
    const bool large = std::fabs(end_angle - start_angle) > 180.0f;
    // Kept as a callable because an aligned stroke needs the same outline twice.
    auto build = [&](cairo_t *c) {
        cairo_move_to(c, x0, y0);
        d2d_arc_to(c, x0, y0, x1, y1, radius, large);
        cairo_line_to(c, cx, cy);
        cairo_close_path(c);
    };
    const d2d_brush *b = static_cast<d2d_brush *>(brush);
    if (fill) {
        build(cr);
        d2d_paint_path(cr, 1, width, b, style);
        return;
    }
    d2d_aligned_stroke(cr, width, alignment, b, style, build);
}

int32_t d2d_create_path(void *factory, void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    if (!factory) return D2D_E_POINTER;
    *out = new d2d_path_obj();
    return 0;
}

int32_t d2d_path_begin(void *path, float x, float y, void **out_sink)
{
    if (!path || !out_sink) return D2D_E_POINTER;
    *out_sink = nullptr;
    d2d_path_obj *p = static_cast<d2d_path_obj *>(path);
    // A path is recorded once only; a second begin fails both during recording and after
    // d2d_path_end.
    if (p->open || p->closed) return D2D_E_FAIL;
    auto *s = new d2d_sink();
    s->path = p;
    // The sink shares ownership, so the path lives until both the caller and the sink have let go
    // of it.
    p->refs++;
    p->open = true;
    p->figures.push_back(d2d_figure{{x, y}, {}, false, false});
    s->in_figure = true;
    *out_sink = s;
    return 0;
}

void d2d_path_begin_figure(void *sink, float x, float y, int32_t begin_flag)
{
    if (!sink) return;
    d2d_sink *s = static_cast<d2d_sink *>(sink);
    if (!s->path || !s->path->open) return;
    // A begin_flag of 1 makes the figure hollow: d2d_path leaves it out of fills but still strokes
    // it. A preceding figure that was not ended stays as recorded, unclosed.
    s->path->figures.push_back(d2d_figure{{x, y}, {}, false, begin_flag == 1});
    s->in_figure = true;
}

void d2d_path_add_line(void *sink, float x, float y)
{
    if (!sink) return;
    d2d_sink *s = static_cast<d2d_sink *>(sink);
    if (!s->in_figure) return;
    // A segment has room for three points; a line repeats its end in all of them, and only the
    // first is read.
    d2d_segment seg{false, {{x, y}, {x, y}, {x, y}}};
    s->path->figures.back().segs.push_back(seg);
}

void d2d_path_add_bezier(void *sink, float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (!sink) return;
    d2d_sink *s = static_cast<d2d_sink *>(sink);
    if (!s->in_figure) return;
    d2d_segment seg{true, {{x1, y1}, {x2, y2}, {x3, y3}}};
    s->path->figures.back().segs.push_back(seg);
}

void d2d_path_end_figure(void *sink, int32_t end_flag)
{
    if (!sink) return;
    d2d_sink *s = static_cast<d2d_sink *>(sink);
    if (!s->in_figure) return;
    // Only an end_flag of 1 draws the edge back to the start when stroking. Further segments are
    // ignored until another figure begins.
    s->path->figures.back().closed = end_flag == 1;
    s->in_figure = false;
}

int32_t d2d_path_end(void *sink, int32_t end_flag)
{
    if (!sink) return D2D_E_POINTER;
    d2d_sink *s = static_cast<d2d_sink *>(sink);
    if (!s->path || !s->path->open) return D2D_E_FAIL;
    // Ends the last figure if it is still open; if it was already ended, end_flag has no effect.
    // The sink itself remains for the caller to release.
    d2d_path_end_figure(sink, end_flag);
    s->path->open = false;
    s->path->closed = true;
    return 0;
}

// Appends all figures, hollow ones included, and closes just those marked closed. Strokes and
// bounds use it, while filling has its own loop in d2d_path.
void d2d_append_path(cairo_t *cr, const d2d_path_obj *path)
{
    for (const d2d_figure &f : path->figures) {
        cairo_move_to(cr, f.start.x, f.start.y);
        for (const d2d_segment &s : f.segs) {
            if (s.bezier) cairo_curve_to(cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
            else cairo_line_to(cr, s.p[0].x, s.p[0].y);
        }
        if (f.closed) cairo_close_path(cr);
    }
}

void d2d_path(void *target, void *factory, void *path, int32_t fill, int32_t, float width, int32_t alignment,
              void *brush, void *style)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr || !factory || !path || !brush) return;
    const d2d_path_obj *p = static_cast<d2d_path_obj *>(path);
    const d2d_brush *b = static_cast<d2d_brush *>(brush);
    if (fill) {
        // Every figure is filled as if closed; hollow figures take no part.
        for (const d2d_figure &f : p->figures) {
            if (f.hollow) continue;
            cairo_move_to(cr, f.start.x, f.start.y);
            for (const d2d_segment &s : f.segs) {
                if (s.bezier) cairo_curve_to(cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
                else cairo_line_to(cr, s.p[0].x, s.p[0].y);
            }
            cairo_close_path(cr);
        }
        d2d_paint_path(cr, 1, width, b, style);
        return;
    }
    // A null-free path pointer is captured for the duration of this call, so the outline can be
    // replayed for clipping or erasing.
    d2d_aligned_stroke(cr, width, alignment, b, style, [p](cairo_t *c) { d2d_append_path(c, p); });
}

// Measures the bare outline, without any stroke width or target transform. A null path gives an
// all-zero rectangle.
d2d_rect_i d2d_path_get_bounds(void *path)
{
    d2d_rect_i r{0, 0, 0, 0};
    if (!path) return r;
    cairo_t *cr = d2d_scratch_cr();
    d2d_append_path(cr, static_cast<d2d_path_obj *>(path));
    double l, t, rt, b;
    cairo_path_extents(cr, &l, &t, &rt, &b);
    cairo_new_path(cr);
    const float fl = static_cast<float>(l), ft = static_cast<float>(t), fr = static_cast<float>(rt),
                fb = static_cast<float>(b);
    // Left and top are cut toward zero, while right and bottom are rounded by adding a half first.
    // Extents from 10.7 to 20.6 give 10 and 21; a right edge of 20.4 gives 20.
    r.left = static_cast<int32_t>(static_cast<double>(fl));
    r.top = static_cast<int32_t>(static_cast<double>(ft));
    r.right = static_cast<int32_t>(static_cast<double>(fr) + 0.5);
    r.bottom = static_cast<int32_t>(static_cast<double>(fb) + 0.5);
    return r;
}

// The screen device's marker symbols, rectangles and ovals, point clouds
// and serset scatters.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if KORVA_PARALLEL
#include <omp.h>
#endif

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

void scr_set_point(gr_device *dev, int32_t x, int32_t y)
{
    scr_device *s = dev->scr;
    dev->pend.cur_x = x;
    dev->pend.cur_y = y;
    s->cur_px = scr_px(dev, x);
    s->cur_py = scr_py(dev, y);
}

void *scr_marker_style(scr_device *s) { return perm_settings.linestyleend == 1 ? nullptr : s->stroke_style; }

// The triangle whose sides are those of t moved outward by d.
void scr_offset_triangle(const d2d_point t[3], float d, d2d_point out[3])
{
    if (d == 0) {
        for (int i = 0; i < 3; ++i) out[i] = t[i];
        return;
    }
    // Orientation: outward normals point away from the centroid.
    const double cx = (t[0].x + t[1].x + t[2].x) / 3.0, cy = (t[0].y + t[1].y + t[2].y) / 3.0;
    double a[3], b[3], c[3];   // side i from t[i] to t[i+1]: a x + b y = c
    for (int i = 0; i < 3; ++i) {
        const d2d_point &p = t[i], &q = t[(i + 1) % 3];
        double nx = q.y - p.y, ny = -(q.x - p.x);
        const double len = std::hypot(nx, ny);
        if (len == 0) {
            for (int k = 0; k < 3; ++k) out[k] = t[k];
            return;
        }
        nx /= len;
        ny /= len;
        if (nx * (p.x - cx) + ny * (p.y - cy) < 0) {
            nx = -nx;
            ny = -ny;
        }
        a[i] = nx;
        b[i] = ny;
        c[i] = nx * p.x + ny * p.y + d;
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 2) % 3;   // vertex i lies on sides j and i
        const double det = a[j] * b[i] - a[i] * b[j];
        if (det == 0) {
            out[i] = t[i];
            continue;
        }
        out[i].x = static_cast<float>((c[j] * b[i] - c[i] * b[j]) / det);
        out[i].y = static_cast<float>((a[j] * c[i] - a[i] * c[j]) / det);
    }
}

void scr_lines(scr_device *s, void *target, const float *p, int n)
{
    const float w = scr_stroke_width(s);
    void *style = scr_marker_style(s);
    for (int i = 0; i < n; ++i)
        d2d_line(target, p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3], w, s->line_brush, style);
}

// The box between two device corners, ordered, in pixels.
void scr_box(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float b[4])
{
    const float ax = scr_px(dev, x1), ay = scr_py(dev, y1), bx = scr_px(dev, x2), by = scr_py(dev, y2);
    b[0] = std::min(ax, bx);
    b[2] = std::max(ax, bx);
    b[1] = std::min(ay, by);
    b[3] = std::max(ay, by);
}

template <typename Draw>
void scr_box_shape(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Draw draw)
{
    scr_device *s = scr_get(dev);
    scr_set_point(dev, x2, y2);
    float b[4];
    scr_box(dev, x1, y1, x2, y2, b);
    draw(s->target, b[0], b[1], b[2], b[3], 1, 0, 0.0f, s->pattern_brush ? s->pattern_brush : s->fill_brush,
         nullptr);
    const float w = scr_stroke_width(s), d = w / 2;
    const float g = s->alignstroke == 0 ? -d : s->alignstroke == 2 ? d : 0;
    b[0] -= g;
    b[1] -= g;
    b[2] += g;
    b[3] += g;
    draw(s->target, b[0], b[1], b[2], b[3], 0, 0, w, s->line_brush, nullptr);
    scr_object_extend(dev, b[0], b[1], b[2], b[3], true);
}

bool scr_missing(double v) { return v >= MATH_MISSING; }

void scr_restore_serset(int32_t noted)
{
    if (noted < 0) {
        if (serset_sys.current >= 0) serset_release();
    } else if (serset_sys.current != noted) {
        serset_select(noted);
    }
}

// A marker's shape in pixels as scr_marker_draw draws it: the shape's code
// (the symbol, 0 for a dot, -1 for nothing drawn), its size in device
// units, its centre (K, J) and its box from (L, N) to (I, M).
struct scr_marker_shape {
    int code = -1;
    int32_t sz = 0;
    float K = 0, J = 0, L = 0, N = 0, I = 0, M = 0;
};

// The shape's code of a marker (as in scr_marker_shape), with its size in
// device units and its radius in pixels.
int scr_marker_code(gr_device *dev, int32_t size, int symbol, int32_t *size_out, float *radius)
{
    if (symbol >= 24) return -1;
    scr_device *s = dev->scr;
    int32_t sz = size;
    if (symbol >= 4 && symbol <= 7) sz = 2 * sz / 3;
    if (symbol >= 1 && symbol <= 7) sz = gr_mag_product(sz, s->symmag[symbol - 1]);
    if (symbol == 8) sz = gdi_round(std::sqrt(2.0 * sz * sz));
    float r = scr_pixel_size(dev, sz);
    int code = symbol;
    if (r < 1) {
        code = 0;
        r = 1;
    }
    *size_out = sz;
    *radius = r;
    return code;
}

// The shape of a marker of that code, size and radius (scr_marker_code)
// centred on the device point (x, y).
scr_marker_shape scr_marker_place(gr_device *dev, int32_t y, int32_t x, int code, int32_t sz, float r)
{
    scr_marker_shape g;
    if (code < 0) return g;
    const float K = scr_px(dev, x), J = scr_py(dev, y);
    float L = K - r, N = J - r, I = K + r, M = J + r;
    if (code == 11 || code == 13 || code == 14 || code == 16 || code == 17) {
        int32_t h = gdi_round(sz * std::sqrt(2.0) * 0.5);
        if (code == 17) h = gdi_round(h * std::sqrt(2.0) * 0.5);
        L = scr_px(dev, x - h);
        N = scr_py(dev, y + h);
        const float q = scr_pixel_size(dev, 2 * h);
        I = L + q;
        M = N + q;
    }
    g.code = code;
    g.sz = sz;
    g.K = K;
    g.J = J;
    g.L = L;
    g.N = N;
    g.I = I;
    g.M = M;
    return g;
}

scr_marker_shape scr_marker_geometry(gr_device *dev, int32_t y, int32_t x, int32_t size, int symbol)
{
    int32_t sz = 0;
    float r = 0;
    const int code = scr_marker_code(dev, size, symbol, &sz, &r);
    return scr_marker_place(dev, y, x, code, sz, r);
}

// Whether the marker is drawn turned by its angle (round shapes and dots
// are not).
bool scr_marker_turned(int code, int32_t angle)
{
    return angle != 0 && code != 0 && code != 1 && code != 4 && code != 14;
}

// Draws the marker on the target t with the device's pen and brushes,
// changing nothing of the device: markers of a queue are drawn so on
// several threads at once.
void scr_marker_draw_on(gr_device *dev, void *t, int32_t y, int32_t x, int32_t size, int32_t angle, int symbol)
{
    scr_device *s = dev->scr;
    const scr_marker_shape g = scr_marker_geometry(dev, y, x, size, symbol);
    if (g.code < 0) return;
    const int code = g.code;
    const int32_t sz = g.sz;
    const float K = g.K, J = g.J, L = g.L, N = g.N, I = g.I, M = g.M;
    const float w = scr_stroke_width(s), d = w / 2;
    if (!t) return;
    const bool turned = scr_marker_turned(code, angle);
    if (turned) d2d_set_transform_translate_rotate(t, K, J, angle / 10.0f);
    // Where the outline of a closed shape lies: 0 on the shape, 1 on the
    // shape grown by d (the fill), 2 grown by 2d.
    const int align = code >= 3 && code <= 5 ? 1 : s->alignstroke == 0 ? 0 : s->alignstroke == 2 ? 2 : 1;
    switch (code) {
    case 0: d2d_ellipse(t, K - 0.9f, J - 0.9f, K + 0.9f, J + 0.9f, 1, 0, 0, s->line_brush, nullptr); break;
    case 1: case 4: case 14: case 2: case 13: {
        auto shape = code == 2 || code == 13 ? d2d_rectangle : d2d_ellipse;
        shape(t, L - d, N - d, I + d, M + d, 1, 0, 0, s->fill_brush, nullptr);
        const float g = align * d;
        shape(t, L - g, N - g, I + g, M + g, 0, 0, w, s->line_brush, nullptr);
        break;
    }
    case 3: case 9: case 15: {
        d2d_point tri[3];
        if (code == 3) {
            tri[0] = {K, N};
            tri[1] = {L, M};
            tri[2] = {I, M};
        } else {
            const int32_t up = code == 9 ? gdi_round(4.0 * sz / 3) : sz;
            const int32_t down = code == 9 ? gdi_round(2.0 * sz / 3) : sz / 2;
            const int32_t half = code == 9 ? gdi_round(2.0 * sz / std::sqrt(3.0)) : gdi_round(sz * std::sqrt(3.0) / 2);
            tri[0] = {scr_px(dev, x), scr_py(dev, y + up)};
            tri[1] = {scr_px(dev, x - half), scr_py(dev, y - down)};
            tri[2] = {scr_px(dev, x + half), scr_py(dev, y - down)};
        }
        d2d_point t1[3], outline[3];
        scr_offset_triangle(tri, d, t1);
        d2d_polygon(t, s->factory, t1, 3, 1, 0, 0, s->fill_brush, nullptr);
        scr_offset_triangle(t1, align == 0 ? -d : align == 2 ? d : 0, outline);
        d2d_polygon(t, s->factory, outline, 3, 0, 0, w, s->line_brush, nullptr);
        break;
    }
    case 5: case 8: case 12: {
        const float e = d * std::sqrt(2.0f);
        const d2d_point fillp[4] = {{K, N - e}, {L - e, J}, {K, M + e}, {I + e, J}};
        d2d_polygon(t, s->factory, fillp, 4, 1, 0, 0, s->fill_brush, nullptr);
        const float g = align == 0 ? -e : align == 2 ? e : 0;
        const d2d_point out[4] = {{K, N - e - g}, {L - e - g, J}, {K, M + e + g}, {I + e + g, J}};
        d2d_polygon(t, s->factory, out, 4, 0, 0, w, s->line_brush, nullptr);
        break;
    }
    case 6: case 10: case 16: {
        const float p[8] = {K, N, K, M, L, J, I, J};
        scr_lines(s, t, p, 2);
        break;
    }
    case 7: case 11: case 17: case 18: {
        const float p[8] = {L, N, I, M, L, M, I, N};
        scr_lines(s, t, p, 2);
        break;
    }
    case 19: {
        const float a = std::floor((I - L) / 3 + 0.5f), b = std::floor((M - N) * 0.5f + 0.5f);
        const float p[12] = {K - a, N + b, K, N, K, N, K + a, N + b, K, N, K, M};
        scr_lines(s, t, p, 3);
        break;
    }
    case 20: {
        const float a = std::floor((I - L) * 0.25f + 0.5f), b = std::floor((M - N) * 0.5f + 0.5f);
        const d2d_point head[3] = {{K - a, N + b}, {K, N}, {K + a, N + b}};
        d2d_polygon(t, s->factory, head, 3, 1, 0, 0, s->line_brush, nullptr);
        d2d_polygon(t, s->factory, head, 3, 0, 0, w, s->line_brush, nullptr);
        const float p[4] = {K, N + b, K, M};
        scr_lines(s, t, p, 1);
        break;
    }
    case 21: {
        const float p[4] = {K, N, K, M};
        scr_lines(s, t, p, 1);
        break;
    }
    case 22: case 23: {
        const int32_t down = code == 22 ? gdi_round(4.0 * sz / 3) : sz;
        const int32_t up = code == 22 ? gdi_round(2.0 * sz / 3) : sz / 2;
        const int32_t half = code == 22 ? gdi_round(2.0 * sz / std::sqrt(3.0)) : gdi_round(sz * std::sqrt(3.0) / 2);
        const float tx = scr_px(dev, x), ty = scr_py(dev, y - down);
        const float p[8] = {scr_px(dev, x - half), scr_py(dev, y + up), tx, ty,
                            tx, ty, scr_px(dev, x + half), scr_py(dev, y + up)};
        scr_lines(s, t, p, 2);
        break;
    }
    default: break;
    }
    if (turned) d2d_set_transform_identity(t);
}

void scr_marker_draw(gr_device *dev, int32_t y, int32_t x, int32_t size, int32_t angle, int symbol)
{
    scr_device *s = scr_get(dev);
    scr_set_point(dev, x, y);
    scr_marker_draw_on(dev, s->target, y, x, size, angle, symbol);
}


// The shapes a queue of markers may hold: the dot, the circles and the
// squares, each drawn as one filled and one stroked ellipse or rectangle
// (or as nothing), whose reach is their box.
bool scr_marker_queueable(int code, int32_t angle)
{
    const bool shape = code == -1 || code == 0 || code == 1 || code == 2 || code == 4 || code == 13 || code == 14;
    return shape && !scr_marker_turned(code, angle);
}

// Markers queued before the queue is drawn.
constexpr size_t SCR_MARKER_QUEUE_MAX = size_t{1} << 21;

// The pixels of the canvas that drawing the queue's markers may change.
struct scr_canvas {
    int32_t rect[4] = {0, 0, 0, 0};   // left, top, right, bottom: the pixels drawn on
    double sx = 0, sy = 0;             // target points to surface pixels
    double tolerance = 0;
    float w = 0, d = 0;                // the stroke width and its half

    // The pixel box (left, top, right, bottom, all inside) within the
    // canvas that a marker may change: its fill and outline grown by the
    // stroke and a pixel of anti-aliasing. False when there is none.
    bool reach(const scr_marker_shape &g, int64_t box[4]) const
    {
        double l, t, r, b;
        if (g.code == 0) {
            l = g.K - 0.9;
            r = g.K + 0.9;
            t = g.J - 0.9;
            b = g.J + 0.9;
        } else {
            const double e = 1.5 * w;
            l = std::min(g.L, g.I) - e;
            r = std::max(g.L, g.I) + e;
            t = std::min(g.N, g.M) - e;
            b = std::max(g.N, g.M) + e;
        }
        if (!std::isfinite(l + r + t + b)) {
            // Anything may change: the whole canvas.
            box[0] = rect[0];
            box[1] = rect[1];
            box[2] = rect[2] - 1;
            box[3] = rect[3] - 1;
            return true;
        }
        auto pixel = [](double v, double lo, double hi) {
            return static_cast<int64_t>(std::clamp(std::floor(v), lo, hi));
        };
        box[0] = std::max<int64_t>(pixel(l + sx, rect[0] - 2.0, rect[2] + 2.0) - 1, rect[0]);
        box[2] = std::min<int64_t>(pixel(r + sx, rect[0] - 2.0, rect[2] + 2.0) + 1, rect[2] - 1);
        box[1] = std::max<int64_t>(pixel(t + sy, rect[1] - 2.0, rect[3] + 2.0) - 1, rect[1]);
        box[3] = std::min<int64_t>(pixel(b + sy, rect[1] - 2.0, rect[3] + 2.0) + 1, rect[3] - 1);
        return box[0] <= box[2] && box[1] <= box[3];
    }
};

bool scr_canvas_of(scr_device *s, scr_canvas *c)
{
    int32_t shift[2];
    if (!d2d_pixel_canvas(s->target, c->rect, shift, &c->tolerance)) return false;
    if (!(c->tolerance >= 0 && c->tolerance < 1)) return false;
    c->sx = shift[0];
    c->sy = shift[1];
    c->w = scr_stroke_width(s);
    c->d = c->w / 2;
    return c->w >= 0 && c->w < 1e4;
}

// Marks the markers of the queue whose drawing cannot show in the picture:
// every pixel one of them may change is, later in the queue, wholly inside
// the opaque fill of another marker, which sets that pixel to its colour
// whatever was under it. Walking the queue from its end, a bitmap holds
// the pixels that the fills of the markers after the current one cover
// wholly; a marker whose reach lies within it, or outside the canvas, is
// not drawn: keep[k] is cleared for it.
void scr_markers_cull(gr_device *dev, const scr_canvas &c, const std::vector<scr_marker_call> &q, uint8_t *keep)
{
    scr_device *s = dev->scr;
    double rgba[4];
    const bool seals = d2d_brush_solid(s->fill_brush, rgba) && rgba[3] >= 1.0;
    const int64_t W = c.rect[2] - c.rect[0], H = c.rect[3] - c.rect[1];
    std::vector<uint8_t> sealed(static_cast<size_t>(W * H), 0);
    // A filled ellipse is a polygon within twice the tolerance of the
    // curve (the arc's Bezier segments, then their flattening), its points
    // rounded to 1/256 pixel.
    const double inset = 2 * c.tolerance + 0.05;
    auto seal_span = [&](int64_t py, int64_t from, int64_t to) {
        from = std::max<int64_t>(from, c.rect[0]);
        to = std::min<int64_t>(to, c.rect[2] - 1);
        if (py < c.rect[1] || py >= c.rect[3] || from > to) return;
        std::memset(sealed.data() + (py - c.rect[1]) * W + (from - c.rect[0]), 1, static_cast<size_t>(to - from + 1));
    };
    for (size_t k = q.size(); k-- > 0;) {
        const scr_marker_call &m = q[k];
        const scr_marker_shape g = scr_marker_geometry(dev, m.y, m.x, m.size, m.symbol);
        int64_t box[4];
        if (g.code < 0 || !c.reach(g, box)) {
            keep[k] = 0;
            continue;
        }
        bool hidden = true;
        for (int64_t py = box[1]; py <= box[3] && hidden; ++py) {
            const uint8_t *p = sealed.data() + (py - c.rect[1]) * W + (box[0] - c.rect[0]);
            for (int64_t n = box[2] - box[0] + 1; n > 0; --n)
                if (!*p++) {
                    hidden = false;
                    break;
                }
        }
        if (hidden) {
            keep[k] = 0;
            continue;
        }
        if (!seals || g.code == 0) continue;
        // The fill as scr_marker_draw passes it, in surface pixels.
        const float fx1 = g.L - c.d, fy1 = g.N - c.d, fx2 = g.I + c.d, fy2 = g.M + c.d;
        const double ax = std::min(fx1, fx2) + c.sx, bx = std::max(fx1, fx2) + c.sx;
        const double ay = std::min(fy1, fy2) + c.sy, by = std::max(fy1, fy2) + c.sy;
        if (!(bx - ax < 1e5 && by - ay < 1e5)) continue;
        if (g.code == 2 || g.code == 13) {
            const double e = 0.05;
            const int64_t from = static_cast<int64_t>(std::ceil(ax + e)), to = static_cast<int64_t>(std::floor(bx - e)) - 1;
            const int64_t top = static_cast<int64_t>(std::ceil(ay + e)), bottom = static_cast<int64_t>(std::floor(by - e)) - 1;
            for (int64_t py = std::max<int64_t>(top, c.rect[1]); py <= std::min<int64_t>(bottom, c.rect[3] - 1); ++py)
                seal_span(py, from, to);
            continue;
        }
        const double cx = (ax + bx) / 2, cy = (ay + by) / 2;
        const double R = std::min(bx - ax, by - ay) / 2 - inset;
        if (!(R > 0.5)) continue;
        const int64_t top = static_cast<int64_t>(std::ceil(cy - R)), bottom = static_cast<int64_t>(std::floor(cy + R)) - 1;
        for (int64_t py = std::max<int64_t>(top, c.rect[1]); py <= std::min<int64_t>(bottom, c.rect[3] - 1); ++py) {
            // The pixel row's edge farther from the centre bounds the run
            // of pixels lying wholly inside the circle.
            const double dy = std::max(std::fabs(py - cy), std::fabs(py + 1 - cy));
            if (dy >= R) continue;
            const double h = std::sqrt(R * R - dy * dy);
            seal_span(py, static_cast<int64_t>(std::ceil(cx - h)), static_cast<int64_t>(std::floor(cx + h)) - 1);
        }
    }
}

// The one colour that the markers of the queue paint, as an opaque ARGB
// pixel whose channels are each 0 or 255: a pixel of that colour keeps it
// whatever share of it the colour covers. kind: 0 when the markers paint
// nothing, 1 with that colour in *pixel, 2 when they may paint anything
// else. dot: for the dot (code 0), which is filled with the line's brush.
int scr_marker_colour(scr_device *s, const scr_canvas &c, bool dot, uint32_t *pixel)
{
    int kind = 0;
    auto take = [&](void *brush, bool used) {
        if (!used || kind == 2) return;
        double rgba[4];
        if (!d2d_brush_solid(brush, rgba)) {
            kind = 2;
            return;
        }
        if (rgba[3] == 0) return;   // paints nothing over the picture
        uint32_t v = 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
            if (rgba[i] != 0 && rgba[i] != 1) {
                kind = 2;
                return;
            }
            if (rgba[i] == 1) v |= 0xFFu << (16 - 8 * i);
        }
        if (rgba[3] != 1 || (kind == 1 && v != *pixel)) {
            kind = 2;
            return;
        }
        kind = 1;
        *pixel = v;
    };
    if (dot) {
        take(s->line_brush, true);
    } else {
        take(s->fill_brush, s->fill_brush != nullptr);
        take(s->line_brush, c.w > 0 && s->line_brush != nullptr);
    }
    return kind;
}

// Which pixels of the canvas differ from one colour, a bit a pixel. Each
// 64-pixel piece of a row is read from the picture when first asked for,
// and the pieces read are kept in step with the picture by refresh after
// each marker drawn.
struct scr_colour_mask {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, words = 0;
    const uint8_t *pixels = nullptr;
    int32_t stride = 0;
    uint32_t colour = 0;
    std::vector<uint64_t> bits;
    std::vector<uint8_t> known;

    // Over the canvas rows top to bottom - 1.
    void start(const scr_canvas &c, int64_t top, int64_t bottom, const uint8_t *p, int32_t row_bytes, uint32_t col)
    {
        x0 = c.rect[0];
        y0 = top;
        x1 = c.rect[2];
        y1 = bottom;
        words = (x1 - x0 + 63) / 64;
        pixels = p;
        stride = row_bytes;
        colour = col;
        bits.assign(static_cast<size_t>(words * (y1 - y0)), 0);
        known.assign(bits.size(), 0);
    }
    const uint32_t *row(int64_t py) const { return reinterpret_cast<const uint32_t *>(pixels + py * stride); }
    uint64_t word(int64_t py, int64_t wi)
    {
        const size_t i = static_cast<size_t>((py - y0) * words + wi);
        if (!known[i]) {
            const uint32_t *p = row(py);
            const int64_t from = x0 + 64 * wi, to = std::min(from + 64, x1);
            uint64_t v = 0;
            for (int64_t px = from; px < to; ++px) v |= static_cast<uint64_t>(p[px] != colour) << (px - from);
            bits[i] = v;
            known[i] = 1;
        }
        return bits[i];
    }
    // Whether every pixel of the box (left, top, right, bottom, all inside
    // the canvas) holds the colour.
    bool all_colour(const int64_t box[4])
    {
        const int64_t a = box[0] - x0, b = box[2] - x0, wa = a >> 6, wb = b >> 6;
        for (int64_t py = box[1]; py <= box[3]; ++py)
            for (int64_t wi = wa; wi <= wb; ++wi) {
                uint64_t m = ~uint64_t{0};
                if (wi == wa) m &= ~uint64_t{0} << (a & 63);
                if (wi == wb) m &= ~uint64_t{0} >> (63 - (b & 63));
                if (word(py, wi) & m) return false;
            }
        return true;
    }
    // Reads again the pixels of the box grown by margin that lie in pieces
    // already read.
    void refresh(const int64_t box[4], int64_t margin)
    {
        const int64_t l = std::max(box[0] - margin, x0), r = std::min(box[2] + margin, x1 - 1);
        const int64_t t = std::max(box[1] - margin, y0), b = std::min(box[3] + margin, y1 - 1);
        if (l > r || t > b) return;
        const int64_t wa = (l - x0) >> 6, wb = (r - x0) >> 6;
        for (int64_t py = t; py <= b; ++py) {
            const uint32_t *p = row(py);
            for (int64_t wi = wa; wi <= wb; ++wi) {
                const size_t i = static_cast<size_t>((py - y0) * words + wi);
                if (!known[i]) continue;
                const int64_t base = x0 + 64 * wi, from = std::max(l, base), to = std::min(r, base + 63);
                uint64_t v = 0, m = 0;
                for (int64_t px = from; px <= to; ++px) {
                    v |= static_cast<uint64_t>(p[px] != colour) << (px - base);
                    m |= uint64_t{1} << (px - base);
                }
                bits[i] = (bits[i] & ~m) | v;
            }
        }
    }
};

// What the bands of a flushed queue share: the queue and the cull's
// verdicts, the canvas and its picture, and the one colour (if any) that
// the markers paint.
struct scr_queue_run {
    gr_device *dev = nullptr;
    const std::vector<scr_marker_call> *q = nullptr;
    const uint8_t *keep = nullptr;
    scr_canvas c;
    const uint8_t *pixels = nullptr;   // null: every kept marker is drawn
    int32_t stride = 0;
    uint32_t colour[2] = {0, 0};
    int kind[2] = {2, 2};   // the dot, the other shapes (scr_marker_colour)
    int masked = -1;        // the colour (0, 1) that a mask of the picture follows; -1 none
    bool hollow = false;    // the fill paints nothing: circles change pixels near their outline only
};

// The shape and place of queued markers, the code of a size and symbol
// worked out again only when they change: a run of markers mostly has one
// size and symbol.
struct scr_marker_shaper {
    gr_device *dev;
    int32_t last_size = 0, last_symbol = -1, last_sz = 0;
    int last_code = -1;
    float last_r = 0;
    scr_marker_shape operator()(const scr_marker_call &m)
    {
        if (m.size != last_size || m.symbol != last_symbol) {
            last_size = m.size;
            last_symbol = m.symbol;
            last_code = scr_marker_code(dev, m.size, m.symbol, &last_sz, &last_r);
        }
        return scr_marker_place(dev, m.y, m.x, last_code, last_sz, last_r);
    }
};

// The pixels that a marker of a queue may change (scr_canvas::reach;
// box[1] -1 for none) and whether it is a dot (0) or another shape (1).
struct scr_marker_reach {
    int32_t box[4];
    int32_t which;
};

// Draws on target, in queue order, the kept markers of the queue whose
// drawing may change pixels of the canvas rows top to bottom - 1, leaving
// out those that would change none of them; target draws on those rows
// only. With reached (the reach of every marker, as scr_markers_banded
// finds it before the bands), the markers that miss those rows are passed
// over at once. Without the picture every kept marker is drawn. Sets
// drawn[k] for each marker drawn when drawn is not null; the number drawn.
int64_t scr_markers_band(const scr_queue_run &r, void *target, int64_t top, int64_t bottom,
                         const scr_marker_reach *reached, uint8_t *drawn)
{
    gr_device *dev = r.dev;
    const scr_device *s = dev->scr;
    const std::vector<scr_marker_call> &q = *r.q;
    const scr_canvas &c = r.c;
    const uint8_t *pixels = r.pixels;
    int32_t stride = r.stride;
    // The pixels not of that colour, to see at a glance the boxes that hold
    // it whole.
    scr_colour_mask mask;
    const bool masked = pixels && r.masked >= 0;
    if (masked) mask.start(c, top, bottom, pixels, stride, r.colour[r.masked]);
    int64_t n = 0;
    scr_marker_shaper shape{dev};
    for (size_t k = 0; k < q.size(); ++k) {
        const scr_marker_call &m = q[k];
        int64_t box[4] = {0, 0, -1, -1};
        scr_marker_shape g;
        int which = 1;
        if (reached) {
            const scr_marker_reach &e = reached[k];
            if (e.box[1] < 0 || e.box[1] >= bottom || e.box[3] < top) continue;
            for (int i = 0; i < 4; ++i) box[i] = e.box[i];
            which = e.which;
        } else {
            if (!r.keep[k]) continue;
            if (pixels) {
                g = shape(m);
                which = g.code == 0 ? 0 : 1;
                if (r.kind[which] == 0 || g.code < 0 || !c.reach(g, box)) continue;
            }
        }
        if (pixels) {
            box[1] = std::max(box[1], top);
            box[3] = std::min(box[3], bottom - 1);
            if (box[1] > box[3]) continue;
            // A marker is not drawn either when every pixel it may change
            // already holds the one colour it paints (drawing it would
            // change none).
            if (r.kind[which] == 1 && masked && r.colour[which] == mask.colour && mask.all_colour(box)) continue;
            if (r.kind[which] == 1 && reached) g = shape(m);
            if (r.kind[which] == 1) {
                // The outline circle as scr_marker_draw strokes it, and the
                // band around it that the stroke may reach: half the width
                // and the flattening of the circle and of the stroke's joins.
                const bool ring = r.hollow && (g.code == 1 || g.code == 4 || g.code == 14);
                const int align = g.code == 4 ? 1 : s->alignstroke == 0 ? 0 : s->alignstroke == 2 ? 2 : 1;
                const float gx = static_cast<float>(align) * c.d;
                const float ox1 = g.L - gx, oy1 = g.N - gx, ox2 = g.I + gx, oy2 = g.M + gx;
                const double rcx = (static_cast<double>(ox1) + ox2) / 2 + c.sx, rcy = (static_cast<double>(oy1) + oy2) / 2 + c.sy;
                const double rx = std::fabs(static_cast<double>(ox2) - ox1) / 2, ry = std::fabs(static_cast<double>(oy2) - oy1) / 2;
                const double spread = c.w / 2.0 + 3 * c.tolerance + 0.1;
                const double inner = std::min(rx, ry) - spread, outer = std::max(rx, ry) + spread;
                auto off_ring = [&](int64_t px, int64_t py) {
                    const double nx = std::clamp(rcx, static_cast<double>(px), px + 1.0) - rcx;
                    const double ny = std::clamp(rcy, static_cast<double>(py), py + 1.0) - rcy;
                    const double fx = std::max(std::fabs(px - rcx), std::fabs(px + 1 - rcx));
                    const double fy = std::max(std::fabs(py - rcy), std::fabs(py + 1 - rcy));
                    return nx * nx + ny * ny > outer * outer || (inner > 0 && fx * fx + fy * fy < inner * inner);
                };
                d2d_pixel_data(target, &stride);
                bool same = true;
                for (int64_t py = box[1]; py <= box[3] && same; ++py) {
                    const uint32_t *p = reinterpret_cast<const uint32_t *>(pixels + py * stride);
                    for (int64_t px = box[0]; px <= box[2]; ++px)
                        if (p[px] != r.colour[which] && !(ring && off_ring(px, py))) {
                            same = false;
                            break;
                        }
                }
                if (same) continue;
            }
        }
        scr_marker_draw_on(dev, target, m.y, m.x, m.size, m.angle, m.symbol);
        ++n;
        if (drawn) std::atomic_ref<uint8_t>(drawn[k]).store(1, std::memory_order_relaxed);
        if (masked) {
            // The marker changes pixels of its box only; two pixels more
            // are read again to be safe.
            d2d_pixel_data(target, &stride);
            mask.refresh(box, 2);
        }
    }
    return n;
}

// A queue is drawn in bands of rows once it holds this many markers, each
// band at least this many rows high, with at most this many bands a
// thread (the threads take the next band as they finish one).
constexpr size_t SCR_BAND_MIN_MARKERS = 4096;
constexpr int64_t SCR_BAND_MIN_ROWS = 16;
constexpr int64_t SCR_BANDS_PER_THREAD = 2;

// The threads that draw the queue: its bands draw on several at once when
// the processors setting allows, the queue is long enough and the
// markers paint solid colours over an ARGB picture; else 1.
int scr_marker_threads(const scr_queue_run &r)
{
#if KORVA_PARALLEL
    const int p = par_processors();
    if (p <= 1 || !r.pixels || r.q->size() < SCR_BAND_MIN_MARKERS) return 1;
    if (r.c.rect[3] - r.c.rect[1] < 2 * SCR_BAND_MIN_ROWS) return 1;
    const scr_device *s = r.dev->scr;
    double rgba[4];
    for (const void *brush : {s->fill_brush, s->line_brush})
        if (brush && !d2d_brush_solid(brush, rgba)) return 1;
    return p;
#else
    (void)r;
    return 1;
#endif
}

// Draws the queue in bands of the canvas rows on that many threads, each
// band through a target of its own over the picture's pixels, clipped to
// its rows, drawing in queue order the markers that reach it: the picture
// is the one drawing them all in turn on the device's target gives. The
// bands hold about as many markers each. The number of markers drawn in
// at least one band; -1 (nothing drawn) when the bands could not be made.
int64_t scr_markers_banded(const scr_queue_run &r, int threads)
{
#if KORVA_PARALLEL
    gr_device *dev = r.dev;
    scr_device *s = dev->scr;
    const std::vector<scr_marker_call> &q = *r.q;
    const int64_t top = r.c.rect[1], height = r.c.rect[3] - top;
    if (std::min<int64_t>(threads, height / SCR_BAND_MIN_ROWS) < 2) return -1;
    // The pixels each kept marker may change.
    const int64_t n = static_cast<int64_t>(q.size());
    std::vector<scr_marker_reach> reached(q.size());
#pragma omp parallel num_threads(threads)
    {
        scr_marker_shaper shape{dev};
#pragma omp for schedule(static)
        for (int64_t k = 0; k < n; ++k) {
            const size_t i = static_cast<size_t>(k);
            scr_marker_reach &e = reached[i];
            e.box[1] = -1;
            if (!r.keep[i]) continue;
            const scr_marker_shape g = shape(q[i]);
            e.which = g.code == 0 ? 0 : 1;
            int64_t box[4];
            if (r.kind[e.which] == 0 || g.code < 0 || !r.c.reach(g, box)) continue;
            for (int j = 0; j < 4; ++j) e.box[j] = static_cast<int32_t>(box[j]);
        }
    }
    // How many markers have their middle in each row, and the rows their
    // boxes span together.
    std::vector<int64_t> middles(static_cast<size_t>(height) + 1, 0);
    int64_t total = 0, tall = 0, first = height, last = -1;
    for (const scr_marker_reach &e : reached)
        if (e.box[1] >= 0) {
            const int64_t m = (e.box[1] + e.box[3]) / 2 - top;
            ++middles[static_cast<size_t>(m)];
            ++total;
            tall += e.box[3] - e.box[1] + 1;
            first = std::min(first, m);
            last = std::max(last, m);
        }
    // Bands of about as many markers each, each at least the least height
    // high: two a thread while they stay as high as a few markers (a marker
    // across two bands is drawn in both), else one.
    int64_t nb = threads * SCR_BANDS_PER_THREAD;
    if ((last - first + 1) * total < 4 * nb * tall) nb = threads;
    nb = std::min<int64_t>(nb, height / SCR_BAND_MIN_ROWS);
    std::vector<int64_t> edge(static_cast<size_t>(nb + 1));
    edge[0] = top;
    edge[static_cast<size_t>(nb)] = top + height;
    int64_t sum = 0, row = 0;
    for (int64_t b = 1; b < nb; ++b) {
        while (row < height && sum * nb < b * total) sum += middles[static_cast<size_t>(row++)];
        const int64_t lo = edge[static_cast<size_t>(b) - 1] + SCR_BAND_MIN_ROWS;
        const int64_t hi = top + height - (nb - b) * SCR_BAND_MIN_ROWS;
        edge[static_cast<size_t>(b)] = std::clamp(top + row, lo, hi);
    }
    std::vector<void *> targets(static_cast<size_t>(nb), nullptr);
    bool made = true;
    for (size_t b = 0; b < targets.size() && made; ++b)
        made = d2d_create_band_target(s->target, static_cast<int32_t>(edge[b]), static_cast<int32_t>(edge[b + 1]),
                                      &targets[b]) == 0;
    if (!made) {
        for (void *t : targets) d2d_safe_release(t);
        return -1;
    }
    // The bands with most markers start first.
    std::vector<int64_t> load(static_cast<size_t>(nb), 0), order(static_cast<size_t>(nb));
    for (size_t b = 0; b < load.size(); ++b)
        for (int64_t y = edge[b]; y < edge[b + 1]; ++y) load[b] += middles[static_cast<size_t>(y - top)];
    for (size_t b = 0; b < order.size(); ++b) order[b] = static_cast<int64_t>(b);
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        return load[static_cast<size_t>(a)] > load[static_cast<size_t>(b)];
    });
    std::vector<uint8_t> drawn(q.size(), 0);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int64_t j = 0; j < nb; ++j) {
        const size_t i = static_cast<size_t>(order[static_cast<size_t>(j)]);
        scr_markers_band(r, targets[i], edge[i], edge[i + 1], reached.data(), drawn.data());
    }
    omp_set_num_threads(par_processors());
    for (void *t : targets) d2d_safe_release(t);
    d2d_pixels_changed(s->target);
    int64_t count = 0;
    for (const uint8_t d : drawn) count += d;
    return count;
#else
    (void)r;
    (void)threads;
    return -1;
#endif
}

}  // namespace

void scr_marker(gr_device *dev, int32_t y, int32_t x, int32_t size, int32_t angle, int symbol)
{
    scr_device *s = scr_get(dev);
    if (s->cull_markers && !s->printing && !s->to_metafile && s->drawing) {
        int32_t sz = 0;
        float r = 0;
        if (scr_marker_queueable(scr_marker_code(dev, size, symbol, &sz, &r), angle)) {
            int32_t rect[4], shift[2];
            double tolerance = 0;
            if (!s->marker_queue.empty() || d2d_pixel_canvas(s->target, rect, shift, &tolerance)) {
                scr_set_point(dev, x, y);
                s->marker_queue.push_back({y, x, size, angle, symbol});
                if (s->marker_queue.size() >= SCR_MARKER_QUEUE_MAX) scr_markers_flush(dev);
                return;
            }
        }
    }
    scr_markers_flush(dev);
    scr_marker_draw(dev, y, x, size, angle, symbol);
}

void scr_markers_flush(gr_device *dev)
{
    scr_device *s = dev ? dev->scr : nullptr;
    if (!s || s->marker_queue.empty()) return;
    std::vector<scr_marker_call> q;
    q.swap(s->marker_queue);
    // The current point stays where the last queued marker put it.
    const int32_t cur_x = dev->pend.cur_x, cur_y = dev->pend.cur_y;
    const float cur_px = s->cur_px, cur_py = s->cur_py;
    std::vector<uint8_t> keep(q.size(), 1);
    scr_queue_run r;
    r.dev = dev;
    r.q = &q;
    const bool canvas = scr_canvas_of(s, &r.c);
    r.pixels = canvas ? d2d_pixel_data(s->target, &r.stride) : nullptr;
    double rgba[4];
    // Without an opaque fill no marker is covered by later ones, and with
    // the picture at hand the bands leave out the markers beyond the
    // canvas itself.
    const bool seals = d2d_brush_solid(s->fill_brush, rgba) && rgba[3] >= 1.0;
    if (canvas && (seals || !r.pixels)) scr_markers_cull(dev, r.c, q, keep.data());
    r.keep = keep.data();
    r.hollow = d2d_brush_solid(s->fill_brush, rgba) && rgba[3] == 0;
    if (r.pixels) {
        r.kind[0] = scr_marker_colour(s, r.c, true, &r.colour[0]);
        r.kind[1] = scr_marker_colour(s, r.c, false, &r.colour[1]);
        const int which = r.kind[1] == 1 ? 1 : 0;
        if (r.kind[which] == 1) r.masked = which;
    }
    const int threads = scr_marker_threads(r);
    int64_t drawn = threads > 1 ? scr_markers_banded(r, threads) : -1;
    if (drawn < 0) drawn = scr_markers_band(r, s->target, r.c.rect[1], r.c.rect[3], nullptr, nullptr);
    s->markers_left_out += static_cast<int64_t>(q.size()) - drawn;
    dev->pend.cur_x = cur_x;
    dev->pend.cur_y = cur_y;
    s->cur_px = cur_px;
    s->cur_py = cur_py;
    // The queue's storage serves the next run of markers.
    q.clear();
    if (s->marker_queue.empty()) s->marker_queue.swap(q);
}

void scr_rectangle(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    scr_box_shape(dev, x1, y1, x2, y2, d2d_rectangle);
}

void scr_oval(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    scr_box_shape(dev, x1, y1, x2, y2, d2d_ellipse);
}

void scr_pointcloud(gr_device *dev, int serset, int xvar, int yvar, const int32_t box[4])
{
    if (serset_use(serset) || serset_sys.current < 0) return;
    const serset_header &h = serset_sys.hdr;
    auto lim = [&h](int v, bool hi) {
        if (v < 0 || v >= h.K) return MATH_MISSING;
        return hi ? h.max[v] : h.min[v];
    };
    const double A0 = lim(xvar, false), A1 = lim(xvar, true), B0 = lim(yvar, false), B1 = lim(yvar, true);
    // A variable without spread puts its points at the first box value of
    // its axis.
    double sa, oa, sb, ob;
    gr_pointcloud_axis(A0, A1, box[0], box[2], &sa, &oa);
    gr_pointcloud_axis(B0, B1, box[1], box[3], &sb, &ob);
    const gr_state &st = dev->st;
    for (int64_t i = 0; i < h.N; ++i) {
        const double va = serset_value(xvar, i), vb = serset_value(yvar, i);
        int32_t a, b;
        if (scr_missing(va) || scr_missing(vb) || !gr_point_unit(va * sa + oa, &a) || !gr_point_unit(vb * sb + ob, &b))
            continue;
        scr_marker(dev, a, b, st.symbolsize, st.symbolangle, st.symbol);
    }
}

void scr_serset_scatter(gr_device *dev, int serset, int xvar, int yvar)
{
    if (serset_use(serset) || serset_sys.current < 0) return;
    gr_state &st = dev->st;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        const double x = serset_value(xvar, i), y = serset_value(yvar, i);
        if (scr_missing(x) || scr_missing(y)) continue;
        double X = gr_map_x(dev, x), Y = gr_map_y(dev, y);
        if (st.jitter != 0) {
            jitter_point(&X, &Y, &st.jitterseed, gr_map_x(dev, st.xbounds[0]), gr_map_x(dev, st.xbounds[1]),
                         gr_map_y(dev, st.ybounds[0]), gr_map_y(dev, st.ybounds[1]), st.jitter);
        }
        scr_marker(dev, static_cast<int32_t>(Y), static_cast<int32_t>(X), st.symbolsize, st.symbolangle, st.symbol);
    }
}

void scr_serset_weighted(gr_device *dev, int serset, int xvar, int yvar, int wvar, double scale)
{
    const int32_t noted = serset_sys.current;
    if (serset_use(serset) == 0 && serset_sys.current >= 0) {
        gr_state &st = dev->st;
        for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
            const double x = serset_value(xvar, i), y = serset_value(yvar, i);
            int32_t size = 0;
            if (scr_missing(x) || scr_missing(y) ||
                !gr_weighted_marker_size(st.symbolsize, serset_value(wvar, i), scale, &size))
                continue;
            double X = gr_map_x(dev, x), Y = gr_map_y(dev, y);
            if (st.jitter != 0) {
                jitter_point(&X, &Y, &st.jitterseed, gr_map_x(dev, st.xbounds[0]), gr_map_x(dev, st.xbounds[1]),
                             gr_map_y(dev, st.ybounds[0]), gr_map_y(dev, st.ybounds[1]), st.jitter);
            }
            scr_marker(dev, static_cast<int32_t>(Y), static_cast<int32_t>(X), size, st.symbolangle, st.symbol);
        }
    }
    scr_restore_serset(noted);
}

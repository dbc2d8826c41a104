// The screen device's marker symbols, rectangles and ovals, point clouds
// and serset scatters.
#include <algorithm>
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

int32_t scr_round(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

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

void scr_lines(scr_device *s, const float *p, int n)
{
    const float w = scr_stroke_width(s);
    void *style = scr_marker_style(s);
    for (int i = 0; i < n; ++i)
        d2d_line(s->target, p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3], w, s->line_brush, style);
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

}  // namespace

void scr_marker(gr_device *dev, int32_t y, int32_t x, int32_t size, int32_t angle, int symbol)
{
    scr_device *s = scr_get(dev);
    scr_set_point(dev, x, y);
    if (symbol >= 24) return;
    int32_t sz = size;
    if (symbol >= 4 && symbol <= 7) sz = 2 * sz / 3;
    if (symbol >= 1 && symbol <= 7) sz = (2 * sz * s->symmag[symbol - 1] / 100 + 1) / 2;
    if (symbol == 8) sz = scr_round(std::sqrt(2.0 * sz * sz));
    float r = scr_pixel_size(dev, sz);
    int code = symbol;
    if (r < 1) {
        code = 0;
        r = 1;
    }
    const float K = scr_px(dev, x), J = scr_py(dev, y);
    float L = K - r, N = J - r, I = K + r, M = J + r;
    if (code == 11 || code == 13 || code == 14 || code == 16 || code == 17) {
        int32_t h = scr_round(sz * std::sqrt(2.0) * 0.5);
        if (code == 17) h = scr_round(h * std::sqrt(2.0) * 0.5);
        L = scr_px(dev, x - h);
        N = scr_py(dev, y + h);
        const float q = scr_pixel_size(dev, 2 * h);
        I = L + q;
        M = N + q;
    }
    const float w = scr_stroke_width(s), d = w / 2;
    void *t = s->target;
    if (!t) return;
    const bool turned = angle != 0 && code != 0 && code != 1 && code != 4 && code != 14;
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
            const int32_t up = code == 9 ? scr_round(4.0 * sz / 3) : sz;
            const int32_t down = code == 9 ? scr_round(2.0 * sz / 3) : sz / 2;
            const int32_t half = code == 9 ? scr_round(2.0 * sz / std::sqrt(3.0)) : scr_round(sz * std::sqrt(3.0) / 2);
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
        scr_lines(s, p, 2);
        break;
    }
    case 7: case 11: case 17: case 18: {
        const float p[8] = {L, N, I, M, L, M, I, N};
        scr_lines(s, p, 2);
        break;
    }
    case 19: {
        const float a = std::floor((I - L) / 3 + 0.5f), b = std::floor((M - N) * 0.5f + 0.5f);
        const float p[12] = {K - a, N + b, K, N, K, N, K + a, N + b, K, N, K, M};
        scr_lines(s, p, 3);
        break;
    }
    case 20: {
        const float a = std::floor((I - L) * 0.25f + 0.5f), b = std::floor((M - N) * 0.5f + 0.5f);
        const d2d_point head[3] = {{K - a, N + b}, {K, N}, {K + a, N + b}};
        d2d_polygon(t, s->factory, head, 3, 1, 0, 0, s->line_brush, nullptr);
        d2d_polygon(t, s->factory, head, 3, 0, 0, w, s->line_brush, nullptr);
        const float p[4] = {K, N + b, K, M};
        scr_lines(s, p, 1);
        break;
    }
    case 21: {
        const float p[4] = {K, N, K, M};
        scr_lines(s, p, 1);
        break;
    }
    case 22: case 23: {
        const int32_t down = code == 22 ? scr_round(4.0 * sz / 3) : sz;
        const int32_t up = code == 22 ? scr_round(2.0 * sz / 3) : sz / 2;
        const int32_t half = code == 22 ? scr_round(2.0 * sz / std::sqrt(3.0)) : scr_round(sz * std::sqrt(3.0) / 2);
        const float tx = scr_px(dev, x), ty = scr_py(dev, y - down);
        const float p[8] = {scr_px(dev, x - half), scr_py(dev, y + up), tx, ty,
                            tx, ty, scr_px(dev, x + half), scr_py(dev, y + up)};
        scr_lines(s, p, 2);
        break;
    }
    default: break;
    }
    if (turned) d2d_set_transform_identity(t);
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
    const double sa = A0 == A1 ? 0 : (box[0] - box[2]) / (A0 - A1);
    const double oa = A0 == A1 ? box[0] : box[0] - A0 * sa;
    const double sb = B0 == B1 ? 0 : (box[1] - box[3]) / (B0 - B1);
    const double ob = B0 == B1 ? box[1] : box[1] - B0 * sb;
    const gr_state &st = dev->st;
    for (int64_t i = 0; i < h.N; ++i) {
        const double va = serset_value(xvar, i), vb = serset_value(yvar, i);
        if (scr_missing(va) || scr_missing(vb)) continue;
        scr_marker(dev, static_cast<int32_t>(va * sa + oa), static_cast<int32_t>(vb * sb + ob), st.symbolsize,
                   st.symbolangle, st.symbol);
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
            int64_t seed = static_cast<int64_t>(st.jitterseed);
            jitter_point(&X, &Y, &seed, gr_map_x(dev, st.xbounds[0]), gr_map_x(dev, st.xbounds[1]),
                         gr_map_y(dev, st.ybounds[0]), gr_map_y(dev, st.ybounds[1]), st.jitter);
            st.jitterseed = static_cast<double>(seed);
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
            const double x = serset_value(xvar, i), y = serset_value(yvar, i), wt = serset_value(wvar, i);
            const double q = wt < 0 || scr_missing(wt) ? MATH_MISSING : std::sqrt(wt);
            if (scr_missing(x) || scr_missing(y) || scr_missing(q)) continue;
            double X = gr_map_x(dev, x), Y = gr_map_y(dev, y);
            if (st.jitter != 0) {
                int64_t seed = static_cast<int64_t>(st.jitterseed);
                jitter_point(&X, &Y, &seed, gr_map_x(dev, st.xbounds[0]), gr_map_x(dev, st.xbounds[1]),
                             gr_map_y(dev, st.ybounds[0]), gr_map_y(dev, st.ybounds[1]), st.jitter);
                st.jitterseed = static_cast<double>(seed);
            }
            const int32_t size = static_cast<int32_t>(std::floor(st.symbolsize * q * scale + 0.5));
            scr_marker(dev, static_cast<int32_t>(Y), static_cast<int32_t>(X), size, st.symbolangle, st.symbol);
        }
    }
    scr_restore_serset(noted);
}

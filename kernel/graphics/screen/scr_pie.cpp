// The screen device's pie slices and the filled paths of polygons.
#include <cmath>

#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/screen/scr_device.h"

// Angles are in degrees, and centre and radius in device units. The slice is filled first and
// outlined second, so the outline lies over the fill's edge.
void scr_pie(gr_device *dev, int32_t x, int32_t y, int32_t radius, double a1, double a2)
{
    scr_device *s = scr_get(dev);
    const float cx = scr_px(dev, x), cy = scr_py(dev, y);
    const int32_t *rc = dev->scr_draw_rect;
    // The diameter is scaled to pixels, widened by one and halved. With a rectangle 1001 wide, an
    // extent of 10000 and a radius of 1000, that is (200 + 1) * 0.5 = 100.5, cut to 100.
    const int32_t r = gr_whole_units(std::trunc((radius * 2.0 * (rc[2] - rc[0] - 1) / dev->st.x_extent + 1) * 0.5));
    const double t1 = 2 * M_PI * a1 / 360, t2 = 2 * M_PI * a2 / 360;
    // Sine is subtracted because pixel rows grow downward: 90 degrees lies above the centre.
    const float sx = cx + r * static_cast<float>(std::cos(t1)), sy = cy - r * static_cast<float>(std::sin(t1));
    const float ex = cx + r * static_cast<float>(std::cos(t2)), ey = cy - r * static_cast<float>(std::sin(t2));
    const double sweep = std::fabs(a2 - a1);
    // Both tests are needed: coinciding ends alone could also mean a full turn.
    if (sx == ex && sy == ey && sweep < 1) return;
    if (sweep >= 360) {
        // The oval takes device units, hence the original radius and not r.
        scr_oval(dev, x - radius, y - radius, x + radius, y + radius);
        return;
    }
    if (!s->target) return;
    d2d_pie(s->target, s->factory, cx, cy, static_cast<float>(r), static_cast<float>(a1), static_cast<float>(a2), 1,
            0, 0, 1, s->pattern_brush ? s->pattern_brush : s->fill_brush, nullptr);
    d2d_pie(s->target, s->factory, cx, cy, static_cast<float>(r), static_cast<float>(a1), static_cast<float>(a2), 0,
            0, scr_stroke_width(s), s->alignstroke, s->line_brush, s->stroke_style);
}

// Starts the outline at the current point. Clearing the stroked mark stops scr_path_piece_done
// from cutting the polygon into pieces.
void scr_poly_begin(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    if (!s->factory) return;
    d2d_safe_release(s->sink);
    d2d_safe_release(s->path);
    s->sink = s->path = nullptr;
    s->path_stroked = 0;
    if (d2d_create_path(s->factory, &s->path) < 0) return;
    if (d2d_path_begin(s->path, s->cur_px, s->cur_py, &s->sink) < 0) {
        d2d_safe_release(s->path);
        s->path = nullptr;
    }
}

void scr_fill_path(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    if (!s->path) return;
    if (d2d_path_end(s->sink, 1) >= 0) {
        d2d_path(s->target, s->factory, s->path, 1, 0, 0, 1, s->pattern_brush ? s->pattern_brush : s->fill_brush,
                 nullptr);
        // A pen width of zero leaves the polygon filled without an outline.
        if (s->pen_width != 0)
            d2d_path(s->target, s->factory, s->path, 0, 0, scr_stroke_width(s), s->alignstroke, s->line_brush,
                     s->stroke_style);
    }
    d2d_safe_release(s->sink);
    s->sink = nullptr;
    s->figure_end = 0;
    if (s->cur_object) {
        const d2d_rect_i b = d2d_path_get_bounds(s->path);
        scr_object_extend(dev, static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
                          static_cast<float>(b.bottom), false);
    }
    d2d_safe_release(s->path);
    s->path = nullptr;
}

// Hit tests of the builder canvas: objects are judged by their padded
// bounds, and where those only partly meet the query, an object is replayed
// alone in paint mode 1 (everything white) into a black image the size of
// the query, and any pixel that is not black makes it a hit.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/interp/core/host_services.h"

namespace {

// What a hit test changes on the device, put back when it ends.
struct hit_session {
    gr_device *dev = nullptr;
    scr_device *s = nullptr;
    bool open = false, failed = false, was_drawing = false;
    cairo_surface_t *image = nullptr;
    bool own_image = true;     // made by begin (a hit test), else the caller's
    int32_t paint_mode = 1;
    int w = 0, h = 0;
    gr_state saved_state{};
    double pen_width = 1;
    scr_colour line{}, text{};
    int32_t fill_rgb[3] = {};
    int32_t mode = 0;
    gr_entry_fn live_cb = nullptr;
    void *live_ctx = nullptr;
    int32_t dl_total = 0;

    // Reopens the list and points the drawing at an image of w by h pixels
    // whose top left is client pixel (x, y).
    bool begin(int x, int y)
    {
        if (open) return !failed;
        open = true;
        if (dl_reopen(&dev->dl) || (!s->target && gr_d2d_recreate(dev))) {
            host_beep();
            failed = true;
            return false;
        }
        if (own_image) image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            failed = true;
            return false;
        }
        scr_markers_flush(dev);
        was_drawing = s->drawing;
        if (s->drawing) d2d_enddraw(s->target);
        s->drawing = 0;
        saved_state = dev->st;
        pen_width = s->pen_width;
        line = s->line;
        text = s->text;
        std::copy(s->fill_rgb, s->fill_rgb + 3, fill_rgb);
        mode = s->highlight_mode;
        live_cb = dev->live_cb;
        live_ctx = dev->live_ctx;
        dev->live_cb = dev->default_cb;
        dev->live_ctx = dev->default_ctx;
        s->highlight_mode = paint_mode;
        // The image's device offset puts client pixel (x, y) at its top
        // left; the target then draws in client pixels, clipped to them.
        cairo_surface_set_device_offset(image, -x, -y);
        const d2d_rect_i r{0, 0, x + w, y + h};
        d2d_bind_dc(s->target, image, &r);
        return true;
    }

    // Replays the object alone into the image in the session's paint mode.
    void replay(const sem_draw_object *o)
    {
        d2d_begindraw(s->target);
        s->drawing = 1;
        dev->st = o->attrs;
        scr_apply_pen(dev);
        scr_apply_brush(dev);
        scr_apply_font(dev);
        gr_redraw_object(dev, o->offset, o->attrs);
        scr_markers_flush(dev);
        d2d_enddraw(s->target);
        s->drawing = 0;
        cairo_surface_flush(image);
    }

    // Draws the object alone on black; true when a pixel is not black.
    bool pixel_hit(const sem_draw_object *o)
    {
        cairo_t *cr = cairo_create(image);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        replay(o);
        const unsigned char *px = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int row = 0; row < h; ++row) {
            const uint32_t *p = reinterpret_cast<const uint32_t *>(px + static_cast<std::ptrdiff_t>(row) * stride);
            for (int c = 0; c < w; ++c)
                if (p[c] & 0xFFFFFFu) return true;
        }
        return false;
    }

    ~hit_session()
    {
        if (!open) return;
        if (image && own_image) cairo_surface_destroy(image);
        else if (image) cairo_surface_set_device_offset(image, 0, 0);
        if (failed && (!image || !own_image)) return;
        dev->st = saved_state;
        s->pen_width = pen_width;
        s->line = line;
        s->text = text;
        std::copy(fill_rgb, fill_rgb + 3, s->fill_rgb);
        s->highlight_mode = mode;
        scr_apply_pen(dev);
        scr_apply_brush(dev);
        scr_apply_font(dev);
        s->highlight_mode = mode;
        dev->live_cb = live_cb;
        dev->live_ctx = live_ctx;
        // The drawing goes back to the window's back buffer.
        if (s->backbuffer) {
            const int32_t *dr = dev->scr_draw_rect;
            const d2d_rect_i r{dr[0], dr[1], dr[2], dr[3]};
            d2d_bind_dc(s->target, s->backbuffer, &r);
            if (was_drawing) {
                d2d_begindraw(s->target);
                s->drawing = 1;
            }
        }
    }
};

bool meets(const float *b, const int32_t *q)
{
    return b[0] <= b[2] && b[0] < q[2] && b[2] > q[0] && b[1] < q[3] && b[3] > q[1];
}

bool inside(const float *b, const int32_t *q)
{
    return b[0] <= b[2] && b[0] >= q[0] && b[2] <= q[2] && b[1] >= q[1] && b[3] <= q[3];
}

}  // namespace

std::vector<int32_t> sem_objects_in_rect(gr_device *dev, const int32_t rect[4])
{
    std::vector<int32_t> hits;
    if (!dev || !dev->scr || dev->dl.mode == DL_MODE_EMPTY || dev->dl.mode == DL_MODE_LOST) return hits;
    scr_device *s = dev->scr;
    if (s->objects.empty()) return hits;
    int32_t q[4] = {rect[0], rect[1], rect[2], rect[3]};
    const bool point = q[0] == q[2] || q[1] == q[3];
    if (q[0] == q[2]) q[2] = q[0] + 1;
    if (q[1] == q[3]) q[3] = q[1] + 1;
    if (q[0] > q[2]) std::swap(q[0], q[2]);
    if (q[1] > q[3]) std::swap(q[1], q[3]);
    if (point) {
        q[0] -= 1;
        q[1] -= 1;
        q[2] += 1;
        q[3] += 1;
    }
    hit_session hs;
    hs.dev = dev;
    hs.s = s;
    hs.w = q[2] - q[0];
    hs.h = q[3] - q[1];
    for (size_t i = s->objects.size(); i-- > 0;) {
        const sem_draw_object *o = s->objects[i];
        const float *b = o->hit;
        if (!meets(b, q)) continue;
        bool hit = inside(b, q);
        if (!hit) {
            const int kind = o->ids[0];
            if (kind == SEM_KIND_BOX || kind == SEM_KIND_FREE_BOX) hit = true;
            else if (!hs.begin(q[0], q[1])) break;
            else hit = hs.pixel_hit(o);
        }
        if (!hit) continue;
        hits.push_back(o->number);
        if (point) break;
    }
    return hits;
}

bool sem_paint_objects(gr_device *dev, unsigned char *pixels, int width, int height, int stride,
                       const std::vector<int32_t> &numbers, int mode, int dx, int dy)
{
    if (!dev || !dev->scr || !pixels || width < 1 || height < 1 || dev->dl.mode == DL_MODE_EMPTY ||
        dev->dl.mode == DL_MODE_LOST)
        return false;
    cairo_surface_t *img = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return false;
    }
    bool ok = false;
    {
        hit_session hs;
        hs.dev = dev;
        hs.s = dev->scr;
        hs.image = img;
        hs.own_image = false;
        hs.paint_mode = mode;
        // The whole image, its origin moved by the drag of a move.
        hs.w = width + std::abs(dx);
        hs.h = height + std::abs(dy);
        if (hs.begin(-dx, -dy)) {
            for (int32_t n : numbers)
                if (const sem_draw_object *o = sem_object(dev, n)) hs.replay(o);
            ok = true;
        }
    }
    cairo_surface_destroy(img);
    return ok;
}

// Drawing a graph into its window: the pumped replay, the progressive and
// the final copy to the window, and the window-sized back buffer.
#include "kernel/graphics/screen/scr_render.h"

#include <cairo.h>

#include <chrono>

#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_device.h"

namespace {

// The progressive copy's state, shared by all devices.
constexpr int GR_POLL_EVERY = 100;
constexpr uint64_t GR_POLL_MS = 50;
// While printing, the window events are run before the first element and
// then every so many elements (the cancel flag is looked at before each).
constexpr int GR_PRINT_PUMP_EVERY = 64;

int gr_poll_calls = 0;
uint64_t gr_poll_last = 0;

uint64_t steady_ms()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t (*gr_clock)() = steady_ms;

bool has_windows() { return gr_host.has_windows && gr_host.has_windows() != 0; }

struct pump_step {
    int printing = 0, metafile = 0;
    int since_pump = GR_PRINT_PUMP_EVERY;
};

bool replay_step(void *ctx, gr_device *dev)
{
    auto *st = static_cast<pump_step *>(ctx);
    if (st->printing) {
        if (dev->print_cancel) return false;
        if (++st->since_pump >= GR_PRINT_PUMP_EVERY) {
            st->since_pump = 0;
            if (gr_host.pump_pending) gr_host.pump_pending();
            if (dev->print_cancel) return false;
        }
    } else if (!st->metafile) {
        gr_poll_redraw(dev);
    }
    return true;
}

// The text shown in place of a lost graph, at (20, 20) of the target.
void draw_not_recorded(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    auto *surface = static_cast<cairo_surface_t *>(s->printing ? s->print_surface : s->backbuffer);
    if (!surface) return;
    if (s->drawing) {
        d2d_enddraw(s->target);
        s->drawing = 0;
    }
    cairo_t *cr = cairo_create(surface);
    if (!s->printing) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    cairo_select_font_face(cr, s->faces[0].c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 20, 20 + fe.ascent);
    cairo_show_text(cr, GR_NOT_RECORDED_TEXT);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    dev->page_done = 1;
}

}  // namespace

int gr_render_pumped(gr_device *dev, int printing, int metafile)
{
    if (!dev) return 0;
    scr_device *s = scr_get(dev);
    ++dev->replaying;
    dev->presented = 0;
    pump_step st;
    st.printing = printing;
    st.metafile = metafile;
    bool answer = false;
    const int rc = gr_replay_list_stepped(dev, replay_step, &st, &answer);
    if (rc == GR_REPLAY_LOST && dev->dl.mode == DL_MODE_LOST) draw_not_recorded(dev);
    if (!printing && !metafile && s->drawing) {
        // The picture is complete: the pending drawing reaches the pixels.
        d2d_enddraw(s->target);
        s->drawing = 0;
    }
    --dev->replaying;
    return answer ? 1 : 0;
}

void gr_close_pending_run(gr_device *dev)
{
    if (!dev || dev->replaying > 0 || !dev->close_pending) return;
    dev->close_pending = 0;
    gr_device_free(dev);
}

void gr_poll_redraw(gr_device *dev)
{
    // Called for every element drawn: the cheapest test first.
    if (!dev || !dev->win_view || !has_windows()) return;
    const scr_device *s = dev->scr;
    if (!s || !s->backbuffer || s->printing || s->to_metafile || s->capturing) return;
    if (++gr_poll_calls < GR_POLL_EVERY) return;
    gr_poll_calls = 0;
    const uint64_t now = gr_clock();
    if (now - gr_poll_last < GR_POLL_MS) return;
    gr_poll_last = now;
    gr_blit_window(dev);
}

void gr_blit_window(gr_device *dev)
{
    if (!dev || !dev->win_view || !has_windows()) return;
    scr_device *s = dev->scr;
    if (!s || !s->backbuffer || s->printing || s->to_metafile || s->capturing) return;
    if (dev->kind == GR_KIND_SEM && dev->ged_mode != 0) return;
    // The drawing in progress is ended so that its pixels are in the
    // buffer, the markers still queued for it drawn first; a target that
    // cannot end is made again, and when that fails the device draws
    // without it from then on.
    scr_markers_flush(dev);
    const bool was_drawing = s->drawing != 0;
    if (was_drawing) {
        s->drawing = 0;
        if (d2d_enddraw(s->target) != 0) {
            if (gr_d2d_recreate(dev) != 0) {
                s->renderer = 0;
            } else {
                // The new target draws on the same picture.
                const int32_t *dr = dev->scr_draw_rect;
                d2d_rect_i r{dr[0], dr[1], dr[2], dr[3]};
                d2d_bind_dc(s->target, s->backbuffer, &r);
            }
        }
    }
    cairo_surface_flush(static_cast<cairo_surface_t *>(s->backbuffer));
    if (gr_host.blit) gr_host.blit(dev);
    if (was_drawing && s->target) {
        d2d_begindraw(s->target);
        s->drawing = 1;
    }
    dev->presented = 1;
    gr_poll_calls = 0;
    gr_poll_last = gr_clock();
}

void gr_gdiplus_create(gr_device *) {}
void gr_gdiplus_free(gr_device *) {}

bool gr_backbuffer(gr_device *dev, int width, int height)
{
    if (!dev) return false;
    scr_device *s = scr_get(dev);
    if (s->drawing) {
        d2d_enddraw(s->target);
        s->drawing = 0;
    }
    s->view_w = width > 0 && height > 0 ? width : 0;
    s->view_h = width > 0 && height > 0 ? height : 0;
    if (!s->view_w) return s->backbuffer != nullptr;
    auto *bb = static_cast<cairo_surface_t *>(s->backbuffer);
    if (bb && cairo_image_surface_get_width(bb) == width && cairo_image_surface_get_height(bb) == height)
        return true;
    if (bb) cairo_surface_destroy(bb);
    bb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(bb) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(bb);
        bb = nullptr;
    }
    s->backbuffer = bb;
    return bb != nullptr;
}

bool gr_backbuffer_pixels(gr_device *dev, unsigned char **data, int *width, int *height, int *stride)
{
    if (!dev || !dev->scr || !dev->scr->backbuffer) return false;
    auto *bb = static_cast<cairo_surface_t *>(dev->scr->backbuffer);
    cairo_surface_flush(bb);
    *data = cairo_image_surface_get_data(bb);
    *width = cairo_image_surface_get_width(bb);
    *height = cairo_image_surface_get_height(bb);
    *stride = cairo_image_surface_get_stride(bb);
    return *data != nullptr;
}

void gr_render_set_clock(uint64_t (*now_ms)())
{
    gr_clock = now_ms ? now_ms : steady_ms;
    gr_poll_calls = 0;
    gr_poll_last = 0;
}

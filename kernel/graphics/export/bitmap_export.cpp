// Graph2png and Graph2tif.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/bitmap_export.h"

#include <cairo.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/gr_export_options.h"
#include "kernel/graphics/export/png_writer.h"
#include "kernel/graphics/export/tiff_writer.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

// The largest picture whose pixel buffer (4 bytes a pixel, one row within
// an int) the renderer can be given.
constexpr int64_t BITMAP_MAX_BYTES = 0x7FFFFFFF;

// Renders the device's list into a back buffer of w x h pixels with the
// printing preferences; the device's own image and drawing rectangle are
// kept aside and put back by bitmap_capture_end.
struct bitmap_capture {
    gr_device *dev = nullptr;
    void *saved_backbuffer = nullptr;
    int32_t saved_rect[4] = {0, 0, 0, 0};
    int32_t saved_renderer = -1;
};

// The pens and marker magnifications of scheme k in place of those of the
// printing preferences.
void bitmap_scheme_apply(scr_device *s, int k)
{
    if (k < 0 || k >= GR_SCHEMES) return;
    const gr_scheme &sc = gr_schemes[k];
    scr_output_settings &o = s->out;
    gr_scheme_pens(sc, o.pens, &o.symmag_all, o.symmag);
    scr_output_apply(s);
}

// scheme: the scheme the picture is drawn with, or -1 for the printing
// preferences' own. 0 when the picture was drawn, 1 when Break stopped the
// replay, -1 when it could not be drawn.
int bitmap_capture_begin(bitmap_capture *c, gr_device *dev, int w, int h, int scheme)
{
    scr_device *s = scr_get(dev);
    // Markers still queued belong to the device's own image.
    scr_markers_flush(dev);
    c->dev = dev;
    c->saved_backbuffer = s->backbuffer;
    for (int i = 0; i < 4; ++i) c->saved_rect[i] = dev->scr_draw_rect[i];
    c->saved_renderer = s->renderer;
    s->backbuffer = nullptr;
    s->capturing = 1;
    s->capture_w = w;
    s->capture_h = h;
    if (s->renderer != 0) s->renderer = 1;
    scr_settings_init(s);
    bitmap_scheme_apply(s, scheme);
    const int rc = gr_replay_list_into(dev, dev->default_cb, dev->default_ctx);
    scr_markers_flush(dev);
    if (s->drawing) {
        d2d_enddraw(s->target);
        s->drawing = 0;
    }
    s->capturing = 0;
    scr_settings_init(s);
    if (rc == GR_READ_BREAK) return 1;
    return rc != GR_REPLAY_LOST && s->backbuffer != nullptr ? 0 : -1;
}

void bitmap_capture_end(bitmap_capture *c)
{
    if (!c->dev) return;
    scr_device *s = scr_get(c->dev);
    if (s->backbuffer) cairo_surface_destroy(static_cast<cairo_surface_t *>(s->backbuffer));
    s->backbuffer = c->saved_backbuffer;
    for (int i = 0; i < 4; ++i) c->dev->scr_draw_rect[i] = c->saved_rect[i];
    s->renderer = c->saved_renderer;
    // The target was bound to the capture's image: it is made again for
    // the next draw of the graph's own image.
    gr_d2d_release_all(c->dev);
    c->dev = nullptr;
}

int bitmap_fail(int kind, const char *output)
{
    err_print(std::string(kind == BITMAP_KIND_PNG ? "could not create PNG file: " : "could not create TIFF file: ") +
              output + "\n");
    return 693;
}

}  // namespace

void bitmap_graph_window_size(int32_t *w, int32_t *h)
{
    *w = 600;
    *h = 450;
    char buf[128];
    if (!winpref_get("GraphWindow", "Placement", nullptr, buf, sizeof buf)) return;
    long long l = 0, t = 0, r = 0, b = 0;
    if (std::sscanf(buf, "%lld%*[ ,]%lld%*[ ,]%lld%*[ ,]%lld", &l, &t, &r, &b) != 4) return;
    // The rectangle's sides as 16-bit differences, whatever numbers the
    // settings file holds.
    auto side = [](long long hi, long long lo) {
        const uint64_t d = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
        return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(d & 0xFFFF)));
    };
    *w = side(r, l);
    *h = side(b, t);
}

void bitmap_picture_size(int32_t width_opt, int32_t height_opt, double xsize, double ysize, int32_t win_w,
                         int32_t win_h, int64_t *width, int64_t *height)
{
    int64_t w = width_opt, h = height_opt;
    if (w <= 0 && h <= 0) {
        // The diagonal of the saved window, the aspect of the drawing.
        const double d = std::sqrt(static_cast<double>(win_w) * win_w + static_cast<double>(win_h) * win_h);
        const double q = ysize / xsize;
        const double wd = d / std::sqrt(q * q + 1);
        w = static_cast<int64_t>(wd);
        h = static_cast<int64_t>(wd * q);
    } else {
        const int64_t X = static_cast<int64_t>(xsize * 100), Y = static_cast<int64_t>(ysize * 100);
        if (w < 0 && h > 0 && Y != 0) w = (1 + 2 * h * X / Y) / 2;
        else if (h < 0 && w > 0 && X != 0) h = (1 + 2 * w * Y / X) / 2;
    }
    *width = w;
    *height = h;
}

int translate_graph_bitmap(gr_device *dev, const char *output, int mode, int kind)
{
    if (!dev) {
        err_print("could not find Graph window\n");
        return 693;
    }
    if (dev->dl.mode == DL_MODE_EMPTY) {
        err_print("no Graph window open\n");
        return 601;
    }
    if (!output || !*output) {
        err_print("must specify output file\n");
        return 198;
    }
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    const int32_t wopt = opt_int_arg(&tok, sc, "width", 3, -1);
    parse_ctx tok2{};
    const int32_t hopt = opt_int_arg(&tok2, sc, "height", 3, -1);
    tr_opt_ctx so;
    so.sc = sc;
    int scheme = -1;
    if (int rc = gr_opt_scheme(&so, &scheme)) return rc;
    double xs = dev->st.xsize, ys = dev->st.ysize;
    if (!(xs > 0) || !(ys > 0)) {
        xs = 6;
        ys = 4;
    }
    int32_t win_w = 0, win_h = 0;
    bitmap_graph_window_size(&win_w, &win_h);
    int64_t w = 0, h = 0;
    bitmap_picture_size(wopt, hopt, xs, ys, win_w, win_h, &w, &h);
    // A picture of no pixels has nothing to be drawn on, and one whose
    // pixel buffer cannot be had cannot be rendered: no file is made.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX || w * h > BITMAP_MAX_BYTES / 4 ||
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(w)) <= 0)
        return bitmap_fail(kind, output);
    // The picture goes to a new file beside the target, which replaces it
    // only once it is complete.
    file_out out;
    if (int rc = file_out_open(&out, output, (mode & FOPEN_REPLACE) != 0)) return rc;
    const int fd = out.fd;
    bitmap_capture cap;
    const int drawn = bitmap_capture_begin(&cap, dev, static_cast<int>(w), static_cast<int>(h), scheme);
    bool ok = drawn == 0;
    if (ok) {
        ok = kind == BITMAP_KIND_PNG ? png_export(dev, fd) == 0
                                     : tiff_export(dev, fd, false, -1, -1) == 0;
    }
    bitmap_capture_end(&cap);
    if (drawn == 1) {
        // Break: the picture is not written and a file of that name stays.
        file_out_abandon(&out);
        return 1;
    }
    if (!ok || file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        return bitmap_fail(kind, output);
    }
    return report_file_written(output, kind == BITMAP_KIND_PNG ? "PNG" : "TIFF");
}

int bitmap_render_png(gr_device *dev, int w, int h, int scheme, std::vector<uint8_t> *png)
{
    png->clear();
    if (!dev || dev->dl.mode == DL_MODE_EMPTY || dev->dl.mode == DL_MODE_LOST) return -1;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > BITMAP_MAX_BYTES / 4) return -1;
    // The encoder writes to a descriptor: an anonymous file in memory.
    const int fd = memfd_create("korva-png", MFD_CLOEXEC);
    if (fd < 0) return -1;
    bitmap_capture cap;
    const int drawn = bitmap_capture_begin(&cap, dev, w, h, scheme);
    int rc = drawn;
    if (drawn == 0 && png_export(dev, fd) != 0) rc = -1;
    bitmap_capture_end(&cap);
    if (rc == 0) {
        const off_t n = lseek(fd, 0, SEEK_END);
        if (n <= 0 || lseek(fd, 0, SEEK_SET) != 0) {
            rc = -1;
        } else {
            png->resize(static_cast<size_t>(n));
            size_t got = 0;
            while (got < png->size()) {
                const ssize_t k = read(fd, png->data() + got, png->size() - got);
                if (k <= 0) break;
                got += static_cast<size_t>(k);
            }
            if (got != png->size()) rc = -1;
        }
    }
    close(fd);
    if (rc != 0) png->clear();
    return rc;
}

// Printing through CUPS into a PDF page; the clipboard copy; the metafile
// targets, which this build cannot write.
#include "kernel/graphics/screen/scr_print.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/bitmap_export.h"
#include "kernel/graphics/export/svg_export.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "platform/cups_print.h"
#include "platform/fs.h"

namespace {

cairo_status_t scr_pdf_write(void *closure, const unsigned char *data, unsigned int length)
{
    const int fd = *static_cast<int *>(closure);
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

struct scr_pdf_sink {
    int fd = -1;
    bool failed = false;
};

scr_pdf_sink scr_pdf_out;

void scr_restore_renderer(scr_device *s)
{
    if (s->saved_renderer != -1) s->renderer = s->saved_renderer;
    s->saved_renderer = -1;
}

// Moves the finished job from the temporary file to the file the user
// named. A regular file (or none) is replaced by the rename when both lie
// on one file system; otherwise the bytes go through the file layer's
// writer, beside the target and renamed over it when complete (a device is
// written in place, a FIFO refused), so the old file is never cut short.
bool scr_deliver_file(const std::string &from, const std::string &to)
{
    struct stat st {};
    const bool plain = ::stat(to.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    if (plain && std::rename(from.c_str(), to.c_str()) == 0) return true;
    const int in = plat_open_regular(from.c_str());
    if (in < 0) return false;
    file_out out;
    if (file_out_open(&out, to.c_str(), true, FOPEN_QUIET) != 0) {
        ::close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const int n = fd_read_all(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 || fd_write_all(out.fd, buf, n) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (!ok) {
        file_out_abandon(&out);
        return false;
    }
    return file_out_commit(&out) == 0;
}

}  // namespace

bool gr_print_begin(gr_device *dev)
{
    if (!dev) return true;
    scr_device *s = scr_get(dev);
    if (s->print_surface) return true;   // one job at a time
    if (s->output_file.empty() && !plat_print_have_dest(s->print_dest.c_str())) return true;
    s->print_aborted = 0;
    // The job's PDF goes to the session's own temporary folder, with every
    // other temporary file: the folder the temporary-folder settings named
    // at the start, whatever cd has done since.
    if (tempfiles.dir.empty() && temp_dir_make() != 0) return true;
    std::string name = tempfiles.dir + "korXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return true;
    scr_pdf_out.fd = fd;
    cairo_surface_t *pdf = cairo_pdf_surface_create_for_stream(scr_pdf_write, &scr_pdf_out.fd,
                                                               dev->st.xsize * 72, dev->st.ysize * 72);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        close(fd);
        unlink(name.c_str());
        return true;
    }
    // The page is drawn in the pixels of the screen, 96 to the inch.
    cairo_surface_set_device_scale(pdf, 72.0 / SCR_SCREEN_DPI, 72.0 / SCR_SCREEN_DPI);
    s->print_surface = pdf;
    s->print_temp = name;
    if (s->saved_renderer == -1) {
        s->saved_renderer = s->renderer;
        if (s->renderer != 0) s->renderer = 1;
    }
    // A printing translator has set the job's output settings already
    // (the preferences and its options); any other print takes the
    // preferences.
    if (!s->printing) {
        s->printing = 1;
        scr_settings_init(s);
    }
    // A file has no paper: the page is the graph's own.
    if (!s->output_file.empty()) s->margin[0] = s->margin[1] = 0;
    return false;
}

bool gr_print_end(gr_device *dev, bool abort)
{
    if (!dev) return true;
    scr_device *s = scr_get(dev);
    if (!s->printing) return true;
    scr_markers_flush(dev);
    if (s->drawing) {
        d2d_enddraw(s->target);
        s->drawing = 0;
    }
    cairo_surface_t *pdf = static_cast<cairo_surface_t *>(s->print_surface);
    bool failed = false;
    if (pdf) {
        cairo_surface_finish(pdf);
        failed = cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(pdf);
    }
    s->print_surface = nullptr;
    if (scr_pdf_out.fd >= 0 && close(scr_pdf_out.fd) != 0) failed = true;
    scr_pdf_out.fd = -1;
    bool aborted = s->print_aborted || abort || failed;
    if (!aborted) {
        if (!s->output_file.empty()) {
            if (!scr_deliver_file(s->print_temp, s->output_file)) aborted = true;
        } else if (plat_print_file_to(s->print_temp.c_str(), GR_PRINT_JOB_NAME, s->print_dest.c_str(), nullptr) != 0) {
            aborted = true;
        }
    }
    unlink(s->print_temp.c_str());
    s->print_temp.clear();
    if (aborted) s->print_aborted = 1;
    dev->page_done = 1;
    s->printing = 0;
    scr_settings_init(s);
    scr_restore_renderer(s);
    return aborted;
}

void scr_print_page_rect(const gr_device *dev, int32_t rect[4], double *page_w_pt, double *page_h_pt)
{
    const scr_device *s = dev->scr;
    const double margin_x = s ? s->margin[0] : 0, margin_y = s ? s->margin[1] : 0;
    const int32_t *mag = s ? s->magnify : nullptr;
    const double overall = mag ? mag[0] / 100.0 : 1, mx = mag ? mag[1] / 100.0 : 1, my = mag ? mag[2] / 100.0 : 1;
    // The size recorded with the drawing, or the job's own size when the
    // output settings say not to use it.
    double w = 0, h = 0;
    scr_page_size(dev, &w, &h);
    w = std::max(0.0, w);
    h = std::max(0.0, h);
    rect[0] = static_cast<int32_t>(SCR_SCREEN_DPI * std::max(0.0, margin_x));
    rect[1] = static_cast<int32_t>(SCR_SCREEN_DPI * std::max(0.0, margin_y));
    rect[2] = static_cast<int32_t>(std::floor(SCR_SCREEN_DPI * w * overall * mx + 0.5)) + rect[0];
    rect[3] = static_cast<int32_t>(std::floor(SCR_SCREEN_DPI * h * overall * my + 0.5)) + rect[1];
    const double pt = 72.0 / SCR_SCREEN_DPI;
    // Cairo refuses an empty PDF page: keep at least one point.
    if (page_w_pt) *page_w_pt = std::max(1.0, (rect[2] + rect[0]) * pt);
    if (page_h_pt) *page_h_pt = std::max(1.0, (rect[3] + rect[1]) * pt);
}

namespace {

// One print job of the device's graph on its present targets; a close of
// the window asked during the replay is left pending.
void print_job(gr_device *dev)
{
    dev->print_cancel = 0;
    if (gr_print_begin(dev)) {
        // No printer (or a job still running): the window's Print says so.
        err_print("could not initialize printer\n");
        return;
    }
    // The replay runs the window events waiting, so the user can go on
    // working (or cancel); a cancelled job prints nothing.
    gr_render_pumped(dev, 1, 0);
    const bool cancelled = dev->print_cancel != 0;
    gr_print_end(dev, cancelled);
    dev->print_cancel = 0;
}

}  // namespace

void graph_print(gr_device *dev)
{
    if (!dev) return;
    print_job(dev);
    // A close of the window asked during the replay runs now.
    gr_close_pending_run(dev);
}

void graph_print_to(gr_device *dev, const char *printer, const char *file)
{
    if (!dev) return;
    scr_device *s = scr_get(dev);
    const std::string dest = s->print_dest, out = s->output_file;
    s->print_dest = printer ? printer : "";
    s->output_file = file ? file : "";
    print_job(dev);
    s->print_dest = dest;
    s->output_file = out;
    gr_close_pending_run(dev);
}

void (*gr_clipboard_put)(gr_device *dev, const uint8_t *png, size_t png_size, const char *svg,
                         size_t svg_size) = nullptr;

void gr_clipboard_size(double xsize, double ysize, int *width, int *height)
{
    const gr_wmf_settings &c = gr_wmf_prefs;
    double xs = c.usegphsize ? xsize : c.xsize, ys = c.usegphsize ? ysize : c.ysize;
    if (!(xs > 0) || !(ys > 0)) {
        xs = 6;
        ys = 4;
    }
    const double mx = c.mag / 100.0 * c.xmag / 100.0, my = c.mag / 100.0 * c.ymag / 100.0;
    const double w = std::floor(xs * mx * c.resx + 0.5), h = std::floor(ys * my * c.resy + 0.5);
    *width = static_cast<int>(std::min(w, 1e9));
    *height = static_cast<int>(std::min(h, 1e9));
}

void graph_copy_clipboard(gr_device *dev)
{
    if (!dev || !gr_clipboard_put || dev->dl.mode == DL_MODE_EMPTY || dev->dl.mode == DL_MODE_LOST) return;
    int w = 0, h = 0;
    gr_clipboard_size(dev->st.xsize, dev->st.ysize, &w, &h);
    // Both formats draw their colours through the copy colour mode of the
    // clipboard's preferences.
    std::vector<uint8_t> png;
    scr_device *s = scr_get(dev);
    s->copying = 1;
    const int drawn = bitmap_render_png(dev, w, h, gr_wmf_prefs.scheme, &png);
    s->copying = 0;
    if (drawn != 0) return;
    // The SVG is the second format: a graph whose SVG cannot be made still
    // goes to the clipboard as its picture.
    std::string svg;
    svg_render_text(dev, &svg, perm_settings.copycolor);
    gr_clipboard_put(dev, png.data(), png.size(), svg.data(), svg.size());
}

bool wmf_begin(gr_device *, char *temp_name, int size)
{
    if (temp_name && size > 0) temp_name[0] = '\0';
    return true;
}

int wmf_end(gr_device *, const char *) { return 1; }

int graph_metafile_save(gr_device *dev)
{
    char name[1];
    if (wmf_begin(dev, name, sizeof name)) return 1;
    return wmf_end(dev, name);
}

bool emf_begin(gr_device *) { return true; }

int emf_end(gr_device *) { return 0; }

void gr_wmf_placeable_header(double w, double h, uint8_t out[GR_PLACEABLE_HEADER_BYTES])
{
    auto put16 = [out](int at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    for (int i = 0; i < GR_PLACEABLE_HEADER_BYTES; ++i) out[i] = 0;
    put16(0, 0xCDD7);
    put16(2, 0x9AC6);
    // Pages beyond the 16-bit field are written at its largest value.
    auto units = [](double inches) {
        const double v = inches * 2540;
        return static_cast<uint32_t>(v > 32767 ? 32767 : v < 0 ? 0 : v);
    };
    put16(10, units(w));
    put16(12, units(h));
    put16(14, 2540);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
    put16(20, sum);
}

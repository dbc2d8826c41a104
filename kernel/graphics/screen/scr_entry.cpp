// The screen device's entry: pages, its table of drawing callbacks and
// the SEM-builder object records.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

// Stands in for each face the preferences leave empty; the order must be that of the list in
// scr_window_faces.
const char *const SCR_DEFAULT_FACES[SCR_FACES] = {"DejaVu Sans", "DejaVu Sans", "DejaVu Serif",
                                                  "DejaVu Sans Mono", "DejaVu Sans"};

void scr_object_begin(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    // Objects do not nest: a begin inside an open object is ignored and the outer one goes on
    // collecting. Highlighting, printing and metafiles record nothing.
    if (s->cur_object || s->highlight_mode != 0 || s->printing || s->to_metafile) return;
    if (!dev->scr_window || dev->kind != GR_KIND_SEM || dev->dl.mode == 3) return;
    auto *o = new (std::nothrow) sem_draw_object();
    // Without memory the object is simply not recorded; drawing goes on, as scr_object_extend and
    // scr_object_end accept a null current object.
    if (!o) return;
    // The total already counts this command, so the offset steps back 7 to its start: a total of
    // 107 gives 100.
    o->offset = static_cast<int32_t>(dev->dl.total) - 7;
    o->attrs = dev->st;
    o->pen_width = s->pen_width;
    o->line = s->line;
    o->text = s->text;
    std::copy(s->fill_rgb, s->fill_rgb + 3, o->fill_rgb);
    // Left 1 and right 0 mark both rectangles as empty, which scr_union takes as the sign to
    // replace and not to widen.
    o->bounds[0] = o->hit[0] = 1;
    o->bounds[2] = o->hit[2] = 0;
    o->number = s->object_count++;
    // The begin command carries the object's three ids in the pending coordinate fields.
    o->ids[0] = dev->pend.x1;
    o->ids[1] = dev->pend.y1;
    o->ids[2] = dev->pend.x2;
    s->cur_object = o;
}

void scr_object_end(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    sem_draw_object *o = s->cur_object;
    s->cur_object = nullptr;
    if (!o) return;
    // Ownership passes to the objects list, freed at the next collecting page begin or with the
    // device. If highlighting was switched on since the begin, the record is dropped.
    if (s->highlight_mode == 0) s->objects.push_back(o);
    else delete o;
}

// Widens r to take in the given rectangle. An empty r (left beyond right) is overwritten, because
// merging with its placeholder corners would stretch the result towards the origin.
void scr_union(float *r, float l, float t, float rt, float b)
{
    if (r[0] > r[2]) {
        r[0] = l;
        r[1] = t;
        r[2] = rt;
        r[3] = b;
        return;
    }
    r[0] = std::min(r[0], l);
    r[1] = std::min(r[1], t);
    r[2] = std::max(r[2], rt);
    r[3] = std::max(r[3], b);
}

// The page rectangle of a window: the page at 96 pixels per inch.
void scr_window_rect(gr_device *dev)
{
    gr_window_page_start(dev);
    dev->scr_draw_rect[0] = 0;
    dev->scr_draw_rect[1] = 0;
    double page_w = 0, page_h = 0;
    scr_page_size(dev, &page_w, &page_h);
    // Rounded to the nearest pixel: a page of 6 by 4 inches becomes 576 by 384.
    dev->scr_draw_rect[2] = static_cast<int32_t>(std::floor(page_w * SCR_SCREEN_DPI + 0.5));
    dev->scr_draw_rect[3] = static_cast<int32_t>(std::floor(page_h * SCR_SCREEN_DPI + 0.5));
    if (dev->kind == GR_KIND_SEM) {
        // A builder's page keeps its size at the zoom, wherever scrolling
        // has put it in the window.
        const double z = (dev->sem.zoom > 0 ? dev->sem.zoom : 100) / 100.0;
        const int32_t *o = dev->sem.page_origin;
        dev->scr_draw_rect[0] = o[0];
        dev->scr_draw_rect[1] = o[1];
        // The builder scales the graph's own size, not the preferred one: 6 inches at zoom 50 are
        // 288 pixels wide, counted from the scrolled origin. A zoom of 0 or less was taken as 100
        // above.
        dev->scr_draw_rect[2] = o[0] + static_cast<int32_t>(std::floor(dev->st.xsize * SCR_SCREEN_DPI * z + 0.5));
        dev->scr_draw_rect[3] = o[1] + static_cast<int32_t>(std::floor(dev->st.ysize * SCR_SCREEN_DPI * z + 0.5));
        return;
    }
    const scr_device *s = dev->scr;
    // The window's size replaces the one at 96 pixels per inch only when both sides are known. The
    // pixel mapping reads this rectangle, so the graph is stretched to fill it.
    if (s && s->view_w > 0 && s->view_h > 0) {
        dev->scr_draw_rect[2] = s->view_w;
        dev->scr_draw_rect[3] = s->view_h;
    }
}

// Makes the back buffer match the page, or a builder's window. It must run after the draw
// rectangle is set, as it takes the right and bottom edges for the size.
void scr_backbuffer_fit(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    int w = std::max(1, dev->scr_draw_rect[2]), h = std::max(1, dev->scr_draw_rect[3]);
    // A builder's buffer is its window's client area, around the page.
    if (dev->kind == GR_KIND_SEM && s->view_w > 0 && s->view_h > 0) {
        w = s->view_w;
        h = s->view_h;
    }
    cairo_surface_t *bb = static_cast<cairo_surface_t *>(s->backbuffer);
    // A buffer of the right size is kept, so replays do not allocate and the surface pointer stays
    // valid.
    if (bb && cairo_image_surface_get_width(bb) == w && cairo_image_surface_get_height(bb) == h) return;
    if (bb) cairo_surface_destroy(bb);
    bb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo returns an error surface, not null, when it cannot allocate. Storing null instead lets
    // scr_page_begin see that there is nothing to draw on.
    if (cairo_surface_status(bb) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(bb);
        bb = nullptr;
    }
    s->backbuffer = bb;
}

}  // namespace

void scr_window_faces(std::string faces[SCR_FACES])
{
    const gr_font_faces &f = gr_screen_prefs.faces;
    // The order is that of SCR_DEFAULT_FACES and of the face indexes that other code uses, with
    // the default face at 0.
    const std::string *named[SCR_FACES] = {&f.fontface, &f.fontfacesans, &f.fontfaceserif, &f.fontfacemono,
                                           &f.fontfacesymbol};
    for (int i = 0; i < SCR_FACES; ++i) faces[i] = named[i]->empty() ? SCR_DEFAULT_FACES[i] : *named[i];
}

void scr_settings_init(scr_device *s)
{
    int scheme;
    scr_output_settings &o = s->out;
    // A bitmap export takes the print settings too, and this test comes first, so the metafile set
    // applies only when neither flag is on.
    if (s->printing || s->capturing) {
        const gr_page_settings &p = gr_print_prefs;
        scheme = p.scheme;
        o.xsize = p.xsize;
        o.ysize = p.ysize;
        o.usegphsize = p.usegphsize;
        o.lmargin = p.lmargin;
        o.tmargin = p.tmargin;
        o.mag = p.mag;
        o.xmag = p.xmag;
        o.ymag = p.ymag;
        o.logo = p.prlogo;
        // Jobs draw legacy pens at the scheme's thickness; in a window the preference decides, and
        // scr_apply_pen falls back to one pixel when it is off.
        s->thick_lines = 1;
        s->builtin_font = p.korvafonts;
    } else if (s->to_metafile) {
        const gr_wmf_settings &w = gr_wmf_prefs;
        scheme = w.scheme;
        o.xsize = w.xsize;
        o.ysize = w.ysize;
        o.usegphsize = w.usegphsize;
        o.lmargin = o.tmargin = 0;
        o.mag = w.mag;
        o.xmag = w.xmag;
        o.ymag = w.ymag;
        o.logo = 0;
        s->thick_lines = 1;
        s->builtin_font = w.korvafonts;
    } else {
        const gr_screen_settings &g = gr_screen_prefs;
        scheme = g.scheme;
        o.xsize = g.xsize;
        o.ysize = g.ysize;
        o.usegphsize = g.usegphsize;
        o.lmargin = o.tmargin = 0;
        o.mag = o.xmag = o.ymag = 100;
        o.logo = 0;
        s->thick_lines = g.dithick;
        s->builtin_font = g.korvafonts;
    }
    // The printer and metafile sets name no faces of their own: every
    // target draws with the faces of the graph window's preferences.
    scr_window_faces(s->faces);
    if (scheme < 0 || scheme >= GR_SCHEMES) scheme = 0;
    const gr_scheme &sc = gr_schemes[scheme];
    gr_scheme_pens(sc, o.pens, &o.symmag_all, o.symmag);
    // Must come last, as it copies the margins, magnifications, logo and marker sizes out of the
    // settings just filled.
    scr_output_apply(s);
}

void scr_output_apply(scr_device *s)
{
    const scr_output_settings &o = s->out;
    s->margin[0] = o.lmargin;
    s->margin[1] = o.tmargin;
    s->magnify[0] = o.mag;
    s->magnify[1] = o.xmag;
    s->magnify[2] = o.ymag;
    s->print_logo = o.logo;
    // The marker codes 1 to 7 are O S T o d p x.
    const int kind[7] = {0, 2, 3, 1, 4, 5, 6};
    // The settings list the markers as O o S T d p x, so the order changes here: slot 1 (S) takes
    // entry 2, and slot 3 (o) takes entry 1.
    for (int i = 0; i < 7; ++i) s->symmag[i] = o.symmag[kind[i]];
}

// Frees just the diagram records. The library objects and cairo surfaces are released by
// scr_device_free, which must therefore be the way a state is disposed of.
scr_device::~scr_device()
{
    for (sem_draw_object *o : objects) delete o;
    delete cur_object;
}

scr_device *scr_get(gr_device *dev)
{
    if (!dev->scr) {
        dev->scr = new scr_device();
        // No job flag is set on a new state, so this loads the window's settings. A job that sets
        // its flags later has to call scr_settings_init again to get its own.
        scr_settings_init(dev->scr);
        dev->scr->renderer = set_shared.graph_renderer;
    }
    return dev->scr;
}

void scr_device_free(gr_device *dev)
{
    if (!dev || !dev->scr) return;
    // Comes first: it flushes queued markers and ends an open draw, which may still use the
    // surfaces destroyed below. It also calls scr_get, which would build a new state if dev->scr
    // were already null.
    gr_d2d_release_all(dev);
    scr_device *s = dev->scr;
    if (s->backbuffer) cairo_surface_destroy(static_cast<cairo_surface_t *>(s->backbuffer));
    if (s->print_surface) cairo_surface_destroy(static_cast<cairo_surface_t *>(s->print_surface));
    delete s;
    dev->scr = nullptr;
}

// The device keeps ownership, and scr_backbuffer_fit destroys the surface when the size changes,
// so callers should not hold the pointer across pages.
void *scr_backbuffer(gr_device *dev) { return dev && dev->scr ? dev->scr->backbuffer : nullptr; }

void gr_d2d_release_brushes(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    // Queued markers still need these brushes, so they are drawn before the release.
    scr_markers_flush(dev);
    void **b[] = {&s->bg_brush, &s->fill_brush, &s->pattern_brush, &s->line_brush, &s->text_brush};
    for (void **p : b) {
        d2d_safe_release(*p);
        *p = nullptr;
    }
}

int gr_d2d_recreate(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    // Flushed while the old target still exists. The brushes were made from that target, so they
    // go before it.
    scr_markers_flush(dev);
    gr_d2d_release_brushes(dev);
    d2d_safe_release(s->target);
    s->target = nullptr;
    // The factories and the stroke style outlive a target and are made only when missing. A
    // failure part way leaves what was made in the state, where the next call or
    // gr_d2d_release_all releases it.
    if (!s->factory && d2d_createfactory(&s->factory) < 0) return 1;
    if (!s->wfactory && d2d_create_writefactory(&s->wfactory) < 0) return 1;
    if (!s->stroke_style && d2d_create_stroke_style(s->factory, 2, 2, 10, &s->stroke_style) < 0) return 1;
    if (d2d_create_rendertarget(s->factory, &s->target) < 0) return 1;
    // The brushes start from the colours kept in the state, so a new target carries on with the
    // attributes in force. The pattern brush stays null until scr_apply_brush makes one.
    if (d2d_create_brush(s->target, s->text.r, s->text.g, s->text.b, s->text.opacity / 100.0f, &s->text_brush) < 0)
        return 1;
    if (d2d_create_brush(s->target, s->line.r, s->line.g, s->line.b, s->line.opacity / 100.0f, &s->line_brush) < 0)
        return 1;
    if (d2d_create_brush(s->target, s->solid_rgb[0], s->solid_rgb[1], s->solid_rgb[2], s->fill_opacity / 100.0f,
                         &s->fill_brush) < 0)
        return 1;
    if (d2d_create_brush(s->target, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2], s->bg_opacity / 100.0f,
                         &s->bg_brush) < 0)
        return 1;
    return 0;
}

void gr_d2d_release_all(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    scr_markers_flush(dev);
    if (s->sink) d2d_safe_release(s->sink);
    if (s->path) d2d_safe_release(s->path);
    s->sink = s->path = nullptr;
    d2d_safe_release(s->text_format);
    d2d_safe_release(s->stroke_style);
    s->text_format = s->stroke_style = nullptr;
    gr_d2d_release_brushes(dev);
    // An open draw is ended while its target is still there; the factories go last, after the
    // objects made from them.
    if (s->drawing) d2d_enddraw(s->target);
    s->drawing = 0;
    d2d_safe_release(s->target);
    d2d_safe_release(s->wfactory);
    d2d_safe_release(s->factory);
    s->target = s->wfactory = s->factory = nullptr;
}

void scr_page_size(const gr_device *dev, double *width, double *height)
{
    *width = dev->st.xsize;
    *height = dev->st.ysize;
    const scr_device *s = dev->scr;
    // A print job or a picture draws with its own output settings; a window
    // with the graph window's preferences as they stand now, as its legacy
    // pens do.
    const bool job = s && (s->printing || s->to_metafile || s->capturing);
    const uint8_t own = job ? s->out.usegphsize : gr_screen_prefs.usegphsize;
    const double w = job ? s->out.xsize : gr_screen_prefs.xsize, h = job ? s->out.ysize : gr_screen_prefs.ysize;
    // The preferred size counts only when the graph's own size is not asked for, and then for
    // legacy pens or any print. A bitmap export without legacy pens keeps the graph's size.
    const bool applies = dev->st.usepens || (s && s->printing);
    if (own || !applies) return;
    // Written as a negated test so that NaN is refused along with zero and negative sizes; the
    // graph's own size then stands.
    if (!(w > 0) || !(h > 0)) return;
    *width = w;
    *height = h;
}

float scr_px(const gr_device *dev, double x)
{
    const int32_t *r = dev->scr_draw_rect;
    const float w = static_cast<float>(r[2] - r[0]);
    // Maps to pixel centres: on a rectangle from 0 to 576, x = 0 gives 0.5 and x = x_extent gives
    // (575 * 2 + 1) / 2 = 575.5.
    return static_cast<float>(r[0]) +
           ((w - 1) * 2 * static_cast<float>(x) / static_cast<float>(dev->st.x_extent) + 1) * 0.5f;
}

float scr_py(const gr_device *dev, double y)
{
    const int32_t *r = dev->scr_draw_rect;
    const float h = static_cast<float>(r[3] - r[1]);
    // Device y grows upwards and pixel rows downwards, so the offset is taken from the bottom: at
    // a height of 384, y = 0 gives 383.5 and y = y_extent gives 0.5.
    return static_cast<float>(r[3]) -
           ((h - 1) * 2 * static_cast<float>(y) / static_cast<float>(dev->st.y_extent) + 1) * 0.5f;
}

float scr_pixel_size(const gr_device *dev, double s)
{
    const int32_t *r = dev->scr_draw_rect;
    const float w = static_cast<float>(r[2] - r[0]);
    // Lengths use the horizontal scale in both directions, so round shapes stay round. The half
    // pixel is added here too: a length of 0 gives 0.5.
    return ((w - 1) * 2 * static_cast<float>(s) / static_cast<float>(dev->st.x_extent) + 1) * 0.5f;
}

float scr_stroke_width(const scr_device *s)
{
    if (s->pen_width == 0) return 0;
    return static_cast<float>(std::max(s->pen_width, 0.2));
}

void scr_object_extend(gr_device *dev, float x1, float y1, float x2, float y2, bool first)
{
    scr_device *s = scr_get(dev);
    sem_draw_object *o = s->cur_object;
    if (!o) return;
    const float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    scr_union(o->bounds, l, t, r, b);
    // The hit area is the bounds widened by the pen, by one pixel at least, so thin lines can
    // still be picked: a 0.5-pixel line from 10 to 20 is hit from 9 to 21.
    const float grow = static_cast<float>(std::max(s->pen_width, 1.0));
    scr_union(o->hit, l - grow, t - grow, r + grow, b + grow);
    if (first && !o->first_set) {
        o->first[0] = static_cast<int32_t>(x1);
        o->first[1] = static_cast<int32_t>(y1);
        o->first[2] = static_cast<int32_t>(x2);
        o->first[3] = static_cast<int32_t>(y2);
        o->first_set = 1;
    }
}

void scr_page_begin(gr_device *dev, int bg_opacity)
{
    scr_device *s = scr_get(dev);
    // Markers of the previous page belong on its surface, so they are drawn before the rectangle,
    // the buffer or the target changes.
    scr_markers_flush(dev);
    gr_state &st = dev->st;
    scr_page_size(dev, &s->page_w, &s->page_h);
    s->object_count = 0;
    delete s->cur_object;
    s->cur_object = nullptr;
    // A replay of a builder's diagram collects its objects afresh.
    if (dev->kind == GR_KIND_SEM && !s->printing && !s->capturing && !s->to_metafile && s->highlight_mode == 0) {
        // The old records are dropped only when this replay will collect new ones; a print or
        // export leaves the window's list usable for hit-testing.
        for (sem_draw_object *o : s->objects) delete o;
        s->objects.clear();
    }
    if (s->printing) {
        double page_w = 0, page_h = 0;
        // Cairo accepts a new PDF page size only before anything is drawn on that page, so the
        // size is set here, ahead of the background.
        scr_print_page_rect(dev, dev->scr_draw_rect, &page_w, &page_h);
        if (s->print_surface)
            cairo_pdf_surface_set_size(static_cast<cairo_surface_t *>(s->print_surface), page_w, page_h);
    } else if (s->capturing) {
        dev->page_done = 0;
        dev->scr_draw_rect[0] = dev->scr_draw_rect[1] = 0;
        dev->scr_draw_rect[2] = s->capture_w;
        dev->scr_draw_rect[3] = s->capture_h;
        scr_backbuffer_fit(dev);
    } else {
        scr_window_rect(dev);
        scr_backbuffer_fit(dev);
    }
    s->bg_rgb[0] = st.bg_red;
    s->bg_rgb[1] = st.bg_green;
    s->bg_rgb[2] = st.bg_blue;
    // Under legacy pens a printed page or a bitmap export takes pen 0, the
    // background of the job's pens.
    if ((s->printing || s->capturing) && st.usepens)
        for (int i = 0; i < 3; ++i) s->bg_rgb[i] = s->out.pens[0][i];
    // The background goes through the same colour mode as the attributes, so fills in the
    // background colour match the page.
    if (const int mode = scr_colour_mode(s); mode >= 0)
        gr_color_for_mode(dev, &s->bg_rgb[0], &s->bg_rgb[1], &s->bg_rgb[2], mode);
    s->bg_opacity = bg_opacity;
    s->pen_width = (dev->scr_draw_rect[2] - dev->scr_draw_rect[0] - 1) * st.line.linewidth /
                   std::max(1, st.x_extent);
    // A page may begin while the last draw is still open; it is ended before the target is bound
    // to another surface.
    if (s->drawing) {
        d2d_enddraw(s->target);
        s->drawing = 0;
    }
    if (!s->target && gr_d2d_recreate(dev)) return;
    d2d_set_brush_rgba(s->bg_brush, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2], s->bg_opacity / 100.0f);
    void *surface = s->printing ? s->print_surface : s->backbuffer;
    // With no surface the drawing flag stays 0, so scr_page_end will not end a draw that never
    // began.
    if (!surface) return;
    const int32_t *dr = dev->scr_draw_rect;
    // The page background: opaque for a page begin, at the recorded
    // opacity over an empty page for a page begin with opacity.
    const float opacity = dev->pend.op == GR_OP_PAGE_OPACITY && bg_opacity < 100 ? bg_opacity / 100.0f : 1.0f;
    if (s->printing) {
        // The printed page is bound whole, since the pixel mapping already
        // places the graph at the margins; the margins stay paper.
        d2d_rect_i r{0, 0, dr[2], dr[3]};
        d2d_bind_dc(s->target, surface, &r);
        d2d_begindraw(s->target);
        s->drawing = 1;
        d2d_clear(s->target, 255, 255, 255, 0.0f);
        // The background brush takes the page's opacity for this one rectangle and gets the
        // recorded opacity back right after.
        d2d_set_brush_rgba(s->bg_brush, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2], opacity);
        d2d_rectangle(s->target, static_cast<float>(dr[0]), static_cast<float>(dr[1]), static_cast<float>(dr[2]),
                      static_cast<float>(dr[3]), 1, 0, 0.0f, s->bg_brush, nullptr);
        d2d_set_brush_rgba(s->bg_brush, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2], s->bg_opacity / 100.0f);
    } else if (dev->kind == GR_KIND_SEM && !s->capturing) {
        // The builder draws in client pixels (the page rectangle already
        // holds the scroll offset); its window paints the workspace, page
        // and grid under the diagram.
        d2d_rect_i r{0, 0, dr[2], dr[3]};
        d2d_bind_dc(s->target, surface, &r);
        d2d_begindraw(s->target);
        s->drawing = 1;
        d2d_clear(s->target, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2], opacity);
        if (sem_host.draw_background) {
            // The host writes straight into the image's memory. The draw is ended and cairo
            // flushed first, so pending output is in the pixels, and the surface is marked dirty
            // afterwards so cairo does not use stale contents.
            d2d_enddraw(s->target);
            auto *img = static_cast<cairo_surface_t *>(surface);
            cairo_surface_flush(img);
            sem_host.draw_background(dev, cairo_image_surface_get_data(img), cairo_image_surface_get_width(img),
                                     cairo_image_surface_get_height(img), cairo_image_surface_get_stride(img));
            cairo_surface_mark_dirty(img);
            d2d_begindraw(s->target);
        }
        // Every layout of the page shows the zoom it was laid out at.
        if (dev->sem.zoom > 0) semgui_zoom_label(dev, dev->sem.zoom);
    } else {
        d2d_rect_i r{dr[0], dr[1], dr[2], dr[3]};
        d2d_bind_dc(s->target, surface, &r);
        d2d_begindraw(s->target);
        s->drawing = 1;
        d2d_clear(s->target, s->bg_rgb[0], s->bg_rgb[1], s->bg_rgb[2], opacity);
    }
    // Mode 0 is antialiasing on, as the antialias callback below shows; a page starts with it
    // until a command changes it.
    d2d_set_antialias_mode(s->target, 0);
}

void scr_page_end(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    // Flushed before the logo, so that no queued marker lands on top of it.
    scr_markers_flush(dev);
    if (set_shared.graphics && s->printing && s->print_logo && s->logo_allowed) scr_print_logo(dev);
    dev->page_done = 1;
    if (s->drawing) {
        s->drawing = 0;
        // A failed end of draw is answered with a new target, ready for the next page. If that
        // cannot be made either, the renderer is switched off.
        if (d2d_enddraw(s->target) != 0 && gr_d2d_recreate(dev) != 0) s->renderer = 0;
    }
}

void scr_print_logo(gr_device *dev)
{
    scr_device *s = scr_get(dev);
    const scr_colour saved_line = s->line;
    const double saved_width = s->pen_width;
    // The logo is black, or white in an inverted scheme, before the print colour mode. Automatic
    // mode then turns that white to 255 - 255 = 0.
    const int32_t grey = dev->st.naturally_white == 2 ? 255 : 0;
    int32_t r = grey, g = grey, b = grey;
    gr_color_for_mode(dev, &r, &g, &b, perm_settings.printcolor);
    s->line = scr_colour{r, g, b, 100};
    s->pen_width = 1;
    d2d_set_brush_rgba(s->line_brush, r, g, b, 1.0f);
    const int32_t saved_dash0 = s->dash[0];
    s->dash[0] = 0;
    const stroke_text_state saved_text = stroke_text;
    // The size follows the page height: on a 4-inch page it is 4 * 0.0192 * 72, about 5.5 points.
    gr_text_size_device(dev, dev->st.ysize * 0.0192 * 72, 0, 0, 3);
    stroke_text.width_factor = 1.125;
    int32_t *rect = dev->scr_draw_rect;
    const int32_t top = rect[1], bottom = rect[3];
    // The drawing rectangle moves down by one page height, from 0..384 to 384..768 for example. A
    // y slightly above y_extent then lands just inside the real page's bottom edge.
    rect[1] = bottom;
    rect[3] = 2 * bottom - top;
    const int32_t X = dev->st.x_extent, Y = dev->st.y_extent;
    // These are 1.041 and 1.013 of the height and 0.99 of the width, rounded in integers: a
    // y_extent of 4000 gives e = 4164 and g2 = 4052.
    const int32_t e = (Y * 2082 / 1000 + 1) / 2, g2 = (Y * 2026 / 1000 + 1) / 2, f = (X * 198 / 100 + 1) / 2;
    const char logo[] = {'\x7f', '\x80', '\x81', '\x80', '\x81', '\x82'};
    const int32_t l = stroke_text_width(dev, logo, 6);
    // One rule runs just below e and one just under the text's base: with e = 4164 and g2 = 4052
    // they lie at 4151 and 4046. Both span the text's width l and end at f.
    const int32_t y1 = e - ((e - g2) * 24 / 100 + 1) / 2, y2 = g2 - ((e - g2) * 10 / 100 + 1) / 2;
    scr_line(dev, f - l, y1, f, y1, false);
    scr_line(dev, f, y2, f - l, y2, false);
    gr_text_aligned(dev, f - l, g2, 6, logo, dev, scr_device_entry);
    // The true rectangle has to be back before anything else is drawn, as the pixel mapping reads
    // it on each call.
    rect[1] = top;
    rect[3] = bottom;
    stroke_text = saved_text;
    stroke_text.width_factor = 0.5087719298245614;
    s->dash[0] = saved_dash0;
    s->line = saved_line;
    s->pen_width = saved_width;
    // The brush is recoloured along with s->line; lines drawn before the next pen commit would
    // otherwise keep the logo's colour.
    d2d_set_brush_rgba(s->line_brush, s->line.r, s->line.g, s->line.b, s->line.opacity / 100.0f);
}

namespace {

// Drawing on the screen. The serset line and the weighted markers leave
// current the serset they drew from.
const gr_device_ops scr_ops = {
    .ready = [](void *, gr_device *dev) {
        scr_get(dev);
        return true;
    },
    .begin = [](void *, gr_device *dev) { scr_get(dev)->paint_done = 0; },
    .end = [](void *, gr_device *dev) {
        scr_device *s = scr_get(dev);
        // paint_done lets a page be ended once: begin clears it, while close ends the page and
        // sets it, so an end that follows close does not print the logo again.
        if (!s->paint_done) {
            s->paint_done = 1;
            scr_page_end(dev);
        }
        // A drawing made outside the window's own renders is shown now.
        if (dev->replaying == 0 && !s->printing && !s->to_metafile && !s->capturing) gr_blit_window(dev);
    },
    .page = [](void *, gr_device *dev, int bg_opacity) { scr_page_begin(dev, bg_opacity); },
    .close = [](void *, gr_device *dev) {
        scr_page_end(dev);
        scr_get(dev)->paint_done = 1;
    },
    .pen = [](void *, gr_device *dev) { scr_apply_pen(dev); },
    .fill = [](void *, gr_device *dev) { scr_apply_brush(dev); },
    .font = [](void *, gr_device *dev) { scr_apply_font(dev); },
    .antialias = [](void *, gr_device *dev) {
        d2d_set_antialias_mode(scr_get(dev)->target, dev->st.antialias ? 0 : 1);
    },
    .line = [](void *, gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        scr_line(dev, x1, y1, x2, y2, true);
    },
    .lineto = [](void *, gr_device *dev, int32_t x, int32_t y) { scr_lineto(dev, x, y, true); },
    .moveto = [](void *, gr_device *dev, int32_t x, int32_t y) { scr_moveto(dev, x, y, true); },
    .rect = [](void *, gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        scr_rectangle(dev, x1, y1, x2, y2);
    },
    .oval = [](void *, gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        scr_oval(dev, x1, y1, x2, y2);
    },
    .marker = [](void *, gr_device *dev, int32_t x, int32_t y, int32_t size, int32_t angle, int symbol) {
        // scr_marker takes y before x, so the two are swapped here.
        scr_marker(dev, y, x, size, angle, symbol);
    },
    .text = [](void *, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        scr_text_simple(dev, x, y, len, text);
    },
    .kmcl_text = [](void *, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        scr_text(dev, x, y, len, text);
    },
    .pie = [](void *, gr_device *dev, int32_t x, int32_t y, int32_t r, double a1, double a2) {
        scr_pie(dev, x, y, r, a1, a2);
    },
    .poly_begin = [](void *, gr_device *dev) { scr_poly_begin(dev); },
    .poly_end = [](void *, gr_device *dev) { scr_fill_path(dev); },
    .path_begin = [](void *, gr_device *dev) { scr_path_begin(dev); },
    .path_end = [](void *, gr_device *dev) { scr_path_end(dev); },
    .bezier = [](void *, gr_device *dev, const int32_t pts[8]) { scr_bezier(dev, pts); },
    .curveto = [](void *, gr_device *dev, const int32_t p[8]) { scr_curveto(dev, p[2], p[3], p[4], p[5], p[6], p[7]); },
    .sleep = [](void *, gr_device *dev, int32_t ms) {
        if (ms <= 0) return;
        // A desktop window shows what is drawn so far and keeps serving its
        // events while the drawing waits, a tenth of a second at a time; the
        // terminal host waits as the sleep command does. Break ends either.
        if (gr_host.pump && dev->win_view) {
            gr_blit_window(dev);
            // A wait of 250 ms is served as 100, 100 and 50, and the break flag is looked at
            // before each part.
            for (int32_t left = ms; left > 0 && !interp.break_flag; left -= 100) gr_host.pump(std::min(left, 100));
        } else {
            host_sleep(static_cast<uint32_t>(ms));
        }
    },
    .update = [](void *, gr_device *dev) { gr_blit_window(dev); },
    .object_begin = [](void *, gr_device *dev) { scr_object_begin(dev); },
    .object_end = [](void *, gr_device *dev) { scr_object_end(dev); },
    .pointcloud = [](void *, gr_device *dev, int s, int xv, int yv, const int32_t box[4]) {
        scr_pointcloud(dev, s, xv, yv, box);
    },
    .scatter = [](void *, gr_device *dev, int s, int xv, int yv) { scr_serset_scatter(dev, s, xv, yv); },
    .scatter_weighted = [](void *, gr_device *dev, int s, int xv, int yv, int wv, double scale) {
        scr_serset_weighted(dev, s, xv, yv, wv, scale);
    },
    .scatter_line = [](void *, gr_device *dev, int s, int xv, int yv) { scr_serset_line(dev, s, xv, yv); },
    .values = [](void *, gr_device *dev, int s, int xv, int yv, int zv, const char *fmt, bool kmcl) {
        scr_serset_values(dev, s, xv, yv, zv, fmt, kmcl);
    },
    .labels = [](void *, gr_device *dev, int s, int xv, int yv, int zv, int64_t handle, bool kmcl) {
        scr_serset_labels(dev, s, xv, yv, zv, handle, kmcl);
    },
    // A live drawing shows its progress in the window now and then (a
    // window's own render does that from its replay loop).
    .after = [](void *, gr_device *dev) {
        if (dev->replaying == 0) gr_poll_redraw(dev);
    },
    .lines_keep_serset = false,
};

// With graphics off: only the page bookkeeping (the page size was taken
// by the state).
const gr_device_ops scr_pages_ops = {
    .ready = [](void *, gr_device *dev) {
        scr_get(dev);
        return true;
    },
    .begin = nullptr,
    .end = [](void *, gr_device *dev) {
        scr_device *s = scr_get(dev);
        // The same once-per-page rule as in the drawing table, but ending a page just marks it
        // done. With no begin callback, the flag is cleared by page.
        if (!s->paint_done) {
            s->paint_done = 1;
            dev->page_done = 1;
        }
    },
    .page = [](void *, gr_device *dev, int) {
        gr_window_page_start(dev);
        scr_get(dev)->paint_done = 0;
    },
    .close = [](void *, gr_device *dev) {
        dev->page_done = 1;
        scr_get(dev)->paint_done = 1;
    },
};

// The commands that draw markers through scr_marker: the markers they
// queue are drawn before any other command runs.
bool scr_marker_command(int code)
{
    // A command listed here must draw through the marker queue alone: anything it drew at once
    // would end up under markers queued earlier.
    return code == GR_OP_POINT || code == GR_OP_POINT_HERE || code == GR_OP_POINT_SIZED ||
           code == GR_OP_POINTCLOUD || code == GR_OP_SERSET_SCATTER || code == GR_OP_SERSET_WEIGHTED;
}

}  // namespace

bool scr_device_entry(void *ctx, gr_device *dev, int code)
{
    // Commands that change attributes flush too, because a queued marker holds its place, size,
    // angle and symbol but not its colours. Without a screen state nothing can be queued.
    if (dev && dev->scr && !scr_marker_command(code)) scr_markers_flush(dev);
    // The table is chosen at each call, so switching graphics on or off takes effect with the next
    // command.
    return gr_device_call(set_shared.graphics ? scr_ops : scr_pages_ops, ctx, dev, code);
}

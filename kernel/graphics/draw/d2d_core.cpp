// The drawing library: objects, factories, the render target, drawing and
// transforms.
#include <algorithm>
#include <cmath>

#include "kernel/graphics/draw/d2d_lib.h"
#include "kernel/graphics/draw/d2d_objects.h"

// Manages the library's reference-counted objects and the drawing session of a render target. A
// target is bound to a surface and rectangle by d2d_bind_dc, opened by d2d_begindraw, which
// creates the Cairo context, and closed by d2d_enddraw, which destroys it; d2d_cr gives null
// outside that pair. The user transform lives in the target and is combined with the rectangle's
// corner whenever it is applied. Other calls give access to the raw pixels, or make a second
// target over the same pixels limited to a band of rows.
int nkrd2dlib = 0;

int fnkrd2dlib() { return 42; }

// The null checks matter: d2d_create_writefactory deletes a half-built factory when the font map
// or context could not be made.
d2d_write_factory::~d2d_write_factory()
{
    if (context) g_object_unref(context);
    if (fontmap) g_object_unref(fontmap);
}

// Also covers a target released between begindraw and enddraw, whose context still exists.
d2d_target::~d2d_target()
{
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
}

d2d_brush::~d2d_brush()
{
    if (pattern) cairo_pattern_destroy(pattern);
}

d2d_text_format::~d2d_text_format()
{
    if (desc) pango_font_description_free(desc);
    if (context) g_object_unref(context);
}

d2d_text_layout_obj::~d2d_text_layout_obj()
{
    if (layout) g_object_unref(layout);
}

// Gives back the reference that d2d_path_begin took on the path.
d2d_sink::~d2d_sink()
{
    if (path) d2d_safe_release(path);
}

// Drops one reference and returns how many remain: 2 becomes 1 and the object stays, 1 becomes 0
// and it is deleted. The void pointers handed out point to derived types but are read here as
// d2d_object, so that base must stay at the start of each object.
int32_t d2d_safe_release(void *object)
{
    if (!object) return 0;
    d2d_object *o = static_cast<d2d_object *>(object);
    const int left = --o->refs;
    if (left <= 0) {
        delete o;
        return 0;
    }
    return left;
}

int32_t d2d_createfactory(void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = new d2d_factory();
    return 0;
}

int32_t d2d_create_writefactory(void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    auto *wf = new d2d_write_factory();
    wf->fontmap = pango_cairo_font_map_new();
    wf->context = wf->fontmap ? pango_font_map_create_context(wf->fontmap) : nullptr;
    if (!wf->context) {
        delete wf;
        return D2D_E_FAIL;
    }
    // Outlines without hinting, so that measured and drawn text agree at
    // every position and angle.
    cairo_font_options_t *fo = cairo_font_options_create();
    // Hinting would snap glyph shapes and advances to the pixel grid, making text widths depend on
    // size and rotation.
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(wf->context, fo);
    cairo_font_options_destroy(fo);
    // At 96 dots per inch a font of 12 points is 12 * 96 / 72 = 16 units high.
    pango_cairo_context_set_resolution(wf->context, 96);
    PangoFontFamily **fams = nullptr;
    int n = 0;
    pango_font_map_list_families(wf->fontmap, &fams, &n);
    for (int i = 0; i < n; ++i) {
        std::string name = pango_font_family_get_name(fams[i]);
        // Names are stored in lower case, converted byte by byte. The cast to unsigned char is
        // needed because std::tolower is undefined for negative values, which bytes of non-ASCII
        // names can be.
        for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        wf->families.push_back(name);
    }
    // Only the array is ours to free; the families in it belong to the font map.
    g_free(fams);
    *out = wf;
    return 0;
}

int32_t d2d_create_rendertarget(void *factory, void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    if (!factory) return D2D_E_POINTER;
    *out = new d2d_target();
    return 0;
}

// Takes its own reference to the surface, so the caller may drop theirs. A null surface unbinds
// the target, and d2d_begindraw then does nothing. The rectangle holds edges in surface pixels,
// not a width and height.
int32_t d2d_bind_dc(void *target, void *surface, const d2d_rect_i *rect)
{
    if (!target || !rect) return D2D_E_POINTER;
    d2d_target *t = static_cast<d2d_target *>(target);
    if (t->surface) cairo_surface_destroy(t->surface);
    t->surface = surface ? cairo_surface_reference(static_cast<cairo_surface_t *>(surface)) : nullptr;
    t->rect[0] = rect->left;
    t->rect[1] = rect->top;
    t->rect[2] = rect->right;
    t->rect[3] = rect->bottom;
    return 0;
}

namespace {

// Puts the user transform first and the shift to the bound corner second. With the rectangle at
// (100, 50) and no user transform, the point (10, 5) lands on pixel (110, 55). Without an open
// context nothing happens here; the stored transform is picked up by the next d2d_begindraw.
void d2d_apply_matrix(d2d_target *t)
{
    if (!t->cr) return;
    cairo_matrix_t base, m;
    cairo_matrix_init_translate(&base, t->rect[0], t->rect[1]);
    cairo_matrix_multiply(&m, &t->user, &base);
    cairo_set_matrix(t->cr, &m);
}

}  // namespace

void d2d_begindraw(void *target)
{
    if (!target) return;
    d2d_target *t = static_cast<d2d_target *>(target);
    // A second begin during a draw is ignored, so the open context and its state survive.
    if (t->cr || !t->surface) return;
    t->cr = cairo_create(t->surface);
    // The clip is set while the matrix is still the identity, because the rectangle is in surface
    // pixels. Applying the matrix first would shift it twice.
    cairo_rectangle(t->cr, t->rect[0], t->rect[1], t->rect[2] - t->rect[0], t->rect[3] - t->rect[1]);
    cairo_clip(t->cr);
    cairo_set_antialias(t->cr, t->antialias == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(t->cr, CAIRO_FILL_RULE_WINDING);
    d2d_apply_matrix(t);
}

int32_t d2d_enddraw(void *target)
{
    if (!target) return D2D_E_POINTER;
    d2d_target *t = static_cast<d2d_target *>(target);
    if (!t->cr) return 0;
    // A Cairo context keeps its first error, so one failed call anywhere in the draw shows up
    // here. The status has to be read before the context is destroyed.
    const cairo_status_t st = cairo_status(t->cr);
    cairo_destroy(t->cr);
    t->cr = nullptr;
    cairo_surface_flush(t->surface);
    return st == CAIRO_STATUS_SUCCESS ? 0 : D2D_E_FAIL;
}

// The mode outlasts the draw: it is stored for later begins and also applied at once to an open
// context. Only 1 turns smoothing off.
void d2d_set_antialias_mode(void *target, int32_t mode)
{
    if (!target) return;
    d2d_target *t = static_cast<d2d_target *>(target);
    t->antialias = mode;
    if (t->cr) cairo_set_antialias(t->cr, mode == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

int32_t d2d_get_antialias_mode(void *target, int32_t *out)
{
    if (!target) return D2D_E_POINTER;
    if (out) *out = static_cast<d2d_target *>(target)->antialias;
    return 0;
}

void d2d_set_transform_translate_rotate(void *target, float x, float y, float angle)
{
    if (!target) return;
    d2d_target *t = static_cast<d2d_target *>(target);
    // A rotation of angle degrees about (x, y): clockwise on the screen for
    // a positive angle, as y grows downward.
    const double a = static_cast<double>(angle) * 3.1415927f / 180.0;
    // Cairo applies these steps to a point in reverse: move the centre to the origin, rotate, move
    // back. For 90 degrees about (10, 10), the point (20, 10) goes to (10, 20). The result
    // replaces any earlier transform instead of adding to it.
    cairo_matrix_init_translate(&t->user, x, y);
    cairo_matrix_rotate(&t->user, a);
    cairo_matrix_translate(&t->user, -x, -y);
    // Leaves exact ones and zeros, which d2d_pixel_canvas compares without any tolerance.
    if (angle == 0) cairo_matrix_init_identity(&t->user);
    d2d_apply_matrix(t);
}

void d2d_set_transform_identity(void *target)
{
    if (!target) return;
    d2d_target *t = static_cast<d2d_target *>(target);
    cairo_matrix_init_identity(&t->user);
    d2d_apply_matrix(t);
}

void d2d_clear(void *target, int32_t red, int32_t green, int32_t blue, float opacity)
{
    cairo_t *cr = d2d_cr(target);
    if (!cr) return;
    cairo_save(cr);
    // Replaces the pixels, alpha included, where the usual operator would blend a translucent
    // colour over them. The paint still stays within the clip, and the restore brings back the
    // former operator and source.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, red / 255.0, green / 255.0, blue / 255.0, opacity);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Gives the user transform without the shift to the bound rectangle; a null target gives the
// identity. A point maps as x' = m[0] * x + m[2] * y + m[4] and y' = m[1] * x + m[3] * y + m[5].
void d2d_get_transform(void *target, double m[6])
{
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    const cairo_matrix_t &u = target ? static_cast<d2d_target *>(target)->user : id;
    m[0] = u.xx;
    m[1] = u.yx;
    m[2] = u.xy;
    m[3] = u.yy;
    m[4] = u.x0;
    m[5] = u.y0;
}

// Tells whether user coordinates map to the image's pixels by a whole-pixel shift alone, with
// plain blending and no clip beyond the bound rectangle. The outputs count only when the result is
// true, as rect and shift may already be written when a later test fails.
bool d2d_pixel_canvas(void *target, int32_t rect[4], int32_t shift[2], double *tolerance)
{
    const d2d_target *t = static_cast<const d2d_target *>(target);
    if (!t || !t->cr || !t->surface || cairo_status(t->cr) != CAIRO_STATUS_SUCCESS) return false;
    if (cairo_surface_get_type(t->surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    if (cairo_get_operator(t->cr) != CAIRO_OPERATOR_OVER) return false;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(t->surface, &ox, &oy);
    cairo_surface_get_device_scale(t->surface, &sx, &sy);
    if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return false;
    cairo_matrix_t m;
    cairo_get_matrix(t->cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
    // A fractional shift is refused, and the limit of 1e6 keeps the casts below within int32_t.
    if (m.x0 != std::trunc(m.x0) || m.y0 != std::trunc(m.y0) || std::fabs(m.x0) > 1e6 || std::fabs(m.y0) > 1e6)
        return false;
    shift[0] = static_cast<int32_t>(m.x0);
    shift[1] = static_cast<int32_t>(m.y0);
    // The draw is clipped to the bound rectangle (begindraw), and the
    // surface ends the rest.
    const int32_t w = cairo_image_surface_get_width(t->surface), h = cairo_image_surface_get_height(t->surface);
    rect[0] = std::max(0, t->rect[0]);
    rect[1] = std::max(0, t->rect[1]);
    rect[2] = std::min(w, t->rect[2]);
    rect[3] = std::min(h, t->rect[3]);
    // The clip must be the bound rectangle alone.
    cairo_rectangle_list_t *clip = cairo_copy_clip_rectangle_list(t->cr);
    // Cairo reports the clip in user coordinates, so the shift is added back before comparing. For
    // a target bound at left 100 with no user transform, the clip starts at 0, and 0 + 100
    // matches.
    const bool one = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 &&
                     clip->rectangles[0].x + m.x0 == t->rect[0] && clip->rectangles[0].y + m.y0 == t->rect[1] &&
                     clip->rectangles[0].width == t->rect[2] - t->rect[0] &&
                     clip->rectangles[0].height == t->rect[3] - t->rect[1];
    cairo_rectangle_list_destroy(clip);
    if (!one) return false;
    *tolerance = cairo_get_tolerance(t->cr);
    return rect[0] < rect[2] && rect[1] < rect[3];
}

const uint8_t *d2d_pixel_data(void *target, int32_t *stride)
{
    const d2d_target *t = static_cast<const d2d_target *>(target);
    if (!t || !t->surface || cairo_surface_get_type(t->surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(t->surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    // Pending drawing must reach memory before the pixels are read. A caller that writes to them
    // should then call d2d_pixels_changed.
    cairo_surface_flush(t->surface);
    *stride = cairo_image_surface_get_stride(t->surface);
    return cairo_image_surface_get_data(t->surface);
}

// Makes a second target with its own context over the same pixel memory, restricted to the rows
// from top up to but not including bottom. It needs a draw in progress, whose settings and
// transform it copies once; later changes to either target's settings do not reach the other.
int32_t d2d_create_band_target(void *target, int32_t top, int32_t bottom, void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    const d2d_target *t = static_cast<const d2d_target *>(target);
    if (!t || !t->cr || !t->surface) return D2D_E_POINTER;
    if (cairo_surface_get_type(t->surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(t->surface) != CAIRO_FORMAT_ARGB32 || cairo_status(t->cr) != CAIRO_STATUS_SUCCESS)
        return D2D_E_FAIL;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(t->surface, &ox, &oy);
    cairo_surface_get_device_scale(t->surface, &sx, &sy);
    if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return D2D_E_FAIL;
    cairo_surface_flush(t->surface);
    const int w = cairo_image_surface_get_width(t->surface), h = cairo_image_surface_get_height(t->surface);
    // This surface only borrows the pixels, so the original surface must outlive the band target.
    cairo_surface_t *img = cairo_image_surface_create_for_data(cairo_image_surface_get_data(t->surface),
                                                               CAIRO_FORMAT_ARGB32, w, h,
                                                               cairo_image_surface_get_stride(t->surface));
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return D2D_E_FAIL;
    }
    auto *b = new d2d_target();
    b->surface = img;
    for (int i = 0; i < 4; ++i) b->rect[i] = t->rect[i];
    b->antialias = t->antialias;
    b->user = t->user;
    b->cr = cairo_create(img);
    // The clip as begindraw sets it, then the rows.
    cairo_rectangle(b->cr, b->rect[0], b->rect[1], b->rect[2] - b->rect[0], b->rect[3] - b->rect[1]);
    cairo_clip(b->cr);
    // A second clip intersects the first. With top 40 and bottom 80, only rows 40 to 79 inside the
    // bound rectangle can change.
    cairo_rectangle(b->cr, 0, top, w, bottom - top);
    cairo_clip(b->cr);
    cairo_set_antialias(b->cr, cairo_get_antialias(t->cr));
    cairo_set_fill_rule(b->cr, cairo_get_fill_rule(t->cr));
    cairo_set_tolerance(b->cr, cairo_get_tolerance(t->cr));
    cairo_set_operator(b->cr, cairo_get_operator(t->cr));
    d2d_apply_matrix(b);
    if (cairo_status(b->cr) != CAIRO_STATUS_SUCCESS) {
        // The destructor frees both the context and the wrapping surface.
        delete b;
        return D2D_E_FAIL;
    }
    *out = b;
    return 0;
}

void d2d_pixels_changed(void *target)
{
    d2d_target *t = static_cast<d2d_target *>(target);
    // Cairo must be told of pixels written without it, or it may go on using what it cached.
    if (t && t->surface) cairo_surface_mark_dirty(t->surface);
}

cairo_t *d2d_cr(void *target) { return target ? static_cast<d2d_target *>(target)->cr : nullptr; }

void d2d_use_brush(cairo_t *cr, const d2d_brush *brush)
{
    // Cairo fixes a source to the user space in force at this call, so the hatch starts at the
    // transformed origin and turns with the shapes.
    if (brush->pattern) cairo_set_source(cr, brush->pattern);
    else cairo_set_source_rgba(cr, brush->rgba[0], brush->rgba[1], brush->rgba[2], brush->rgba[3]);
}

// One context, made on first use and kept for the life of the process, for measuring without a
// target. Each call wipes the path and matrix, so a caller must finish with its path before
// anything else asks for the context, and must not destroy it.
cairo_t *d2d_scratch_cr()
{
    static cairo_t *cr = [] {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t *c = cairo_create(s);
        cairo_surface_destroy(s);
        return c;
    }();
    cairo_new_path(cr);
    cairo_identity_matrix(cr);
    return cr;
}

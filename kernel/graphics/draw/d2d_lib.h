#pragma once
// The drawing library: a flat interface of plain functions over Cairo and
// Pango through which the screen device draws. The library keeps no state
// of its own: every object it creates is handed back as an untyped handle
// that belongs to the caller, who releases it with d2d_safe_release.
// Coordinates, widths and sizes are floats in pixels, angles floats in
// degrees, colour components integers 0-255 (not clamped), opacities
// floats 0-1. Functions that can fail return 0 (or another non-negative
// value) on success and a negative code on failure.
#include <cstdint>

// A required handle or pointer is null.
constexpr int32_t D2D_E_POINTER = static_cast<int32_t>(0xC02625E4u);
// A temporary array could not be allocated (internal to d2d_polygon).
constexpr int32_t D2D_E_OUTOFMEMORY = static_cast<int32_t>(0xC02625E7u);
// Cairo or Pango could not make or finish an object.
constexpr int32_t D2D_E_FAIL = static_cast<int32_t>(0x80004005u);

// A font description in the layout of the platform's wide-character font
// record: height (negative: the em size; positive: the cell height),
// weight (400 normal, 700 bold), italic, escapement in tenths of a degree,
// and a face name of at most 31 UTF-16 units with its closing 0.
constexpr int D2D_FACE_UNITS = 32;
struct d2d_logfont {
    int32_t height, width, escapement, orientation, weight;
    uint8_t italic, underline, strikeout, charset, out_precision, clip_precision, quality, pitch_family;
    char16_t face[D2D_FACE_UNITS];
};

struct d2d_point {
    float x, y;
};

struct d2d_rect_i {
    int32_t left, top, right, bottom;
};

// Module exports that nothing uses.
int fnkrd2dlib();
extern int nkrd2dlib;

// --- factories, target, drawing, transforms ---
int32_t d2d_safe_release(void *object);
int32_t d2d_createfactory(void **out);
int32_t d2d_create_writefactory(void **out);
int32_t d2d_create_rendertarget(void *factory, void **out);
// Binds the target to a Cairo surface (cairo_surface_t *) over the integer
// rectangle left, top, right, bottom: target point (0, 0) is the
// rectangle's top left.
int32_t d2d_bind_dc(void *target, void *surface, const d2d_rect_i *rect);
void d2d_begindraw(void *target);
int32_t d2d_enddraw(void *target);
// 0 anti-aliased, 1 aliased.
void d2d_set_antialias_mode(void *target, int32_t mode);
int32_t d2d_get_antialias_mode(void *target, int32_t *out);
void d2d_set_transform_translate_rotate(void *target, float x, float y, float angle);
void d2d_set_transform_identity(void *target);
// Replaces everything within the bound rectangle by the colour at the
// opacity (the page background); nothing outside a draw.
void d2d_clear(void *target, int32_t red, int32_t green, int32_t blue, float opacity);
// The target's transform as (xx, yx, xy, yy, x0, y0).
void d2d_get_transform(void *target, double m[6]);
// While a draw is open on an image surface with the OVER operator and a
// transform that only shifts by whole pixels: true, with the pixels a draw
// can change (the bound rectangle within the surface: left, top, right,
// bottom), the shift from target points to surface pixels and the
// tolerance within which curves are flattened. False for any other target.
bool d2d_pixel_canvas(void *target, int32_t rect[4], int32_t shift[2], double *tolerance);
// The pixels of the surface the target draws on, when it is an ARGB image
// (premultiplied 32-bit pixels, rows of *stride bytes), with what was
// drawn so far in them; null otherwise.
const uint8_t *d2d_pixel_data(void *target, int32_t *stride);
// A target of its own (its own surface and context, so that another thread
// may draw with it) over the pixels of a target that is drawing on an ARGB
// image: its context has the target's transform, clip, operator,
// anti-aliasing, fill rule and tolerance, with the clip narrowed to the
// surface rows top to bottom - 1. It draws there what the target would,
// at the same coordinates, and nothing elsewhere. Released with
// d2d_safe_release; then d2d_pixels_changed on the target.
int32_t d2d_create_band_target(void *target, int32_t top, int32_t bottom, void **out);
// Tells the target's surface that its pixels were changed by other
// targets over them.
void d2d_pixels_changed(void *target);

// --- brushes ---
int32_t d2d_create_brush(void *target, int32_t red, int32_t green, int32_t blue, float opacity, void **out);
void d2d_set_brush_rgba(void *brush, int32_t red, int32_t green, int32_t blue, float opacity);
// Whether the brush paints one colour (not a pattern): true with its red,
// green, blue and opacity, each from 0 to 1.
bool d2d_brush_solid(const void *brush, double rgba[4]);
// Hatch pattern types 0-8 tiled every 12 pixels; 1 for another type.
int32_t d2d_create_pattern_brush(void *target, int32_t type, int32_t red, int32_t green, int32_t blue,
                                 float opacity, int32_t ignored1, int32_t ignored2, int32_t ignored3,
                                 void **out);

// --- text ---
int32_t d2d_textformat_fromlogfont(void *write_factory, const d2d_logfont *font, float size, void **out);
int32_t d2d_create_text_layout(void *write_factory, void *format, const char16_t *text, int32_t length,
                               float max_width, float max_height, void **out);
int32_t d2d_font_metrics(void *write_factory, const d2d_logfont *font, float size, float *ascent,
                         float *descent, float *cap_gap);
int32_t d2d_text_layout_extent(void *layout, float *width, float *height);
int32_t d2d_text_extent(void *write_factory, void *format, const char16_t *text, int32_t length,
                        float max_width, float max_height, float *width, float *height);
// Alignment flags: horizontal (flags & 6) 2 right, 6 centre, else left;
// vertical (flags & 24) 24 baseline, 8 bottom, else top.
int32_t d2d_text_layout(void *target, void *layout, float x, float y, float angle, int32_t flags,
                        void *brush);
// The em size of a text format (pixels), 0 for a null format.
float d2d_text_format_size(void *format);

// --- stroke style, shapes, paths ---
// cap 0 flat, 1 square, 2 round, 3 triangle; join 0 miter, 1 bevel, 2
// round, 3 miter or bevel.
int32_t d2d_create_stroke_style(void *factory, int32_t cap, int32_t join, float miter_limit, void **out);
void d2d_line(void *target, float x1, float y1, float x2, float y2, float width, void *brush, void *style);
void d2d_rectangle(void *target, float x1, float y1, float x2, float y2, int32_t fill, int32_t ignored,
                   float width, void *brush, void *style);
void d2d_ellipse(void *target, float x1, float y1, float x2, float y2, int32_t fill, int32_t ignored,
                 float width, void *brush, void *style);
void d2d_polygon(void *target, void *factory, const d2d_point *points, int32_t count, int32_t fill,
                 int32_t ignored, float width, void *brush, void *style);
// alignment: 0 inside, 2 outside, else centred.
void d2d_pie(void *target, void *factory, float cx, float cy, float radius, float start_angle,
             float end_angle, int32_t fill, int32_t ignored, float width, int32_t alignment, void *brush,
             void *style);
int32_t d2d_create_path(void *factory, void **out);
int32_t d2d_path_begin(void *path, float x, float y, void **out_sink);
// begin flag 0 filled, 1 hollow; end flag 0 open, 1 closed.
void d2d_path_begin_figure(void *sink, float x, float y, int32_t begin_flag);
void d2d_path_add_line(void *sink, float x, float y);
void d2d_path_add_bezier(void *sink, float x1, float y1, float x2, float y2, float x3, float y3);
void d2d_path_end_figure(void *sink, int32_t end_flag);
int32_t d2d_path_end(void *sink, int32_t end_flag);
void d2d_path(void *target, void *factory, void *path, int32_t fill, int32_t ignored, float width,
              int32_t alignment, void *brush, void *style);
d2d_rect_i d2d_path_get_bounds(void *path);

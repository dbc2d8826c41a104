#pragma once
// The objects behind the drawing library's handles. Every object starts
// with a reference count; d2d_safe_release drops one reference and deletes
// the object at 0. Only the library's own files include this header.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

struct d2d_object {
    int refs = 1;
    virtual ~d2d_object() = default;
};

struct d2d_factory : d2d_object {};

struct d2d_write_factory : d2d_object {
    PangoFontMap *fontmap = nullptr;
    PangoContext *context = nullptr;
    std::vector<std::string> families;   // lower-case names of the installed families
    ~d2d_write_factory() override;
};

struct d2d_target : d2d_object {
    cairo_surface_t *surface = nullptr;
    int32_t rect[4] = {0, 0, 0, 0};
    cairo_t *cr = nullptr;            // while drawing
    int32_t antialias = 0;
    cairo_matrix_t user;              // the transform set by the caller
    d2d_target() { cairo_matrix_init_identity(&user); }
    ~d2d_target() override;
};

struct d2d_brush : d2d_object {
    double rgba[4] = {0, 0, 0, 1};
    cairo_pattern_t *pattern = nullptr;   // pattern brushes only
    ~d2d_brush() override;
};

struct d2d_stroke_style : d2d_object {
    int32_t cap = 0, join = 0;
    float miter = 10;
};

struct d2d_text_format : d2d_object {
    PangoFontDescription *desc = nullptr;
    PangoContext *context = nullptr;
    float em = 0;
    ~d2d_text_format() override;
};

struct d2d_text_layout_obj : d2d_object {
    PangoLayout *layout = nullptr;
    ~d2d_text_layout_obj() override;
};

// One segment of a figure: a line to p[0], or a Bezier through p[0], p[1]
// to p[2].
struct d2d_segment {
    bool bezier;
    d2d_point p[3];
};
struct d2d_figure {
    d2d_point start;
    std::vector<d2d_segment> segs;
    bool closed = false;
    bool hollow = false;
};

struct d2d_path_obj : d2d_object {
    std::vector<d2d_figure> figures;
    bool open = false;       // a sink writes into it
    bool closed = false;     // its sink was closed
};

struct d2d_sink : d2d_object {
    d2d_path_obj *path = nullptr;   // holds a reference
    bool in_figure = false;
    ~d2d_sink() override;
};

// The context of a target that is drawing (null otherwise), with the
// caller's transform applied.
cairo_t *d2d_cr(void *target);
// Sets the brush as the context's source.
void d2d_use_brush(cairo_t *cr, const d2d_brush *brush);
// Appends the path's figures to the context's path.
void d2d_append_path(cairo_t *cr, const d2d_path_obj *path);
// A context on a 1 by 1 surface for measuring paths.
cairo_t *d2d_scratch_cr();

#pragma once
// The table of the drawing library's entry points. gui_d2d_load binds the
// 35 slots by name through a resolver: by default the one that answers
// from the drawing layer linked into the program; a host or a test may put
// another in its place (gui_d2d_use_resolver). The outcome of a load that
// found its library is kept, and later calls return it without binding
// again; a load that found no library is tried again on the next call.
#include <cstdint>

#include "kernel/graphics/draw/d2d_lib.h"

constexpr int D2D_SLOT_COUNT = 35;

// Where the loader finds the library: open reports whether the library can
// be had at all (false: -1); symbol answers the address of an export, or
// null when the library lacks it.
struct d2d_resolver {
    bool (*open)(const char *path);
    void *(*symbol)(const char *name);
};

// The slots in binding order; each is null until its export is bound.
struct d2d_entry_table {
    decltype(&d2d_createfactory) createfactory;
    decltype(&d2d_create_rendertarget) create_rendertarget;
    decltype(&d2d_create_writefactory) create_writefactory;
    decltype(&d2d_bind_dc) bind_dc;
    decltype(&d2d_safe_release) safe_release;
    decltype(&d2d_begindraw) begindraw;
    decltype(&d2d_enddraw) enddraw;
    decltype(&d2d_set_antialias_mode) set_antialias_mode;
    decltype(&d2d_get_antialias_mode) get_antialias_mode;
    decltype(&d2d_set_transform_translate_rotate) set_transform_translate_rotate;
    decltype(&d2d_set_transform_identity) set_transform_identity;
    decltype(&d2d_create_brush) create_brush;
    decltype(&d2d_set_brush_rgba) set_brush_rgba;
    decltype(&d2d_create_pattern_brush) create_pattern_brush;
    decltype(&d2d_create_stroke_style) create_stroke_style;
    decltype(&d2d_textformat_fromlogfont) textformat_fromlogfont;
    decltype(&d2d_create_text_layout) create_text_layout;
    decltype(&d2d_font_metrics) font_metrics;
    decltype(&d2d_text_layout_extent) text_layout_extent;
    decltype(&d2d_text_extent) text_extent;
    decltype(&d2d_text_layout) text_layout;
    decltype(&d2d_line) line;
    decltype(&d2d_rectangle) rectangle;
    decltype(&d2d_ellipse) ellipse;
    decltype(&d2d_polygon) polygon;
    decltype(&d2d_pie) pie;
    decltype(&d2d_create_path) create_path;
    decltype(&d2d_path_begin) path_begin;
    decltype(&d2d_path_end) path_end;
    decltype(&d2d_path_begin_figure) path_begin_figure;
    decltype(&d2d_path_end_figure) path_end_figure;
    decltype(&d2d_path_add_line) path_add_line;
    decltype(&d2d_path_add_bezier) path_add_bezier;
    decltype(&d2d_path) path;
    decltype(&d2d_path_get_bounds) path_get_bounds;
};

extern d2d_entry_table d2d_entries;

// The library's path relative to the program's folder.
constexpr const char D2D_LIBRARY_PATH[] = "utilities/krd2dlib-x64.dll";

// The export names in binding order: the export at index k missing gives
// the code -(k + 2).
extern const char *const d2d_export_names[D2D_SLOT_COUNT];

// 0 when the library is there and all 35 entry points are bound; -1 when
// there is no library; -2 to -36 for the first export missing (the slots
// after it stay null). Prints nothing.
int32_t gui_d2d_load();
// Puts a resolver in place of the linked-in one (null: the linked-in one
// again) and forgets the kept outcome and every slot, as before a first load.
void gui_d2d_use_resolver(const d2d_resolver *resolver);
// How many times the loader has asked a resolver to open the library.
int d2d_load_attempts();

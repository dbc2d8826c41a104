// The loader of the drawing library's entry points.
#include "kernel/graphics/draw/d2d_load.h"

#include <cstring>

// Value-initialised, so a slot is null until gui_d2d_load fills it. The member order must follow
// d2d_export_names, because binding goes by position.
d2d_entry_table d2d_entries{};

// Entry k names the export stored in slot k of d2d_entries. The slots are filled as untyped
// pointers, so two swapped names would compile and leave functions behind pointers of the wrong
// signature; change this list and the struct together.
const char *const d2d_export_names[D2D_SLOT_COUNT] = {
    "d2d_createfactory",         "d2d_create_rendertarget",
    "d2d_create_writefactory",   "d2d_bind_dc",
    "d2d_safe_release",          "d2d_begindraw",
    "d2d_enddraw",               "d2d_set_antialias_mode",
    "d2d_get_antialias_mode",    "d2d_set_transform_translate_rotate",
    "d2d_set_transform_identity", "d2d_create_brush",
    "d2d_set_brush_rgba",        "d2d_create_pattern_brush",
    "d2d_create_stroke_style",   "d2d_textformat_fromlogfont",
    "d2d_create_text_layout",    "d2d_font_metrics",
    "d2d_text_layout_extent",    "d2d_text_extent",
    "d2d_text_layout",           "d2d_line",
    "d2d_rectangle",             "d2d_ellipse",
    "d2d_polygon",               "d2d_pie",
    "d2d_create_path",           "d2d_path_begin",
    "d2d_path_end",              "d2d_path_begin_figure",
    "d2d_path_end_figure",       "d2d_path_add_line",
    "d2d_path_add_bezier",       "d2d_path",
    "d2d_path_get_bounds",
};

namespace {

// The drawing layer is linked into the program: it is always there, and
// answers each export by name from the table below.
bool linked_open(const char *) { return true; }

// Finds an export by comparing names, so the order of this table is free, unlike that of
// d2d_export_names. A name without an entry gives null, which the loader reports as a missing
// export.
void *linked_symbol(const char *name)
{
    struct entry {
        const char *name;
        void *address;
    };
// Takes the name and the address from one token, so the two cannot drift apart.
#define D2D_ENTRY(f) {#f, reinterpret_cast<void *>(&f)}
    static const entry table[] = {
        D2D_ENTRY(d2d_createfactory),         D2D_ENTRY(d2d_create_rendertarget),
        D2D_ENTRY(d2d_create_writefactory),   D2D_ENTRY(d2d_bind_dc),
        D2D_ENTRY(d2d_safe_release),          D2D_ENTRY(d2d_begindraw),
        D2D_ENTRY(d2d_enddraw),               D2D_ENTRY(d2d_set_antialias_mode),
        D2D_ENTRY(d2d_get_antialias_mode),    D2D_ENTRY(d2d_set_transform_translate_rotate),
        D2D_ENTRY(d2d_set_transform_identity), D2D_ENTRY(d2d_create_brush),
        D2D_ENTRY(d2d_set_brush_rgba),        D2D_ENTRY(d2d_create_pattern_brush),
        D2D_ENTRY(d2d_create_stroke_style),   D2D_ENTRY(d2d_textformat_fromlogfont),
        D2D_ENTRY(d2d_create_text_layout),    D2D_ENTRY(d2d_font_metrics),
        D2D_ENTRY(d2d_text_layout_extent),    D2D_ENTRY(d2d_text_extent),
        D2D_ENTRY(d2d_text_layout),           D2D_ENTRY(d2d_line),
        D2D_ENTRY(d2d_rectangle),             D2D_ENTRY(d2d_ellipse),
        D2D_ENTRY(d2d_polygon),               D2D_ENTRY(d2d_pie),
        D2D_ENTRY(d2d_create_path),           D2D_ENTRY(d2d_path_begin),
        D2D_ENTRY(d2d_path_end),              D2D_ENTRY(d2d_path_begin_figure),
        D2D_ENTRY(d2d_path_end_figure),       D2D_ENTRY(d2d_path_add_line),
        D2D_ENTRY(d2d_path_add_bezier),       D2D_ENTRY(d2d_path),
        D2D_ENTRY(d2d_path_get_bounds),
    };
#undef D2D_ENTRY
    for (const entry &e : table)
        if (std::strcmp(e.name, name) == 0) return e.address;
    return nullptr;
}

const d2d_resolver linked_resolver = {linked_open, linked_symbol};

const d2d_resolver *resolver = &linked_resolver;
bool library_open = false;  // the handle: set once the library was found
// Means something only while library_open is true; until then gui_d2d_load does not read it.
int32_t kept_outcome = -1;
int attempts = 0;

// The slots as an array in binding order (the table holds 35 pointers and
// nothing else).
void **slot(int k) { return reinterpret_cast<void **>(&d2d_entries) + k; }

// Guards the pointer arithmetic in slot: a member added without raising D2D_SLOT_COUNT stops the
// build. It checks the number of slots, not their order.
static_assert(sizeof(d2d_entry_table) == D2D_SLOT_COUNT * sizeof(void *), "one pointer per export");

}  // namespace

int32_t gui_d2d_load()
{
    if (library_open) return kept_outcome;
    // Counted before the open, so failed tries count too, while calls answered from the kept
    // outcome do not.
    ++attempts;
    if (!resolver->open || !resolver->open(D2D_LIBRARY_PATH)) return -1;
    // Set before the binding loop, so that a missing export is also a kept outcome and is not
    // searched for again.
    library_open = true;
    for (int k = 0; k < D2D_SLOT_COUNT; ++k) {
        void *address = resolver->symbol ? resolver->symbol(d2d_export_names[k]) : nullptr;
        if (!address) {
            // The offset of 2 keeps these codes apart from 0 and -1: a missing d2d_safe_release,
            // at index 4, gives -6, and slots 0 to 3 stay bound.
            kept_outcome = -(k + 2);
            return kept_outcome;
        }
        *slot(k) = address;
    }
    kept_outcome = 0;
    return 0;
}

void gui_d2d_use_resolver(const d2d_resolver *r)
{
    // Only the pointer is kept, so the caller's resolver must live as long as it is in use.
    resolver = r ? r : &linked_resolver;
    library_open = false;
    kept_outcome = -1;
    attempts = 0;
    // The slots are null again from here, so gui_d2d_load must run before anything calls through
    // the table.
    d2d_entries = d2d_entry_table{};
}

int d2d_load_attempts() { return attempts; }

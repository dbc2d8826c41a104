// The drawing library's brushes: solid colours and the nine hatch
// patterns, each a 12 by 12 tile repeated in both directions.
#include "kernel/graphics/draw/d2d_lib.h"
#include "kernel/graphics/draw/d2d_objects.h"

namespace {

// Brushes come in two kinds, told apart by the pattern pointer: null means a plain colour,
// anything else a repeating Cairo tile. Colour channels arrive as 0 to 255 and are kept as
// fractions, with opacity stored as given. A tile is drawn once, when its brush is created, so
// d2d_set_brush_rgba changes the stored colour but not the lines or dots already in the tile.
void d2d_brush_colour(d2d_brush *b, int32_t r, int32_t g, int32_t bl, float opacity)
{
    b->rgba[0] = static_cast<float>(r) / 255.0f;
    b->rgba[1] = static_cast<float>(g) / 255.0f;
    b->rgba[2] = static_cast<float>(bl) / 255.0f;
    b->rgba[3] = opacity;
}

struct d2d_tile_line {
    float x1, y1, x2, y2;
};

// The lines of the diagonal patterns: falling diagonals (3), rising (4),
// the half-spaced extras of 6 and 7.
constexpr d2d_tile_line FALLING[3] = {{0, 0, 12, 12}, {-1, 11, 1, 13}, {11, -1, 13, 1}};
// The first line crosses the tile. The two short ones pass through the other corners, (0, 0) and
// (12, 12), where the stroke of a neighbouring tile's diagonal spills over; without them the
// repeated line would be nicked there.
constexpr d2d_tile_line RISING[3] = {{12, 0, 0, 12}, {-1, 1, 1, -1}, {11, 13, 13, 11}};
// The two pieces join across tiles: one leaves at (6, 12) and the other enters at (6, 0). They
// halve the spacing from 12 to 6.
constexpr d2d_tile_line FALLING_HALF[2] = {{0, 6, 6, 12}, {6, 0, 12, 6}};
constexpr d2d_tile_line RISING_HALF[2] = {{6, 0, 0, 6}, {12, 6, 6, 12}};

void d2d_tile_lines(cairo_t *cr, const d2d_tile_line *l, int n)
{
    for (int i = 0; i < n; ++i) {
        cairo_move_to(cr, l[i].x1, l[i].y1);
        cairo_line_to(cr, l[i].x2, l[i].y2);
        // Each line is its own stroke, so a translucent colour builds up where lines cross, as at
        // (6, 6) in pattern 5.
        cairo_stroke(cr);
    }
}

void d2d_tile_dots(cairo_t *cr, const int (*d)[2], int n)
{
    for (int i = 0; i < n; ++i) cairo_rectangle(cr, d[i][0], d[i][1], 1, 1);
    cairo_fill(cr);
}

void d2d_draw_tile(cairo_t *cr, int type)
{
    static const int dots0[][2] = {{0, 0}, {6, 6}};
    static const int dots1[][2] = {{0, 0}, {6, 3}, {0, 6}, {6, 9}};
    static const int dots2[][2] = {{0, 0}, {6, 0}, {3, 3}, {9, 3}, {0, 6}, {6, 6}, {3, 9}, {9, 9}};
    cairo_set_line_width(cr, 1);
    switch (type) {
    case 0: d2d_tile_dots(cr, dots0, 2); break;
    case 1: d2d_tile_dots(cr, dots1, 4); break;
    case 2: d2d_tile_dots(cr, dots2, 8); break;
    case 3: d2d_tile_lines(cr, FALLING, 3); break;
    case 4: d2d_tile_lines(cr, RISING, 3); break;
    case 5:
        // A count of 1 takes just the full diagonal from each table.
        d2d_tile_lines(cr, FALLING, 1);
        d2d_tile_lines(cr, RISING, 1);
        break;
    case 6:
        d2d_tile_lines(cr, FALLING, 3);
        d2d_tile_lines(cr, FALLING_HALF, 2);
        break;
    case 7:
        d2d_tile_lines(cr, RISING, 3);
        d2d_tile_lines(cr, RISING_HALF, 2);
        break;
    // Reached for type 8, since d2d_create_pattern_brush turns away anything outside 0 to 8.
    default:
        d2d_tile_lines(cr, FALLING, 3);
        d2d_tile_lines(cr, FALLING_HALF, 2);
        d2d_tile_lines(cr, RISING, 3);
        d2d_tile_lines(cr, RISING_HALF, 2);
        break;
    }
}

}  // namespace

int32_t d2d_create_brush(void *target, int32_t red, int32_t green, int32_t blue, float opacity, void **out)
{
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    if (!target) return D2D_E_POINTER;
    auto *b = new d2d_brush();
    d2d_brush_colour(b, red, green, blue, opacity);
    *out = b;
    return 0;
}

void d2d_set_brush_rgba(void *brush, int32_t red, int32_t green, int32_t blue, float opacity)
{
    if (!brush) return;
    d2d_brush_colour(static_cast<d2d_brush *>(brush), red, green, blue, opacity);
}

bool d2d_brush_solid(const void *brush, double rgba[4])
{
    const d2d_brush *b = static_cast<const d2d_brush *>(brush);
    // A pattern has no single colour, so the caller gets false and rgba stays untouched.
    if (!b || b->pattern) return false;
    for (int i = 0; i < 4; ++i) rgba[i] = b->rgba[i];
    return true;
}

int32_t d2d_create_pattern_brush(void *target, int32_t type, int32_t red, int32_t green, int32_t blue,
                                 float opacity, int32_t, int32_t, int32_t, void **out)
{
    // A bad type is refused before out is looked at, so *out keeps its old value here, unlike in
    // the later failures.
    if (type < 0 || type > 8) return 1;
    if (!out) return D2D_E_POINTER;
    *out = nullptr;
    if (!target) return D2D_E_POINTER;
    cairo_surface_t *tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 12);
    if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tile);
        return D2D_E_FAIL;
    }
    cairo_t *cr = cairo_create(tile);
    cairo_set_source_rgba(cr, static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                          static_cast<float>(blue) / 255.0f, opacity);
    d2d_draw_tile(cr, type);
    cairo_destroy(cr);
    auto *b = new d2d_brush();
    d2d_brush_colour(b, red, green, blue, opacity);
    b->pattern = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference, which keeps the tile alive until the brush is
    // destroyed.
    cairo_surface_destroy(tile);
    // By default Cairo paints a surface pattern once and leaves the rest transparent.
    cairo_pattern_set_extend(b->pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(b->pattern, CAIRO_FILTER_BILINEAR);
    *out = b;
    return 0;
}

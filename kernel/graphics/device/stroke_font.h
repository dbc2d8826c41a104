#pragma once
// The built-in stroke font: glyphs made of strokes, drawn as moves and
// lines sent straight to a device entry, so that text looks the same on
// every output. The text state is process-wide: a device sets it when it
// commits its text attributes.
#include <cstdint>
#include <vector>

#include "kernel/graphics/device/gr_device.h"

struct stroke_text_state {
    int32_t height;        // character height in device units
    int32_t angle;         // tenths of a degree
    uint8_t halign;        // 0 left, 1 center, 2 right
    uint8_t valign;        // 0 top, 1 middle, 2 baseline, 3 bottom
    double width_factor;   // 29/57
};
extern stroke_text_state stroke_text;

constexpr double STROKE_WIDTH_FACTOR = 29.0 / 57.0;

struct stroke_point {
    int32_t x, y;
    bool move;   // starts a stroke
};

// Sets the text state from a size in points; returns the vertical
// alignment.
int gr_text_size_device(const gr_device *dev, double size, int angle, int halign, int valign);
// The extra advance between characters.
int32_t stroke_spacing(const gr_device *dev);
// The glyph of character code k (the space outside 32 to 130) in device
// units; its advance (width plus spacing).
int32_t stroke_glyph(const gr_device *dev, int k, std::vector<stroke_point> *out);
// The width byte of character code k's glyph (the space outside 32 to 130).
int stroke_glyph_width_byte(int k);
// Width of the text in device units (0 for length 0 or less).
int32_t stroke_text_width(const gr_device *dev, const char *text, int length);
// Rotates by the state's angle, rounding.
void stroke_rotate(int32_t *x, int32_t *y);
// Draws the text aligned at (x, y) through entry: opcode 50 with the point
// in the pending x1, y1 for a move, 49 with x2, y2 for a line.
void gr_text_aligned(gr_device *dev, int32_t x, int32_t y, int length, const char *text, void *ctx,
                     gr_entry_fn entry);
// The 16-bit character codes of a symbol-font text, closed by a 0.
int text_glyph_codes(uint16_t *out, const char *text);

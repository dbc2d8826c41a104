#pragma once
// The dash walker of a device: segments go in, the visible dash pieces
// (or, for solid lines, plain moves and lines) come out through the
// owner's callbacks, or are recorded through the gdi drawing routines when
// there are none. Both axes are scaled so that the range given spans
// 65,000 stroker units; dash lengths are stroker units.
#include <cstdint>

constexpr int STROKER_PATTERN = 20;

struct line_stroker {
    double xscale, xoffset, xunit;
    double yscale, yoffset, yunit;
    int32_t last_x, last_y;
    int32_t dash_pos;
    int32_t dash_index;
    int32_t pen;   // 0 no point, 1 a point and nothing drawn, 2 drawing
    // n, the index of the closing 0, then the boundaries B[0] = 0, B[1]...
    int32_t pattern[1 + STROKER_PATTERN];
    void (*move_cb)(void *ctx, double x, double y);
    void (*line_cb)(void *ctx, double x, double y);
    void (*seg_cb)(void *ctx, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void *ctx;
};

// Scales (65000 over each range), the pattern copied (n and n + 1
// entries; null for solid), the walk cleared, no callbacks.
void axis_scale_init(line_stroker *s, const int32_t *pattern, double ylo, double yhi, double xhi);
// A pattern from a legacy text ("l", "_", "-", ".", "#"), on the legacy
// page (rows 31,988 down to 0, columns 0 to 32,000).
void dash_pattern_parse(line_stroker *s, const char *text);
// Continues the line to (x, y); the caller passes y first.
void dash_lineto(line_stroker *s, double y, double x);
// Distance rounded half up.
int32_t stroker_seglen(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Draws one piece given in stroker units.
void stroker_emit(line_stroker *s, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The graph translators to bitmaps: a kept graph rendered by the screen
// device into an off-screen image of a chosen pixel size (width(),
// height()) and written as PNG (Graph2png) or TIFF (Graph2tif).
#pragma once
#include <cstdint>
#include <vector>

struct gr_device;

constexpr int BITMAP_KIND_PNG = 35, BITMAP_KIND_TIFF = 36;

// The front end of both: the size, the render and the writer of the kind.
int translate_graph_bitmap(gr_device *dev, const char *output, int mode, int kind);

// The picture size: the options' width and height (-1 when not given),
// the drawing's size in inches and the saved Graph window rectangle's
// width and height in pixels give the width and height in pixels.
void bitmap_picture_size(int32_t width_opt, int32_t height_opt, double xsize, double ysize, int32_t win_w,
                         int32_t win_h, int64_t *width, int64_t *height);

// The saved Graph window rectangle ("GraphWindow" placement in the
// settings file: left, top, right and bottom), else 600 by 450 pixels.
void bitmap_graph_window_size(int32_t *w, int32_t *h);

// The device's list rendered into a picture of w by h pixels (scheme k's
// pens, -1 for the printing preferences' own) and encoded as PNG in memory;
// the device's own image is left as it was. 0, 1 when Break stopped the
// replay, -1 when it could not be drawn or encoded.
int bitmap_render_png(gr_device *dev, int w, int h, int scheme, std::vector<uint8_t> *png);

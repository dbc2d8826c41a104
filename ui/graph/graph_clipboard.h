// The desktop's clipboard for graphs: the PNG picture and the SVG document
// that the kernel's copy of a graph makes, put on the clipboard together.
#pragma once
#include <cstddef>
#include <cstdint>

struct gr_device;

// The two formats of a graph on the clipboard.
constexpr const char GRAPH_CLIP_PNG[] = "image/png";
constexpr const char GRAPH_CLIP_SVG[] = "image/svg+xml";

// Puts the PNG (with its image, so that programs that take only a bitmap
// get one) and the SVG on the system clipboard.
void graph_clipboard_put(gr_device *dev, const uint8_t *png, size_t png_size, const char *svg, size_t svg_size);
// Makes graph_clipboard_put the kernel's clipboard.
void graph_clipboard_install();

// The graph translators to SVG: a graph file (gph2svg) or a kept graph
// (Graph2svg) written as an SVG document, with the SVG options.
#pragma once
#include <string>

struct gr_device;

// gph2svg: the display list of the graph file open on fd (named source in
// the reader's messages).
int translate_gph_svg(int fd, const char *source, const char *output, int mode);
// Graph2svg: the display list of the kept graph dev (null: none found).
int translate_graph_svg(gr_device *dev, const char *output, int mode);
// The options of an SVG translation into svg_dev, in their fixed order.
int svg_export_options();
// A size option (width, height): 0 absent, 1 pixels, 2 inches with *value;
// -1 after "'...' is an invalid <name>".
int svg_size_option(const char *name, double *value);

// The kept graph dev as an SVG document in memory, with the SVG
// preferences and no options, its colours through the colour mode
// color_mode (gr_color_for_mode); 0, else non-zero (text then empty).
int svg_render_text(gr_device *dev, std::string *text, int color_mode);

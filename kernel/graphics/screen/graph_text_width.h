#pragma once
// The width of graph text in the graph window's fonts, for the programs
// that place text in graphs: each run of a rendered line in the font its
// style asks for, measured through the drawing library at a character
// height of 36 pixels. Nothing is drawn.
#include <cstdint>

// The width of a rendered line (a kmcl_line record) in hundredths of the
// font size, into *width: 0, or non-zero (and *width 0) when no write
// factory can be made or a run's font cannot be loaded in any face.
int graph_text_width(const uint8_t *line, double *width);

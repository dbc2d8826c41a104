// The cell window's own painting: the twelve colours shared by every grid
// (with their high-contrast and 8-bit forms), the header row with its
// gradient, the observation-number column, the grid lines, the cell
// backgrounds with the current-cell frame, and the paint sequence that puts
// them together under an update rectangle (the cell texts are the grid
// engine's).
#pragma once
#include <QPalette>
#include <QRect>
#include <QRgb>

struct DataGrid;
class QPainter;

struct dataed_colour_set {
    QRgb grid_line;       // also the pen of unselected row headers
    QRgb strong_fill;     // headers of whole selected rows or columns
    QRgb strong_pen;
    QRgb light_fill;      // headers of a block, of the current row and column
    QRgb sel_cell_fill;   // selected cells
    QRgb text;
    QRgb sel_text;        // text on a selection
    QRgb grey_text;
    QRgb cell_bg;
    QRgb cur_frame;       // the current cell's frame
    QRgb header_bg;
    QRgb header_pen;
};
// The process's colours (set by dataed_palette).
extern dataed_colour_set dataed_colours;

// The system's high-contrast mode. Qt reports none, so it is off unless
// the interface sets it (a theme change then repaints).
extern bool dataed_high_contrast;

// The header shade: 0x282828 in high contrast with a black window colour
// (red and blue 0), else 0xF0F0F0.
QRgb dataed_header_shade(bool high_contrast, QRgb window);
QRgb gui_data_editor_base_colour();

// The colours from a palette, a display depth in bits per pixel and the
// high-contrast mode.
void dataed_palette_from(const QPalette &pal, int depth, bool high_contrast);
// The same from the application's palette and the primary screen.
void dataed_palette();
// The grid's own cell colours follow the process's (and the preferences'
// string and value-label colours).
void dataed_palette_to_grid(DataGrid *g);

// Drawing into g->hdc.
void dataed_paint_row_header(DataGrid *g, int screen_row);
void dataed_paint_col_header(DataGrid *g, int screen_col);
void dataed_paint_cell_back(DataGrid *g, int screen_col, int screen_row, bool selected);
// The whole sequence for the part of the cell window under update (the
// client size is g's).
void dataed_paint_grid(DataGrid *g, const QRect &update);

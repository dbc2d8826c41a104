// The text of a grid cell, made from the dataset for the screen, for
// printing and for editing, and the cell painter that draws it with its
// colours into the grid's QPainter.
#pragma once
#include <cstdint>
#include <string>

#include <QRgb>

struct DataGrid;

// Colour roles of a cell's text.
enum : int { GRID_TEXT_NUMERIC = 0, GRID_TEXT_STRING = 1, GRID_TEXT_VLABEL = 2, GRID_TEXT_LONG = 3 };

// The next code point of UTF-8 text at *p (moved past it); an invalid byte
// reads as U+FFFD and moves one byte.
uint32_t grid_utf8_next(const unsigned char **p);
// Display columns of a text: two for a character from U+2E80 up except U+FFFD.
int grid_display_width(const char *text, size_t n);
// The text fitted to w display columns, "..." marking a cut.
std::string grid_fit(const std::string &text, int w);
// The text with every invalid UTF-8 byte replaced by U+FFFD (at most 2499
// bytes then); a valid text is returned unchanged.
std::string grid_repair_utf8(const std::string &text);

// A cell as the screen shows it.
struct grid_cell_look {
    std::string text;
    int role;         // colour role above
    bool left;        // left-justified format
};
// The screen text of grid column c and row r; false for a cell that shows
// nothing (beyond the variables or the data, an invalid numeric format).
bool dataed_screen_text(DataGrid *g, int64_t c, int64_t r, grid_cell_look *out);
// The screen texts of grid column c for the rows first_row to
// first_row + rows - 1, as dataed_screen_text gives them, the column's
// variable, format and labels read once and its numbers in one read:
// out[k] is row first_row + k's, shown[k] false where it shows nothing.
void dataed_column_texts(DataGrid *g, int64_t c, int64_t first_row, int rows, grid_cell_look *out, bool *shown);
// Paints screen cell (i, j) into g->hdc.
void dataed_paint_cell(DataGrid *g, int i, int j);
// Paints every visible cell (headers and lines belong to the window's paint).
void dataed_paint_cells(DataGrid *g);

// The printed text of row r, column c: false when the column or the
// observation does not exist.
bool dataed_print_cell_text(DataGrid *g, int64_t r, int64_t c, std::string *text, int64_t *obs, int32_t *var,
                            bool *left);

// The edit text of grid column c and row r into g->cell_text (also
// returned): "" beyond the variables or the data.
const char *dataed_edit_text(DataGrid *g, int64_t c, int64_t r);
// The same for variable v and observation o.
const char *dataed_cell_edit_text(DataGrid *g, int32_t v, int64_t o);
// The displayable form of a binary strL value; "" when unreadable.
std::string dataed_binary_text(int32_t v, int64_t o);

void dataed_palette_setup(DataGrid *g);
QRgb dataed_col_text_colour(DataGrid *g, int screen_col);
QRgb dataed_header_colour(DataGrid *g);

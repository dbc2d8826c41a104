// PDF tables as the built-ins fill them and as documents lay them out:
// sizing for the matrix and dataset fills, column widths, cell text (plain
// or with a style tag), images, fonts, number formats, upper case, the
// nesting test, and the layout of a table at a document's cursor over as
// many pages as it needs.
#pragma once
#include <cstdint>
#include <string>

// Creates (negative id) or grows a table to at least rows x cols: the id;
// -2 rows outside 1-65535, -3 columns outside 1-50, -4 out of memory, -1
// any other failure (a missing table, or a new id of 500 or more, which is
// released again). out_rows and out_cols receive a grown table's size.
int32_t pdfd_table_fill(int32_t id, int32_t rows, int32_t cols, int32_t *out_rows, int32_t *out_cols);
int pdfd_table_set_colwidths(int32_t id, int32_t n, const double *widths);
// markup 0 plain text, 1 a text with a style tag, other values only the
// tag's style bits; append adds to the cell instead of replacing.
int pdfd_table_set_cell_string(int32_t id, int32_t row, int32_t col, const std::string &text, bool append, int32_t markup);
int pdfd_table_set_cell_image(int32_t id, int32_t row, int32_t col, const std::string &file);
int pdfd_table_set_cell_font(int32_t id, int32_t row, int32_t col, const std::string &font, const char *style);
int pdfd_table_set_cell_nformat(int32_t id, int32_t row, int32_t col, const std::string &format);
int pdfd_table_set_cell_textcaps(int32_t id, int32_t row, int32_t col);
// Whether b is a or a table holding a, directly or further up: by the
// parent links, or through the tables b's cells hold.
bool pdfd_table_is_ancestor(int32_t a, int32_t b);
int pdfd_add_table(int32_t slot, int32_t id);

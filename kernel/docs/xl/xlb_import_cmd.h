// The Excel import dialog's texts that need no window: cell references and
// range texts read against a sheet's used range, and which sheet names the
// sheet list carries.
#pragma once
#include <cstdint>
#include <string>

#include "include/korva/host/excel_types.h"

// A cell as the letters of its one-based column and its row in decimal;
// a row below 1 is written as 0.
std::string xlb_cell_ref(int64_t col, int64_t row);

// Reads a range text (upper-left cell, ":", lower-right cell; without a
// ":" the whole text is the lower-right cell) into one-based columns and
// rows; a part that does not parse takes the used range's corner.
void xlb_range_text_read(const std::string &text, const xlb_used_range &used, int64_t *col1, int64_t *row1,
                         int64_t *col2, int64_t *row2);

// Whether the sheet list shows a sheet of that name: not empty, no carriage
// return or line feed, and no `"'` (which no quoting can carry).
bool xlb_sheet_name_listable(const std::string &name);

// A file name with leading and trailing blanks removed.
std::string xlb_trim_blanks(const std::string &text);

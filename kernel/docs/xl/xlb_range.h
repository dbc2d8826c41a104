// Checks of a cell range given as four fields (upper-left column letters
// and row, lower-right column letters and row) against each other and
// against a sheet's used range, as the Excel import's cell-range dialog
// makes them. Numbers saturate, so a long text lands outside every bound
// instead of wrapping into it.
#pragma once
#include <cstdint>
#include <string>

#include "include/korva/host/excel_types.h"

// The column number of a letters-only text (A or a is 1, Z 26, AA 27),
// saturating at INT32_MAX; -1 when the text is empty or holds anything
// but the letters A to Z and a to z.
int32_t xlb_range_col_number(const std::string &text);
// The value of an integer literal (optional blanks and sign, then digits),
// saturating at INT32_MIN and INT32_MAX; false when the text is not one.
bool xlb_range_row_number(const std::string &text, int32_t *value);

// The first failed check, in this order: 1 upper-left column not letters,
// 2 lower-right column, 3 upper-left row not an integer, 4 lower-right row,
// 5 left column after right, 6 upper row after lower, 7 left column outside
// the bounds, 8 right column, 9 upper row, 10 lower row; 0 when all pass.
// Each field is first cut to 32 bytes.
int xlb_range_check(const xlb_range_fields &f, const xlb_range_bounds &b);

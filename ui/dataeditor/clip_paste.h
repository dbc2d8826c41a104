// The parts of the grid's paste that decide before anything is stored: a
// free name for a pasted variable, the Results line that reports a paste,
// and when a text paste of one cell may go through the cell edit. Main
// thread only.
#pragma once
#include <cstdint>
#include <string>

// One step of making a free variable name in place: a name ending in "_"
// and two digits has the number raised (above 99: done, unchanged), else
// "_01" is appended (a name over 126 bytes first loses 3). True when done:
// no variable has the result, or it cannot be a name.
bool dataed_next_name(std::string *name);

// "*(2 variables, 3 observations pasted into data editor)" and its line end.
std::string dataed_paste_log_text(int64_t rows, int64_t columns);

// Whether a text paste of one column and one data row may hand its cell to
// the cell edit: the first row is data, the cell is at most 2045 bytes and
// holds no CR or LF (a quoted line end would otherwise reach the keyboard
// ring).
bool dataed_paste_single_cell(int64_t columns, int64_t data_rows, bool first_row_names, const std::string &cell);

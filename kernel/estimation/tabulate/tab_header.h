// The header cells of the frequency tables and of the tables of summary
// statistics: the top-left cell, which shows the row variable's title
// beside an optional title over the columns, the title row of a markdown
// table, and the title of a variable (its label when it has one, else its
// name).
#pragma once
#include <string>

// The variable's label, or its name when it has none.
std::string var_label_or_name(int var);
// The length in bytes of that title.
int table_row_label(int var);

// The header cell: the title of var wrapped with hard breaks at w - 1
// bytes, each line right-aligned in w - 1 columns and followed by a blank
// and a bar; with a column title, the title wrapped at title_width - 1
// bytes and centred over the title_width columns after the bar, on the
// lines above the stub's last line, both parts bottom-aligned. The output
// is left after the bar of the last line. Text style; the Break code.
int table_cell_print(int var, int w, const std::string &title, int title_width);

// A markdown title row: a bar, stub_width blanks, a bar, a blank, the
// title padded to columns * column_width - 1 (a single blank when it is
// that wide), a bar per column, trailing blanks and a bar, and a line end.
int table_title_line(const std::string &title, int stub_width, int columns, int column_width, int trailing);

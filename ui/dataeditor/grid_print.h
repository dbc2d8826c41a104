// The grid's print layout: how many rows and columns a printout holds, how
// they break into pages down and strips across, which columns each strip
// holds and how a text is cut to a printed column. The printout keeps the
// screen's column widths in characters and its row pitch, one screen pixel
// standing for 0.2645833 mm (96 dots per inch). Page sizes are millimetres
// of printable area. The printing itself belongs to the Data Editor's view.
#pragma once
#include <cstdint>
#include <string>

struct DataGrid;

// Millimetres per screen pixel.
constexpr double DATAED_MM_PER_PIXEL = 0.2645833;

bool dataed_print_possible(DataGrid *g);
int64_t dataed_print_rows(DataGrid *g);
int64_t dataed_print_cols(DataGrid *g);
int64_t dataed_print_last_row(DataGrid *g);
int64_t dataed_print_rows_per_page(DataGrid *g, double height_mm);
int64_t dataed_print_pages_down(DataGrid *g, double height_mm, int selection_only);
int64_t dataed_print_chars_per_page(DataGrid *g, double width_mm);
int64_t dataed_print_pages_across(DataGrid *g, double width_mm, int selection_only);
int64_t dataed_print_page_count(DataGrid *g, double height_mm, double width_mm, int selection_only);
// The columns of strip (from 1) as "_4_5_6", or the bare number of a
// column that fills a strip alone; false when there is no such strip.
bool dataed_print_page_columns(DataGrid *g, double width_mm, int64_t strip, std::string *out, int selection_only);
// The text cut in place to fit a printed column of that width, "..."
// marking the cut.
void dataed_print_fit_text(DataGrid *g, double width_mm, std::string *text);

// The grid's geometry, scrolling and navigation: the layout of rows and
// columns in the cell window, the column widths, which cell lies under a
// point, cursor moves by key, page, observation and variable, mouse clicks
// on cells and headers, and the scroll position after a change.
#pragma once
#include <cstdint>

struct DataGrid;

void dataed_layout(DataGrid *g);
void dataed_col_widths(DataGrid *g);
// Bytes of the longest prefix of name that fits in 12 display columns.
int dataed_name_width(const char *name);
// The first column that shows target column t at the right edge.
int32_t dataed_first_col_for(DataGrid *g, int32_t t);
bool dataed_hit_test(DataGrid *g, int x, int y, int *screen_col, int *screen_row);
void dataed_scroll_to_cursor(DataGrid *g);
void dataed_move(DataGrid *g, int32_t code);
void dataed_key_left(DataGrid *g);
void dataed_key_right(DataGrid *g);
void dataed_key_up(DataGrid *g);
void dataed_key_down(DataGrid *g);
void dataed_scroll_up(DataGrid *g);
void dataed_scroll_down(DataGrid *g);
void dataed_scroll_left(DataGrid *g);
void dataed_scroll_right(DataGrid *g);
void dataed_page_up(DataGrid *g, int move_cursor);
void dataed_page_down(DataGrid *g, int move_cursor);
// The vertical scroll bar's thumb dragged to position pos.
void dataed_thumb_scroll(DataGrid *g, int64_t pos);
void dataed_goto_obs(DataGrid *g, int64_t obs);
void dataed_goto_row(DataGrid *g, int64_t row);
bool dataed_goto_var(DataGrid *g, const char *name);
void dataed_select_all(DataGrid *g);
void dataed_show_current(DataGrid *g);
void dataed_top_for_row(DataGrid *g, int64_t row);
bool dataed_click(DataGrid *g, int x, int y, int extend, int toggle, bool *moved);
void dataed_scroll_from(DataGrid *g, int32_t old_left, int64_t old_top);
void dataed_invalidate_change(DataGrid *g);
void dataed_show_editor(DataGrid *g, int on);
void dataed_place_editor(DataGrid *g);
// Sets the current column or row and runs the cursor-update step.
void dataed_set_cur_col(DataGrid *g, int32_t col);
void dataed_set_cur_row(DataGrid *g, int64_t row);
// True when the current cell lies inside the visible rows and columns.
bool dataed_cursor_visible(const DataGrid *g);

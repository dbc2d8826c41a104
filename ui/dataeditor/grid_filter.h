// The grid's observation and variable filters as the rest of the grid
// sees them: the mapping of rows to observations, the browse/edit
// arguments, and the filter operations of the entry-point table. Until the
// filters are built the grid shows every observation and every variable:
// the setting operations answer as "no filter".
#pragma once
#include <cstdint>

struct DataGrid;

// The observation of row r: 0 for r < 1; r without the filter; through
// row_obs with it, and N + (r - n_rows) for rows below the filtered data.
int64_t dataed_row_obs(DataGrid *g, int64_t r);
// The browse or edit command's arguments: 8002 in batch mode; else the
// columns become every variable.
int dataed_parse_command(DataGrid *g);
void dataed_set_obs_filter(DataGrid *g, const char *if_text, const char *in_text);
void dataed_apply_obs_filter(DataGrid *g);
void dataed_set_var_filter(DataGrid *g, const char *names, int count);
void dataed_hide_selected_vars(DataGrid *g);
void dataed_keep_selected_vars(DataGrid *g);
bool dataed_var_passes_filter(DataGrid *g, const char *name);
void dataed_clear_filters(DataGrid *g, const char *unused);

// The grid's observation and variable filters: the observations kept by an
// "if" expression and an "in" range, mapped to rows through the grid's row
// list; the variables shown as columns; the browse/edit arguments that set
// both. The filters change only what the grid shows, never the dataset.
#pragma once
#include <cstdint>

struct DataGrid;

// The message printed whenever a filter text is refused as too long.
extern const char DATAED_TOO_LONG_TEXT[];

// The observation of row r: 0 for r < 1; r without the filter; through
// row_obs with it, and N + (r - n_rows) for rows below the filtered data.
int64_t dataed_row_obs(DataGrid *g, int64_t r);
// The browse or edit command's arguments from the interpreter's parse
// context: 8002 in batch mode, else 0 or the parse's return code. Sets the
// columns, show_labels, vars_filtered and, with an if or in, the
// observation filter.
int dataed_parse_command(DataGrid *g);
// Sets the observation filter from an "if ..." and an "in ..." text (either
// may be empty) and applies it. A text too long for its field is dropped
// with the message above.
void dataed_set_obs_filter(DataGrid *g, const char *if_text, const char *in_text);
// Evaluates the filter anew and keeps the cursor sensible.
void dataed_apply_obs_filter(DataGrid *g);
// The evaluation itself: row_obs, n_rows and the current row from
// filter_text; 0 or the parse's return code (the filter is then off).
int dataed_eval_obs_filter(DataGrid *g);
// Makes the dataset hold at least count observations (new ones missing),
// new observations becoming rows of a filtered grid; false when the
// observations cannot be added.
bool dataed_extend_obs(DataGrid *g, int64_t count);
// Shows the variables of count 129-byte name slots, in that order.
void dataed_set_var_filter(DataGrid *g, const char *names, int count);
void dataed_hide_selected_vars(DataGrid *g);
void dataed_keep_selected_vars(DataGrid *g);
bool dataed_var_passes_filter(DataGrid *g, const char *name);
void dataed_clear_filters(DataGrid *g, const char *unused);
// The dataset's variables without the estimation-sample marker "(e)".
int64_t dataed_var_total();

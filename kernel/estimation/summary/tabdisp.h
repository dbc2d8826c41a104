// tabdisp rowvar [colvar [supercolvar]] [if] [in], cellvar(varlist) [by(varlist)
// stubwidth(#) cellwidth(#) csepwidth(#) scsepwidth(#) center left totals
// missing concise dotz format(%fmt) markdown]: a table of the values of up
// to five cell variables, one cell per combination of the distinct values
// of the row, column and supercolumn variables, in blocks for the value
// combinations of up to four by() variables. Each cell shows the cell
// variables at the first sample observation that has the cell's values;
// nothing is computed.
//
// The model (this header, tabdisp_model.cpp): twelve dimension records,
// each dimension's distinct values as the ascending list of the first
// sample observation holding each (all lists from one pool of 3,000), the
// sample index, the widths and the options. The drawing (tabdisp_draw.cpp):
// level labels and cell texts, fields, headers, blocks, rows and rules, in
// panels of as many columns as fit the line.
#pragma once
#include <cstdint>

struct vlab_set;

constexpr int TABDISP_DIMS = 12;
constexpr int TD_ROW = 0, TD_COL = 1, TD_SUPER = 2, TD_BY = 3, TD_CELL = 7;
constexpr int TABDISP_LEVEL_DIMS = 7;     // row, column, supercolumn and four by()
constexpr int TABDISP_POOL = 3000;        // level representatives of all dimensions
constexpr int TABDISP_FORMAT = 57;
constexpr int TABDISP_TEXT = 2048;

struct tabdisp_dim {
    int var = 0;                 // 0: no variable
    int64_t *levels = nullptr;   // representative observations, ascending by value
    int32_t nlevels = 0;
    const vlab_set *labels = nullptr;
    char format[TABDISP_FORMAT] = {};
    uint8_t is_str = 0, is_strl = 0;
};

struct tabdisp_table {
    tabdisp_dim dim[TABDISP_DIMS];
    int nvars = 0;               // variables of the varlist: 1, 2 or 3
    int index_var = 0;           // the sample index "_delete"
    int64_t n = 0;               // sample observations
    int32_t stub = 9, cell = 10, csep = 1, scsep = 2;
    int32_t ncell = 0, nby = 0;
    int32_t content_cell = 0, content_stub = 0, widest = 0, width = 0;
    uint8_t center = 0, totals = 0, missing = 0, concise = 0, left = 0;
    uint8_t cell_default = 1, stub_default = 1, csep_default = 1, scsep_default = 1;
    uint8_t dotz = 0, markdown = 0, first_block = 1;
    int64_t pool[TABDISP_POOL];
    int32_t pool_used = 0;
};

// What the cell texts read while a table is drawn, and the first strL
// reading failure (0 none).
struct tabdisp_state {
    uint8_t dotz = 0, missing = 0;
    int32_t first_error = 0;
};
extern tabdisp_state tabdisp_sys;

// The text of one value: a level label (mode 1) or a cell (mode 0).
struct tabdisp_text {
    double value;
    char text[TABDISP_TEXT];
    uint8_t is_text;     // a string value, a value label or a sentinel
    uint8_t is_string;   // the variable is a string or strL
    uint8_t empty;
};
void tabdisp_cell_text(int mode, tabdisp_text *out, const tabdisp_dim *d, int64_t obs);
// A level label as shown: the text, or for the total level "Total" with
// totals, else "." (".z" for a numeric variable with dotz).
void tabdisp_level_label(const tabdisp_table *t, const tabdisp_dim *d, int64_t obs, tabdisp_text *out);

// Orders the values of a dimension's variable at two observations; the
// total level last. -1, 0 or 1.
int tabdisp_compare(const tabdisp_dim *d, int64_t a, int64_t b, bool dotz);

// The observation that fills the cell at the level indexes li[0..6] of
// the level dimensions, or 0.
int64_t tabdisp_find_cell_obs(const tabdisp_table *t, const int32_t *li);

// Prints text in a field of w columns (right-aligned, or centred), cut at
// w columns when wider.
void tabdisp_field(const char *text, int w, bool centre);

// Draws one panel, a complete table: of the cell variables (one
// variable), the column levels (two) or the supercolumn levels (three)
// first .. first + count - 1. The Break code or 0.
int tabdisp_draw_panel(tabdisp_table *t, int first, int count);
// The width of the table after the bar for a panel of count units.
int tabdisp_table_width(const tabdisp_table *t, int count);
// The header of cell variable k of the one-variable form.
void tabdisp_cell_header(const tabdisp_table *t, int k, char *out, int size);
// The header text of the stub: the labels of the by() variables and of the
// row variable.
void tabdisp_stub_title(const tabdisp_table *t, char *out, int size);
// A variable's label when it is not empty and at most 320 columns wide,
// else its name.
void tabdisp_var_title(int var, char *out, int size);

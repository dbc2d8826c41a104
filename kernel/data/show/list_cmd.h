// The list and flist commands: the values of variables for the
// observations that satisfy if and in, as a table with box lines or, when
// the table does not fit the line, as one box per observation (the display
// form).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct vlab_set;

int list(int is_flist);

// Summary bits of a column.
enum : uint8_t {
    LIST_SUM_MEAN = 1,
    LIST_SUM_SUM = 2,
    LIST_SUM_N = 4,
};

// What the options asked for; filled by list_parse_options.
struct list_options {
    int32_t separator = 5;        // separator interval, 0 none
    int32_t string_width = 0;     // 0 no limit, else string() + 2
    int32_t abbrev = 8;           // width to which names are abbreviated
    int32_t header_interval = 0;  // 0 default, -1 header/noheader given, n from header(n)
    int32_t linesize = 79;
    int32_t alloc2 = 0;           // display-form program area, 0 automatic
    int32_t labvar_col = -1;      // column of labvar(), -1 none
    uint8_t label = 1;
    uint8_t obs = 1;
    uint8_t dotz = 1;
    uint8_t header = 1;
    uint8_t divider = 0;
    uint8_t clean = 0;
    uint8_t compress = 1;
    uint8_t subvarname = 0;
    uint8_t absolute = 0;
    uint8_t debug = 0;
    uint8_t sum = 0;
    uint8_t mean = 0;
    uint8_t count = 0;            // the N option
    uint8_t any_summary = 0;
    uint8_t textheader = 0;
    int32_t layout = -1;          // -1 automatic, 0 table, 1 display form
    int32_t rowlabel_width = 4;
    int32_t sepby_count = 0;
    int32_t sepby[10] = {};
};

// One column set: the main listing or the block of constant variables.
struct list_columns {
    std::vector<int32_t> var;          // variable numbers, 1-based
    std::vector<int32_t> width;
    std::vector<uint8_t> cut;          // narrowed to the string width
    std::vector<const vlab_set *> labels;
    std::vector<uint8_t> sum_bits;     // summary bits per column
    std::vector<std::vector<std::string>> header;  // header label lines, bottom-aligned
    std::vector<uint8_t> fv_col;       // the column holds a factor-variable or time-series element
    int32_t rowlabel_width = 1;
    uint8_t show_obs = 0;
    uint8_t constant_block = 0;
    int32_t header_lines = 1;
    int32_t labvar_col = -1;
};

// Sum and count of the non-missing values of one column.
struct list_sum {
    double sum = 0;
    int64_t count = 0;
};

// What one row of a listing shows: an observation, or a summary line.
enum list_row_kind { LIST_ROW_OBS = 0, LIST_ROW_MEAN = 1, LIST_ROW_SUM = 2, LIST_ROW_N = 3 };

// Shared by the table and the display form.
struct list_job {
    list_options opt;
    const list_columns *cols = nullptr;
    const std::vector<list_sum> *sums = nullptr;
    int64_t group_first = 1;      // first observation of the by-group
};

// The row label of an observation or summary line (width characters).
void list_row_label(const list_job &job, int kind, int64_t obs);
// The text of a cell, trimmed, cut to the column with "..", aligned in its
// width; *left tells whether it is left-aligned.
std::string list_cell_text(const list_job &job, int col, int64_t obs);
std::string list_summary_text(const list_job &job, int col, int kind, bool *text_style);
// Header line `line` of column col, aligned in the column's width.
std::string list_header_cell(const list_job &job, int col, int line);
// Writes text in the result (0) or text (1) style; raw KMCL when kmcl.
int list_put(const std::string &text, int level, bool kmcl);

// Work areas: at most three per command; a fourth prints "(too few areas)"
// and gives 9710.
int list_area_alloc(std::vector<int32_t> *area, size_t n);
// Whether the values of vars differ between observations a and b.
bool list_values_differ(const int32_t *vars, int n, int64_t a, int64_t b);
// Whether variable v takes one value over the rows; the checked form
// prints "<name> not constant" and gives 459.
bool list_is_constant(int v, const std::vector<int64_t> &rows);
int list_check_constant(int v, const std::vector<int64_t> &rows);

// The display form: compiles the block and header programs and draws
// every selected observation and summary line; 0, 1 (Break), 1000, 9710 or
// an internal code 91001..91003.
int list_display_form(const list_job &job, const std::vector<int64_t> &rows, int summary_lines);

// The Data Editor's own entries: the clipboard's private block, the paste
// into the dataset (each write by the store's rules, counted by the store),
// the browse and edit filters, the preview stores of the paste and import
// dialogs, and the snapshots the Snapshots pane lists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "include/korva/host/dataclip_types.h"
#include "include/korva/host/excel_types.h"
#include "include/korva/host/storage_types.h"

// ---- the private clipboard block ------------------------------------------
// Reads and checks a block whole into *plan (DATACLIP_OK, DATACLIP_EMPTY or
// DATACLIP_CORRUPT); value-label names are taken only from a block of the
// process own_pid.
int host_de_clip_plan_read(const char *block, int64_t size, int32_t own_pid, dataclip_plan *plan);
// The reference a strL cell of a plan holds.
dataclip_strl host_de_clip_strl_of(const char *cell);
// A private numeric cell of a source type as a double (missing codes kept).
double host_de_clip_cell_double(uint16_t type, const char *cell);
// The first rows cells of numeric column i of a plan, decoded as
// host_de_clip_cell_double does, into out: a column at once.
void host_de_clip_column_doubles(const dataclip_plan &plan, const char *block, size_t i, int64_t rows, double *out);
// The stored bytes of the cells of numeric or str# variable v (as the
// windows were last told of it), observations first to last, back to back
// into out; and of the cell at observation obs.
void host_de_clip_raw_cells(int32_t v, int64_t first, int64_t last, char *out);
const char *host_de_clip_raw_cell(int32_t v, int64_t obs);

// ---- the paste into the dataset --------------------------------------------
// Variables count from 1, observations from 1. Each write promotes or
// widens the variable first and counts each cell written as one change of
// the data; 0, or the store's code (a strL write out of memory: report it
// with host_de_strl_memory_error).
int host_de_paste_number(int32_t v, int64_t obs, double x);
int host_de_paste_numbers(int32_t v, int64_t first, const double *x, int64_t n);
int host_de_paste_text(int32_t v, int64_t obs, std::string_view text, int64_t widen_to);
int host_de_paste_strl(int32_t v, int64_t obs, const char *bytes, int64_t length, bool binary);
// A variable the paste added (dataed_new_missing_var), counted as one
// change.
void host_de_paste_var_added();
// Observations added until the dataset has obs (one change): 0, or non-zero
// with nothing added when memory ran short.
int host_de_paste_add_obs(int64_t obs);
// A new variable's label, display format and value-label name ("" leaves
// one as it is).
void host_de_paste_describe_var(int32_t v, std::string_view label, std::string_view format, std::string_view vlabel);
// The end of a paste that ran through: what it changed is marked for the
// refresh after the next command.
void host_de_paste_end();
// The message of a strL write's status; its return code.
int host_de_strl_memory_error(int status);
// Variable v renamed (a refusal prints its own message): 0 or its code.
int host_de_var_rename(int32_t v, const char *name);
// Variable v's label set (cut to the longest label).
void host_de_var_label_set(int32_t v, const char *label);
// The sort order cut at the first of the n variables vars that it holds.
void host_de_sort_cut_vars(const int32_t *vars, int n);

// ---- the filters of browse and edit ---------------------------------------
// What browse or edit were given.
struct host_browse_args {
    int show_labels = 1;            // 0 for "nolabel"
    std::string if_exp;             // the if expression as typed, blanks trimmed ("" none)
    bool has_in = false;
    std::string in_range;           // the range as typed, or "first/last" when typed longer than the parser keeps
    std::vector<int32_t> vars;      // the varlist's variables (none given: empty)
};
// Reads the arguments of the command being run: 0 or the parse's return
// code (its message printed).
int host_de_browse_args(host_browse_args *a);
// What host_de_filter_rows found: no filter, the rows kept, no memory for
// the row list.
constexpr int HOST_FILTER_ALL = 0, HOST_FILTER_KEPT = 1, HOST_FILTER_NO_MEMORY = 2;
// The observations a filter text ("if exp in range") keeps, parsed and
// evaluated quietly: rows_for(ctx, len) gives a row list of at least len
// entries for the range's len observations, into which the kept ones go in
// order (*kept). 0 with *result set, or the parse's return code.
int host_de_filter_rows(const char *text, int64_t *(*rows_for)(void *ctx, int64_t len), void *ctx, int64_t *kept,
                        int *result);
// Observations added until the dataset has count, the windows' view of it
// reloaded (not counted as a change: the edit that needs them counts):
// 0, or non-zero with nothing added.
int host_de_extend_obs(int64_t count);

// ---- preview stores ----------------------------------------------------------
// A dataset of its own that a dialog's preview fills and reads; never the
// data in memory. Variables count from 1.
struct dsa_store;
// A new empty preview store, quiet, for up to 32,767 variables; null when
// it cannot be made.
dsa_store *host_de_preview_new();
void host_de_preview_free(dsa_store *s);
// Drops every variable and observation.
void host_de_preview_clear(dsa_store *s);
int host_de_preview_add_var(dsa_store *s, uint16_t type, const char *name, const char *format);
int host_de_preview_add_obs(dsa_store *s, int64_t n);
// A text into str# cell (v, obs), cut to the variable's width.
void host_de_preview_put_text(dsa_store *s, int v, uint64_t obs, const char *text);
int host_de_preview_nvars(const dsa_store *s);
uint64_t host_de_preview_nobs(const dsa_store *s);
const char *host_de_preview_var_name(const dsa_store *s, int v);
// The text of str# cell (v, obs) into buf (HOST_SHORT_TEXT_MAX + 1 bytes).
void host_de_preview_text(const dsa_store *s, int v, uint64_t obs, char *buf);
// Drops every observation and variable (the variables' slots too), and,
// with trim, gives the memory back.
void host_de_preview_truncate(dsa_store *s, bool trim);
const char *host_de_preview_var_format(const dsa_store *s, int v);
uint16_t host_de_preview_var_type(const dsa_store *s, int v);
// The bytes of a string cell (*length; *binary for a binary strL).
const char *host_de_preview_str_cell(const dsa_store *s, int v, uint64_t obs, int64_t *length, bool *binary);
// The number in numeric cell (v, obs), missing codes as doubles.
double host_de_preview_number(const dsa_store *s, int v, uint64_t obs);

// ---- snapshots ---------------------------------------------------------------
// One snapshot as the Snapshots pane lists it.
struct host_snapshot {
    std::string label, created;
    std::string file;   // the dataset's file name when it was taken ("" none)
};
// The number the next snapshot save takes (snapshots are numbered below it).
int32_t host_de_snapshot_next();
// Snapshot n into *out; false when there is none.
bool host_de_snapshot(int32_t n, host_snapshot *out);

// ---- the Excel import dialog ------------------------------------------------
// A workbook read for the dialog, and one of its sheets.
struct xl_book;
struct xl_sheet;
// Whether a file of that name can be opened for reading (not a folder).
bool host_de_xl_readable(const std::string &name);
// Loads a workbook as the dialog does (an XML workbook over 40 MB only
// under set excelxlsxlargefile on): 0 with *book (free it with
// host_de_xl_free) and *kind (0 binary, 1 XML); 1 no such file to read; 2
// the load failed, *err says why.
int host_de_xl_load(const std::string &name, xl_book **book, int *kind, xlb_load_error *err);
void host_de_xl_free(xl_book *book);
// The sheets the dialog lists, and a list item's text.
std::vector<xlb_sheet_entry> host_de_xl_sheets(const xl_book *book);
std::string host_de_xl_item_text(const xlb_sheet_entry &e);
// The workbook's sheets by index: their count, a sheet and its name.
int host_de_xl_sheet_count(const xl_book *book);
const xl_sheet *host_de_xl_sheet(const xl_book *book, int index);
std::string host_de_xl_sheet_name(const xl_book *book, int index);
// 1 when the row gives distinct names to the used columns c0..c1.
int host_de_xl_row_as_varnames(const xl_book *book, const xl_sheet *s, int32_t row, int32_t c0, int32_t c1);
// The preview of the cells of rows r0..r1, columns c0..c1 into store (the
// sheet row first): 0, or 1 when the store refused.
int host_de_xl_preview(const xl_book *book, const xl_sheet *s, int32_t r0, int32_t r1, int32_t c0, int32_t c1,
                       dsa_store *store, bool all_strings, bool names);
// A cell reference ("B7"), a column's letters, a range text read against a
// used range (one-based), the range dialog's check (0, or the number of
// the first failed check).
std::string host_de_xl_cell_ref(int64_t col, int64_t row);
std::string host_de_xl_col_letters(int64_t col);
void host_de_xl_range_read(const std::string &text, const xlb_used_range &used, int64_t *col1, int64_t *row1,
                           int64_t *col2, int64_t *row2);
int host_de_xl_range_check(const xlb_range_fields &f, const xlb_range_bounds &b);
// A file name without its leading and trailing blanks; a UTF-8 text cut
// to max bytes on a character boundary.
std::string host_de_xl_trim(const std::string &text);
void host_de_xl_utf8_cut(std::string *text, size_t max);
// The dialog's `import excel` line: 0, or 198 (out empty) when the file
// name or the sheet's name cannot be carried by the quoting rule.
int host_de_xl_command(const xlb_import_request &r, std::string *out);

// The spreadsheet layer of the Kavu built-ins: a table of 50 workbook
// slots, each holding one workbook of the package's model (xl_book.h) with
// its kind, the name of the file last loaded and the slot's current sheet,
// format and font, and the operations the built-ins share (open, load,
// save, release, sheet lookup, cell writes and column reads, date serials
// and the mapping between number formats and Korva display formats).
//
// Routines answering bool return false on success and true on failure.
#pragma once
#include <cstdint>
#include <string>

#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/docs/xl/xl_book.h"

constexpr int XLB_SLOTS = 50;

struct XlBook {
    xl_book *book = nullptr;     // null: the slot is free
    int32_t kind = 0;            // 1 .xlsx, 0 .xls
    std::string file;            // the file last loaded (at most 1,023 bytes)
    int32_t cur_sheet = -1;      // current sheet, format and font; -1 none
    int32_t cur_format = -1;
    int32_t cur_font = -1;
};
extern XlBook xlb_books[XLB_SLOTS];

// The slot's record when the number names an open workbook, else null.
XlBook *xlb_slot(int32_t slot);
xl_book *xlb_book(int32_t slot);
// The first free slot with a new workbook of the kind (true: .xlsx); -1
// when none is free.
int32_t xlb_open_book(bool xml);
void xlb_slot_clear(int32_t slot);
// Releases the slot's workbook; true for a number outside 0..49.
bool xlb_release(int32_t slot);
// Loads the file into the slot's workbook (the slot's kind decides the
// reader); on failure the workbook is left as it was and its last error
// says why.
bool xlb_load(int32_t slot, const char *name);
// Saves the slot's workbook beside the file and renames it over it; on a
// refusal *biff5 becomes 1 when the first 100 bytes of the last error hold
// "BIFF5", else 0.
bool xlb_save(int32_t slot, const char *name, int *biff5);

bool xlb_add_sheet(int32_t slot, const char *name);
// The sheet at the index (taken unsigned, so negative finds none), or null.
xl_sheet *xlb_sheet(int32_t slot, int64_t index);
int32_t xlb_sheet_index(int32_t slot, const char *name);

// The first format of the workbook with number format n; for n <= 24 one is
// added when none carries it; -1 when none.
int32_t xlb_format_for_numfmt(int32_t slot, int32_t n);
bool xlb_write_num_cell(int32_t slot, int64_t sheet, int32_t row, int32_t col, double x, int32_t numfmt);
bool xlb_write_blank_cell(int32_t slot, int64_t sheet, int32_t row, int32_t col, int32_t numfmt);
bool xlb_write_str_cell(int32_t slot, int64_t sheet, int32_t row, int32_t col, const char *text, size_t len);
// n doubles from (row + i, col): missing where there is no cell or the cell
// has no number; true when n < 1 or there is no sheet.
bool xlb_read_num_col(int32_t slot, int64_t sheet, int32_t row, int32_t col, int64_t n, double *out);

bool xlb_is_date1904(int32_t slot);
double xlb_date_to_serial(double x, int32_t numfmt, bool date1904);
// Korva days (kind 1 formats, "%td...") or milliseconds of a serial; "."
// when they lie past the largest Korva double (a serial far outside the
// calendar).
double xlb_serial_to_korva(double s, bool date1904, bool days);
// The number a number or boolean cell holds as Korva takes it: a missing
// value Korva wrote is itself, any other number past the largest Korva
// double is "." (the book keeps it as the file has it).
double xlb_cell_number(const xl_cell *c);

// The Korva display format of a number-format code and its kind (0 number,
// 1 date, 2 time of day, 3 date-time); b may be null.
int xlb_format_to_korva(const xl_book *b, int32_t code, std::string *out);
// The number-format code of a Korva display format.
int32_t xlb_korva_to_format(const char *fmt);

// Storage type and display format of a column (see _xlshcoltype): 65535
// outside the used columns, 1..2045 or 32767 for text, 65526 double, 65530
// byte.
int32_t xlb_col_type(const xl_book *b, const xl_sheet *s, int32_t col, int32_t r0, int32_t r1, bool all_text,
                     bool no_text, std::string *fmt);

// Column letters in bijective base 26 of a 1-based column (0 or less: "A").
std::string xlb_col_letters(int64_t n);
// An A1 label: 0 when at least one letter came before at least one digit
// and no letter followed a digit; other characters are skipped.
int xlb_parse_cell(const char *label, int64_t *col, int64_t *row);

// ---- names of format properties ----
// The names of built-in number formats, horizontal alignments, border
// styles and fill patterns; "" for a value outside the tables.
std::string xlb_numfmt_name(int32_t id);
std::string xlb_align_name(int32_t align);
std::string xlb_border_name(int32_t style);
std::string xlb_fill_name(int32_t pattern);
// A colour as "red green blue" (0..255 each).
std::string xlb_color_text(int32_t color, const xl_book *b);

// Cuts a UTF-8 text to at most max bytes at the end of its last whole
// character.
void xlb_utf8_cut(std::string *text, size_t max);

// ---- cells ----
// The number-format id of a cell's format (0 when it has none).
int32_t xlb_cell_numfmt(const xl_book *b, const xl_cell *c);
// A cell as text: strings as they are, booleans 0 or 1, dates and times by
// their Korva formats, other numbers by numfmt (when it has more than 2
// characters) or "%18.0g"; empty, blank and error cells give "".
std::string xlb_cell_text(const xl_book *b, const xl_cell *c, const std::string &numfmt);
// A cell as a number under a display format: date and time formats give
// Korva days (daily formats) or milliseconds; booleans 0 or 1; anything but
// a number or boolean cell is missing.
double xlb_cell_value(const xl_book *b, const xl_cell *c, const std::string &fmt);

// ---- names from a row and the import preview ----
// The names that columns c1..c2 of the row give (one per column from c1;
// columns outside the used ones give ""): 0 when they are distinct, 1 when
// they are not (then every name is its column's letters) or the row lies
// outside the used rows.
int xlb_cells_to_varnames(const xl_book *b, const xl_sheet *s, int32_t row, int32_t c1, int32_t c2,
                          std::vector<std::string> *names);
// 1 when the row gives distinct names to the used columns of c1..c2, else 0.
int xlb_row_as_varnames(const xl_book *b, const xl_sheet *s, int32_t row, int32_t c1, int32_t c2);
// Loads a file into a workbook the caller owns (its kind chooses the
// reader); non-zero when it was loaded.
int xlb_open_file(xl_book *b, const char *path);
// Fills the store with a preview of the range (narrowed to the used part
// of the sheet): "_n", the 1-based sheet row, then one variable per column
// typed as an import would type it, at most 50 observations; string
// columns become 200-byte strings, texts over 200 bytes shown as 196 bytes
// and "...". 0, or 1 when the store refused.
int xlb_preview_sheet(const xl_book *b, const xl_sheet *s, int32_t r0, int32_t r1, int32_t c0, int32_t c1,
                      dsa_store *store, bool all_strings, bool names_row);

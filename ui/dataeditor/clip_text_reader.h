// The clipboard's text read as a table: lines are observations, cells are
// split by a delimiter. The reader guesses the delimiter and whether the
// first line holds variable names, measures the columns (count, widest
// cell, whether a cell is not a number), hands out the cells one by one and
// turns a cell into a number or a string. Paste and Paste Special use it
// for the text form of the clipboard. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

constexpr int CTR_MAX_COLUMNS = 120000;
constexpr int CTR_NAME_SLOT = 129;

// Status codes of the operations.
enum : int { CTR_OK = 0, CTR_NO_MEMORY = 1, CTR_NO_TEXT = 2, CTR_INVALID = 3, CTR_CANCELLED = 4 };

// The four delimiter bytes as one int32: the character in the lowest byte,
// then whitespace mode (blanks and tabs delimit), no-merge (every delimiter
// separates) and detect (choose the delimiter from the first line).
constexpr int32_t ctr_delimiter_code(char c, bool whitespace, bool no_merge, bool detect)
{
    return (int32_t)(uint8_t)c | (whitespace ? 1 << 8 : 0) | (no_merge ? 1 << 16 : 0) | (detect ? 1 << 24 : 0);
}

struct ClipTextReader {
    std::vector<uint8_t> col_is_text;   // per column: a scanned cell outside the names line is not a number
    std::vector<int32_t> col_width;     // per column: longest cell in bytes
    uint8_t names_detected = 0;
    uint8_t use_names = 0;
    uint8_t quote_handling = 0;
    uint8_t strip_quotes = 0;
    int64_t columns = 0;
    int64_t lines = 0;
    std::vector<char> names;            // CTR_MAX_COLUMNS slots of CTR_NAME_SLOT bytes
    std::string text;                   // the clipboard text as UTF-8
    int32_t size = 0;                   // bytes of the clipboard's UTF-16 text
    uint8_t delim[4] = {0, 0, 1, 1};
    const char *cursor = nullptr;
    int32_t cells_in_line = 0;
    int64_t max_lines = -1;
    // A text pinned by the caller (Paste Special keeps the one it opened
    // with); the clipboard is read when none is pinned.
    bool pinned = false;
    QString pinned_text;
    // The text was loaded (ctr_load); detection and scans then read it
    // again without another conversion, until ctr_load or ctr_pin_text.
    bool loaded = false;
};

// A new reader, or null without memory.
ClipTextReader *cliptext_reader_create();
void ctr_destroy(ClipTextReader *r);
// Reads from this text instead of the clipboard from now on.
void ctr_pin_text(ClipTextReader *r, const QString &text);
// While a text is held, every reader created reads it in place of the
// clipboard: Paste Special holds the text it opened with, so that its
// preview and the grid's paste read the same text whatever the clipboard
// holds meanwhile. Release ends the hold.
void ctr_hold_text(const QString &text);
void ctr_release_text();
bool ctr_text_held();
// Reads the pinned text or the clipboard's, converted to UTF-8.
int ctr_load(ClipTextReader *r);
int ctr_detect(ClipTextReader *r);
bool ctr_names_detected(const ClipTextReader *r);
int ctr_set_use_names(ClipTextReader *r, bool flag);
int ctr_scan(ClipTextReader *r);
// The next cell's text into *out.
int ctr_next_cell(ClipTextReader *r, std::string *out);
int64_t ctr_peek_cell_length(ClipTextReader *r);
void ctr_rewind(ClipTextReader *r);
int64_t ctr_columns(const ClipTextReader *r);
int64_t ctr_data_rows(const ClipTextReader *r);
const char *ctr_column_name(const ClipTextReader *r, int64_t column);
bool ctr_column_is_text(const ClipTextReader *r, int64_t column);
int32_t ctr_column_width(const ClipTextReader *r, int64_t column);
int32_t ctr_delimiter(const ClipTextReader *r);
void ctr_set_delimiter(ClipTextReader *r, int32_t code);
void ctr_set_max_lines(ClipTextReader *r, int64_t n);
void ctr_set_quote_handling(ClipTextReader *r, bool flag);
void ctr_set_strip_quotes(ClipTextReader *r, bool flag);
// 0 when the cell is a number (*value), 1 when it is a string (*length its
// byte length after quotes were stripped in place).
int ctr_parse_value(const ClipTextReader *r, std::string *text, double *value, int64_t *length);

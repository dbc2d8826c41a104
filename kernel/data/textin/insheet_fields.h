// The reading machine of insheet: characters, fields, the choice of the
// delimiter and the scan of lines that counts columns and finds the
// smallest storage type of every column. It works on the file's bytes in
// memory, the whole file or one chunk of it that begins at a line start
// outside quotes, so that chunks can be scanned on several threads with the
// results of one serial scan.
//
// A run of field characters is read a block at a time: after every block
// of a long run the pages of a mapped file it covered are given back and
// Break is polled (it makes the rest of the input read as ended), so that
// a line of any length costs little memory and can be stopped.
//
// Characters: CR LF and a lone CR are line feeds; at the start of every
// line the line counter goes up, leading blanks are skipped and a line of
// blanks only is skipped whole. Fields: a double quote outside quotes
// starts a quoted part and drops what was collected; inside quotes two
// double quotes are one literal quote and one ends the quoted part; the
// delimiter or a line end outside quotes ends the field; a line end inside
// quotes is kept as a blank. A field that held no quote loses its leading
// and trailing blanks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/data/textin/textin_common.h"

constexpr int INSHEET_END = 1000;        // the end of the input
constexpr int INSHEET_FIELD_MAX = 2045;  // characters of a field (244 before version 13)
constexpr int INSHEET_NAME_MAX = 320;    // characters of a header field used as a name

struct insheet_reader {
    const uint8_t *data = nullptr;
    int stops_for = -1;        // the delimiter the tables below are made for
    bool stop_in[256];         // bytes a run of field characters ends at, in quotes
    bool stop_out[256];        // and out of them
    textin_stops fast;         // the same out of quotes, for lines read in place
    bool fast_delim = false;   // lines may be read in place with this delimiter
    size_t pos = 0;            // next byte
    size_t end = 0;            // end of what is read
    size_t readable = 0;       // end of the bytes that may be looked at (at least end)
    int64_t line = 0;          // the line counter of messages
    bool line_start = true;    // the next character begins a line
    bool at_end = false;       // the end has been met
    bool ended_in_quotes = false;  // the end was met inside quotes
    const textin_bytes *in = nullptr;  // the file's bytes, when their pages may be given back
};

struct insheet_field {
    char text[INSHEET_FIELD_MAX + 1];
    int32_t len = 0;           // length of text (to its first NUL)
    bool eol = false;          // the field ended its line
    bool eof = false;          // the field ended the input
    bool any = false;          // at least one character was read for it
    bool truncated = false;    // characters beyond the limit were dropped
    bool nul = false;          // a NUL byte ended its text
};

// A field read in place: its text is [p, p + len) of the input.
struct insheet_span {
    const char *p;
    int32_t len;
};

// The fields of one line read in place; n of them are in use. A line of
// more than most fields is not read in place (its fields are not held).
struct insheet_line {
    std::vector<insheet_span> fields;
    size_t n = 0;
    size_t most = SIZE_MAX;
};

// Column types: 1 byte, 2 int, 3 long, 4 float, 5 double, 6 string.
enum insheet_type : uint8_t { IT_BYTE = 1, IT_INT, IT_LONG, IT_FLOAT, IT_DOUBLE, IT_STRING };

// What a scan of lines found: the type and longest field of each column
// (up to a limit of columns), the most fields in a line and the lines.
struct insheet_types {
    std::vector<uint8_t> type;
    std::vector<int32_t> longest;
    void widen(size_t n);
    void merge(const insheet_types &o);
};

struct insheet_scan {
    int64_t lines = 0;         // lines with data
    int64_t columns = 0;       // most fields in one line
    insheet_types types;       // of the lines scanned
    bool truncated = false;
    int64_t nul_line = 0;      // the reader's line counter at the first field with a NUL byte, 0 for none
};

void insheet_reader_init(insheet_reader *r, const uint8_t *data, size_t begin, size_t end, int64_t line);
int insheet_reader_byte(insheet_reader *r);
int insheet_reader_char(insheet_reader *r);

// Finds the start of the data: a UTF-8 byte-order mark at the start of the
// file, then leading bytes that are line ends, blanks, tabs or commas are
// passed over, up to the start of the line of the first
// other byte. 0 with *start and *lines (line ends passed) set, or 612 when
// the file holds nothing else.
int insheet_rewind(const uint8_t *data, size_t size, size_t *start, int64_t *lines);

// The next field; limit is the longest text kept.
void insheet_field_read(insheet_reader *r, int delim, int limit, insheet_field *f);

// Reads the line that begins at the reader's position in place when it
// needs none of the general reading's care: its first byte is no blank
// and no line end, it holds no double quote and no NUL byte, no field is
// longer than limit and a line end ends it before the reader's end. Then
// the fields (without their leading and trailing blanks) go into *line,
// the reader stands at the next line and true is returned; otherwise
// false, nothing read. Reading such a line field by field gives the same.
bool insheet_line_fast(insheet_reader *r, int delim, int limit, insheet_line *line);

// Chooses the delimiter from the lines read from r: 0 with *delim set, or
// 615 (nothing printed). The reader's line counter tells where it stopped.
int insheet_detect_delim(insheet_reader *r, int *delim);

// Looks at one field of a column for its type: empty fields and missing
// values change nothing; dbl turns float into double.
void insheet_type_field(insheet_types *t, size_t col, const insheet_field &f, bool dbl);
// The same for the text [p, p + len) (no NUL among its bytes); the bytes
// up to safe (null for p + len) may be looked at.
void insheet_type_text(insheet_types *t, size_t col, const char *p, int32_t len, bool dbl, const char *safe = nullptr);
// The storage type of a column.
uint16_t insheet_storage_type(uint8_t type, int32_t longest);

// Scans the lines from r to its end: counts fields and lines and the types
// of up to max_cols columns. With first set the first line goes into
// *first instead (the file's first line, which may hold names). A line of
// more than max_cols fields, more variables than the dataset may have,
// ends the scan as soon as its count passes the limit (its columns are
// then more than max_cols, which the caller refuses), without the rest of
// the line read or held. Returns 1 after Break, else 0.
int insheet_scan_lines(insheet_reader *r, int delim, int limit, bool dbl, size_t max_cols, insheet_scan *out,
                       insheet_scan *first);

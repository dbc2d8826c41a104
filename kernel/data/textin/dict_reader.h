// The reading machine behind dictionaries (infile using and infix): the
// reader that takes a dictionary or data file line by line or in records
// of fixed length, the token reader that lets the dictionary parsers run
// across lines, the parsed dictionary, and the reading of observations as
// a dictionary describes them, from fixed columns or free fields, in ASCII
// or EBCDIC.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/parse_ctx.h"

struct syntax_ctx;
struct vlab_set;

constexpr int DICT_RECORD_SIZE = 524287;   // record buffer, and the furthest a field may begin
constexpr int DICT_LINE_MAX = 524277;      // longest line
constexpr int DICT_FIELD_MAX = 100000;     // longest field
constexpr int DICT_LINE_LIMIT = 32000;     // lines per observation
constexpr int DICT_COLUMN_MAX = 524287;
constexpr int DICT_LRECL_MAX = 524285;

struct dict_reader {
    int fd = -1;
    std::unique_ptr<uint8_t[]> readbuf;   // bytes read from the file
    int32_t buffered = 0;           // bytes in readbuf
    int32_t readpos = 0;            // next byte of readbuf
    int32_t pushed = -2;            // a byte read ahead after a CR, -2 for none
    bool closed = true;             // no file is open (or it ended)
    bool token_back = false;        // the next token request gives the current token again
    bool inline_columns = false;      // infix: the columns are described on the command line
    bool spent = false;             // a line was too long: the file reads as ended
    bool at_start = false;          // nothing read yet since the file was opened
    int failed = 0;                 // 611 once a line was too long
    const char *command = "infile"; // the command reading, for messages
    std::string data_name;          // the last name dict_data_open tried
    std::unique_ptr<char[]> record;       // the current line or record, NUL-terminated
    int64_t reclen = 0;             // its length
    int64_t cursor = 0;             // where the next field of the record begins
    std::string field;              // the current field
    parse_ctx tok{};                // tokens of the current line
};

// One variable entry of a dictionary.
struct dict_entry {
    char fmt = 'f';        // f numeric, s string trimmed, S string as it is
    bool ebcdic = false;
    int32_t width = 0;     // 0: a free field
    uint8_t decimals = 0;  // implied decimal places
    int32_t line = 1;      // line of the observation (from 1)
    int64_t column = -1;   // first column from 0; -1 goes on where the last field ended
    int64_t skip = 0;      // columns skipped before the field
    int32_t var = 0;       // variable that receives the field
};

// Where the parse of a dictionary stands: the current line, the highest
// line used, the directives given once, and the place of the entry to come.
struct dict_place {
    int32_t line = 1;
    int32_t highest = 1;
    int32_t lines_given = 0;   // _lines or "# lines", 0 when not given
    bool lrecl_given = false;
    bool first_given = false;
    int64_t column = -1;
    int64_t skip = 0;
};

// The parsed layout of a dictionary (or of infix's column list): its
// entries in reading order and the record settings they are read under.
struct dict_layout {
    std::vector<dict_entry> entries;
    dict_place place;         // while the dictionary is parsed
    int32_t capacity = 0;     // maxvar - 1 entries
    bool automatic = false;
    int32_t lrecl = 0;        // fixed record length; 0 records are lines
    int32_t lines = 0;        // lines per observation (after parsing always set)
    int32_t first_line = 0;   // lines skipped at the start of the data
    bool ebcdic = false;
    std::vector<vlab_set *> labels;   // per variable of the dataset
};

// 0, or 909 after its message when the buffers cannot be had.
int dict_reader_init(dict_reader *r);
void dict_reader_close(dict_reader *r);
int dict_layout_alloc(dict_layout *layout);
void dict_layout_free(dict_layout *layout);
void dict_layout_reset(dict_layout *layout);

// Closes the open file, puts name into the command's using-file name with
// the default extension "raw" and opens it for reading; 0 or the file
// layer's code (no message when quiet). The file is opened, and kept in
// data_name, by its name as typed, which the messages show.
int dict_data_open(syntax_ctx *sc, dict_reader *r, const char *name, bool quiet);

// The next byte, or 0xFFFF at the end of the file.
int dict_reader_byte(dict_reader *r);
// The next line (or record of lrecl bytes) into the record buffer; true at
// the end of the file. dict_line_read points the reader's tokenizer at it
// and, with echo, shows it; dict_record_read sets the field cursor to its
// start.
bool dict_line_read(dict_reader *r, bool echo, int32_t lrecl, bool ebcdic);
bool dict_record_read(dict_reader *r, int32_t lrecl, bool ebcdic);
// The next token of the dictionary, reading (and showing) further lines
// while the current one has none; the empty token at the end of the file.
const char *dict_token_next(dict_reader *r, const char *separators);
// The next token of the current line only.
const char *dict_token_here(dict_reader *r, const char *separators);

// Orders the entries by line, keeping the dictionary order within a line,
// and looks up the value-label set of every variable.
void dict_layout_sort(dict_layout *layout);
// The field at the cursor into r->field: width > 0 that many characters
// (fewer at the end of the record), 0 a free field.
void dict_field_extract(dict_reader *r, int32_t width, bool ebcdic);

// Reads every observation of the range of sc; the command's code (611
// when a line was too long, after the observations before it).
int dict_read_records(syntax_ctx *sc, dict_reader *r, dict_layout *layout);
// One observation whose first line is the current record.
int infile_dict_read(syntax_ctx *sc, dict_reader *r, dict_layout *layout);

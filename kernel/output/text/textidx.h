// The file line store: the rendered lines of a page (help text, a
// generated page) kept in a temporary file of records, read back by line
// number, so that a pager can step back over text of any length. The file
// starts with an empty record for line 0 (previous length -1, length 0);
// each further record is an 8-byte header (the previous record's length
// and this one's, little-endian) followed by one rendered line.
#pragma once
#include <cstdint>

constexpr int32_t TEXTIDX_LINE_CAP = 3216;   // largest line record the store keeps

struct textidx {
    int64_t write_offset = 8;   // file offset of the next record's header
    int64_t cursor = -1;        // header offset of the record read last; -1 none
    int32_t cursor_line = 0;
    int32_t fd = -1;            // -1 while the file is closed
    int32_t next_line = 1;      // number the next appended line gets
    int32_t last_length = 0;    // bytes of the last record
    int32_t number = 0;         // temporary-file number (kind letter "i")
    int32_t line_length = 0;    // bytes in line[] after the last fetch
    uint8_t line[TEXTIDX_LINE_CAP];
};

// A new store with an empty temporary file; null when the memory or the
// file cannot be had.
textidx *textidx_new();
// Closes and deletes the file and frees the store; nothing for null.
void textidx_free(textidx *t);
// Reopens a closed file. False when the file is open, true when there is
// no store or the file cannot be opened.
bool textidx_open(textidx *t);
// Empties the store (the file made anew). False on success.
bool textidx_reset(textidx *t);
// Appends a line record; its number, or 0 when there is no store, the
// record is longer than TEXTIDX_LINE_CAP or the file cannot be written.
int32_t textidx_append(textidx *t, const void *bytes, int32_t length);
// Line n (1 .. next_line - 1) read into t->line (its length in
// t->line_length); null outside that range or when the file cannot be
// read. The buffer is overwritten by the next fetch.
const uint8_t *textidx_line(textidx *t, int32_t n);
// Removes the last line (the next append overwrites its record).
void textidx_remove_last(textidx *t);
// The lines held: next_line - 1.
inline int32_t textidx_count(const textidx *t) { return t ? t->next_line - 1 : 0; }

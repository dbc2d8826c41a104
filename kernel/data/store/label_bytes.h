// Two services of the commands that read data from text: a buffered byte
// reader over a file descriptor that can fold carriage-return line ends
// into line feeds, and the conversion of one cell's text into the value of
// a numeric variable, falling back on (and optionally extending) the
// variable's value labels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/data/store/vlab.h"

// Bytes read at a time. The buffer is only the reader's own: what callers
// see does not depend on its size.
constexpr int TEXT_READER_BUF = 65536;

// One reader per file being read, made by the caller (text_reader_init).
struct text_reader {
    int32_t fd;            // -1 once the reader has closed it
    int32_t left;          // bytes left in the buffer
    int32_t user;          // the caller's own word; 0 when made
    const uint8_t *next;   // next byte in the buffer
    uint8_t buf[TEXT_READER_BUF];
    uint8_t keep_open;     // set by the caller: the file stays open at the end
    uint8_t skip_mark;     // set by the caller: a byte-order mark at the start is passed over
    uint8_t at_end;        // the end of the input has been met
};

// The length of the byte-order mark of UTF-8 at the start of [p, p + n):
// 3 when the bytes begin with it, else 0. The mark belongs to no line of
// a text: the readers of text data start after it.
inline size_t text_mark_length(const uint8_t *p, size_t n)
{
    return n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
}

void text_reader_init(text_reader *r, int fd);

// Refills the buffer: reads until it is full or a read gives nothing or
// fails. With fewer bytes than the buffer holds the end is marked and, unless keep_open
// is set, the descriptor is closed and set to -1. The first fill passes
// over a byte-order mark when skip_mark is set.
void reader_fill(text_reader *r);

// The next byte (0..255) or -1 at the end of the input. Callers take the
// fast path of reader_getc while bytes are left.
int reader_next_byte(text_reader *r);
inline int reader_getc(text_reader *r)
{
    if (r->left > 0) {
        --r->left;
        return *r->next++;
    }
    return reader_next_byte(r);
}

// As reader_next_byte, but a carriage return, alone or followed by a line
// feed, comes back as one line feed; the byte after a lone carriage return
// is kept for the next call.
int reader_next_char_crlf(text_reader *r);

// The variables a reading command fills: vars[position] is the variable
// (1-based) of each position of its list.
struct input_read_ctx {
    const int32_t *vars;
    int count;
};

// Converts the text of one cell (trailing blanks removed in place) for the
// variable at position. label_sets[position] is the value-label set of that
// variable, or null; with automatic an unknown text is added to the
// variable's set under the next free value, and label_sets is refreshed for
// every position. observation (0 when unknown) goes into the message. 0
// with the value in *out, or -1 after the note that the text cannot be read
// as a number.
int input_read_number(const input_read_ctx *ctx, char *text, double *out, vlab_set **label_sets, int position,
                      bool automatic, int64_t observation);

// The two steps of input_read_number that change nothing, for readers that
// convert cells on several threads. input_number_value: the value of a text
// whose trailing blanks are already removed (a number, a missing value, or
// the value whose label in set is the text without a leading double quote);
// false when it has none. input_number_note: the note (KMCL) that a text
// cannot be read as a number, for variable name in observation (0: none).
bool input_number_value(const char *text, const vlab_set *set, double *out);
std::string input_number_note(const char *text, const char *name, int64_t observation);

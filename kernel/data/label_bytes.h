// Two services of the commands that read data from text: a buffered byte
// reader over a file descriptor that can fold carriage-return line ends
// into line feeds, and the conversion of one cell's text into the value of
// a numeric variable, falling back on (and optionally extending) the
// variable's value labels.
#pragma once
#include <cstdint>

#include "kernel/data/vlab.h"

constexpr int TEXT_READER_BUF = 512;

// One reader per file being read, made by the caller (text_reader_init).
struct text_reader {
    int32_t fd;            // -1 once the reader has closed it
    int32_t left;          // bytes left in the buffer
    int32_t user;          // the caller's own word; 0 when made
    const uint8_t *next;   // next byte in the buffer
    uint8_t buf[TEXT_READER_BUF];
    uint8_t keep_open;     // set by the caller: the file stays open at the end
    uint8_t at_end;        // the end of the input has been met
};

void text_reader_init(text_reader *r, int fd);

// Refills the buffer: reads until it is full or a read gives nothing or
// fails. With fewer than 512 bytes the end is marked and, unless keep_open
// is set, the descriptor is closed and set to -1.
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

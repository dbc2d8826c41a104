// What the text writers share (outfile, outsheet, the delimited export):
// the output file written whole through the file layer (a temporary file
// beside the target that replaces it only once complete), its buffer,
// the end of a writing with the messages of a failed write, the period
// forced as decimal point while numbers are formatted, and the loop over
// the selected observations that formats their lines in pieces, on
// several threads when the processors setting allows, and writes them in
// order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/files/file_open.h"

struct syntax_ctx;

// An output file and the bytes waiting to be written to it.
struct text_sink {
    file_out file;
    std::string pending;
    bool failed = false;   // a write did not complete
};

// Opens the target (the existence rules of file_out_open); 0 or the code
// after its message.
int text_sink_open(text_sink *s, const char *name, bool replace);
// Adds bytes; the buffer goes to the file once it holds about 1 MiB, and
// a block of 64 KiB or more goes to it directly.
void text_sink_put(text_sink *s, const char *bytes, size_t n);
inline void text_sink_put(text_sink *s, const std::string &t) { text_sink_put(s, t.data(), t.size()); }
// Writes what is pending; false when the write did not complete.
bool text_sink_flush(text_sink *s);
// The end of a writing. With rc 0 and every write complete the file
// replaces its target and 0 is returned. Otherwise what was written goes,
// the old file stays, and the code is returned: a write that did not
// complete (or a close or move that failed) prints "insufficient disk
// space" in the error style and gives 699; another rc (Break, a failed
// field) is returned as it is.
int text_sink_finish(text_sink *s, int rc);

// Forces the period as the decimal point of every number formatted while
// it lives, and puts the dp setting back afterwards.
struct dp_period_scope {
    uint8_t saved;
    dp_period_scope();
    ~dp_period_scope();
};

// One piece of lines: observations lo..hi (1-based, inclusive) of which
// those with keep[obs - lo] set (keep null: all) are formatted into out.
// The formatter runs on any thread: it must only read the dataset, the
// value labels and its own arguments. Returns 0, or a code that stops the
// writing (the lowest piece's code wins).
using textout_piece_fn = int (*)(const void *layout, int64_t lo, int64_t hi, const uint8_t *keep, std::string *out);

// Writes the lines of the observations sc->first..sc->last that satisfy
// the if-condition of sc, in order, polling for Break between pieces.
// With parallel set, and more than one processor and enough observations,
// the pieces are formatted on several threads at once. 0, 1 on Break, or
// the code of a failed if-condition or formatter.
int textout_write_rows(text_sink *s, syntax_ctx *sc, const void *layout, textout_piece_fn piece, bool parallel);

// The standard syntax of the writers, into the global context: a varlist
// (all variables when none), if, in, the using file (required) and
// options. With using_rule the file name may come first (fdasave,
// xmlsave), and a varlist of no variables (111) or a dataset without
// observations (2000) is refused. 0 or the code after its message.
int textout_parse(bool using_rule);

// Readies a numeric format for formatting on several threads: a number is
// formatted with it once here, so that what a format loads on first use
// (the leap-second table of %tC) is loaded by the main thread. False for a
// format that must stay on the main thread (business calendars, %tb).
bool textout_format_ready(const char *format);

// The observations sc->first..sc->last that satisfy the if-condition of sc
// (a missing result counts as true): one byte each in *keep, how many in
// *count. 0, 909 after its message, or the code of a failed condition.
int textout_sample(syntax_ctx *sc, std::vector<uint8_t> *keep, int64_t *count);

// CR LF.
constexpr char TEXTOUT_EOL[] = "\r\n";

// A number in a display format as the writers write it: the format's text
// (into buf, DISPLAY_BUFFER_SIZE bytes; returned), unless that text reads
// back past the largest double, as the few digits of a general format can
// round a number near it up (8.988465674311579e307 in %10.0g is
// 8.99e+307, which every reader takes for "."): such a number is written
// in the shortest form that reads back as itself. Only numbers above
// TEXTOUT_ROUNDS_UP can be rounded so.
constexpr double TEXTOUT_ROUNDS_UP = 0x1p1022;
const char *textout_number(char *buf, const char *format, double x);

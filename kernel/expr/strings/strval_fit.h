// Fitting string values to a display width (NUL bytes shown as \0, a cut
// marked with "..") and the NUL-terminated C-text view of a value.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

// The shown form of v fitted to w columns (byte mode: w bytes) in *out, a
// text value the caller releases. 0, or 1 when memory ran short (a second
// try with w at most 80, then the shared empty text).
int strval_fit_width(strval *out, strval v, int64_t w, int byte_mode);

// Column-mode measurement of [start, end) for width w: the characters to
// write (each NUL counts as its two shown bytes), whether a NUL occurs among
// the kept bytes, whether the text is cut. Returns the kept byte count.
int64_t strval_fit_columns(const char *start, const char *end, int64_t w, int64_t *count, bool *has_nul,
                           bool *cut);

// The width in bytes of v's shown form; 1 when v's length is negative.
int strval_print_width(strval v, int64_t *width);

// The printable form of a value that holds NUL bytes (each shown as \0,
// nothing cut) in *out, a text value the caller releases; *out is null when
// v holds no NUL and is shown as it is. 0, or 1 when memory ran short (then
// *out is the shared empty text).
int strval_printable(strval *out, strval v);

// NUL bytes in [start, end); 0 when end lies before start.
int64_t strval_count_nuls(const char *start, const char *end);

// A NUL-terminated view of v: its own bytes (*owned 0) or a new block the
// caller releases with mem_free (*owned 1); null when memory cannot be had.
const char *strval_cstr(strval v, int *owned);

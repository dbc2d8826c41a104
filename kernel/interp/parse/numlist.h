// Number lists: 1 2 3, 1/10, 0(5)100, 10[-2]0, 1 3 to 9, 2 4:10. The
// real-valued and the integer reader return the element count or minus a
// numlist code (121 invalid ... 127 missing values) and print nothing; the
// caller prints (err_report or numlist_error). numlist_expand formats a
// list into a macro or r(numlist); `numlist` is the command.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"

// Flags of the readers (the integer reader knows 1, 2, 8, 0x10 and 0x20).
constexpr int NUMLIST_ASCENDING = 0x1;     // strictly ascending
constexpr int NUMLIST_DESCENDING = 0x2;    // strictly descending
constexpr int NUMLIST_LOWER_INCL = 0x8;    // value >= lower
constexpr int NUMLIST_UPPER_INCL = 0x10;   // value <= upper
constexpr int NUMLIST_SORT = 0x20;         // result sorted ascending
constexpr int NUMLIST_MISSING_OK = 0x40;   // missing values allowed
constexpr int NUMLIST_LOWER_EXCL = 0x80;   // value > lower
constexpr int NUMLIST_UPPER_EXCL = 0x100;  // value < upper
constexpr int NUMLIST_INTEGER = 0x200;     // every value an integer

// Reads a numlist from the parse position up to the end of the text or a
// token holding one of the stop characters (pushed back). The count or a
// negative code.
int numlist_parse_tokens(parse_ctx *tok, double out[], int min_count, int max_count, int flags, double low,
                         double high, const char *stop);
// The same with integer literals only and integer bounds (flags 8, 0x10).
int numlist_parse_int_tokens(parse_ctx *tok, int32_t out[], int min_count, int max_count, int flags, int32_t low,
                             int32_t high, const char *stop);
// numlist_parse_tokens over a text; the context's position, last-token
// start and push-back state are kept.
int numlist_parse_text(parse_ctx *tok, const char *text, double out[], int min_count, int max_count, int flags,
                       double low, double high, const char *stop);

// Expands text and stores the numbers ("%15.0g", trimmed, single blanks)
// in the macro named (a name with a leading underscore is a local) or, with
// a null name, as r(numlist). 0 or a positive code; nothing is printed.
int numlist_expand(parse_ctx *tok, const char *text, const char *macro, int min_count, int max_count, int flags,
                   double low, double high);

// Constraint-number lists: at most 2000 integers from 1 to 2000; a text
// with "-" is read in the ranges form. 0 or a code after its message.
int numlist_small_ints(parse_ctx *tok, const char *text, int *count, int32_t values[]);
// Items separated by blanks or commas, each n or a-b (a <= b), 1..2000,
// at most 2000 values. 0, or 198 after "invalid syntax".
int numlist_ints_ranges(const char *text, int *count, int32_t values[]);

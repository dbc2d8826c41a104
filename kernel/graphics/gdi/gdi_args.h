#pragma once
// Argument readers shared by the gdi subcommands: numbers and integers
// read with the number separator set, the end-of-line test, "= exp"
// values, rounding to device units and the user-to-device maps.
#include <cstdint>
#include <string>

#include "kernel/graphics/device/gr_map.h"

struct parse_ctx;
struct gr_device;

// The full set without minus and plus, so that a signed number stays one
// token.
extern const char GDI_SEP_NUMBER[];

// A number (missing values allowed); 0, or 198 without a message.
int gdi_number(parse_ctx *pc, double *out);
// count numbers in a row; 0 or 198.
int gdi_numbers(parse_ctx *pc, double *out, int count);
// An integer: optional blanks and sign, then digits. 0, or 198.
int gdi_int(parse_ctx *pc, int *out);
// The value of an integer literal, held at int's ends, so that a range
// check sees a typed value beyond int as out of range, never wrapped.
int gdi_int_value(const char *text);
// 0 when nothing follows; else "<token> not allowed" and 101.
int gdi_end_of_line(parse_ctx *pc);
// "= exp": the token must begin with "="; the rest is parsed as a required
// =exp and evaluated once.
int gdi_eq_exp(parse_ctx *pc, double *out);
// A standard-syntax parse that allows nothing.
int gdi_parse_nothing(parse_ctx *pc);
// True when every one of the count 32-bit device points lies where a
// display list holds its curves' points (a list that the graph's readers
// refuse is never written; the subcommand returns 198 instead).
bool gdi_points_fit(const int32_t *pts, int count);
// True when any of the count values is a missing value.
bool gdi_any_missing(const double *v, int count);
// The text argument: the rest of the line after the one character that
// follows the last token read, at most 5,291 bytes, character directives
// expanded.
std::string gdi_text_rest(parse_ctx *pc);

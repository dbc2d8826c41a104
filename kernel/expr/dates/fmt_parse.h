// Display formats: the grammar of format texts ("%9.0g", "%-12s", "%td",
// "%21x" ...), the parsed record every subsystem shares, classification of
// a format by kind, and the export form of a format.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

// The parsed record, its kinds and the longest format text are shared
// with the desktop.
#include "include/korva/host/format.h"

// Parses a format text. Mode 1 accepts numeric and date formats only, mode
// 2 string formats only, modes 0 and 3 any format; modes 10 to 13 act as 0
// to 3. Returns true when the text is NOT a valid format in the mode, false
// with *out filled. out may be null (validation only).
bool fmt_parse(const char *text, int mode, fmt_spec *out);

// The justification that a format's "-" (left, -1) or "~" (centred, 0)
// right after its "%" asks for, else 1 (right); *p moves past the sign.
int fmt_justification(const char **p);

// Reads the digits at the start of text: *out gets their value when there
// are 1 to 4 of them, else -1. Returns the position after the digits.
const char *fmt_number_part(const char *text, int *out);

// The kind of a format text, from the text alone (fmt_kind_code).
int fmt_kind(const char *text);

// Whether text is a valid date or time format, one of the kinds
// FMT_KIND_TC_LEAP to FMT_KIND_TB (so not %tg, which shows a number):
// right-justified, left-justified ("-") or centred ("~") alike. Unlike
// fmt_kind, a centred date format counts.
bool fmt_is_date(const char *text);

// Writes into out (at least FMT_TEXT_MAX + 1 bytes) the form of a format
// that text export uses: right-justified, without thousands separators
// unless the format has its own decimal comma; "%9.0g" for an invalid
// format.
void fmt_widen(char *out, const char *text);

// A variable's display format as read from a file (slot holds at least
// DSA_FMT_SLOT bytes): kept when the display code parses it for a
// variable of type t, else replaced by the type's default, so that no
// later listing trips over it.
void fmt_keep_or_default(char *slot, storage_type t);

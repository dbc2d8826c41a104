// The display command: texts, values of expressions and a few layout
// directives, written to the Results or into a caller's text buffer (the
// macro function that formats a value). _dispdyndoc and _isexptrue run it
// for the dynamic-document processor; di_g is its second name while the
// debug setting di_g is on.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/parse_ctx.h"

// Where one run writes: the console, or a buffer of `capacity` bytes.
struct display_target {
    char *buf = nullptr;     // null: the console
    uint64_t capacity = 0;   // the interpreter's line length for a buffer
};

// Interprets the rest of the command line; rc. dyndoc: no final line end
// and no {col} directives.
int display_run(display_target *target, int dyndoc);

// Reads an optional "(#)": *out = the number, or dflt when no "(" follows.
// 0, or 198 for a missing, non-numeric or too large number or a missing ")".
int display_arg(parse_ctx *pc, int64_t *out, int64_t dflt);

// Reads the token after a "%" (blank separated) as a display format in the
// given mode: 1 numeric or date, 2 string, -1 invalid. out receives "%..."
// (at least 57 bytes).
int parse_format_token(parse_ctx *pc, char *out, int mode, fmt_spec *fmt_rec);

// Writes text to the target: the console in the current output mode, or
// appended to the buffer when it fits.
void display_write(display_target *target, const char *text);
// Writes n blanks.
void display_blanks(display_target *target, int64_t n);

// The observation range display evaluates in: every observation, _n and
// _N over the whole dataset.
void display_observation_base();

// What the value-label dialogs share: the text a stored value shows as,
// the checks of a typed value and of a new set's name, the order of the set
// editor's value column, and the `label` command lines the dialogs submit.
// Every label text goes into a command through the quoting helper
// (cmd_quote.h): plain quotes, or compound quotes when it holds a `"`, or
// quoted pieces that label define joins when compound quotes cannot hold
// it; no `$` or backquote starts a macro and no line end ends the line, so
// the text reaches the set as it is.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A set's stored value code as its display text: the whole number with all
// its digits; the missing codes as . and .a to .z.
std::string vl_value_text(int32_t code);

// The typed value passes: a numeric literal (decimal with an optional
// exponent whose letter may be d or D, or the hexadecimal form) or a full
// stop followed by one lower-case letter. A non-integer passes; the kernel
// refuses it when the command runs.
bool vl_value_form_ok(const std::string &value);

// The set's value code of a typed value that passed vl_value_form_ok: the
// integer part of a number, the extended missing codes for .a to .z.
int32_t vl_value_code(const std::string &value);

// The set editor's order of two value texts: integer literals by their
// value, every other text (., .a, 1.5, empty) as 2147483647. -1, 0 or 1.
int vl_value_compare(const std::string &a, const std::string &b);

// label drop NAME.
std::string vl_cmd_drop(const std::string &name);
// label define NAME VALUE "", modify: removes the value from the set.
std::string vl_cmd_remove(const std::string &name, const std::string &value);
// label define NAME VALUE "TEXT", modify (or , add) into *out. 0, or 198
// (*out empty) for a text holding a NUL byte (cmd_quote_pieces).
int vl_cmd_value(const std::string &name, const std::string &value, const std::string &text, bool add,
                 std::string *out);
// label define NAME V1 "T1" V2 "T2" ... [, replace] into *out; 0 or 198
// as vl_cmd_value.
int vl_cmd_define(const std::string &name, const std::vector<std::pair<std::string, std::string>> &rows,
                  bool replace, std::string *out);

// Blanks, tabs and line ends trimmed from both ends.
std::string vl_trim(const std::string &s);

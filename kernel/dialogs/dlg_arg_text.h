// Evaluating dialog-language arguments. A text argument is a result
// reference (c(), e(), r(), s()), "resource [kind] key", "global name",
// "char owner[name]", "class object" (a double or string member),
// "literal word", or the text itself. A numeric argument has the same
// forms less "resource" and "char" and must read as a number.
//
// dlg_arg_text works on a text of its own; dlg_arg_value, dlg_quote_args,
// dlg_format_string and dlg_arg_double read the next argument of the
// command line being parsed (the interpreter's global parse context) and
// advance it by the tokens they read. dlg_eval_double_saved keeps the
// global context as it was.
#pragma once
#include <cstdint>
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_eval.h"

constexpr int DLG_TEXT_SIZE = 5400;   // bytes of an evaluated text, NUL included

// The full separator set of dialog arguments: the command-word set.
constexpr const char *DLG_SEP_FULL = TOK_SEP_COMMAND;
// The full set less "-" and "+": a signed number stays one token.
extern const char DLG_SEP_SIGNED[];
// The name separator set: blank, quotes, backquote, colon, semicolon,
// comma, equals sign and braces (the class system's member separators).
constexpr const char *DLG_SEP_NAME = CLS_SEP_MEMBER;

// True when text has at least four characters, begins with c, e, r or s
// followed by "(" and ends with ")".
bool dlg_is_result_ref(const char *text);

// True when text is an integer (blanks, a sign, digits and nothing else)
// in the range of a signed 32-bit number; the number in *out.
bool dlg_int32_text(const char *text, int32_t *out);

// A token with its opening quote removed: from its second character when
// it begins with a double quote, from its third when it begins with a
// backquote and a double quote.
const char *dlg_unquoted(const char *token);

// Evaluates text on its own (the command line is not touched) into out
// (DLG_TEXT_SIZE bytes) and returns out. Never fails: what cannot be
// evaluated gives an empty text, and text in no keyword form is itself.
char *dlg_arg_text(const char *text, char *out);

// Evaluates the next argument of the command line into out (DLG_TEXT_SIZE
// bytes): a result reference (the position does not move), or "global",
// "char", "class", "literal" with their operand, or else fallback (normally
// the token at the position, read and pushed back by the caller) with its
// opening quote removed. out is empty when nothing was found.
void dlg_arg_value(const char *fallback, char *out);

// The rest of the command line as a list of compound-quoted, evaluated
// words separated by blanks (words that would pass DLG_TEXT_SIZE are left
// out); returns out.
char *dlg_quote_args(char *out);

// The list of dlg_quote_args formatted by the localised message formatter:
// its first word is the pattern, the rest its arguments. On a failure of
// the formatter (a note under set debug) out holds what it was left with.
char *dlg_format_string(char *out);

// Evaluates the numeric argument next on the command line; text_out
// (DLG_TEXT_SIZE bytes) receives its text form. Missing (".") when the
// argument does not read as a number; never fails.
double dlg_arg_double(char *text_out);
// dlg_arg_double over text with the global parse context saved before and
// restored after.
double dlg_eval_double_saved(const char *text, char *text_out);

// Values of the class language: the right-hand side of declarations,
// assignments and array elements ("= value" or ": value"), the member
// declaration grammar, and the evaluation of expressions that such values
// and array subscripts contain.
#pragma once
#include <string>

#include "kernel/programs/cls/cls_item.h"

// Evaluates an expression text once. A numeric result goes to *num, a
// string result to *str with *is_string set. 0, or the compiler's code
// after its message; 198 when text follows the expression.
int cls_eval_expression(const char *text, double *num, std::string *str, bool *is_string);
// A numeric expression; a string result is 109 (type mismatch).
int cls_eval_number(const char *text, double *out);

// Makes a new item from the text after "=" or ":" (kind: the declared type,
// 0 any; classtype restricts class values; allow_empty gives the declared
// type's default for an empty text). The word NULLKEY gives nothing with
// 0. 0, or a code after its message.
int cls_value_from_text(const char *rhs, int kind, cls_item *classtype, bool allow_empty, cls_item **out);
// The same from the global parse context, whose current token must be "="
// or ":" (anything else: nothing but blanks may follow).
int cls_parse_value(cls_item **out, int kind, cls_item *classtype, bool allow_empty);
// Parses the member declaration at the global parse context. -1 for an
// empty line or a comment; 0 with the value item (nothing for NULLKEY) and
// the member name; or a code after its message.
int cls_parse_declaration(cls_item **out, std::string *name);

// True when p holds nothing but blanks and tabs.
bool cls_blank_only(const char *p);

// The next token of the global parse context as a text (tok_next with the
// command-word separators).
std::string cls_next_token();
// The next token without consuming it.
std::string cls_peek_token();

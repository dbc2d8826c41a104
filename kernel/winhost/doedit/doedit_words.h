// The do-file editor's vocabularies and word classifiers. The lexer
// (doedit_lexer.h) looks a word up in two word lists, each made from one
// text of words separated by single spaces and compared whole and byte for
// byte, and asks up to four classifier functions about a word followed by
// "(".
#pragma once

// The word list type.
#include "include/korva/host/doedit.h"

// Command names, every accepted abbreviation a word of its own (list 0).
extern const char doedit_command_words[];
// Names of library functions (list 1).
extern const char doedit_function_words[];
// The expression evaluator's built-in function names, in table order (the
// slot-1 classifier's names).
extern const char doedit_expr_function_words[];

// The classifiers the view puts into the lexer's slots 0 to 3; each takes a
// NUL-terminated word.
// Slot 0: the name of a Kavu built-in function under the version in force.
bool lexclass_kavu_builtin(const char *word);
// Slot 1: one of the expression evaluator's built-in function names.
bool lexclass_expr_function(const char *word);
// Slot 2: "recode", "irecode", "max", "min" or "round".
bool lexclass_expr_varargs(const char *word);
// Slot 3: "trace", "det", "rowsof", "colsof", "diag0cnt", "matmissing",
// "issym" or "issymmetric".
bool lexclass_matrix_function(const char *word);

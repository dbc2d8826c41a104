// The command language's words and syntax, as the desktop's editors and
// dialogs check them.
#pragma once

// The word is a built-in function of Kavu under the version in force.
int host_lang_kavu_builtin(const char *word);
// The word names a function of expressions (or one of their forms), one
// that takes any number of arguments, one of matrices and scalars.
int host_lang_function(const char *word);
int host_lang_variadic_function(const char *word);
int host_lang_matscalar_function(const char *word);
// Longest line host_lang_syntax_check reads, in bytes.
constexpr int HOST_SYNTAX_TEXT_MAX = 4136;
// Checks a line (UTF-8) against the standard syntax that allows only an if
// qualifier (allow_if) and an in range (allow_in), nothing printed; 0 when
// it parses, else the return code. The interpreter's parse context is put
// back afterwards.
int host_lang_syntax_check(const char *line, int allow_if, int allow_in);

// 198 for a syntax word or a reserved name (which no new name may be),
// else 0.
int host_lang_reserved_word(const char *name);
// 0 when the text is an integer literal, 1 when one begins it but other
// characters follow, 2 when none begins it.
int host_lang_integer_text(const char *text);
// 0 for a decimal literal, 1 for the hexadecimal form, 2 otherwise;
// *exponent_letter (may be null) receives the position of a "d" or "D"
// exponent letter of a decimal literal, else null.
int host_lang_number_text(const char *text, const char **exponent_letter);
// The double that a text of the hexadecimal form stands for.
double host_lang_hex_number(const char *text);
// 0 when the name is a valid name (at most 32 characters, none of the
// special characters, first byte "_" or a letter), else 198; its message
// shown when noisy.
int host_lang_name_check(const char *name, bool noisy);
// ---- names ------------------------------------------------------------------
// Turns the text in place into a candidate name (never longer than it was)
// and returns true when the result is a valid name.
bool host_lang_name_make(char *text, bool keep_case);
// The most characters of a name.
constexpr int HOST_NAME_MAX_CHARS = 32;
// Reads a number (with its missing values . and .a to .z where
// allow_missing) into *out: true when the text is one.
bool host_lang_number_read(const char *text, double *out, bool allow_missing);

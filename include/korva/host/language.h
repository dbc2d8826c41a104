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
// The kernel's one rule for the names of variables and value-label sets,
// which every reader, the dataset writer and `use` hold, asked by the
// windows before they put a new name into a command line: a name a window
// admits is one the command it builds, `save` and `use` all take. A
// backquote, which the rule lets in but no command line carries as part of
// a word, is refused as invalid.
enum host_name_verdict {
    HOST_NAME_OK = 0,
    // Not a name: too long, a special character, not a letter or "_"
    // first, or a blank, another control byte or DEL inside.
    HOST_NAME_INVALID = 1,
    // A valid name that no variable may have: a syntax word or reserved
    // name, "_cons", or a storage-type word such as "str5".
    HOST_NAME_RESERVED = 2,
};
// A variable's name.
host_name_verdict host_name_rule_var(const char *name);
// A value-label set's name: HOST_NAME_OK or HOST_NAME_INVALID.
host_name_verdict host_name_rule_label(const char *name);
// Turns the text in place into a candidate name (never longer than it was)
// and returns true when the result is a valid name.
bool host_lang_name_make(char *text, bool keep_case);
// The most characters of a name.
constexpr int HOST_NAME_MAX_CHARS = 32;
// Reads a number (with its missing values . and .a to .z where
// allow_missing) into *out: true when the text is one.
bool host_lang_number_read(const char *text, double *out, bool allow_missing);

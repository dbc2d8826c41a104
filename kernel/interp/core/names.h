// Names, confidence levels and numeric literals: what a valid name is and
// which words are reserved, turning a text into a variable name, the grammar
// of numeric literals (decimal with e/E/d/D exponents, the exact hexadecimal
// form that %21x writes, "." and ".a" to ".z"), strict integer parsers for
// settings, and the level() and clevel() parsers.
//
// A noisy call prints its message at the error level before returning its
// code; a quiet one only returns the code.
#pragma once
#include <cstdint>
#include <string>

// Longest name, in characters (an invalid UTF-8 byte sequence counts as one).
constexpr int NAME_MAX_CHARS = 32;
// Bytes a buffer needs for the stored form of a local macro name: "_", up
// to 31 characters of at most 6 bytes each, and the NUL.
constexpr int NAME_LOCAL_STORED_SIZE = 1 + 31 * 6 + 1;
// Bytes fmt_level_text may write, NUL included.
constexpr int LEVEL_TEXT_SIZE = 130;

// 0 when the name is valid (at most 32 characters, none of the special
// characters, first byte "_" or first character a letter), else 198.
int name_check(const char *name, bool noisy);

// True when the name has at most n characters.
bool name_fits_width(const char *name, int n);

// 198: "nothing found where name expected" for an empty text, else the text
// followed by " invalid name".
int err_nothing_found_name(const char *text);

// Checks a local macro name (messages always shown) and writes its stored
// form "_" + name into dst (NAME_LOCAL_STORED_SIZE bytes; a scratch buffer
// when dst is null). 0 or 198.
int name_check_local(char *dst, const char *name);

// 198 with "<name> invalid name (reserved word)" when the name is reserved.
int name_check_reserved(const char *name);
// The same for a syntax word ("with", "using", "if", "in", "%", "=", ",")
// or a reserved name.
int name_check_reserved_obj(const char *name);
// 198 without a message for a syntax word or a reserved name, else 0.
int name_is_reserved_word(const char *name);

// The one rule for the names of variables and value-label sets, held by
// every route that makes one (the commands, the readers of files,
// databases and other programs, the Kavu and Java bridges) and by the
// dataset writer and reader, so that a name one of them admits is one all
// of them, and `use`, read back.
enum name_verdict {
    NAME_OK = 0,
    // Not a name: name_check refuses it, or it holds a blank, another
    // control byte or DEL, which no command line could carry as one word.
    NAME_INVALID = 1,
    // A valid name that no variable may have: a syntax word or reserved
    // name (name_is_reserved_word), "_cons", "_all", or "str" followed by
    // a number from 1 up (name_is_str_type_word).
    NAME_RESERVED = 2,
};
// A value-label set's name: NAME_OK or NAME_INVALID.
name_verdict name_rule_label(const char *name);
// A variable's name.
name_verdict name_rule_var(const char *name);
// "str" followed by digits that are not all zeros (a storage-type word).
bool name_is_str_type_word(const char *name);
// The name as a message shows it: each control byte and DEL as "?".
std::string name_shown(const char *name);

// Turns the text in place into a candidate variable name (never longer than
// it was) and returns true when the result is a valid name.
bool name_check_strict(char *text, bool keep_case);

// 0 when the text is an integer literal, 1 when one begins it but other
// characters follow, 2 when none begins it.
int int_text_check(const char *text);

// The same three results for a decimal literal. *exponent_letter (may be
// null) receives the position of a "d" or "D" exponent letter, else null.
int dec_text_check(const char *text, const char **exponent_letter);

// 0 for a decimal literal, 1 for the hexadecimal form, 2 otherwise.
int num_text_check(const char *text, const char **exponent_letter);

// The integer part of a decimal literal that num_text_check accepted, held
// at the ends of the 64-bit range when it lies beyond them; callers that
// keep it narrower truncate it to their width.
int64_t num_text_integer(const char *text);

// Writes the double that a text of the hexadecimal form stands for.
void num_from_text(double *out, const char *text);

// Converts a numeric text; returns true when it is NOT a number, else false
// with *out written. With allow_missing, "." and ".a" to ".z" are numbers.
bool num_text_to_double_opt(const char *text, double *out, bool allow_missing);

// 0 with the value truncated to 32 bits, 1 when the text is not a number,
// 2 when the value lies outside [-2147483648, 2147483647].
int num_text_to_double(const char *text, int32_t *out);

// Strict unsigned and signed decimal integers for settings; true when the
// text is invalid.
bool uint_text_parse(uint32_t *out, const char *text);
bool int_text_parse_signed(int64_t *out, const char *text);

// A confidence level typed in level() or clevel(): 0 with *out set, or 198.
int level_parse(double *out, const char *text, bool noisy);
int clevel_parse(double *out, const char *text, bool noisy);

// The level as short text ("95", "99.5", "90.05") in dst
// (LEVEL_TEXT_SIZE bytes). Returns dst.
char *fmt_level_text(char *dst, double level);

#pragma once
// Operand readers of the editor bridges: tokens of the word, number and
// reference separator sets with their quotes removed, numbers, integers,
// flags and the end of the line. Messages as the bridges give them: a bad
// number "TOKEN not allowed" (101), a bad integer 198 without a message.
#include <cstdint>

struct parse_ctx;

// Word set: blank, quotes and the punctuation that ends a word.
extern const char GEDI_SEP_WORD[];
// Number set: the word set without minus and plus.
extern const char GEDI_SEP_NUMBER[];
// Reference set: blank, quotes, colon, semicolon, comma, "=" and braces,
// so that the dots and brackets of an object path stay in one token.
extern const char GEDI_SEP_REFERENCE[];

// The next token with the separators, a quoted text without its quotes
// (the parse context's token buffer; "" at the end of the line).
const char *gedi_token(parse_ctx *pc, const char *separators);
// A number: a decimal or hexadecimal literal, "." or ".a" to ".z". 0, or
// "TOKEN not allowed" and 101.
int gedi_number(parse_ctx *pc, double *out);
// A flag: a number tested against 0 (a missing value sets it). As
// gedi_number.
int gedi_flag(parse_ctx *pc, uint8_t *out);
// An integer literal within 32 bits; 0, or 198 without a message.
int gedi_int(parse_ctx *pc, int32_t *out);
// The same test of a text already read: true and *out set when it is one.
bool gedi_int_text(const char *text, int32_t *out);
// The end of the line: the standard syntax parse that allows nothing.
int gedi_end_of_line(parse_ctx *pc);

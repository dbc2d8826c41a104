// The command-language lexer of the do-file editor: a colouriser that gives
// every byte of a range a style number and a folder that gives every line a
// fold level, both over the editing component's UTF-8 bytes. The lexer
// keeps no state between calls: the component restarts it at a line start
// with the style of the byte before, so multi-line states (comment depth,
// a string continued by a backslash) live in the style numbers.
#pragma once
#include <cstdint>

// The shared types: styles, fold levels, word lists, the fold access and
// the lexer modules.
#include "include/korva/host/doedit.h"

// The process-wide classifier table: eight slots of word tests; the lexer
// reads slots 0 to 3.
// Stores fn in slot (0 to 7; other slots are ignored); 0.
int doedit_lex_set_classifier(int slot, doedit_word_test fn);
doedit_word_test doedit_lex_classifier(int slot);

// The byte classes of the lexer.
bool dolex_is_word_start(int c);
bool dolex_is_word_char(int c);
bool dolex_is_operator(int c);

// Colours text[start, start + length) of a document of doc_length bytes
// (bytes past the range are read for look-ahead only) into styles[0,
// length). init_style is the style of the byte before start (masked to 5
// bits); keep_case 0 lowers ASCII letters of words before lookup (the
// "donocase" lexer).
void colourise_do(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                  const DoLexLists &lists, bool keep_case, unsigned char *styles);

// The balance test of a macro or compound string (state 16, 17 or 18) read
// to its end (at most its first 1,000 bytes): 0 complete, 1 an unbraced
// global macro ends before the last byte, -1 a closing mark without its
// opener, 2 still open.
int macro_balance(const char *text, int64_t length, int state);

// Gives every line from the line of start (first_line, starting at a line
// start) through the end of the range its fold level: the level in the low
// 12 bits, always within 1024..4095, the level the next line starts with in
// the upper 16 bits, and the blank-line and header flags.
void fold_do(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
             int64_t first_line, const DoFoldAccess &access);

// Whether text at pos holds word followed by a comma, a space, a tab, a line
// end or the end of the document.
bool match_word_delimited(const char *text, int64_t doc_length, int64_t pos, const char *word);

// The colourisers of the lexer modules "do" (words as typed) and
// "donocase" (ASCII letters of words lowered before lookup).
void colourise_do_cased(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                        const DoLexLists &lists, unsigned char *styles);
void colourise_do_nocase(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                         const DoLexLists &lists, unsigned char *styles);
// The module of that name or language id; null when there is none.
const DoLexerModule *doedit_lexer_module(const char *name);
const DoLexerModule *doedit_lexer_module_by_id(int language);

// The command-language lexer of the do-file editor: a colouriser that gives
// every byte of a range a style number and a folder that gives every line a
// fold level, both over the editing component's UTF-8 bytes. The lexer
// keeps no state between calls: the component restarts it at a line start
// with the style of the byte before, so multi-line states (comment depth,
// a string continued by a backslash) live in the style numbers.
#pragma once
#include <cstdint>

class DoWordList;

// Style numbers (5 style bits; 32 and 34 are the component's default and
// brace-highlight styles).
enum DoLexStyle : int {
    DOLEX_DEFAULT = 0,
    DOLEX_COMMENT1 = 1,    // block comment at depth 1 .. 5: 1 .. 5
    DOLEX_COMMENT5 = 5,
    DOLEX_LINE_COMMENT = 6,   // "//" to the end of the line
    DOLEX_STAR_COMMENT = 7,   // a star as the first visible character of a line
    DOLEX_NUMBER = 8,
    DOLEX_KEYWORD = 9,        // word of list 0 not followed by "("
    DOLEX_STRING = 10,
    DOLEX_OPERATOR = 12,
    DOLEX_IDENTIFIER = 13,
    DOLEX_OPEN_AT_EOL = 14,   // string or macro left open at the end of a line
    DOLEX_FUNCTION = 15,      // word of list 1 followed by "("
    DOLEX_GLOBAL_MACRO = 16,
    DOLEX_LOCAL_MACRO = 17,
    DOLEX_COMPOUND_STRING = 18,
    DOLEX_CLASS0 = 19,        // 19 .. 22: word followed by "(" that slot 0 .. 3 accepts
    DOLEX_CLASS3 = 22,
};

// Fold levels as the component keeps them.
constexpr int DOFOLD_BASE = 1024;
constexpr int DOFOLD_MAX = 4095;          // the highest level the 12 level bits hold
constexpr int DOFOLD_WHITE = 0x1000;
constexpr int DOFOLD_HEADER = 0x2000;
constexpr int DOFOLD_NUMBER_MASK = 0x0FFF;

// The process-wide classifier table: eight slots of word tests; the lexer
// reads slots 0 to 3.
using doedit_word_test = bool (*)(const char *word);
// Stores fn in slot (0 to 7; other slots are ignored); 0.
int doedit_lex_set_classifier(int slot, doedit_word_test fn);
doedit_word_test doedit_lex_classifier(int slot);

// The byte classes of the lexer.
bool dolex_is_word_start(int c);
bool dolex_is_word_char(int c);
bool dolex_is_operator(int c);

// The two word lists the colouriser looks words up in.
struct DoLexLists {
    const DoWordList *keywords = nullptr;    // list 0
    const DoWordList *functions = nullptr;   // list 1
};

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

// What the folder reads and writes besides the bytes: the styles of the
// range it folds (as the colouriser just gave them), the style of any other
// position, the stored levels and the folding properties.
struct DoFoldAccess {
    const unsigned char *styles = nullptr;   // styles of [start, start + length)
    int (*style_at)(void *ctx, int64_t pos) = nullptr;   // any other position
    int (*level_of)(void *ctx, int64_t line) = nullptr;
    void (*set_level)(void *ctx, int64_t line, int level) = nullptr;
    void *ctx = nullptr;
    bool fold_comment = false;   // "fold.comment"
    bool fold_compact = true;    // "fold.compact"
    bool fold_at_else = false;   // "fold.at.else"
    // The store itself ignores a level equal to the one it holds, so the
    // folder need not read each line's level before it writes it.
    bool store_skips_unchanged = false;
};

// Gives every line from the line of start (first_line, starting at a line
// start) through the end of the range its fold level: the level in the low
// 12 bits, always within 1024..4095, the level the next line starts with in
// the upper 16 bits, and the blank-line and header flags.
void fold_do(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
             int64_t first_line, const DoFoldAccess &access);

// Whether text at pos holds word followed by a comma, a space, a tab, a line
// end or the end of the document.
bool match_word_delimited(const char *text, int64_t doc_length, int64_t pos, const char *word);

// The lexer modules registered with the editing component: "do" (language
// 31, words as typed) and "donocase" (language 32, ASCII letters of words
// lowered before lookup), both with the folder and five word lists.
using doedit_colourise_fn = void (*)(const char *text, int64_t doc_length, int64_t start, int64_t length,
                                     int init_style, const DoLexLists &lists, unsigned char *styles);
using doedit_fold_fn = void (*)(const char *text, int64_t doc_length, int64_t start, int64_t length,
                                int init_style, int64_t first_line, const DoFoldAccess &access);
struct DoLexerModule {
    int language;
    const char *name;
    doedit_colourise_fn colourise;
    doedit_fold_fn fold;
    const char *const *word_list_descriptions;   // five, then null
    int style_bits;
};
void colourise_do_cased(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                        const DoLexLists &lists, unsigned char *styles);
void colourise_do_nocase(const char *text, int64_t doc_length, int64_t start, int64_t length, int init_style,
                         const DoLexLists &lists, unsigned char *styles);
// The module of that name or language id; null when there is none.
const DoLexerModule *doedit_lexer_module(const char *name);
const DoLexerModule *doedit_lexer_module_by_id(int language);

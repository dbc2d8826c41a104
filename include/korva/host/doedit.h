// The do-file editor's entries to the kernel: the command-language lexer
// and folder with their word lists and classifiers
// (kernel/winhost/doedit/doedit_lexer.h, doedit_words.h), the UTF-8 check
// and the encodings the editor converts from (doedit_encoding.h), and the
// lines a run takes, its run files and command lines (doedit_run.h). The
// types the editor and the kernel share are defined here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// --- The lexer ---------------------------------------------------------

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

// A word test of the classifier table; it takes a NUL-terminated word.
using doedit_word_test = bool (*)(const char *word);

// A word list: the words of a text separated by blanks. The text must
// outlive the list (the words point into it).
class DoWordList {
public:
    DoWordList() = default;
    explicit DoWordList(const char *text) { Set(text); }
    // Replaces the words by those of text (null or empty: no words).
    void Set(const char *text);
    bool Contains(std::string_view word) const { return words_.count(word) != 0; }
    size_t Size() const { return words_.size(); }

private:
    // FNV-1a: the words are short, and this is cheaper than the library's
    // hash for them.
    struct Hash {
        size_t operator()(std::string_view w) const noexcept
        {
            uint64_t h = 1469598103934665603ull;
            for (unsigned char c : w)
                h = (h ^ c) * 1099511628211ull;
            return (size_t)h;
        }
    };
    std::unordered_set<std::string_view, Hash> words_;
};

// The two word lists the colouriser looks words up in.
struct DoLexLists {
    const DoWordList *keywords = nullptr;    // list 0
    const DoWordList *functions = nullptr;   // list 1
};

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

// The lexer module of that name; null when there is none.
const DoLexerModule *host_doedit_lexer_module(const char *name);
// Stores fn in slot (0 to 7; other slots are ignored) of the process-wide
// classifier table the lexer reads; 0.
int host_doedit_lexer_set_classifier(int slot, doedit_word_test fn);
// Replaces the words of list by those of text (null or empty: no words).
void host_doedit_word_list_set(DoWordList &list, const char *text);
// The command names, every accepted abbreviation a word of its own (list
// 0), and the names of library functions (list 1).
const char *host_doedit_command_words();
const char *host_doedit_function_words();
// The classifiers of slots 0 to 3: a Kavu built-in function under the
// version in force; an expression evaluator's built-in function; "recode",
// "irecode", "max", "min" or "round"; a matrix function of the expression
// evaluator ("trace", "det", "rowsof", ...).
bool host_doedit_is_kavu_builtin(const char *word);
bool host_doedit_is_expr_function(const char *word);
bool host_doedit_is_expr_varargs(const char *word);
bool host_doedit_is_matrix_function(const char *word);

// --- Encodings ---------------------------------------------------------

// One row of the list offered right after a file is opened: the "ui_ex"
// key of its label and the converter name.
struct doedit_open_encoding {
    const char *label_key;
    const char *encoding;
};
// One row of the table of Convert to UTF-8: display name (shown as it
// stands), converter name and the encoding's registered aliases, lower
// case, separated by blanks.
struct doedit_encoding_row {
    const char *name;
    const char *encoding;
    const char *aliases;
};
// The rows offered after a file is opened, in order, and their number.
const doedit_open_encoding *host_doedit_open_encodings(int *count);
// The rows of Convert to UTF-8, and their number.
const doedit_encoding_row *host_doedit_encoding_rows(int *count);
// The encodings the two dialogs start with: the last chosen after opening
// and the last chosen for a conversion; they live as long as the process.
std::string &host_doedit_last_open_encoding();
std::string &host_doedit_last_convert_encoding();
// The byte offset of the first invalid or incomplete UTF-8 sequence of the
// text; -1 when the whole text is valid.
int64_t host_doedit_utf8_invalid_at(const char *text, size_t length);
// True when the whole text is well-formed UTF-8 (an empty text is).
bool host_doedit_is_valid_utf8(const char *text, int64_t length);
// A new UTF-8 text in out from length bytes of text in the named encoding
// (negative: up to the first zero byte); false (out empty) when the
// encoding is unknown or the conversion fails.
bool host_doedit_convert_to_utf8(const char *text, int64_t length, const char *encoding, std::string &out);
// Whether the check after opening is silenced; ticks the silence.
bool host_doedit_open_check_silenced();
void host_doedit_open_check_silence(int state);

// --- Runs --------------------------------------------------------------

// The run modes and the commands they type.
enum : int {
    DOEDIT_RUN_DO = 0,        // do "path"
    DOEDIT_RUN_QUIETLY = 1,   // run "path"
    DOEDIT_RUN_INCLUDE = 2,   // include "path"
};

// What the editing component says about the selection, in its own terms
// (0-based lines, byte positions).
struct doedit_sel_facts {
    int start_line = 0;          // line of the selection start
    int end_line = 0;            // line of the selection end
    long end_pos = 0;            // the selection end
    long end_line_start = 0;     // the position where end_line starts
    int line_count = 1;          // lines of the text (at least 1)
};

// How the whole document runs, from its state.
enum doedit_run_plan : int {
    DOEDIT_PLAN_OWN_PATH = 0,          // run the document's own file
    DOEDIT_PLAN_SAVE_THEN_OWN = 1,     // save it to its own file, then run that
    DOEDIT_PLAN_COPY_FORGET_PATH = 2,  // run a copy; the document keeps no path
    DOEDIT_PLAN_COPY_KEEP_PATH = 3,    // run a copy; the document keeps its path
};

// The lines a run takes (false when the range is empty).
bool host_doedit_run_line_range(const doedit_sel_facts &sel, bool to_end, int *first, int *last);
// The command line of a mode for path; 0, or 198 (out empty) when the path
// cannot be carried whole or the mode is unknown.
int host_doedit_run_command(int mode, std::string_view path, std::string &out);
// A fresh name for a run file; 0, or 2.
int host_doedit_run_file_name(std::string &out);
// Writes the lines of a run to path; 0, or 603.
int host_doedit_run_write_file(const std::string &path, const std::vector<std::string> &lines);
// Hands the command line of mode for path to the kernel as typed input; 0,
// or the error of host_doedit_run_command (nothing pushed).
int host_doedit_run_submit(int mode, const char *path);
// How the whole document runs.
doedit_run_plan host_doedit_run_plan(bool path_empty, bool modified, bool read_only, bool autosave);
// 1 when the file at path is missing or cannot be written.
int host_doedit_run_read_only(const std::string &path);

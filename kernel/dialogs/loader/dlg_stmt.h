// The statement parsers of the definition language and what they share:
// the tokenizer's separator sets, the rule for names, and the options
// after a statement's comma, read with the standard-syntax parser in
// options-only mode. Every parser reads the rest of its line from the parse
// context it is given (the interpreter's, pointed at the loader's line
// buffer), positioned after the statement's keyword.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"

// The standard separator set of statements (blank, backslash, quotes,
// backquote and ~ : ; , < > / ? ! @ | # $ % ^ & * ( ) - + = [ ] { }).
extern const char DLG_SEP_STMT[];
// The set for VERSION numbers and positions: the standard set without "-"
// and "+", so that "14.1", "+10" and "-5" are single tokens.
extern const char DLG_SEP_NUMBER[];
// The set for DEFINE values: without "-", "+" and "@", so that "@x" and
// "@xsize" are single tokens.
extern const char DLG_SEP_DEFINE[];

// True when name is a valid statement name: 1 to 32 characters and none of
// \ ! @ # $ % ^ & * ( ) - + = [ ] { } : ; , ~ < > ? / | . ' "
bool dlg_name_valid(const char *name);

// A statement's options: the rest of the line parsed as options only, then
// fetched one by one; what no fetch used is reported by leftover().
class dlg_opts {
public:
    dlg_opts();
    ~dlg_opts();
    dlg_opts(const dlg_opts &) = delete;
    dlg_opts &operator=(const dlg_opts &) = delete;

    // Parses the rest of pc's line. 0 or the parser's code (after its
    // message).
    int parse(parse_ctx *pc);
    // A text option into dst (size bytes, the argument at most size - 1),
    // words joined with single blanks, quotes removed; at most max_words
    // words. Empty when absent; a wrong argument is left for leftover().
    void text(const char *name, int min, char *dst, int size, int max_words = 1 << 30);
    // An on/off option: 1 for the name, 0 for "no" + name, else dflt.
    int onoff(const char *name, int min, int dflt);
    // True when the option is given (without an argument).
    bool given(const char *name, int min);
    // One integer in the 32-bit range; dflt when absent, and when wrong
    // (then left for leftover()).
    int integer(const char *name, int min, int dflt);
    // 0, or 198 after the message about the first option not fetched or
    // incorrectly specified; 909 when a fetch found no work buffer.
    int leftover();

private:
    syntax_ctx ctx_;
    parse_ctx tok_;
    bool ready_ = false;
    int rc_ = 0;
};

// Statements of the top level and of blocks (the keyword already read).
int dlg_stmt_version(parse_ctx *pc, dlg_def *def);
int dlg_stmt_dispatch(parse_ctx *pc, dlg_def *def, const char *keyword);
int dlg_stmt_barbutton(parse_ctx *pc, dlg_def *def, int which);
int dlg_stmt_dialog(parse_ctx *pc, dlg_def *def);
int dlg_stmt_define(parse_ctx *pc, dlg_def *def);
int dlg_stmt_include(parse_ctx *pc, dlg_def *def);
// One line of a LIST block (its first token just read).
int dlg_list_entry(parse_ctx *pc, dlg_def *def, const char *first);

// A limit of the definition reached: "too many <what>; the limit is
// <limit>" in the error style; returns 1001.
int dlg_too_many(const std::string &what, int limit);
// A line or entry longer than its limit: "<what> too long; the limit is
// <limit> bytes" in the error style; returns 1004.
int dlg_too_long(const std::string &what, int limit);

// The index of the DEFINE names, made with the define object of a parse
// (0, or 909 when memory fails) and dropped with it.
int dlg_define_index_make(dlg_def *def);
void dlg_define_index_drop(dlg_def *def);

// Finds name.ext along the ado-path, opens it and pushes its reader on the
// record's stack. 0, 601 when it is not found, or the file layer's code.
int dlg_reader_push(dlg_def *def, const char *name, const char *ext);

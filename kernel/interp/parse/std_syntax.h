// The standard-syntax parser: reads the rest of a kernel command's line,
// varlist, then in any order if exp, in range, using filename, =exp,
// [weight=exp], and after a comma the options, into a syntax_ctx. The
// command sets its element settings first (syntax_ctx.h); the dispatcher
// resets them before every command.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"

// The standard separator set and the number set (without '-' and '+', so
// that a signed number or a hyphenated word stays one token).
extern const char SYNTAX_SEP_STD[];
extern const char SYNTAX_SEP_NUM[];

// State of the standard-syntax subsystem: the lag-search range (the
// observations a lag or lead may reach: 1 to N after a plain parse, the
// current by-group under a by-prefix) and the flag the syntax command sets
// while it parses for a program running under by.
struct syntax_state {
    int64_t lag_first = 1;
    int64_t lag_last = 0;
    uint8_t program_under_by = 0;
};
extern syntax_state syntax_module;

// Parses the rest of the command line into ctx; 0 or a return code after
// its message (in the error style).
int syntax_parse(parse_ctx *pc, syntax_ctx *ctx);
// Parses the rest of the line into the global context with options only
// (as options_setting says), and a using element as using_setting says
// (SYNTAX_REQUIRED, SYNTAX_NOT_ALLOWED ...). The options point into pc's
// text, which must outlive their lookups.
int syntax_parse_options(parse_ctx *pc, uint8_t using_setting, uint8_t options_setting = SYNTAX_ALLOWED);
// syntax_parse with the first word read as the using file: "using" is put in
// front of the rest of the line, as if typed, unless the line begins with
// "using" or "," or is empty. The rewritten line (which the parsed options
// point into) lives until the next call.
int syntax_parse_using_first(parse_ctx *pc, syntax_ctx *ctx);
// syntax_parse with "using" put in front of the rest of the line, always;
// the rewritten line lives until the next call.
int syntax_parse_using_prefixed(parse_ctx *pc, syntax_ctx *ctx);
// syntax_parse with the using rule of the commands whose file name may come
// first (fdasave, xmlsave, xmluse): when the rest of the line neither
// begins with one of the words of name_is_syntax_word nor holds the word
// "using" anywhere, "using" is put in front of it. The rewritten line
// lives until the next call.
int syntax_parse_using_rule(parse_ctx *pc, syntax_ctx *ctx);
// syntax_parse_options with the first word read as the using file.
int syntax_parse_options_using_first(parse_ctx *pc, uint8_t using_setting, uint8_t options_setting = SYNTAX_ALLOWED);
// The reduced form: only if, in and options, in any order.
int syntax_parse_ifin(parse_ctx *pc, syntax_ctx *ctx);

// Looks at the next token without consuming it; unless it is the end, ','
// or '=', leaves a pushed-back '=' in the parse context so that a bare
// expression is read as =exp.
void tok_peek_continues();

// When the dataset holds anything, scans the rest of the line for the
// option "clear" and clears the dataset at once when found; the parse
// position is kept.
void opt_clear_precheck(parse_ctx *pc);
// True when the rest of the line gives the option "clear" (the same scan,
// whatever the dataset holds); the parse position is kept.
bool opt_clear_given(parse_ctx *pc);

// True for the empty text and for "with", "using", "if", "in", "%", "=", ",".
bool name_is_syntax_word(const char *text);

// Pushes the last token back: the push-back flag again when it came from
// the push-back slot, else the position back to the token's start.
void tok_push_back(parse_ctx *pc);

// Weight word after "[": sets the weight kind (0 or the kind's bit) or
// prints its message; 0, 101 or 198.
int syntax_weight_type(syntax_ctx *ctx, const char *word);

// The by-replay record: saves the parsed context as the named object
// "symbol" (kind 3) for the later by-groups, and fills a context from it.
int syntax_save_by(syntax_ctx *ctx);
void syntax_restore_by(syntax_ctx *ctx);

// The observation number an in range names ("f", "l", a signed integer);
// false after printing its message when the token is no observation number.
bool syntax_obs_number(const char *token, int in_setting, int64_t n_obs, int64_t *out);

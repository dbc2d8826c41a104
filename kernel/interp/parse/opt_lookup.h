// Option lookup routines. A kernel command receives its options as the
// texts the standard-syntax parser split off after the comma, one per
// option as typed. The command asks for every option it knows by full name
// and minimum abbreviation (a case-sensitive prefix); each lookup consumes
// the first matching option not yet used and marks it. What no lookup
// consumed is reported by opt_report_leftover as not allowed or, when a
// lookup matched its name but not its form or argument, as incorrectly
// specified (198).
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"

// Flag bits of an option (syntax_ctx::option_flags).
enum : uint8_t {
    OPT_USED = 1,   // a lookup consumed the option
    OPT_SEEN = 2,   // a lookup matched its name but its form or argument was wrong
};

// The 29 separators with which an option text is re-read: a hyphen, plus
// sign, full stop, digits and letters belong to an option's name token.
extern const char OPT_SEP_NAME[];
// The 28 separators of variable lists inside an option ("~", "?" and "*"
// stay inside the token).
extern const char OPT_SEP_VARLIST[];

// The option matching name (at least min characters typed), with a
// parenthesised argument when want_arg is set; its 1-based index, or 0.
// On success with an argument the tokenizer stands after "(".
int opt_find(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, bool want_arg);

// An on/off option: 1 for the name, 0 for "no" + name (at least min + 2
// characters), else dflt.
int opt_switch(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int dflt);

// The on/off lookup on the global syntax context with ASCII letters compared
// in lower case: 1 for the name, 0 for "no" + name and 0 when neither.
int opt_find_global(parse_ctx *tok, const char *name, int min);

// Weights that may be read as frequency weights: analytic unless noscale.
bool opt_scale_switch(parse_ctx *tok, syntax_ctx *opts, const char *ignored, int min);

// A parenthesised, comma-separated list of at most max numbers; how many
// were read, 0 when absent or bad. exact: case-sensitive matching.
int opt_number_args(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double out[], int max,
                    bool exact);

// One integer argument in the range of int; dflt when absent or bad.
int opt_int_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int dflt);
// The same, telling whether the option was given with a valid integer
// (then in *out), so that no value of int has to stand for "absent".
bool opt_int_arg_given(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int *out);

// One integer argument in [-1099511627775, 1099511627775]; any abbreviation
// of at least one character matches.
int64_t opt_long_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int64_t dflt);

// An option whose argument is a numlist of at most max numbers.
int opt_number_list_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double out[], int max,
                        bool missing_ok);

// The items inside the parentheses, quotes removed, joined by single
// blanks; dst is returned (empty when absent or bad), null when no work
// buffer was free.
char *opt_string_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, char dst[], int dst_size,
                     int max_items);

// The text inside the parentheses as typed.
char *opt_string_arg_raw(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, char dst[],
                         int dst_size);

// An option whose argument lists existing variables, appended to out; the
// number added (0 when absent or bad).
int opt_varlist_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, std::vector<int32_t> *out,
                    int flags);

// A file-name option with an optional ", replace": 0 absent or bad, 1 file
// name, 2 file name and replace. dst holds at least 5,287 bytes.
int opt_file_arg(parse_ctx *tok, syntax_ctx *opts, int min, char dst[], const char *name, bool allow_replace);

// An option naming exactly one existing variable: its number, 0 when absent
// or bad; an option naming more variables is marked incorrectly specified.
int opt_one_var(parse_ctx *tok, syntax_ctx *opts, const char *name, int min);

// 0 when every option was used, else the message about the first one and 198.
int opt_report_leftover(parse_ctx *tok, syntax_ctx *opts);

// Copies the rest of the current option argument, up to its matching ")",
// into dst (at most dst_size - 1 bytes) and points the tokenizer at the copy.
void tok_rest_of_line(parse_ctx *tok, char dst[], uint64_t dst_size);

// Range checks of option values, with their messages; 0 or 198.
int int_range_check(const char *name, int value, int low, int high);
int range_check_double(const char *name, double value, double low, double high);
int obs_range_check(const char *option, int64_t value, int64_t low, int64_t high);

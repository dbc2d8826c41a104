// The varlist element of the standard syntax: lists of existing variables
// (names, abbreviations, wildcards * ? ~, ranges a-b, "_all", groups in
// parentheses, time-series operated words such as L(1/3).gnp) and lists of
// new variable names with storage types, value labels and numbered ranges;
// the plain-array form for options and simple callers; the shortening of
// names to a column width; and the test whether a compiled expression
// reads the current observation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/tsop_prefix.h"
#include "kernel/interp/parse/syntax_ctx.h"

struct compiled_expr;

// The full separator set and the varlist-word set (without ~ ? and *, so
// that wildcards stay inside a word).
extern const char VARLIST_SEP_FULL[];
extern const char VARLIST_SEP_WORD[];

// Reads the varlist at the parse position into ctx (entries, per-entry
// operator records, groups, the typed flag); stops before the first word
// that ends a varlist. A context holds up to maxvar entries. 0 or a return
// code after its message.
int varlist_parse(parse_ctx *pc, syntax_ctx *ctx);

// A plain list of existing variables into out (at most max entries), up
// to the end of the text or a ")" token, which is consumed.
int varlist_parse_ctx(parse_ctx *pc, int32_t out[], int *count, int max);

// Expands the current token as one existing-variable word and appends the
// variable numbers to out (count: entries so far, updated). With max above
// 0, exactly max entries fit; 0 sets no limit.
int varlist_expand_word(parse_ctx *tok, std::vector<int32_t> *out, int *count, int max);

// The variable a typed name denotes: abbreviation as varabbrev allows, or,
// with "~" (read as "*"), exactly one matching variable. Its number
// (1-based), or minus the code after the message (ambiguous, not found).
int varname_lookup_wild(const char *name);

// A name shortened to width display columns (5..32) with "~" so that it
// still names one variable; the text lives in a static buffer.
const char *name_abbrev_display(const char *name, int width);
// The same for a name that may carry a time-series operator prefix: a text
// with a period keeps the part up to its last period and shortens the name
// after it, the whole to at least 8 columns. The same static buffer.
const char *ts_varname_lookup(const char *text, int width);

// True when the compiled expression reads nothing of the current
// observation, so that one evaluation stands for every observation.
bool syntax_has_fv_ops(const compiled_expr *e);

// foreach ... of varlist / of newlist: the list parsed as existing
// variables (new_names false) or as new names (true; the variables the
// parse made are dropped again), the names joined by single blanks, each
// operated one preceded by its operator. 0 or a code after its message.
int syntax_varlist_expand(const char *text, bool new_names, std::string *out);

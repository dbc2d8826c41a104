// The varlist element of the standard syntax: lists of existing variables
// (names, abbreviations, wildcards, ranges a-b, "_all", groups in
// parentheses) and lists of new variable names with optional storage types.
// Time-series and factor-variable operators are read by their own parsers,
// which the kernel does not have yet: a word with an operator is refused
// as operators not allowed.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse_ctx.h"
#include "kernel/matrix/syntax_ctx.h"

// The full separator set and the varlist-word set (without ~ ? and *, so
// that wildcards stay inside a word).
extern const char VARLIST_SEP_FULL[];
extern const char VARLIST_SEP_WORD[];

// Reads the varlist at the parse position into ctx (entries, per-entry
// records, groups, the varlist-given flag); stops before the first word
// that ends a varlist. 0 or a return code after its message.
int varlist_parse(parse_ctx *pc, syntax_ctx *ctx);

// Expands the current token as one existing-variable word and appends the
// variable numbers to out (count: entries so far, updated; at most max).
int varlist_expand_word(parse_ctx *tok, std::vector<int32_t> *out, int *count, int max);

// Whole-name wildcard match: "*" any run (none included), "?" one character.
bool name_wild_match(const char *pattern, const char *name);

// The regular-expression macro functions ("local x : regexmatch ..."),
// which the programs area puts into the macro functions' table. Each reads
// its arguments from pc; out has the macro capacity. 0, or the code after
// the message.
#pragma once

struct parse_ctx;

int macfn_regexmatch(parse_ctx *pc, const char *word, char *out);
int macfn_regexreplace(parse_ctx *pc, const char *word, char *out);
int macfn_regexsubexp(parse_ctx *pc, const char *word, char *out);

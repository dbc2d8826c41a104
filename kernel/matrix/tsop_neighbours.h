// What varlist parsing needs from the factor-variable list parser, which
// is not in the kernel yet: it parses nothing and leaves the context's
// fvlist null, so the caller reads the plain varlist grammar.
#pragma once
#include "kernel/interp/parse_ctx.h"
#include "kernel/matrix/syntax_ctx.h"

int fvlist_parse(parse_ctx *pc, syntax_ctx *ctx, const char *text, int reset);
// Copies the simple variables of a factor-variable list into the entries.
int syn_vars_from_fvlist(syntax_ctx *ctx, struct fvlist *list);

// The factor-variable varlist parser and the copy of a list's simple
// variables into the entries of a standard-syntax context.
#pragma once
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syntax_ctx.h"

// Parses a varlist into the fvlist of ctx (made when ctx has none) and
// leaves it there in state 2, from the current position of pc or, with a
// text, from that text (pc is kept). With reset slot 0 is cleared first.
// The token that ended the varlist is pushed back. 0 or a return code
// after its message; on failure slot 0 is cleared.
int fvlist_parse(parse_ctx *pc, syntax_ctx *ctx, const char *text, int reset);
// Replaces the context's entries by the list's plain variables and then
// its factor variables (those with a variable number above 0), interning
// their operators; loads the time-series declaration when one was
// interned. 0, 103 at the context's capacity, or the load's code.
int syn_vars_from_fvlist(syntax_ctx *ctx, fvlist *fv);

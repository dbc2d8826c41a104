// Operated-variable temporaries: the copies that hold the values of L.x,
// D.y ... for kernel commands (dropped when the command ends) and for the
// built-in command tsrevar (kept under temporary names, marked for reuse
// and listed in r(varlist)).
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"

// The characteristic that records the observations a kept copy was filled
// over ("first last"); a copy is reused only for a range it covers.
extern const char REVAR_RANGE_CHAR[];

// Replaces every operated entry of the context by a new "_delete" variable
// holding its values over the context's observations. 0, 1 (Break) or the
// code of the variable's creation.
int syntax_tsop_to_temp(syntax_ctx *ctx);
// The same for entry i only.
int syntax_tsop_to_temp_one(syntax_ctx *ctx, int i);

// The variable that carries the characteristic "tsrevar" (or, with
// any_revar, also "fvrevar") with exactly this text (shorter than 150
// characters) and whose recorded range covers first..last: its name copied
// into name_out (129 bytes), or null when there is none.
const char *tsfv_find_revar(char *name_out, const char *text, int64_t first, int64_t last, bool any_revar);
// Marks variable v as the kept copy of text: the characteristic mark
// ("tsrevar" or "fvrevar") holds the text and REVAR_RANGE_CHAR the range
// first..last it was filled over. 0 or the store's code.
int revar_mark(int v, const char *mark, const char *text, int64_t first, int64_t last);
// Gives variable to the display format of variable from.
void revar_copy_format(int to, int from);
// tsrevar's own lookup: "tsrevar" marks only.
const char *tsrevar_temp_lookup(char *name_out, const char *text, int64_t first, int64_t last);
// Removes the marks of the copies made during the current command and
// passes code through.
int tsrevar_unmark(int code);

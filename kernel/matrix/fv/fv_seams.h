// What the design columns need from the stripe side of factor-variable
// lists (lists and columns rebuilt from matrix stripes, the column order
// and the list summary) and from the stripe engine (the row and column
// names of matrices), which are not built yet. Each answers as the list
// code does without them: columns keep their own order, a column without
// observations gets its note, and nothing is appended to a stripe.
#pragma once
#include <cstdint>

#include "kernel/matrix/fv/fvlist.h"

struct ms_stripe;

// Orders the design columns from..ncols-1 into table (1-based column
// numbers, the constant numbered ncols + 1) and counts them in counts[11]
// by group. Without the grouping every column is in group 0, in column
// order, the constant first or (cons_last) last. 0.
int fvlist_column_order(const fvlist *fv, bool with_cons, bool cons_last, int from, int32_t *table, int ncols,
                        int32_t *counts);
// "note: NAME identifies no observations in the sample" as a paragraph in
// the text style.
void fv_note_no_obs(const char *name);

// Appends the design columns first..last-1 of fv (with base and omitted
// marks, and _cons when asked) to a stripe; 0.
int ms_append_fvlist(ms_stripe *stripe, const char *eqname, const fvlist *fv, int first, int last, int flag,
                     int addcons);
// Appends varlist entries first..last-1 of ctx with their operator
// prefixes (and _cons when asked) to a stripe; 0.
int ms_append_varlist(const syntax_ctx *ctx, ms_stripe *stripe, const char *eqname, int first, int last,
                      int addcons);

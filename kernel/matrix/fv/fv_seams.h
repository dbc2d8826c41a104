// What the design columns need from the stripe side of factor-variable
// lists (lists and columns rebuilt from matrix stripes, the column order
// and the list summary), which is not built yet. Each answers as the list
// code does without it: columns keep their own order and a column without
// observations gets its note.
#pragma once
#include <cstdint>

#include "kernel/matrix/fv/fvlist.h"

// Orders the design columns from..ncols-1 into table (1-based column
// numbers, the constant numbered ncols + 1) and counts them in counts[11]
// by group. Without the grouping every column is in group 0, in column
// order, the constant first or (cons_last) last. 0.
int fvlist_column_order(const fvlist *fv, bool with_cons, bool cons_last, int from, int32_t *table, int ncols,
                        int32_t *counts);
// "note: NAME identifies no observations in the sample" as a paragraph in
// the text style.
void fv_note_no_obs(const char *name);


// What the cross-product accumulation needs from the shared coefficient-
// table routines of the estimators, which are not in the kernel yet.
#pragma once

struct syntax_ctx;

// The row label of a table row for column j (from 0) of the context's
// varlist. Without the estimator tables the label is the column's name
// (with its time-series operator) right-aligned in 12 columns followed by
// " {c |}". Returns the Break flag.
int est_print_row_stub(const syntax_ctx *ctx, int j);

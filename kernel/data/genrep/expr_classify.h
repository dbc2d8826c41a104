// The expr_query command: compiles an expression without evaluating it and
// reports in r() its result kind and the variables it uses, plain, with
// time-series operators and as factor-variable terms.
#pragma once

#include "kernel/expr/compile/compiled_expr.h"

// Stores r(varnames), r(tsvarlist) and r(fvvarlist) from a filled collector;
// buffer_size is the room of one list (the line length). 0, or 1000 when a
// list would not fit (the lists built so far are stored).
int expr_query_results(expr_var_collector *c, int64_t buffer_size);

// Factor-variable and time-series terms in expressions (L.x, 2.grp,
// 1.a#c.x): the compiler's translation of such a name into its instruction.
#pragma once
#include <string>

#include "kernel/expr/compile/compiled_expr.h"

// Compiles the name [first, end): 0 when compiled; -1 when it is not a
// variable (ambiguous set when the name abbreviates several variables); a
// positive code on error. With trying on, a text the term parser cannot
// read is tried as a plain variable instead.
int expr_variable_term(compiled_expr *e, bool trying, const std::string &name, const char *first, const char *end,
                       bool *ambiguous);

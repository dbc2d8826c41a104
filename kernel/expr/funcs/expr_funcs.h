// The function-call resolver: a name followed by its bracketed argument
// text becomes one built-in's instruction (declared in expr_compile.h as
// expr_resolve_function). Names are compared exactly, case included, and
// tried in this order: the main table, the old-name table (below version
// 7), the variadic table, the matrix-to-scalar table, the matrix tables in
// matrix mode, then the names handled one by one; anything else is
// "unknown function name()", 133.
#pragma once

#include "kernel/expr/compile/expr_compile.h"

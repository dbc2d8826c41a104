// The handlers of the matrix instructions of the evaluator (operators,
// matrix-valued built-ins, subscripts and the scalar functions of
// matrices), registered with the built-in handler table.
#pragma once

void expr_matrix_fn_install();

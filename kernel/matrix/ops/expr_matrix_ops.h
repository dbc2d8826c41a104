// Matrix expressions: their evaluation entry, and the handlers of the
// matrix instructions of the evaluator (operators, matrix-valued
// built-ins, subscripts, elements and the scalar functions of matrices),
// which the matrix area registers with the built-in handler table.
#pragma once
#include <cstdint>

struct compiled_expr;

// Registers the handlers with the evaluator.
void expr_matrix_fn_install();

// Evaluates a numeric or matrix expression once (observation 1): a number
// goes to *number_out, a matrix is stored under the class-m name target.
// 0 or an error code (909 when the matrix work area cannot be had).
int expr_eval_matrix(compiled_expr *e, const char *target, double *number_out);
// Drops every temporary matrix made since the last reset.
void expr_drop_temp_matrices();

// The value of a stored (class m) matrix's element (r, c), 1-based and
// truncated; false when the matrix is absent or the position lies outside
// it. The compiler reads it once for a subscript of two plain numbers.
bool expr_matrix_element_now(const char *matrix, double r, double c, double *out);

// Matrix evaluation's process-wide state: the temporary-matrix counter,
// the flag that a scalar was made a 1 x 1 matrix, and the work area.
struct expr_matrix_state {
    int32_t temp_counter = 0;
    uint8_t scalar_made_matrix = 0;
    double *work = nullptr;
    uint8_t work_from_pages = 0;   // header byte: 1 page allocator, 0 heap
    uint64_t work_bytes = 0;
};
extern expr_matrix_state expr_matrix;

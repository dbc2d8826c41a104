// Elements and submatrices of stored matrices in expressions: M[r, c] with
// positions, row and column names, or ranges a..b, and the run-time read
// of one element (the matrix area's handler of EOP_MEL).
#pragma once
#include <cstdint>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_vm.h"

// False (and *value written) when the whole text [first, end), blanks
// around it aside, is a plain number: decimal, with a d or D exponent read
// as e, or the hexadecimal form; true otherwise, the empty text included.
bool expr_read_number(const char *first, const char *end, double *value);

// Compiles one part of a subscript of matrix `matrix` (selector 1 rows, 2
// columns) so that it leaves its first and last index on the number stack;
// *single is set when the part is one index, cleared for a range or a name.
int expr_subscript_part(compiled_expr *e, const char *matrix, const char *first, const char *end,
                        int selector, int *single);
// Turns a row or column name on top of the type stack into its index; a
// number is left as it is.
int expr_subscript_end(compiled_expr *e, const char *matrix, int selector);
// Compiles matrix[subscript] for a subscript of two top-level parts: a
// literal when both are plain numbers inside the matrix, else the run-time
// element, or in matrix mode the submatrix.
int expr_matrix_element(compiled_expr *e, const char *matrix, const char *sub_first, const char *sub_end);

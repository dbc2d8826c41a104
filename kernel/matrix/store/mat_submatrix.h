// Subscripts and submatrices: a rectangular block M[r1..r2, c1..c2] with
// its names, rows and columns named by their stripe names, the bounds of a
// block (32767 standing for "to the end"), and the matrix commands that
// read matrix data from the command line themselves (matrix input and the
// version-5 subscript form).
#pragma once
#include <cstdint>

constexpr int32_t MAT_TO_END = 32767;

// The first and last 1-based index a stripe name names in the row (which
// 1) or column stripe of a class-qualified matrix; with last null, one
// index (198 when the name is an equation of several elements). 503 when
// the stripe does not exist.
int mat_stripe_index(double *first, double *last, const char *matrix, int which, const char *text);
// Validates four bounds ("." for "to the end" under its rules) and copies
// the block.
int mat_subscript_bounds(const char *dst, const char *src, double r1, double r2, double c1, double c2);
// Copies rows first_row..last_row and columns first_col..last_col
// (1-based, 32767 the last) of src into dst with their names; buffer:
// matsize x matsize doubles.
int mat_submatrix(const char *dst, const char *src, int32_t first_row, int32_t first_col, int32_t last_row,
                  int32_t last_col, double *buffer);

// matrix input name = (list)
int mat_input_cmd();
int mat_input_parse(const char *name, double *buffer);
// matrix name = source[rows, cols] under version 5 or lower.
int mat_submatrix_cmd_v5();

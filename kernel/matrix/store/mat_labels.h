// Labels, renames and result matrices: matrix rownames, colnames, roweq,
// coleq, rowprefix and colprefix, matrix rename with class-qualified
// names, matrix symeigen, the matrix subcommand of return and ereturn, and
// the internal command mat_put_rr.
#pragma once
#include <cstdint>

struct parse_ctx;

// eq 0 names, 1 equations; col 0 rows, 1 columns.
int mat_names_cmd(int eq, int col);
int mat_prefix_cmd(int col);
int mat_rename_cmd();
int mat_symeigen_cmd();
// return matrix name [=] source [, copy] (letter 'R') and ereturn matrix
// (letter 'e'), with the stored-result attribute parsed by the caller.
int result_matrix_cmd(parse_ctx *tok, char letter, int32_t attribute);
int mat_put_rr(const char *name);
// The same check and copy under another estimation-class name (the
// constraint builder stores "Cns").
int mat_put_rr_as(const char *name, const char *target);

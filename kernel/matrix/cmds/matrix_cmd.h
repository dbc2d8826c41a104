// The matrix command: its subcommand table with minimum abbreviations and
// version gates, the hand-off of other words to the program _matrix_cmds,
// definition from expressions, element and block assignment, matrix drop
// and matrix dir.
#pragma once

// Scratch matrices of the matrix command (names no user can type).
extern const char MAT_SCRATCH1[];   // "<mat1>"
extern const char MAT_SCRATCH2[];   // "<mat2>"
extern const char MAT_SCRATCH3[];   // "<mat3>"
extern const char MAT_SCRATCH_SUB[];   // "<matsub>"

int mat_subcmd_dispatch();
// matrix define, matrix substitute, matrix name = exp, matrix name[i,j] = exp.
int mat_define_cmd();
int mat_drop_cmd();
int mat_dir_cmd();

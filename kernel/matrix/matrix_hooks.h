// What the matrix commands and functions ask of the areas above them (the
// data commands, the estimators, the matrix language). Each hook is set by
// its area's registration routine; a null hook is what the program does
// without that area. None is called inside a loop over observations or
// elements.
#pragma once
#include <cstdint>

struct syntax_ctx;
struct ms_stripe;

struct matrix_hooks {
    // matrix post, repost, dispCns and makeCns: the estimation results' own
    // subcommands of the matrix command. Null: 199 (no such command).
    int (*eret_post)();
    int (*eret_repost)();
    int (*dispcns)();
    int (*makecns)();
    // matrix mlout: the coefficient table of the current results. Null:
    // 301 (no results to show).
    int (*ml_coef_table)(const char *eform, int first, int plus, int neq, double level);
    // The name stub of column j in a table of the command's columns (the
    // accumulation's means table). Null: nothing is printed.
    int (*row_stub)(const syntax_ctx *ctx, const ms_stripe *ms, int j, int end);
    // The factor design's cross products of order b (constant last when
    // constant is 1) inverted in place and turned into the hypothesis
    // matrix H. Null: 199.
    int (*design_hypothesis)(syntax_ctx *ctx, double *block, int b, int constant);
    // The observations whose marker is set, ordered by the key variables
    // (0-terminated), into index_var. Null: 199.
    int (*sort_index_by_vars)(const int32_t *keys, int index_var, int64_t n, int check);
    // The matrix language's densities of square matrices of order n, on
    // private copies V and X (freed by the caller): the log of the Wishart
    // or inverse Wishart density and of the multivariate normal density.
    // A density that could not get its memory records 3900 in the language's
    // error word and gives missing. Null: missing.
    double (*lnwishartden)(double df, int64_t n, double *V, double *X, bool inverse);
    double (*lnmvnormalden)(int64_t n, const double *M, double *V, const double *X);
    // Records an error code (3900: no memory) in the language's error word.
    // Null: nothing is recorded.
    void (*note_error)(int code);
};

extern matrix_hooks matrix_hook;

// The matrix routines of the vector-autoregression variance commands
// (_varfstd, _sfevdstd, _fevdstd). They read any storage through mat_el and
// write full or symmetric packed storage (a symmetric output is written on
// its lower triangle only, so that the two elements sharing a cell are
// written once). Every sum runs over the inner index in increasing order,
// in double precision, from 0. Each routine checks conformability first and
// answers 0, or 503 after its message (error style).
//
// The commands work on global matrices named by their caller; their work
// matrices are created under caller-given names and dropped again when the
// command ends, whatever the outcome (var_workset).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/store/mat_store.h"

struct parse_ctx;
struct syntax_ctx;

// "{p 0 4 2}<name>\ndoes not have the correct dimensions{p_end}" in the
// error style, then the standard message of 503.
int fevd_dim_error(const char *name);
// "{p 0 4 2}<name> improperly allocated", and unless the expected and actual
// rows or the expected and actual columns agree ":  expected\n<er> by <ec>;
// received <r> by <c>", then "{p_end}" and the standard message of 503.
int var_alloc_error(const char *name, int32_t er, int32_t ec, int32_t r, int32_t c);
// A line of text in the error style followed by the standard message of
// code; returns code.
int var_error_line(const std::string &text, int code);

// work = W B', out = A W B'.
int var_quadform(const matrix_handle *A, const matrix_handle *W, const matrix_handle *B, const matrix_handle *work,
                 const matrix_handle *out);
// out = A (x) B.
int var_kron(const matrix_handle *A, const matrix_handle *B, const matrix_handle *out);
// Every element of M set to x.
void var_fill(const matrix_handle *M, double x);
// out = A B.
int var_matmul(const matrix_handle *A, const matrix_handle *B, const matrix_handle *out);
// out = x A (out may be A).
int var_scale(const matrix_handle *A, double x, const matrix_handle *out);
// out = A + B or A - B (sign -1); B and out must have A's shape, else
// fevd_dim_error with second_name or out_name. out may be A.
int var_add(const matrix_handle *A, const matrix_handle *B, const matrix_handle *out, double sign,
            const char *second_name, const char *out_name);
// out = x Y' for a row vector x and a matrix Y.
int var_mul_transpose(const matrix_handle *x, const matrix_handle *Y, const matrix_handle *out);
// x W y' of two row vectors through the work column work = W y'.
int var_scalar_quadform(const matrix_handle *x, const matrix_handle *W, const matrix_handle *y,
                        const matrix_handle *work, double *result);

// Looks a global matrix up by name (the lookup's message and code when it
// is not a valid name or not there).
int var_lookup(const std::string &name, matrix_handle *h);

// The work matrices one command created, dropped when it ends.
struct var_workset {
    std::vector<std::string> created;
    // A full global matrix of that shape (any earlier one replaced).
    int create(const std::string &name, int32_t rows, int32_t cols);
    ~var_workset();
};

// Option readers shared by the three commands: one matrix name (empty when
// the option is absent or bad) and one integer (missing_int when absent or
// not an integer).
constexpr int VAR_INT_MISSING = INT32_MIN;
std::string var_name_opt(parse_ctx *tok, syntax_ctx *sc, const char *name, int min);
int var_int_opt(parse_ctx *tok, syntax_ctx *sc, const char *name, int min);

// Parses the rest of a command line by the standard syntax: options only,
// or with varlist a required varlist with if and in; time-series operators
// are made ready for reading. 0 or the parser's code.
int var_parse_line(bool varlist);

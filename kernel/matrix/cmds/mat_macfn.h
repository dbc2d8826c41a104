// The matrix macro functions: a matrix's row or column labels as text for
// programs (local x : rownames A and the like) and for callers outside the
// command language.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

// The resolved matrix argument: its stripe (null when none), the number of
// elements the function reads, the sizes, and what kind of reference it was.
struct mat_macfn_arg {
    const ms_stripe *stripe = nullptr;
    int32_t count = 0;
    int32_t rows = 0, cols = 0;
    bool e_ref = false, r_ref = false;
    bool is_b = false, is_V = false, is_Cns = false;
    bool parenthesized = false;
};

// Reads the matrix argument: name, r(name), e(name) or (name). 111 after
// "matrix NAME not found", 132 after "too few ')'".
int mat_macfn_parse(parse_ctx *pc, int columns, mat_macfn_arg *out);
// rownames .. collfnames, rownumb .. coleqnumb, by their function word;
// out has the macro length limit.
int mat_macfn_names(parse_ctx *pc, const char *function, char *out);
int mat_macfn_numb(parse_ctx *pc, const char *function, char *out);
int mat_macfn_eqnumb(parse_ctx *pc, const char *function, char *out);
// For outside callers: each element's name of the text's matrix as a
// NUL-ended string in buffer, with a pointer to each.
int mat_macfn_names_ext(const char *text, std::vector<const char *> *names, std::vector<char> *buffer, int columns);

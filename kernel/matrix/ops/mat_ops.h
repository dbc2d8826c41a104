// Whole-matrix services of matrix operations: class-qualified names, moving,
// copying and dropping matrices with their stripes, full storage, results
// with default names, and the stripe services that give results their row
// and column names.
//
// A class-qualified name is one class letter followed by the matrix name:
// m global (kinds 9, stripes 10 and 11, scalar 15), r r() (22; 23, 24; 20),
// e e() (27; 28, 29; 25), any other letter (R) the pending return() of the
// running program level (L+192; L+256, L+320; L+64). Temporary results of
// matrix expressions are class m with names that begin with "1".
#pragma once
#include <cstdint>
#include <string>

#include "kernel/matrix/stripe/ms_types.h"

struct matrix_handle;

// The kinds of a class letter.
struct mat_kinds {
    int matrix;
    int rows;
    int cols;
    int scalar;
};
mat_kinds mat_kinds_of(char letter);

// The scratch name of stripes assembled piece by piece.
extern const char MAT_SCRATCH_NAME[];   // "1<>2"

// Moves matrix src and both its stripes to dst. The source and both its
// stripes are checked before anything is dropped: when one is missing,
// "matrix NAME not found" (111) and both names stay as they were. Without
// replace an existing dst is "matrix NAME already defined" (110).
int mat_move(const char *dst, const char *src, int replace);
// Copies matrix src and its stripes to dst; 950, or 111 when src is absent.
int mat_copy(const char *dst, const char *src, int replace);
// Drops a matrix of a kind with its stripes and same-named scalar (name
// without letter); never fails.
void mat_drop_with_stripes(const char *name, int matrix_kind);
// A global matrix in full storage; buffer: matsize x matsize doubles.
// 111, 908 or 950.
int mat_make_full(const char *name, double *buffer);
// A full matrix of the class with default names, data left to the caller.
int mat_store_by_class(matrix_handle *h, const char *qualified, int32_t rows, int32_t cols);

// Stripe services; which: 1 rows, 2 columns.
int ms_copy_both(const char *dst, const char *src, int drop_if_absent);
int ms_copy_transposed(const char *dst, const char *src);
int ms_copy_one(const char *dst, int dst_which, const char *src, int src_which, int drop_if_absent);
int ms_concat_into(const char *dst, int which, const char *a, const char *b, int count_a, int count_b);
// The elements of a Kronecker product or vec(): for every element i of the
// outer stripe, the inner stripe's elements under the equation i's text.
int ms_product_stripe(ms_stripe *out, const char *outer, int outer_which, const char *inner, int inner_which);
// Names the "|" placeholder elements of a result's stripe letter + position.
int ms_name_placeholders(const char *name, int stripe_kind, char letter, ms_eldesc *desc);

// The form "results = A" of the decomposition subcommands (symeigen, svd,
// eigenvalues): count result names, each a matrix name and no reserved word;
// "=" by itself (198); a Break poll; the name of an existing global matrix
// A, whose handle fills h ("matrix A not found", 111); the end of the line
// (198). The current class becomes the global class. 0, a code after its
// message, or the Break code.
int mat_parse_results_from(int count, std::string *names, std::string *A, matrix_handle *h);

// "matrix NAME not found" (the name without its letter); 111.
int mat_not_found(const char *name);
// The subject of a class-qualified name in messages: "matrix A",
// "matrix r(A)", "matrix e(A)", "matrix return(A)".
std::string mat_subject(const char *qualified);

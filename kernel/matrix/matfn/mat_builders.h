// Matrix builders and element operators: the operations behind I(), J(),
// matuniform(), hadamard(), vec(), diag(), vecdiag() and get(), the
// operators +, unary minus, scalar multiple and division, transpose, the
// column and row joins and the Kronecker product, and the 1 x 1 matrices
// that numbers become inside matrix expressions.
//
// Operands and results are class-qualified names (mat_ops.h); work is the
// expression's work buffer of matsize x matsize doubles (row stride
// matsize). Every operation returns 0 or a return code after its message:
// 111 for an absent or empty operand (the joins only when both are), 198
// for a bad size argument, 503 for shapes that do not conform, 908 beyond
// matsize, 950 when a result or its names cannot be stored.
#pragma once
#include <cstdint>

// s as a 1 x 1 matrix: named r1 and c1, or in the placeholder form with a
// row and a column named "|" (named by position when the expression ends).
int mat_from_scalar(const char *dst, double s, int placeholder, int replace);
int bif_I(const char *dst, double n, double *work);
int bif_J(const char *dst, double r, double c, double z, double *work);
int bif_matuniform(const char *dst, double r, double c, double *work);
// X + Y and hadamard: X is the operand below Y on the evaluator's stack;
// the names come from Y.
int mat_add(const char *dst, const char *X, const char *Y, double *work);
int bif_hadamard(const char *dst, const char *X, const char *Y, double *work);
int mat_scale(const char *dst, const char *A, double s, double *work);
int mat_transpose(const char *dst, const char *A, double *work);
int mat_join_cols(const char *dst, const char *A, const char *B, double *work);
int mat_join_rows(const char *dst, const char *A, const char *B, double *work);
int mat_kron(const char *dst, const char *A, const char *B, double *work);
int bif_vec(const char *dst, const char *A, double *work);
int bif_diag(const char *dst, const char *v, double *work);
int bif_vecdiag(const char *dst, const char *A, double *work);
// A copy of the estimation matrix name (_b, VCE, Cns) with its labels.
int bif_get(const char *dst, const char *name, double *work);


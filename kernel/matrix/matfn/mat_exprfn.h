// Scalar functions of matrices in expressions: trace(), det(), diag0cnt(),
// matmissing(), issymmetric(), mreldif(), rowsof(), colsof(), rownumb(),
// colnumb(), roweqnumb(), coleqnumb(), rownfreeparms(), colnfreeparms(),
// el(), lnmvnormalden(), lnwishartden() and lniwishartden(). Operands are
// class-qualified names; every routine answers a double ("." for an absent
// operand or one of the wrong shape, unless said otherwise), never a
// return code, and puts the current matrix class back.
#pragma once
#include <cstdint>

double expr_trace(const char *M);
double expr_det(const char *M);
double expr_diag0cnt(const char *M);
double expr_matmissing(const char *M);
double expr_issymmetric(const char *M);
// The largest relative difference of A to B.
double expr_mreldif(const char *A, const char *B);
// which: 0 rows, 1 columns.
double expr_rowsof(int which, const char *M);
double expr_rownumb(int which, const char *M, const char *text);
double expr_roweqnumb(int which, const char *M, const char *text);
// 0 (not ".") when the stripe is absent.
double expr_rownfreeparms(int which, const char *M);
// Element (i, j), 1-based after flooring.
double expr_el(const char *M, double i, double j);
// Prints "matrix NAME not found" for an absent operand; a refused work
// array records 3900 in the value runtime.
double expr_lnmvnormalden(const char *M, const char *V, const char *X);
double bif_lnwishartden(double df, const char *V, const char *X);
double bif_lniwishartden(double df, const char *V, const char *X);

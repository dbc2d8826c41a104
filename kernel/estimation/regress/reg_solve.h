// The coefficient solves of the least-squares fit: the normal equations
// X'X b = X'y by a Cholesky factorisation of the equilibrated cross
// products, or b = V X'y with the stored inverse; every inner product is a
// compensated sum. Arrays have row stride matsize.
#pragma once

// b from the leading k x k block of A (lower triangle read) and "xTy" of
// the current class; rhs, z and s are work vectors of matsize doubles.
// Afterwards A holds "VCE" and rhs "xTy". 0, 506 or 1 (Break).
int reg_solve_chol(double *b, int k, double *A, double *rhs, double *z, double *s);
// Lower Cholesky of A[0..last][0..last] in place; a column with a diagonal
// of exactly 0 is skipped. 0, 506 ("matrix not positive definite") or 1.
int reg_cholesky(double *A, int last);
// b = V x "xTy", V and rhs receiving "VCE" and "xTy". The Break state.
int reg_solve_inverse(double *b, int k, double *V, double *rhs);

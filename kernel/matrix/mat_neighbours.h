// What the named-matrix store needs from the eigen solver, which is not
// built yet.
#pragma once

// The symmetric eigen decomposition of the matrix A of the current class
// (A becomes its eigenvectors, one per column, V the row vector of its
// eigenvalues in decreasing order). The eigen solver is not in the kernel
// yet: it answers 9802, the code of a decomposition that failed.
int nmat_symeigen_helper(const char *A, const char *V);

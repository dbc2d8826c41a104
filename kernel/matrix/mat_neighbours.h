// What the named-matrix store needs from the estimation-matrix routines,
// which are not built yet. emat_materialise answers with the plain copy
// that those routines make of an estimation matrix they have no labels for.
#pragma once

// Copies the estimation-class matrix of that internal name into the global
// scratch "<mat1>" (work: matsize x matsize doubles). 0; 111 after "matrix
// NAME not found" when absent; 908 when it exceeds matsize; 950 when it
// cannot be stored.
int emat_materialise(const char *name, double *work);

// The symmetric eigen decomposition of the matrix A of the current class
// (A becomes its eigenvectors, one per column, V the row vector of its
// eigenvalues in decreasing order). The eigen solver is not in the kernel
// yet: it answers 9802, the code of a decomposition that failed.
int nmat_symeigen_helper(const char *A, const char *V);

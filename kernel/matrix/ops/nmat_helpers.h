// Named-matrix helpers: routines through which kernel code computes with
// matrices held by name in the current matrix class without handling their
// storage: products with transposition and diagonal scaling, diagonal
// matrices, sweep inverses of symmetric matrices, the symmetric eigen
// decomposition, elementwise functions, copies between classes, column
// blocks, traces, a row orthonormalisation, and the resolution of the matrix
// references of the matrix language (with the special e() names).
//
// Operands are read completely (into a work array or element by element)
// before a result is created, so a result may carry an operand's name. An
// absent operand reads as a 0 x 0 matrix. Work arrays are matsize x
// matsize doubles with row stride matsize. Unless said otherwise the
// routines return 0 or a code: 909 (reported) without work memory, 908
// (reported) for a result or an operand beyond matsize, 503 (reported) for
// shapes that do not fit, 950 when the store cannot keep a result, 9802
// when the eigen decomposition fails.
#pragma once
#include <cstdint>

#include "kernel/matrix/store/mat_store.h"

// C = op(A) op(B) or a diagonal scaling, chosen by flags (0 to 15): bit 1
// (2) transposes A, bit 0 (1) transposes B; flags / 4 is the mode:
//   0  the product op(A) op(B) over the shorter of the two inner sizes;
//   1  op(A) with column j scaled by B(0, j);
//   2  op(B) with row i scaled by A(0, i);
//   3  op(A)(i, j) B(0, i) B(0, j).
// Flags outside 0 to 15 give 9999 and store nothing; an absent scaling
// operand in modes 1 to 3 gives 111 ("matrix NAME not found") and one whose
// first row is shorter than the scaled dimension 503.
int nmat_product(const char *C, const char *A, const char *B, int flags);
int nmat_product_work(const char *C, const char *A, const char *B, int flags, double *W);
// C = n x n, v on the diagonal and 0 elsewhere (full storage).
int nmat_scalar_diag(const char *C, int32_t n, double v);
// C = the square symmetric matrix whose diagonal is the row or column
// vector v (503 for any other shape, or when v is absent).
int nmat_diag_from_vector(const char *C, const char *v);
// C = the inverse of the symmetric matrix A by the sweep operator with the
// largest remaining diagonal as pivot; pivots below tolerance are dropped
// (a generalised inverse). 1 after Break.
int nmat_invsym(const char *C, const char *A);
int nmat_invsym_work(const char *C, const char *A, double *W);
// A becomes the matrix of its eigenvectors (full storage, one per column,
// unit length, non-negative element sums), L the 1 x n row of its
// eigenvalues in descending order.
int nmat_symeigen(const char *A, const char *L);
// C = f applied to every element of A; with C the same name, A is changed
// in place in its own storage (a sparse A becomes full).
int nmat_apply_fn(const char *C, const char *A, double (*f)(double));
// "A" becomes A - B in place ("B" the matrix named so); 503 when the shapes
// differ. A sparse "A" becomes full.
int nmat_sub_ab();
// C of class Cclass = A of class Aclass, or only its diagonal (0 elsewhere)
// with diagonly. Leaves the current class at Aclass.
int nmat_copy_class(const char *C, int Cclass, const char *A, int Aclass, bool diagonly);
// C = rows 0 .. r-1 and columns first .. first+c-1 (0-based) of A through
// the caller's work array; 503 when the block lies outside A.
int nmat_store_block(const char *C, int32_t r, int32_t c, const char *A, int32_t first, double *W);
// The trace of A in the class (which becomes current): "." as soon as a
// diagonal element is missing, 0 for an absent matrix.
double nmat_trace(const char *A, int matrix_class);
// Modified Gram-Schmidt on the rows of A, the same row operations applied to
// B, both in place (in full storage). 9999 when the row counts differ;
// row + 2 (0-based row) when a row is, or becomes, zero; else the Break
// code.
int nmat_orthonorm_rows(const char *A, const char *B);

// The matrix reference that nmat_lookup_special fills.
struct mat_ref {
    int32_t kind = 1;        // 1 ordinary; 2 e(V) from "VCE"; 3 the same times scale;
                             // 4 e(b) from "_b"; 5 the same as one row; 6 e(Cns) from "Cns"
    int32_t class_asked = 0;
    char name[130] = {};     // as requested, or the stored name served
    int32_t class_used = 0;
    double scale = 1;
    matrix_handle handle;    // data null when nothing was found
    int32_t rows = 0, cols = 0;
};
// Resolves name in class (-2: the references written return(name), s(name)
// and c(name), which name no stored matrix and are answered as not found).
// In class 27 with estimation results posted, the absent names V, b and
// (from version 11) Cns are served by "VCE", "_b" and "Cns" of the
// estimation class. The current class is left at the one last searched.
void nmat_lookup_special(mat_ref *ref, const char *name, int matrix_class);

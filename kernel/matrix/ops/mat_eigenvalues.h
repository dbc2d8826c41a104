// matrix eigenvalues re im = A: the real and imaginary parts of the
// eigenvalues of a square global matrix, by LAPACK's DGEEV, as two 1 x n
// global row vectors named "real" and "complex" in their rows and after A's
// columns. The values come as DGEEV gives them: unsorted, conjugate pairs
// adjacent with the positive imaginary part first.
#pragma once

int matrix_eigenvalues();

#pragma once
// The version-7 scatter-plot matrix: for k variables a k x k grid of
// cells, cell (j, i) plotting variable j against variable i, the diagonal
// showing the variables' titles; with half only the lower triangle.

// The matrix over the running command's parsed syntax; 0 or a code.
int graph7_matrix();

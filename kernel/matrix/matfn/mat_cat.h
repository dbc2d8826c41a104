// matrix cat name = A [, | \] B ...: joins global matrices, each optionally
// transposed, into a new global matrix with their row and column names.
#pragma once

// The subcommand; the command line stands after the word "cat". 0, 198,
// 111 ("matrix NAME not found" for a piece that is no global matrix or has
// no names), 503, 908, 909, 950 or 1 after Break.
int mat_cat_cmd();

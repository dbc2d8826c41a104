// matrix score [type] newvar = b [if] [in] [, equation(eq) missval(#)
// replace forcezero]: newvar = the sum over the equation's columns of
// b[j] * x_j, where "_cons" contributes b[j] alone; run over the sample in
// blocks, on several threads when the partitioner says so (each
// observation is written by one thread).
#pragma once

// The subcommand; the command line stands after the word "score". On
// failure a variable it made is dropped again.
int mat_score_cmd();

// The matrix size macro functions: rowsof, colsof, rownfreeparms,
// colnfreeparms, rownlfs and colnlfs of a matrix argument.
#pragma once

struct parse_ctx;

// The function word decides the answer; out has the macro capacity. 0, or
// the code after the message.
int mat_macfn_size(parse_ctx *pc, const char *function, char *out);

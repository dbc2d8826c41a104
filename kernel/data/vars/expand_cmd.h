// expand: replaces each observation by as many copies as an expression
// says; the copies are appended at the end, grouped by source observation
// in order, and a new byte variable can mark them.
#pragma once

// expand [=]exp [if] [in] [, generate(newvar)]
int cmd_expand(int arg);

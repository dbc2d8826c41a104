// Evaluator handlers of the random-number built-ins: the uniform draws and
// the random variates under their plain names (the generator in force) and
// their _kiss32, _mt64 and _mt64s names, with the defaults of the shorter
// argument forms.
#pragma once

// Registers the handlers with the evaluator.
void rng_fn_install();
// The block form of a random-number instruction: args[j] holds argument j
// (in source order) of each of k observations; out[i] gets the value for
// observation i, the draws made in that order (out may be the column of
// the last argument). Null for every other opcode; *arity is then not set.
using rng_block_fn = void (*)(const double *const *args, int k, double *out);
rng_block_fn rng_op_block(int op, int *arity);

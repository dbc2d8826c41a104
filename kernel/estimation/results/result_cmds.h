// The return and sreturn commands: an r-class program fills its pending
// return() (which becomes r() when the program ends), an s-class program
// fills s(); anyone may list or clear them.
#pragma once
#include <cstdint>

// Whether a word typed as a subcommand names full: a prefix of it at least
// min characters long.
bool result_word_is(const char *word, const char *full, int min);

// The "= exp" of a scalar subcommand (nothing else allowed, numeric),
// evaluated once, at the first observation of the range. 0 or a code.
int result_exp_value(double *out);

// return scalar name = exp, into the pending return() with the attribute.
int return_scalar_cmd(int32_t attr);

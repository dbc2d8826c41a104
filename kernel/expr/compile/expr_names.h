// Services the expression compiler reads names and stored values through:
// the state of the estimation results, the equations of the coefficient
// vector and the coefficient references, with the stores of stored
// results and characteristics they sit on.
#pragma once

// Stored results come from their own store.
#include "kernel/data/store/stored_results.h"

// Non-zero while estimation results are active.
int eret_is_active();

// The 0-based equation of an [eq] reference among the equations of the
// current coefficient vector; -1 when there is none of that name.
int coef_index_bn(const char *name);
// The value and 0-based position of a coefficient of the current
// estimation results: text is the bracketed reference from "[" to just
// after "]", kind 1 the coefficient, 2 its standard error; hint the
// equation of an [eq] reference, else -1 under user version 15 or later
// and 0 below. 0, or a return code after its message.
int coef_ref_lookup(const char *text, const char *end, int kind, int hint, double *value, int *column);

// char_get: the characteristic owner[name] (kernel/data/store/char_store.h).
#include "kernel/data/store/char_store.h"

// Services the expression compiler reads names and stored values through,
// owned by the settings, estimation and characteristics code.  Those not
// built yet answer as for an absent object: no current estimation results.
#pragma once

// Stored results and the standard estimation matrix names come from their
// own stores.
#include "kernel/estimation/stored_results.h"
#include "kernel/matrix/mat_store.h"

// c(name) comes from the c() values.
#include "kernel/interp/creturn.h"

// Non-zero while estimation results are active.
int eret_is_active();

// The equation number of an equation name in the current coefficient
// vector; negative when absent.
int coef_index_bn(const char *name);
// The value and 1-based column of a coefficient of the current estimation
// results (kind 1 coefficient, 2 standard error; eq_or_flag the equation
// number of an [eq] reference, else the version-15 flag); 0, or a return
// code after its message.
int coef_ref_lookup(const char *text, const char *end, int kind, int eq_or_flag, double *value,
                    int *column);

// char_get: the characteristic owner[name] (kernel/data/char_store.h).
#include "kernel/data/char_store.h"

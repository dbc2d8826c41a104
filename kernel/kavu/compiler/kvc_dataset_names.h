// Dataset variable names for the Kavu dataset interface: a variable found
// by name (abbreviations as the varabbrev setting allows) and a name that
// may carry a time-series operator ("L2.x") split into its operator record
// and its variable.
#pragma once

#include "kernel/interp/parse/syntax_ctx.h"

// The variable number (1-based) of the dataset variable name denotes. With
// abbrev (and varabbrev on) an unambiguous abbreviation is accepted, else
// the name must match exactly. report prints the lookup's messages
// ("ambiguous abbreviation", the variable-not-found message) and sets the
// Kavu error word to 3500 on failure; quietly, a name that matches no
// variable (or is ambiguous) gives -111. A negative result is minus a return
// code.
int kbi_var_lookup(const char *name, bool abbrev, bool report);

// Splits text at its last full stop into an operator part and a variable
// name, looks the variable up (abbreviations allowed) into *var and parses
// the operator part into *op (an empty record when there is none). 0 on
// success. On failure: reporting, 3500 (lookup) or 3598 (an operator part
// of 240 bytes or more, "operator too long" after the text, or an operator
// that does not parse, after its message), also left in the Kavu error
// word; quietly, the lookup's return code, 1000 for a long operator part or
// 198 for one that does not parse, with nothing printed.
int kbi_parse_tsop(ts_operator *op, int *var, const char *text, bool report);

// The expression built-in abbrev(s, n), which abbreviates as variable
// names are abbreviated against the dataset's names, and its registration
// with the evaluator.
#pragma once

#include "kernel/data/store/strval.h"

// abbrev(s, n): s trimmed and shortened to n display columns with "~".
strval bif_abbrev(int k, strval s, double n);
// Registers the handler of abbrev() with the evaluator.
void abbrev_fn_install();

// The expression built-in geturi(path): a file path as a URI, made by the
// Java path utility, and its registration with the evaluator.
#pragma once

#include "kernel/data/store/strval.h"

// geturi(s): the URI of path s; "" for a binary or empty s, or when the
// Java side gives none.
strval bif_geturi(int k, strval s);
// Registers the handler of geturi() with the evaluator.
void geturi_fn_install();

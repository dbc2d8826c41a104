// The expression built-ins that read the current serset, serset(j, i) and
// strserset(j, i), and their registration with the evaluator.
#pragma once

// Registers the handlers of serset() and strserset() with the evaluator.
void serset_fn_install();

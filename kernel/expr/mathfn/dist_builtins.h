// Registers the evaluator handlers of the distribution, special-function
// and numeric-utility built-ins (called by the function table's installer).
#pragma once

void dist_fn_install();

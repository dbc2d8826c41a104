// Evaluator handlers of the random-number built-ins: the uniform draws and
// the random variates under their plain names (the generator in force) and
// their _kiss32, _mt64 and _mt64s names, with the defaults of the shorter
// argument forms.
#pragma once

// Registers the handlers with the evaluator.
void rng_fn_install();

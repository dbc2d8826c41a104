// The evaluator's calls of the byte, file and Unicode string functions:
// each handler takes its arguments from the frame's stacks in source order,
// calls its kernel and leaves the result in their place.
#pragma once

// Registers the handlers with the evaluator.
void str_fn_install();

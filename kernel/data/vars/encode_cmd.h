// encode and decode: a string variable becomes a labelled numeric variable
// (every distinct string an integer code, in ascending byte order, mapped
// back to its string by a value-label set), and a labelled numeric variable
// becomes a string variable of its labels.
#pragma once

// Fills the new long variable and the value-label set; 0 or a code.
int encode_run(int source, int target, const char *set_name, bool extend);

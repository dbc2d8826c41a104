// Named scalars (named-object kind 15): a numeric scalar is an 8-byte
// double with attribute 0; any other attribute marks a string scalar.
#pragma once

// Stores value in the global numeric scalar name: an existing numeric
// scalar is overwritten; a string scalar is replaced; when no scalar of
// that name exists, a global matrix of that name and its stripes are
// dropped first. 0, or 950 after the store's message.
int scalar_define_num(const char *name, double value);

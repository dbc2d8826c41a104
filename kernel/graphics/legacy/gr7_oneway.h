#pragma once
// The version-7 oneway plot: a horizontal strip per variable (and
// by-group) with a mark at each observation's value, or random dots with
// jitter or weights, labelled with the variable's title and range, and
// optionally a box plot above the marks.

// The oneway plot over the running command's parsed syntax; 0 or a code.
int graph7_oneway();

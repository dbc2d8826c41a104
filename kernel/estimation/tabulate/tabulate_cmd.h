// tabulate and oneway: the shared command entry. tabulate of one variable
// gives the one-way frequency table, of two the two-way table with its
// statistics; with summarize() (and every oneway) the summary form: means,
// standard deviations, frequencies and counts of a variable per group, and
// for one grouping variable the analysis of variance.
#pragma once
#include <cstdint>

// The entry: oneway flag and the clear-results flag (set to 0 by a route
// that cleared r() and posted its results). The return code.
int tabulate(int oneway, uint8_t *clear);

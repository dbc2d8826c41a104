// Fisher's exact test of a two-way table: the probability, under fixed row
// and column totals, of every table no more probable than the observed
// one. A 2 x 2 table is enumerated directly and gets a one-sided value
// too; a larger table goes through the network algorithm, which walks the
// tables column by column as paths through nodes of remaining row totals,
// counting or dropping whole groups of completions at once by bounds on
// their probabilities.
//
// Tables are blocks of 32-bit integers with a row stride of 81: the cells,
// the row totals in the column after the last, the column totals in the
// row after the last, the grand total where they cross.
#pragma once
#include <cstdint>

constexpr int FISHER_STRIDE = 81;
constexpr int FISHER_MAX_DIM = 80;

// The 2 x 2 test of the block's cells (0,0), (0,1), (1,0), (1,1) with
// their margins: stores r(p_exact) and r(p1_exact) (legacy slots 8 and 14)
// and prints "Fisher's exact =" and "1-sided Fisher's exact =" lines. The
// cells are left holding the last table visited. work holds two doubles.
// 0 or 1 (Break).
int fisher_exact_2x2(int32_t *table, double *work);

// The r x c test: checks the dimensions (149 beyond 80), orients the table
// so that its rows are the smaller dimension (transposing the block in
// place), and runs the network with workspace multiplier 1 to 1,000 (each
// record pool may grow to 10 x that many blocks) and, unless nolog, the
// enumeration log. Stores r(p_exact) and legacy slot 8. 0, 1 (Break), 149,
// 909, 910, 1400 (each after its message) or 2001 (an empty row or column).
int fisher_exact_setup(int32_t *table, int rows, int cols, int workspace, bool nolog);

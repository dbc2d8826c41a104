// The two-way frequency table of tabulate: the first variable's values
// form the rows, the second's the columns; each cell shows up to seven
// items (frequency, expected frequency, Pearson and likelihood-ratio chi2
// contributions, row, column and cell percentages), with row and column
// totals, in panels of columns that fit the line; then the two-way
// statistics (Pearson and likelihood-ratio chi2, Cramer's V, gamma and
// Kendall's tau-b with their asymptotic standard errors, Fisher's exact
// test). r(N), r(r), r(c), the statistics' results, and the frequencies
// and the row and column values as global matrices.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/core/edition.h"

constexpr int TAB2_STRIDE = 81;          // cells per row of the cell array
// Most rows and columns (300 and 20 in the VZ edition); the cell array
// keeps its stride whatever the table's size.
constexpr int TAB2_MAX_ROWS = edition::code == 1 ? 300 : 1200;
constexpr int TAB2_MAX_COLS = edition::code == 1 ? 20 : 80;
constexpr int TAB2_CELLS = (1200 + 1) * TAB2_STRIDE;
constexpr int TAB2_NAME = 129;

// The options of the two-way table; key 0 off, 1 on, 2 automatic; exact 0
// off, else the workspace multiplier 1 to 1,000.
struct tab2_opts {
    int chi2 = 0, lrchi2 = 0, exact = 0, nolog = 0, gamma = 0, taub = 0, V = 0, any_stat = 0;
    int rowsort = 0, colsort = 0, row = 0, column = 0, cell = 0, freq = 1, expected = 0, cchi2 = 0, clrchi2 = 0;
    int key = 2, items = 0, label = 1, missing = 0, wrap = 0, subpop = 0;
    char matcell[TAB2_NAME] = "", matrow[TAB2_NAME] = "", matcol[TAB2_NAME] = "";
};

// Reads the options of the global syntax context: 0, a return code after
// its message (406, 198), or -1 when neither a cell item nor a statistic
// is asked for.
int tab2_options(tab2_opts *o, bool row_numeric, bool col_numeric);

// A table in display order: n[i * c + j] the frequency of display row i
// and column j, with the row and column totals and the grand total.
struct tab2_counts {
    int32_t r = 0, c = 0;
    std::vector<double> n, row_total, col_total;
    double total = 0;
};

// Removes the rows, then (when at least two rows are left) the columns,
// whose frequencies are all 0.
void tab2_drop_empty(tab2_counts *t);

// The statistics of a table; missing (".") where they cannot be computed.
// kind 0 Pearson's chi2, 1 the likelihood-ratio chi2.
double tab2_chi2_stat(int kind, const tab2_counts &t);
double tab2_cramers_v_value(const tab2_counts &t);
// Concordant (P) and discordant (Q) pair sums in display order, each
// pair counted twice, and gamma, tau-b and their standard errors.
struct tab2_ordinal {
    double P = 0, Q = 0, gamma = 0, ase_gamma = 0, taub = 0, ase_taub = 0;
};
tab2_ordinal tab2_ordinal_measures(const tab2_counts &t);

// Fisher's exact test of a table larger than 2 x 2, run before the table is
// shown so that its log comes first: 0 with *p, or the code of the test
// (134, 149, 909, 910, 1400, 1 Break) after its message.
int tab2_exact_rc(const tab2_counts &t, const tab2_opts &o, double *p);

// The statistics after the table: the lines and r() results that the
// options ask for. exact_rc and exact_p come from tab2_exact_rc. The
// return code of the command.
int tab2_statistics(tab2_counts t, const tab2_opts &o, int exact_rc, double exact_p);

// Allocates the buffers and runs the two-way table of the global syntax
// context's two variables. The return code.
int tab2_entry(uint8_t *clear, bool markdown);
int tabulate_two_way(uint8_t *clear, double *cells, int64_t *row_first, int64_t *col_first, int32_t *row_order,
                     int32_t *col_order, bool markdown);

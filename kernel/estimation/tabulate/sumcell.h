// The summary form of tabulate and oneway: the options, the cells of the
// summarized variable within the groups of one row variable or of a row
// and a column variable (weighted count, sum and sum of squared deviations
// about the cell's own mean, each compensated), the statistics of a cell,
// a margin and the whole sample, the tables that show them and the
// analysis of variance.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/interp/core/neumaier.h"

constexpr int SUMCELL_MAX = 375;

// Options; while parsing, means, standard, freq and obs hold 0 off, 1 on,
// 3 not given.
struct summary_options {
    uint8_t shown = 0, means = 3, standard = 3, freq = 3, obs = 3;
    uint8_t anova = 0, missing = 0, wrap = 0, label = 1, analytic = 1;
    uint8_t bonferroni = 0, sidak = 0, scheffe = 0, any_comparison = 0, anova_shown = 0;
    uint8_t freq_commas = 1, obs_commas = 1;
};

// A row or column key: the variable (0 none) and how its values are read.
struct summary_key {
    int var = 0;
    uint8_t is_str = 0, is_strl = 0;
};

// One cell: the compensated sums of w x, of w (x - m)^2 about the cell's
// mean m and of w, the number of observations, and the observation at
// which the cell was made, where its row and column values are read.
struct summary_cell {
    neumaier_sum wx, ss, w;
    int64_t count = 0;
    int64_t obs = 0;
    double rv = 0, cv = 0;   // numeric row and column values at obs
};

struct summary_stats {
    double mean = 0, sd = 0, freq = 0, ss = 0;
    int64_t obs = 0;
};

// An array of the threaded pass, its elements undefined until written (no
// zero-filling pass over memory that every element is written to anyway).
template <typename T>
struct pass_array {
    std::unique_ptr<T[]> p;
    size_t n = 0;
    void make(size_t count)   // throws std::bad_alloc
    {
        p.reset(new T[count]);
        n = count;
    }
    T *data() const { return p.get(); }
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    void clear()
    {
        p.reset();
        n = 0;
    }
};

struct summary_cells {
    double W = 0;        // the raw weights of the sample (its size without weights)
    int64_t n = 0;       // observations of the sample
    summary_key row, col;
    int sumvar = 0;
    uint8_t keep_missing = 0, weights = 0, analytic = 1;
    std::vector<summary_cell> cells;   // ascending by row value, then column value
    // Left by the threaded pass (empty after the observation-at-a-time
    // one), for observations pass_lo on: the cell of each (-1 outside the
    // sample), its summarized value and, with weights, its raw weight.
    // And the cells' buckets: cell k's values (and weights) in observation
    // order at pass_begin[k] .. pass_begin[k + 1] - 1 of pass_xs (pass_ws).
    int64_t pass_lo = 0;
    pass_array<int32_t> pass_cell;
    pass_array<double> pass_x, pass_w;
    std::vector<int64_t> pass_begin;
    pass_array<double> pass_xs, pass_ws;
    // After the threaded pass, every margin is found on the first request:
    // the rows' and columns' by their member cells, and the total.
    mutable bool pass_margins_ready = false;
    mutable std::vector<std::pair<std::vector<char>, summary_stats>> pass_margins;
    mutable summary_stats pass_total;
};


// Collects the cells over the command's sample (if, in and weights of the
// global syntax context). 0, 401, 134, a strL code, or 1 after a Break.
// With numeric keys the data are read on the partitioner's threads
// (tab_pass.h); sumcell_collect_serial reads them an observation at a time
// and gives the same cells, bit for bit.
int sumcell_collect(summary_cells *sc);
int sumcell_collect_serial(summary_cells *sc);

// The statistics of an accumulator laid out as a cell.
summary_stats sumcell_stats(const summary_cells &sc, const summary_cell &acc);

// Orders the value of key k at observation a against the one at b. -1, 0, 1.
int sumcell_key_compare(const summary_key &k, int64_t a, int64_t b);

// The index of the cell whose row (and column) values are those at obs,
// else minus one minus the index where it would go.
int sumcell_search(const summary_cells &sc, int64_t obs);

// The first cell after index i whose row value is greater, or 0 when none.
int sumcell_next_row(const summary_cells &sc, int i);

// The statistics of the row margin of the row starting at cell i, of the
// column margin of the column value at obs, and of the whole sample; each
// a fresh pass for its sum of squares about its own mean. 0 or 1 (Break).
int sumcell_row_margin(summary_stats *out, const summary_cells &sc, int i);
int sumcell_col_margin(summary_stats *out, const summary_cells &sc, int64_t obs);
int sumcell_total(summary_stats *out, const summary_cells &sc);

// The summary driver of tabulate, summarize() (name as typed) and of
// oneway (name empty). The return code.
int tab_summarize_cmd(const char *name, uint8_t *clear, bool markdown);

// The one-way and two-way tables. The one-way table computes, shown or
// not, the total and every cell's statistics (into cell_stats) and the
// within-groups sum of squares for the analysis of variance.
int tab_summarize_table(summary_cells &sc, summary_options &o, summary_stats *total, double *ss_within,
                        std::vector<summary_stats> *cell_stats, bool markdown);
int tab_summarize_table2(summary_cells &sc, summary_options &o, bool markdown);

// The adjusted probability of the difference of two group means (method 1
// Bonferroni, 2 Scheffe, 3 Sidak) with the within-groups mean square and
// degrees of freedom and k groups, capped at 1; missing when it cannot be
// computed (no variance within the groups, no degrees of freedom).
double oneway_pair_probability(int method, double mean_j, double mean_c, double n_j, double n_c, double ms_w, double df_w,
                               int k);

// The analysis of variance, Bartlett's test and the comparisons. 0, 1
// after a Break.
int oneway_anova_table(const summary_cells &sc, const summary_options &o, const summary_stats &total,
                       double ss_within, const std::vector<summary_stats> &cell_stats);

// The data passes of tabulate on the partitioner's threads, for numeric
// variables: the observations of the in range are cut into pieces, each
// piece finds the distinct values it meets (with the observation where it
// met each first) and counts its observations into a table of its own.
// The pieces' values are then merged (a value's representative is the
// earliest observation holding it, so the values are registered in the
// order a single pass meets them) and the counts added, which is exact.
// Weighted frequencies and the summary sums are added afterwards in
// observation order from a per-observation cell index, so every sum is the
// one an observation-at-a-time pass gives, bit for bit, whatever the
// processors setting.
//
// A pass that meets anything out of the ordinary (a weight that stops the
// command, too many values, a Break, a value that does not compare as a
// number, string variables, too little free memory for the summary form's
// per-observation arrays) reports it by returning TAB_PASS_SERIAL without
// printing anything; the caller then runs its observation-at-a-time pass,
// which prints and returns what it always did.
#pragma once
#include <cstdint>

#include "kernel/estimation/tabulate/tab_values.h"

struct summary_cells;
struct syntax_ctx;

constexpr int TAB_PASS_SERIAL = -1;

// Observations per span: the window system is polled between spans, the if
// and weight expressions are evaluated a span at a time, and the pieces'
// values are merged after each. 2^22 unless a test sets it smaller.
extern int64_t tab_pass_span;

// The frequency table of the context's numeric varlist (one or two
// variables, their registries set up by tab_registry_init): regs[k] gets
// the values of variable k in the order they are first met, cells[i] (one
// variable) or cells[i * stride + j] (two) the weighted frequency of the
// values' row i and column j, *counted the observations added. subpop is
// the subpop() variable or 0. 0, or TAB_PASS_SERIAL.
int tab_pass_frequencies(syntax_ctx *ctx, bool keep_missing, int subpop, tab_registry *regs, double *cells,
                         int stride, int64_t *counted);

// The cells of the summary form with numeric keys (sumcell_collect's
// result), and the per-observation cell index, summarized value and weight
// it leaves in sc for the margins' passes. 0, or TAB_PASS_SERIAL with sc
// as it came.
int tab_pass_summary(summary_cells *sc);

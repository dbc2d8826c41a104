// The parallel path of the random-effects likelihood engine: the panels
// listed once, cut into contiguous blocks balanced by observation count,
// one block per thread through the kernel's partitioner, each thread's
// panels evaluated into private sums by the same evaluators as the serial
// path (on per-thread buffers), and the sums reduced in thread order.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/xtre/xtre_adapt.h"
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_settings.h"

// Appends the panel [a, d] to the list and keeps the largest size; a panel
// of 2,147,483,620 observations or more is refused with "more than 2
// billion obs. within group" and 459.
int xtre_panel_append(std::vector<xtre_span> &list, int64_t a, int64_t d, int32_t *max_panel);
// Lists the panels of [first, last] (runs of equal id_var) in observation
// order. 0, the Break code or 459.
int xtre_panel_scan(int64_t first, int64_t last, int id_var, std::vector<xtre_span> &list, int32_t *max_panel);
// Cuts the list into T contiguous non-empty blocks balanced by observation
// count: block t covers panels start[t] <= p < end[t]. -1 when there are
// fewer panels than threads, else 0.
int xtre_block_partition(int T, const std::vector<xtre_span> &list, std::vector<int64_t> &start,
                         std::vector<int64_t> &end);

// What the engine hands to the region.
struct xtre_region_args {
    xtre_settings *st = nullptr;
    const xtre_panel *rec = nullptr;   // the adaptation record after the engine's set-up
    xtre_noadapt_fn plain = nullptr;
    xtre_eval_fn adaptive = nullptr;
    bool noadapt = false, madapt = false;
    int todo = 1;
    int k = 0;                         // length of b
    int shat_var = 0, hh_var = 0, lnf_var = 0;
    const double *b = nullptr;
    int64_t first = 1, last = 0;       // the sample range
};

// Runs the panels on threads when the processors setting and the panel
// count allow it: lnf() holds the running total at each panel's end, g and
// negH (row stride matsize) the summed derivatives. *used is false when the
// partition rule keeps the problem serial (nothing is then written). 0,
// 459, 909 or the Break code (then no sums are added).
int xtre_lnf_parallel(const xtre_region_args &a, double *g, double *negH, bool *used);

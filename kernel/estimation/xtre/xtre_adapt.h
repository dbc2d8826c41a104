// The per-panel adaptive-quadrature set-up of the random-effects
// estimators, serially or on several threads: the panels of a range are
// found, split into one contiguous share per thread of about equal cost,
// and every thread runs the panel search on its own copy of the panel
// record and writes the mode and scale it finds into the hh() and shat()
// variables for every observation of the panel. Panels are never split
// between threads.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/xtre/xtre_panel.h"

// One entry of the panel table: first and last observation (1-based,
// inclusive).
struct xtre_span {
    int64_t first, last;
};

// The panel search: fills panel->mode and panel->scale for the panel
// panel->first_obs .. panel->last_obs. 0 or a code.
using xtre_panel_search = int (*)(xtre_panel *panel);

// Splits observations first..last into panels: maximal runs of equal ivar
// values (compared as doubles) in the order of the data. Polls at every
// observation; 0, or the Break code with the table as far as it got.
int xtre_find_panels(int64_t first, int64_t last, int32_t ivar, std::vector<xtre_span> *table);

// The panels split into threads shares: boundaries b[0] = 0 <= b[1] <= ...
// <= b[threads] = number of panels P. A panel of n observations costs n, or
// (n + 1)^2 with squared_cost, and the target is the sum of cost/threads;
// share t < threads - 1 takes panels in order until its running cost
// reaches the target (the panel reaching it included) or the next panel
// would be panel P - threads - 1 + t; the last share takes the rest. Empty
// when there are fewer panels than threads.
std::vector<int64_t> xtre_split_panels(const std::vector<xtre_span> &panels, int32_t threads, bool squared_cost);

// One share's work: panels lo .. hi-1 searched on rec, the mode written
// into hh_var and the scale into shat_var at every observation of each
// panel (converted to the variables' storage types). 0, or the search's
// code or the Break code at once.
int xtre_adapt_par_body(const std::vector<xtre_span> &panels, int64_t lo, int64_t hi, xtre_panel *rec,
                        xtre_panel_search search, int32_t hh_var, int32_t shat_var);

// The set-up over the whole table: serial with processors 1, when the
// partitioner (MIN_XTADAP over the panel count) decides so, or when there
// are fewer panels than threads; otherwise one share and one record copy
// (its thread field set) per thread. The first non-zero code in share
// order, else the Break flag.
int xtre_adapt_run(const std::vector<xtre_span> &panels, const xtre_panel &proto, xtre_panel_search search,
                   int32_t hh_var, int32_t shat_var, bool squared_cost);

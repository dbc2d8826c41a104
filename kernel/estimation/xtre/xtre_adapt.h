// The per-panel adaptive-quadrature set-up of the random-effects
// estimators on several threads: the panels of a range are split into one
// contiguous run per thread of about equal cost, and every thread runs the
// panel search on its own copy of the search context and writes the mode
// and scale it finds into the hh() and shat() variables for every
// observation of the panel. Panels are never split between threads.
#pragma once
#include <cstdint>
#include <vector>

// One panel: its first and last observation (1-based, inclusive).
struct xtre_panel {
    int64_t first, last;
};

// The context the panel search works in; each thread has its own copy.
struct xtre_search_ctx {
    int32_t thread = 0;        // the thread's number
    int64_t first = 0, last = 0;  // the panel being searched
    double mode = 0, scale = 0;   // the search's results
    void *user = nullptr;      // the estimator's settings, shared read-only
};

// The panel search: fills ctx->mode and ctx->scale for the panel
// ctx->first .. ctx->last. 0 or a code.
using xtre_panel_search = int (*)(xtre_search_ctx *ctx);

// The panels split into threads runs: boundaries b[0] = 0 <= b[1] <= ...
// <= b[threads] = number of panels. A panel of n observations costs n, or
// (n + 1)^2 with squared_cost; every run but the last takes panels in order
// until its cost reaches the total divided by threads, the last the rest.
std::vector<int64_t> xtre_split_panels(const std::vector<xtre_panel> &panels, int32_t threads, bool squared_cost);

// One thread's work: panels lo .. hi-1 searched with ctx, the mode written
// into hh_var and the scale into shat_var for every observation of each
// panel (converted to the variables' storage types). 0, the search's code,
// or 1 after Break.
int xtre_adapt_par_body(const std::vector<xtre_panel> &panels, int64_t lo, int64_t hi, xtre_search_ctx *ctx,
                        xtre_panel_search search, int32_t hh_var, int32_t shat_var);

// The driver's part: the thread count from the partitioner (MIN_XTADAP
// over the panel count), the split, a context copy per thread, the bodies,
// and the first non-zero code in thread order or a pending Break.
int xtre_adapt_run(const std::vector<xtre_panel> &panels, const xtre_search_ctx &proto, xtre_panel_search search,
                   int32_t hh_var, int32_t shat_var, bool squared_cost);

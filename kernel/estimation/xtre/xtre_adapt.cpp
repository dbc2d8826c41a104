// Adaptive-quadrature set-up over panels, split by cost across threads.
#include "kernel/estimation/xtre/xtre_adapt.h"

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"

// Finds a mode and a scale for each panel and stores them at the panel's observations, on one
// thread or several. A range of observations first becomes a table of spans; the runner then has
// the table cut into shares, gives each share its own record and collects one code per share.
// Serial and parallel runs go through the same share body.
int xtre_find_panels(int64_t first, int64_t last, int32_t ivar, std::vector<xtre_span> *table)
{
    table->clear();
    int64_t start = first;
    double id = first <= last ? expr_cell_number(ivar, first) : 0;
    for (int64_t obs = first; obs <= last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        const double v = expr_cell_number(ivar, obs);
        // Only neighbours are compared: ids 1, 1, 2, 1 give the spans 1-2, 3-3 and 4-4, so the
        // data must be sorted for an id to form one panel.
        if (v != id) {
            table->push_back({start, obs - 1});
            start = obs;
            id = v;
        }
    }
    // The last run has no change of id after it, so it is closed here.
    if (first <= last) table->push_back({start, last});
    return 0;
}

std::vector<int64_t> xtre_split_panels(const std::vector<xtre_span> &panels, int32_t threads, bool squared_cost)
{
    const int64_t np = static_cast<int64_t>(panels.size());
    if (threads < 1) threads = 1;
    if (np < threads) return {};
    auto cost = [&](int64_t i) {
        const xtre_span &p = panels[static_cast<size_t>(i)];
        const double n = static_cast<double>(p.last - p.first + 1);
        return squared_cost ? (n + 1) * (n + 1) : n;
    };
    double target = 0;
    for (int64_t i = 0; i < np; ++i) target += cost(i) / threads;
    std::vector<int64_t> b(static_cast<size_t>(threads) + 1, np);
    b[0] = 0;
    int64_t at = 0;
    for (int32_t t = 0; t + 1 < threads; ++t) {
        // With 10 panels of 2 observations, plain cost and 3 threads, the target is about 6.67 and
        // the stops are 6 and 7. Share 0 ends after 4 panels at cost 8, share 1 is cut off at
        // panel 7 with cost 6, and b is 0, 4, 7, 10. A stop not above at leaves the share empty.
        const int64_t stop = np - threads - 1 + t;
        double c = 0;
        while (c < target && at < stop) c += cost(at++);
        b[static_cast<size_t>(t) + 1] = at;
    }
    return b;
}

int xtre_adapt_par_body(const std::vector<xtre_span> &panels, int64_t lo, int64_t hi, xtre_panel *rec,
                        xtre_panel_search search, int32_t hh_var, int32_t shat_var)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type th = s->typ[hh_var - 1], ts = s->typ[shat_var - 1];
    for (int64_t i = lo; i < hi; ++i) {
        // The callbacks' counters start afresh with every call, so small
        // panels would never reach the poll stride inside them: the owner
        // of thread 0 polls here once per panel, so that a Break typed
        // during the search is taken.
        if (rec->thread == 0 ? interp_poll_break(winpoll.pollrate[0]) : interp.break_flag) return interp.break_flag;
        const xtre_span &p = panels[static_cast<size_t>(i)];
        rec->first_obs = p.first;
        rec->last_obs = p.last;
        // A failing search ends the share before its panel is written; panels finished earlier
        // keep their new values.
        if (int rc = search(rec)) return rc;
        for (int64_t obs = p.first; obs <= p.last; ++obs) {
            dsa_put_number(s, shat_var, static_cast<uint64_t>(obs), ts, rec->scale);
            dsa_put_number(s, hh_var, static_cast<uint64_t>(obs), th, rec->mode);
        }
    }
    return 0;
}

namespace {

struct run_job {
    const std::vector<xtre_span> *panels;
    const std::vector<int64_t> *bounds;
    std::vector<xtre_panel> *recs;
    std::vector<int> *codes;
    xtre_panel_search search;
    int32_t hh, shat;
};

// lo is a share number, not a panel. The upper end is ignored, so one call must cover exactly one
// share, which writes only its own slots in recs and codes.
void run_piece(int64_t lo, int64_t, int32_t, void *data)
{
    run_job *j = static_cast<run_job *>(data);
    const size_t t = static_cast<size_t>(lo);
    (*j->codes)[t] = xtre_adapt_par_body(*j->panels, (*j->bounds)[t], (*j->bounds)[t + 1], &(*j->recs)[t], j->search,
                                         j->hh, j->shat);
}

}  // namespace

int xtre_adapt_run(const std::vector<xtre_span> &panels, const xtre_panel &proto, xtre_panel_search search,
                   int32_t hh_var, int32_t shat_var, bool squared_cost)
{
    const int64_t np = static_cast<int64_t>(panels.size());
    std::vector<int64_t> bounds;
    int32_t T = 1;
    if (par_processors() > 1) {
        int64_t chunk = np;
        bool parallel = false;
        // Only the yes or no is used; the chunk size is ignored because the shares are cut by
        // cost.
        par_partition(np, par_thresholds.MIN_XTADAP, &chunk, &parallel);
        if (parallel && par.threads > 1) {
            bounds = xtre_split_panels(panels, par.threads, squared_cost);
            if (!bounds.empty()) T = par.threads;
        }
    }
    if (T == 1) {
        xtre_panel rec = proto;
        rec.thread = 0;
        if (int rc = xtre_adapt_par_body(panels, 0, np, &rec, search, hh_var, shat_var)) return rc;
        return interp.break_flag;
    }
    std::vector<xtre_panel> recs(static_cast<size_t>(T), proto);
    // The share body polls for a Break only on the record with thread 0, while the others just
    // read the flag.
    for (int32_t t = 0; t < T; ++t) recs[static_cast<size_t>(t)].thread = t;
    std::vector<int> codes(static_cast<size_t>(T), 0);
    run_job job{&panels, &bounds, &recs, &codes, search, hh_var, shat_var};
    par_for_chunks(T, 1, T, run_piece, &job);
    for (int c : codes)
        if (c) return c;
    return interp.break_flag;
}

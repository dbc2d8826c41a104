// Adaptive-quadrature set-up over panels, split by cost across threads.
#include "kernel/estimation/xtre/xtre_adapt.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/genrep/gen_promote.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/winhost/win_poll.h"

std::vector<int64_t> xtre_split_panels(const std::vector<xtre_panel> &panels, int32_t threads, bool squared_cost)
{
    const int64_t np = static_cast<int64_t>(panels.size());
    if (threads < 1) threads = 1;
    auto cost = [&](int64_t i) {
        const double n = static_cast<double>(panels[static_cast<size_t>(i)].last - panels[static_cast<size_t>(i)].first + 1);
        return squared_cost ? (n + 1) * (n + 1) : n;
    };
    double total = 0;
    for (int64_t i = 0; i < np; ++i) total += cost(i);
    const double target = total / threads;
    std::vector<int64_t> b(static_cast<size_t>(threads) + 1, np);
    b[0] = 0;
    int64_t at = 0;
    for (int32_t t = 0; t + 1 < threads; ++t) {
        double c = 0;
        while (at < np && c < target) c += cost(at++);
        b[static_cast<size_t>(t) + 1] = at;
    }
    return b;
}

int xtre_adapt_par_body(const std::vector<xtre_panel> &panels, int64_t lo, int64_t hi, xtre_search_ctx *ctx,
                        xtre_panel_search search, int32_t hh_var, int32_t shat_var)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type th = s->typ[hh_var - 1], ts = s->typ[shat_var - 1];
    for (int64_t i = lo; i < hi; ++i) {
        if (ctx->thread == 0) win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return 1;
        const xtre_panel &p = panels[static_cast<size_t>(i)];
        ctx->first = p.first;
        ctx->last = p.last;
        if (int rc = search(ctx)) return rc;
        for (int64_t obs = p.first; obs <= p.last; ++obs) {
            dsa_put_number(s, shat_var, static_cast<uint64_t>(obs), ts, ctx->scale);
            dsa_put_number(s, hh_var, static_cast<uint64_t>(obs), th, ctx->mode);
        }
    }
    return 0;
}

namespace {

struct run_job {
    const std::vector<xtre_panel> *panels;
    const std::vector<int64_t> *bounds;
    std::vector<xtre_search_ctx> *ctxs;
    std::vector<int> *codes;
    xtre_panel_search search;
    int32_t hh, shat;
};

void run_piece(int64_t lo, int64_t, int32_t, void *data)
{
    run_job *j = static_cast<run_job *>(data);
    const size_t t = static_cast<size_t>(lo);
    (*j->codes)[t] = xtre_adapt_par_body(*j->panels, (*j->bounds)[t], (*j->bounds)[t + 1], &(*j->ctxs)[t], j->search,
                                         j->hh, j->shat);
}

}  // namespace

int xtre_adapt_run(const std::vector<xtre_panel> &panels, const xtre_search_ctx &proto, xtre_panel_search search,
                   int32_t hh_var, int32_t shat_var, bool squared_cost)
{
    const int64_t np = static_cast<int64_t>(panels.size());
    int64_t chunk = np;
    bool parallel = false;
    par_partition(np, par_thresholds.MIN_XTADAP, &chunk, &parallel);
    const int32_t T = parallel && par.threads > 1 ? par.threads : 1;
    const std::vector<int64_t> bounds = xtre_split_panels(panels, T, squared_cost);
    std::vector<xtre_search_ctx> ctxs(static_cast<size_t>(T), proto);
    for (int32_t t = 0; t < T; ++t) ctxs[static_cast<size_t>(t)].thread = t;
    std::vector<int> codes(static_cast<size_t>(T), 0);
    run_job job{&panels, &bounds, &ctxs, &codes, search, hh_var, shat_var};
    if (T > 1) par_for_chunks(T, 1, T, run_piece, &job);
    else run_piece(0, 1, 0, &job);
    for (int c : codes)
        if (c) return c;
    return interp.break_flag ? 1 : 0;
}

// The engine's parallel path: panel list, observation-balanced blocks, the
// region on the kernel's partitioner (one piece per block, so piece t runs
// on thread t and the OpenMP thread count is set back to the processors
// setting when the region ends, a Break included), and the reduction in
// thread order. The per-thread sums are private, so the result depends on
// the thread count only, not on the scheduling; lnf() at the panel ends is
// the same as on the serial path since each panel is evaluated alone and
// the running total is formed in panel order.
#include "kernel/estimation/xtre/xtre_region.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_cmds.h"
#include "kernel/estimation/xtre/xtre_thread.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

thread_local xtre_thread_io *xtre_tio = nullptr;

int xtre_panel_append(std::vector<xtre_span> &list, int64_t a, int64_t d, int32_t *max_panel)
{
    if (d - a >= 2147483620LL) return xtre_fail("more than 2 billion obs. within group\n", 459);
    list.push_back({a, d});
    if (d - a + 1 > *max_panel) *max_panel = static_cast<int32_t>(d - a + 1);
    return 0;
}

int xtre_panel_scan(int64_t first, int64_t last, int id_var, std::vector<xtre_span> &list, int32_t *max_panel)
{
    list.clear();
    *max_panel = 0;
    for (int64_t a = first; a <= last;) {
        int64_t d = a;
        const double id = expr_cell_number(id_var, a);
        for (;;) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            const int64_t e = d + 1;
            if (e > last || expr_cell_number(id_var, e) != id) break;
            d = e;
        }
        if (int rc = xtre_panel_append(list, a, d, max_panel)) return rc;
        a = d + 1;
    }
    return 0;
}

int xtre_block_partition(int T, const std::vector<xtre_span> &list, std::vector<int64_t> &start,
                         std::vector<int64_t> &end)
{
    const int64_t n = static_cast<int64_t>(list.size());
    if (T < 1 || n < T) return -1;
    start.assign(static_cast<size_t>(T), 0);
    end.assign(static_cast<size_t>(T), 0);
    // The target is the sum of the per-panel quotients.
    double target = 0;
    for (const xtre_span &p : list) target += static_cast<double>(p.last - p.first + 1) / T;
    int64_t s = 0;
    for (int t = 0; t < T - 1; ++t) {
        start[static_cast<size_t>(t)] = s;
        const int64_t stop = n - T + t;  // leaves a panel for every later block
        double sum = 0;
        int64_t p = s;
        for (;;) {
            sum += static_cast<double>(list[static_cast<size_t>(p)].last - list[static_cast<size_t>(p)].first + 1);
            if (sum >= target || p >= stop) break;
            ++p;
        }
        end[static_cast<size_t>(t)] = p + 1;
        s = p + 1;
    }
    start[static_cast<size_t>(T - 1)] = s;
    end[static_cast<size_t>(T - 1)] = n;
    return 0;
}

namespace {

struct region_data {
    const xtre_region_args *a;
    const std::vector<xtre_span> *list;
    const std::vector<int64_t> *start, *end;
    std::vector<xtre_thread_io> *io;
    std::vector<std::vector<double>> *g, *h;
    std::vector<xtre_panel> *recs;
};

// Points the thread at its buffers for the length of a block and back at
// the serial path's dataset scratch when the block ends, also when an
// evaluator's allocation is refused and the block is left by an exception:
// the buffers die with the region, and a later serial evaluation on this
// thread (the caller's own) must not reach them.
struct tio_scope {
    explicit tio_scope(xtre_thread_io *io) { xtre_tio = io; }
    ~tio_scope() { xtre_tio = nullptr; }
    tio_scope(const tio_scope &) = delete;
    tio_scope &operator=(const tio_scope &) = delete;
};

void region_block(int64_t, int64_t, int32_t t, void *vd)
{
    const region_data &d = *static_cast<region_data *>(vd);
    const xtre_region_args &a = *d.a;
    xtre_thread_io &io = (*d.io)[static_cast<size_t>(t)];
    const tio_scope scope(&io);
    xtre_panel &rec = (*d.recs)[static_cast<size_t>(t)];
    rec.thread = t;
    double *g = (*d.g)[static_cast<size_t>(t)].data(), *h = (*d.h)[static_cast<size_t>(t)].data();
    dsa_store *ds = dsa_sys.cur;
    const storage_type t_lnf = ds->typ[a.lnf_var - 1];
    for (int64_t p = (*d.start)[static_cast<size_t>(t)]; p < (*d.end)[static_cast<size_t>(t)]; ++p) {
        if (interp.break_flag) continue;
        const int64_t f = (*d.list)[static_cast<size_t>(p)].first, l = (*d.list)[static_cast<size_t>(p)].last;
        io.panel_first = f;
        double L = 0;
        bool skip = false;
        if (a.noadapt) {
            a.plain(f, l, a.b, a.todo, &L, g, h);
        } else {
            double s = expr_cell_number(a.shat_var, f), hv = expr_cell_number(a.hh_var, f);
            if (a.madapt) {
                rec.first_obs = f;
                rec.last_obs = l;
                rec.scale = 1;
                rec.mode = 0;
                rec.logf_var = a.st->logf_var;
                skip = xtre_panel_moments(a.st, &rec) != 0;
                s = rec.scale;
                hv = rec.mode;
                const storage_type ts = ds->typ[a.shat_var - 1], th = ds->typ[a.hh_var - 1];
                for (int64_t o = f; o <= l; ++o) {
                    dsa_put_number(ds, a.shat_var, static_cast<uint64_t>(o), ts, s);
                    dsa_put_number(ds, a.hh_var, static_cast<uint64_t>(o), th, hv);
                }
            }
            if (!skip) a.adaptive(f, l, a.b, a.todo, &L, g, h, s, hv);
        }
        for (int64_t o = f; o <= l; ++o) dsa_put_number(ds, a.lnf_var, static_cast<uint64_t>(o), t_lnf, 0);
        dsa_put_number(ds, a.lnf_var, static_cast<uint64_t>(l), t_lnf, L);
    }
}

}  // namespace

int xtre_lnf_parallel(const xtre_region_args &a, double *g, double *negH, bool *used)
{
    *used = false;
    if (par_processors() <= 1) return 0;
    std::vector<xtre_span> list;
    std::vector<int64_t> start, end;
    int32_t max_panel = 0;
    try {
        list.reserve(static_cast<size_t>(a.last - a.first + 1));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (int rc = xtre_panel_scan(a.first, a.last, a.st->panel_var, list, &max_panel)) return rc;
    const int64_t n = static_cast<int64_t>(list.size());
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_XTML, &chunk, &parallel);
    const int T = par.threads;
    if (!parallel || T < 2) return 0;
    if (xtre_block_partition(T, list, start, end)) return 0;
    // A count of points below 1 is no point (each node buffer takes Q + 1).
    const int Q = std::max(a.st->n_quad, 0), k = a.k;
    const int64_t ms = setting_matsize();
    std::vector<double> obs_xb, nodes;
    std::vector<int32_t> obs_sign;
    std::vector<xtre_thread_io> io(static_cast<size_t>(T));
    std::vector<std::vector<double>> scratch(static_cast<size_t>(T)), gs(static_cast<size_t>(T)),
        hs(static_cast<size_t>(T)), node(static_cast<size_t>(T));
    std::vector<xtre_panel> recs(static_cast<size_t>(T), *a.rec);
    try {
        const size_t N = static_cast<size_t>(a.last - a.first + 1);
        obs_xb.resize(N);
        obs_sign.resize(N);
        for (int t = 0; t < T; ++t) {
            node[static_cast<size_t>(t)].assign(static_cast<size_t>(Q) + 1, 0.0);
            scratch[static_cast<size_t>(t)].assign(9 * static_cast<size_t>(max_panel), 0.0);
            gs[static_cast<size_t>(t)].assign(static_cast<size_t>(k), 0.0);
            hs[static_cast<size_t>(t)].assign(static_cast<size_t>(k) * static_cast<size_t>(ms), 0.0);
        }
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const syntax_ctx *sc = &syntax_global;
    for (int64_t o = a.first; o <= a.last; ++o) {
        obs_xb[static_cast<size_t>(o - a.first)] = expr_cell_number(a.st->xb_var, o);
        obs_sign[static_cast<size_t>(o - a.first)] = syn_value(sc, 0, o) == 0 ? -1 : 1;
    }
    for (int t = 0; t < T; ++t) {
        xtre_thread_io &x = io[static_cast<size_t>(t)];
        x.thread = t;
        x.obs_xb = obs_xb.data();
        x.obs_sign = obs_sign.data();
        x.obs0 = a.first;
        x.node = node[static_cast<size_t>(t)].data();
        x.scratch = scratch[static_cast<size_t>(t)].data();
        x.max_t = max_panel;
    }
    region_data d{&a, &list, &start, &end, &io, &gs, &hs, &recs};
    par_for_chunks(T, 1, T, region_block, &d);
    if (interp.break_flag) return interp.break_flag;
    // Reduction in thread order: the running total through the panel ends,
    // then each thread's gradient and negative Hessian.
    dsa_store *ds = dsa_sys.cur;
    const storage_type t_lnf = ds->typ[a.lnf_var - 1];
    double total = 0;
    for (int t = 0; t < T; ++t) {
        for (int64_t p = start[static_cast<size_t>(t)]; p < end[static_cast<size_t>(t)]; ++p) {
            const uint64_t l = static_cast<uint64_t>(list[static_cast<size_t>(p)].last);
            total += expr_cell_number(a.lnf_var, static_cast<int64_t>(l));
            dsa_put_number(ds, a.lnf_var, l, t_lnf, total);
        }
        for (int i = 0; i < k; ++i) g[i] += gs[static_cast<size_t>(t)][static_cast<size_t>(i)];
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                negH[static_cast<int64_t>(i) * ms + j] +=
                    hs[static_cast<size_t>(t)][static_cast<size_t>(i) * static_cast<size_t>(ms) + static_cast<size_t>(j)];
    }
    *used = true;
    return 0;
}

// The cells of the summary form: collection, search, statistics and
// margins; see sumcell.h.
#include "kernel/estimation/tabulate/sumcell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/tabulate/tab_pass.h"
#include "kernel/estimation/tabulate/tab_values.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = TAB_MISSING;

// The observations lo .. lo + n - 1 as the cells read them: whether each
// is used, its summarized value, raw weight and numeric key values.
struct obs_block {
    int64_t lo = 0;
    int n = 0;
    std::vector<uint8_t> use = std::vector<uint8_t>(TAB_BLOCK);
    std::vector<double> x = std::vector<double>(TAB_BLOCK), w = std::vector<double>(TAB_BLOCK),
                        rk = std::vector<double>(TAB_BLOCK), ck = std::vector<double>(TAB_BLOCK);
};

bool string_empty(int var, int64_t obs, int *rc)
{
    const char *p;
    int64_t len;
    bool binary;
    *rc = tab_str_bytes(var, obs, &p, &len, &binary);
    return len == 0;
}

// Reads one block (sumcell_read_obs for each observation). 0, a strL code.
int read_block(const summary_cells &sc, obs_block *b, int64_t lo, int n)
{
    syntax_ctx *ctx = &syntax_global;
    const int64_t hi = lo + n - 1;
    b->lo = lo;
    b->n = n;
    std::fill(b->use.begin(), b->use.begin() + n, 1);
    if (ctx->has_if) {
        expr_eval_obs_range(ctx, ctx->if_expr, lo, hi, b->w.data(), 1);
        for (int i = 0; i < n; ++i)
            if (b->w[static_cast<size_t>(i)] == 0) b->use[static_cast<size_t>(i)] = 0;
    }
    if (sc.weights) {
        expr_eval_obs_range(ctx, ctx->exp_expr, lo, hi, b->w.data(), 1);
        for (int i = 0; i < n; ++i) {
            const double w = b->w[static_cast<size_t>(i)];
            if (!(w < MISS) || w <= 0) b->use[static_cast<size_t>(i)] = 0;
        }
    } else {
        std::fill(b->w.begin(), b->w.begin() + n, 1.0);
    }
    const dsa_store *s = dsa_sys.cur;
    dsa_read_numbers(s, sc.sumvar, lo, hi, b->x.data());
    for (int i = 0; i < n; ++i)
        if (!(b->x[static_cast<size_t>(i)] < MISS)) b->use[static_cast<size_t>(i)] = 0;
    for (int k = 0; k < 2; ++k) {
        const summary_key &key = k == 0 ? sc.row : sc.col;
        std::vector<double> &v = k == 0 ? b->rk : b->ck;
        if (!key.var) {
            std::fill(v.begin(), v.begin() + n, MISS);
            continue;
        }
        if (!key.is_str) {
            dsa_read_numbers(s, key.var, lo, hi, v.data());
            if (!sc.keep_missing)
                for (int i = 0; i < n; ++i)
                    if (!(v[static_cast<size_t>(i)] < MISS)) b->use[static_cast<size_t>(i)] = 0;
            continue;
        }
        for (int i = 0; i < n; ++i) {
            if (!b->use[static_cast<size_t>(i)]) continue;
            int rc = 0;
            const bool empty = string_empty(key.var, lo + i, &rc);
            if (rc) return rc;
            if (empty && !sc.keep_missing) b->use[static_cast<size_t>(i)] = 0;
        }
    }
    return 0;
}

// Runs body(block, i) over every used observation of the sample, block by
// block, polling once per block. 0, 1 (Break), a strL code or body's code.
template <typename F>
int each_obs(const summary_cells &sc, F body)
{
    syntax_ctx *ctx = &syntax_global;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    obs_block b;
    for (int64_t o = lo; o <= hi; o += TAB_BLOCK) {
        const int n = static_cast<int>(std::min<int64_t>(TAB_BLOCK, hi - o + 1));
        if (int rc = read_block(sc, &b, o, n)) return rc;
        for (int i = 0; i < n; ++i)
            if (b.use[static_cast<size_t>(i)])
                if (int rc = body(b, i)) return rc;
        win_poll_n(winpoll.pollrate[0], n);
        if (interp.break_flag) return 1;
    }
    return 0;
}

// Polls the window system after a pass over n observations held in
// memory. 0, or 1 after a Break.
int poll_pass(size_t n)
{
    for (size_t done = 0; done < n; done += TAB_BLOCK * 1024)
        win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(std::min<size_t>(n - done, TAB_BLOCK * 1024)));
    return interp.break_flag ? 1 : 0;
}

// The passes of sumcell_collect over the cells' buckets the threaded pass
// left: each cell's sums in observation order, with the arithmetic of the
// observation-at-a-time passes, the cells shared among the partitioner's
// threads.
struct cell_job {
    summary_cells *sc = nullptr;
    double scale = 0;
    const double *mean = nullptr;   // null: the sums of w and w x; else the sums of squares
};

void cell_body(int64_t a, int64_t b, int32_t, void *data)
{
    const auto *j = static_cast<const cell_job *>(data);
    summary_cells &sc = *j->sc;
    const double *x = sc.pass_xs.data(), *w = sc.pass_ws.data();
    const double scale = j->scale;
    for (int64_t k = a; k < b; ++k) {
        summary_cell &c = sc.cells[static_cast<size_t>(k)];
        const int64_t lo = sc.pass_begin[static_cast<size_t>(k)], hi = sc.pass_begin[static_cast<size_t>(k) + 1];
        // The sums in locals: stores into the cell could otherwise be taken
        // to change the values read.
        if (!j->mean) {
            c.count += hi - lo;
            neumaier_sum ws = c.w, wx = c.wx;
            if (sc.weights) {
                for (int64_t p = lo; p < hi; ++p) {
                    const double wn = w[p] / scale;
                    ws.add(wn);
                    wx.add(wn * x[p]);
                }
            } else {
                for (int64_t p = lo; p < hi; ++p) wx.add(x[p]);
            }
            c.w = ws;
            c.wx = wx;
            continue;
        }
        const double m = j->mean[k];
        if (!(m < MISS)) continue;
        neumaier_sum ss = c.ss;
        if (sc.weights) {
            for (int64_t p = lo; p < hi; ++p) {
                const double d = x[p] - m;
                ss.add(w[p] / scale * d * d);
            }
        } else {
            for (int64_t p = lo; p < hi; ++p) {
                const double d = x[p] - m;
                ss.add(d * d);
            }
        }
        c.ss = ss;
    }
}

void run_cells(cell_job *j)
{
    const int64_t cells = static_cast<int64_t>(j->sc->cells.size());
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(static_cast<int64_t>(j->sc->pass_xs.size()), par_thresholds.MIN_SUMM, &chunk, &parallel);
    const int32_t threads = parallel ? std::min<int32_t>(par.threads, static_cast<int32_t>(cells)) : 1;
    par_for_chunks(cells, 1, threads, cell_body, j);
}

// After the first pass: the observation count, the unweighted cells' weight
// (their count), and each cell's mean (missing for a cell without weight).
std::vector<double> cell_means(summary_cells *sc)
{
    int64_t n = 0;
    for (summary_cell &c : sc->cells) {
        n += c.count;
        if (!sc->weights) c.w = neumaier_sum{static_cast<double>(c.count), 0};
    }
    sc->n = n;
    if (!sc->weights) sc->W = static_cast<double>(n);
    std::vector<double> mean(sc->cells.size(), MISS);
    for (size_t k = 0; k < sc->cells.size(); ++k)
        if (sc->cells[k].w.value() > 0) mean[k] = sc->cells[k].wx.value() / sc->cells[k].w.value();
    return mean;
}

int collect_from_pass(summary_cells *sc)
{
    const size_t N = sc->pass_cell.size();
    if (sc->weights) {
        const int32_t *cell = sc->pass_cell.data();
        const double *raw = sc->pass_w.data();
        neumaier_sum W;
        int64_t n = 0;
        for (size_t i = 0; i < N; ++i) {
            if (cell[i] < 0) continue;
            W.add(raw[i]);
            ++n;
        }
        sc->W = W.value();
        sc->n = n;
    }
    cell_job job;
    job.sc = sc;
    job.scale = sc->weights && sc->n > 0 ? sc->W / static_cast<double>(sc->n) : 0;
    run_cells(&job);
    if (int rc = poll_pass(N)) return rc;
    const std::vector<double> mean = cell_means(sc);
    job.mean = mean.data();
    run_cells(&job);
    return poll_pass(N);
}

// Orders key value v of observation obs (a number, or read at obs for a
// string key) against the key value of observation at.
int compare_at(const summary_key &k, int64_t obs, double v, int64_t at)
{
    if (!k.is_str) {
        const double y = tab_number_at(k.var, at);
        return v < y ? -1 : v > y ? 1 : 0;
    }
    return tab_value_compare(k.var, true, obs, at);
}

int compare_key(const summary_key &k, int64_t obs, double v, int64_t at, double cell_value)
{
    if (!k.is_str) return v < cell_value ? -1 : v > cell_value ? 1 : 0;
    return tab_value_compare(k.var, true, obs, at);
}

int compare_cell(const summary_cells &sc, int64_t obs, double rv, double cv, const summary_cell &c)
{
    const int r = compare_key(sc.row, obs, rv, c.obs, c.rv);
    if (r || !sc.col.var) return r;
    return compare_key(sc.col, obs, cv, c.obs, c.cv);
}

// The cell found last, tried first: observations often come in runs.
thread_local int last_found = -1;

int search(const summary_cells &sc, int64_t obs, double rv, double cv)
{
    const int n = static_cast<int>(sc.cells.size());
    if (last_found >= 0 && last_found < n && compare_cell(sc, obs, rv, cv, sc.cells[static_cast<size_t>(last_found)]) == 0)
        return last_found;
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare_cell(sc, obs, rv, cv, sc.cells[static_cast<size_t>(mid)]);
        if (c == 0) return last_found = mid;
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    return -1 - lo;
}

double key_value(const summary_key &k, int64_t obs) { return k.var && !k.is_str ? tab_number_at(k.var, obs) : MISS; }

// The sum of squares about the accumulator's mean of the observations
// whose cells are members (all of them for the total).
int margin_ss(const summary_cells &sc, summary_cell *acc, const std::vector<char> &member, bool total)
{
    const double mean = acc->wx.value() / acc->w.value();
    const double scale = sc.weights && sc.n > 0 ? sc.W / static_cast<double>(sc.n) : 1.0;
    if (!sc.pass_cell.empty()) {
        // The threaded pass left every observation's cell: the same sum,
        // in observation order, without reading the data again.
        const int32_t *cell = sc.pass_cell.data();
        const double *x = sc.pass_x.data(), *w = sc.pass_w.data();
        const size_t n = sc.pass_cell.size();
        neumaier_sum ss = acc->ss;
        for (size_t i = 0; i < n; ++i) {
            const int32_t k = cell[i];
            if (k < 0 || (!total && !member[static_cast<size_t>(k)])) continue;
            const double d = x[i] - mean;
            ss.add(sc.weights ? w[i] / scale * d * d : d * d);
        }
        acc->ss = ss;
        return poll_pass(n);
    }
    return each_obs(sc, [&](const obs_block &b, int i) {
        // Every observation of the sample has its cell in the total.
        if (!total) {
            const int k = search(sc, b.lo + i, b.rk[static_cast<size_t>(i)], b.ck[static_cast<size_t>(i)]);
            if (k < 0 || !member[static_cast<size_t>(k)]) return 0;
        }
        const double d = b.x[static_cast<size_t>(i)] - mean;
        acc->ss.add(sc.weights ? b.w[static_cast<size_t>(i)] / scale * d * d : d * d);
        return 0;
    });
}

// The accumulator of a margin: the sums and count of its member cells (for
// the total, the normalized weights adding up to n).
summary_cell margin_acc(const summary_cells &sc, const std::vector<char> &member, bool total)
{
    summary_cell acc;
    double comp = 0;
    for (size_t k = 0; k < sc.cells.size(); ++k) {
        if (!member[k]) continue;
        const summary_cell &c = sc.cells[k];
        acc.wx.add(c.wx.value());
        acc.w.add(c.w.value());
        comp += c.w.c;
        acc.count += c.count;
    }
    if (total) {
        // The normalized weights of the sample add up to n.
        acc.w.s = static_cast<double>(sc.n);
        acc.w.c = comp;
    }
    return acc;
}

// Every margin of the table at once, after the threaded pass: the rows
// (runs of cells with one row value), the columns (cells with one column
// value) and the total. Each margin's sum of squares is the sum, in
// observation order, that its own pass would give; the three kinds are
// summed side by side on the partitioner's threads.
struct margin_group {
    std::vector<char> member;
    summary_cell acc;
    double mean = 0;
};

struct margin_job {
    const summary_cells *sc = nullptr;
    std::vector<margin_group> *groups = nullptr;   // per kind: the total, the rows, the columns
    std::vector<int32_t> *group_of = nullptr;      // per kind: cell -> its group
};

void margin_body(int64_t a, int64_t b, int32_t, void *data)
{
    const auto *j = static_cast<const margin_job *>(data);
    const summary_cells &sc = *j->sc;
    const double scale = sc.weights && sc.n > 0 ? sc.W / static_cast<double>(sc.n) : 1.0;
    const int32_t *cell = sc.pass_cell.data();
    const double *x = sc.pass_x.data(), *w = sc.pass_w.data();
    const size_t n = sc.pass_cell.size();
    for (int64_t kind = a; kind < b; ++kind) {
        std::vector<margin_group> &groups = j->groups[kind];
        const int32_t *of = j->group_of[kind].data();
        if (groups.size() == 1) {
            // One margin (the total): its sum in locals, kept in registers.
            const double m = groups[0].mean;
            neumaier_sum ss;
            for (size_t i = 0; i < n; ++i) {
                if (cell[i] < 0) continue;
                const double d = x[i] - m;
                ss.add(sc.weights ? w[i] / scale * d * d : d * d);
            }
            if (groups[0].acc.w.s > 0) groups[0].acc.ss = ss;
            continue;
        }
        std::vector<neumaier_sum> ss(groups.size());
        std::vector<double> mean(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) mean[g] = groups[g].mean;
        for (size_t i = 0; i < n; ++i) {
            const int32_t k = cell[i];
            if (k < 0) continue;
            const size_t g = static_cast<size_t>(of[k]);
            const double d = x[i] - mean[g];
            ss[g].add(sc.weights ? w[i] / scale * d * d : d * d);
        }
        for (size_t g = 0; g < groups.size(); ++g)
            if (groups[g].acc.w.s > 0) groups[g].acc.ss = ss[g];
    }
}

// Fills the margins of sc (the threaded pass's keys are numbers, so equal
// keys are equal values). 0, or 1 after a Break.
int all_margins(const summary_cells &sc)
{
    const size_t K = sc.cells.size();
    const int kinds = sc.col.var ? 3 : 1;
    std::vector<margin_group> groups[3];
    std::vector<int32_t> of[3];
    for (auto &o : of) o.assign(K, 0);
    std::vector<double> col_value;
    groups[0].push_back({std::vector<char>(K, 1), {}, 0});
    for (size_t k = 0; k < K && kinds == 3; ++k) {
        const summary_cell &c = sc.cells[k];
        if (k == 0 || !(c.rv == sc.cells[k - 1].rv)) groups[1].push_back({std::vector<char>(K, 0), {}, 0});
        of[1][k] = static_cast<int32_t>(groups[1].size()) - 1;
        size_t g = 0;
        while (g < col_value.size() && !(col_value[g] == c.cv)) ++g;
        if (g == col_value.size()) {
            col_value.push_back(c.cv);
            groups[2].push_back({std::vector<char>(K, 0), {}, 0});
        }
        of[2][k] = static_cast<int32_t>(g);
    }
    for (int kind = 1; kind < kinds; ++kind)
        for (size_t k = 0; k < K; ++k) groups[kind][static_cast<size_t>(of[kind][k])].member[k] = 1;
    for (int kind = 0; kind < kinds; ++kind)
        for (margin_group &g : groups[kind]) {
            g.acc = margin_acc(sc, g.member, kind == 0);
            g.mean = g.acc.wx.value() / g.acc.w.value();
        }
    margin_job job;
    job.sc = &sc;
    job.groups = groups;
    job.group_of = of;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(static_cast<int64_t>(sc.pass_cell.size()), par_thresholds.MIN_SUMM, &chunk, &parallel);
    par_for_chunks(kinds, 1, parallel ? std::min<int32_t>(par.threads, kinds) : 1, margin_body, &job);
    sc.pass_total = sumcell_stats(sc, groups[0][0].acc);
    for (int kind = 1; kind < kinds; ++kind)
        for (margin_group &g : groups[kind]) sc.pass_margins.emplace_back(std::move(g.member), sumcell_stats(sc, g.acc));
    sc.pass_margins_ready = true;
    return poll_pass(sc.pass_cell.size());
}

int margin(summary_stats *out, const summary_cells &sc, const std::vector<char> &member, bool total)
{
    if (!sc.pass_cell.empty()) {
        if (!sc.pass_margins_ready)
            if (int rc = all_margins(sc)) return rc;
        if (total) {
            *out = sc.pass_total;
            return 0;
        }
        for (const auto &m : sc.pass_margins)
            if (m.first == member) {
                *out = m.second;
                return 0;
            }
    }
    summary_cell acc = margin_acc(sc, member, total);
    if (acc.w.s > 0)
        if (int rc = margin_ss(sc, &acc, member, total)) return rc;
    *out = sumcell_stats(sc, acc);
    return 0;
}

}  // namespace

int sumcell_key_compare(const summary_key &k, int64_t a, int64_t b)
{
    return compare_at(k, a, key_value(k, a), b);
}

int sumcell_search(const summary_cells &sc, int64_t obs)
{
    return search(sc, obs, key_value(sc.row, obs), key_value(sc.col, obs));
}

int sumcell_next_row(const summary_cells &sc, int i)
{
    const int64_t at = sc.cells[static_cast<size_t>(i)].obs;
    for (size_t k = static_cast<size_t>(i) + 1; k < sc.cells.size(); ++k)
        if (sumcell_key_compare(sc.row, sc.cells[k].obs, at) > 0) return static_cast<int>(k);
    return 0;
}

int sumcell_collect(summary_cells *sc)
{
    if (tab_pass_summary(sc) == 0) return collect_from_pass(sc);
    return sumcell_collect_serial(sc);
}

int sumcell_collect_serial(summary_cells *sc)
{
    syntax_ctx *ctx = &syntax_global;
    const bool fw_check = sc->weights && !sc->analytic;
    if (sc->weights) {
        neumaier_sum W;
        int64_t n = 0;
        int rc = each_obs(*sc, [&](const obs_block &b, int i) {
            const double w = b.w[static_cast<size_t>(i)];
            if (fw_check && w != std::floor(w)) return err_report(401);
            W.add(w);
            ++n;
            return 0;
        });
        if (rc) return rc;
        sc->W = W.value();
        sc->n = n;
    }
    (void)ctx;
    const double scale = sc->weights && sc->n > 0 ? sc->W / static_cast<double>(sc->n) : 0;
    int rc = each_obs(*sc, [&](const obs_block &b, int i) {
        const int64_t obs = b.lo + i;
        int k = search(*sc, obs, b.rk[static_cast<size_t>(i)], b.ck[static_cast<size_t>(i)]);
        if (k < 0) {
            if (static_cast<int>(sc->cells.size()) + 1 > SUMCELL_MAX) return err_report(134);
            k = -1 - k;
            summary_cell c;
            c.obs = obs;
            c.rv = b.rk[static_cast<size_t>(i)];
            c.cv = b.ck[static_cast<size_t>(i)];
            sc->cells.insert(sc->cells.begin() + k, c);
        }
        summary_cell &c = sc->cells[static_cast<size_t>(k)];
        ++c.count;
        const double x = b.x[static_cast<size_t>(i)];
        if (sc->weights) {
            const double w = b.w[static_cast<size_t>(i)] / scale;
            c.w.add(w);
            c.wx.add(w * x);
        } else {
            c.wx.add(x);
        }
        return 0;
    });
    if (rc) return rc;
    const std::vector<double> mean = cell_means(sc);
    return each_obs(*sc, [&](const obs_block &b, int i) {
        const int k = search(*sc, b.lo + i, b.rk[static_cast<size_t>(i)], b.ck[static_cast<size_t>(i)]);
        if (k < 0 || !(mean[static_cast<size_t>(k)] < MISS)) return 0;
        const double d = b.x[static_cast<size_t>(i)] - mean[static_cast<size_t>(k)];
        sc->cells[static_cast<size_t>(k)].ss.add(sc->weights ? b.w[static_cast<size_t>(i)] / scale * d * d : d * d);
        return 0;
    });
}

summary_stats sumcell_stats(const summary_cells &sc, const summary_cell &acc)
{
    summary_stats st;
    if (!(acc.w.s > 0)) {
        st.mean = st.sd = MISS;
        return st;
    }
    const double S = acc.w.value();
    st.mean = acc.wx.value() / S;
    double v = acc.ss.value() / S;
    st.ss = acc.ss.value();
    double d;
    if (sc.weights) {
        st.freq = S / static_cast<double>(sc.n) * sc.W;
        if (sc.analytic) {
            st.obs = acc.count;
            d = static_cast<double>(acc.count);
        } else {
            st.obs = static_cast<int64_t>(std::floor(st.freq + 0.5));
            d = st.freq;
            st.ss = st.freq / S * st.ss;
        }
    } else {
        st.freq = static_cast<double>(acc.count);
        st.obs = acc.count;
        d = S;
    }
    if (d >= 2) v = v * d / (d - 1);
    st.sd = v >= 0 ? std::sqrt(v) : MISS;
    return st;
}

int sumcell_row_margin(summary_stats *out, const summary_cells &sc, int i)
{
    std::vector<char> member(sc.cells.size(), 0);
    const int64_t at = sc.cells[static_cast<size_t>(i)].obs;
    for (size_t k = static_cast<size_t>(i); k < sc.cells.size(); ++k) {
        if (sumcell_key_compare(sc.row, sc.cells[k].obs, at) != 0) break;
        member[k] = 1;
    }
    return margin(out, sc, member, false);
}

int sumcell_col_margin(summary_stats *out, const summary_cells &sc, int64_t obs)
{
    std::vector<char> member(sc.cells.size(), 0);
    for (size_t k = 0; k < sc.cells.size(); ++k) member[k] = sumcell_key_compare(sc.col, sc.cells[k].obs, obs) == 0;
    return margin(out, sc, member, false);
}

int sumcell_total(summary_stats *out, const summary_cells &sc)
{
    return margin(out, sc, std::vector<char>(sc.cells.size(), 1), true);
}

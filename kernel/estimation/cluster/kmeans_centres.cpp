// The centre updates of k-means and k-medians, variable by variable: the
// compensated mean of the members (or, under a binary measure, the share
// of members whose value is not 0), and the median of the members by an
// ordered walk (or, for binary data, from the counts of zeros). The
// parallel forms sum or count blocks of rows into per-thread records that
// are combined in thread order. A cluster without members has no centre:
// the update then stops with the internal code 9399.
#include <algorithm>
#include <vector>

#include "kernel/data/sort/sort_index.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/expr/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/settings/settings_parallel.h"
#include "kernel/winhost/win_poll.h"

namespace {

struct kmeans_mean_acc {
    int32_t count;
    double sum, comp;
};
struct kmeans_count_acc {
    int32_t count;
    int32_t counted;  // members whose value is not 0 (shares) or is 0 (medians)
};

inline int32_t group_of(int32_t assign, int64_t obs)
{
    return dsa_get_long(dsa_sys.cur, assign, static_cast<uint64_t>(obs));
}
inline int64_t centre_obs(int32_t obs_list, int32_t n, int32_t c) { return cl_row(obs_list, int64_t(n) + c); }

// The partition of the parallel forms: T threads of chunk rows, or T = 1.
int32_t plan(int32_t n, int32_t *chunk)
{
    if (par_processors() == 1) return 1;
    bool parallel = false;
    par_partition32(n, static_cast<int32_t>(par_thresholds.MIN_KMEANS), chunk, &parallel);
    return parallel && par.threads > 1 ? par.threads : 1;
}

// The records and clusters of rows 1..n, looked up once per update so that
// the loops over the variables read one cell per row.
struct row_cache {
    const char **rec = nullptr;
    int32_t *g = nullptr;
    row_cache() = default;
    row_cache(const row_cache &) = delete;
    row_cache &operator=(const row_cache &) = delete;
    ~row_cache()
    {
        mem_free(rec);
        mem_free(g);
    }
    // 0, or 909 after its message. Filled by T threads in blocks of chunk.
    int fill(int32_t assign, int32_t obs_list, int32_t n, int32_t T, int32_t chunk)
    {
        rec = static_cast<const char **>(mem_alloc(sizeof(const char *) * (static_cast<size_t>(n) + 1)));
        g = static_cast<int32_t *>(mem_alloc(sizeof(int32_t) * (static_cast<size_t>(n) + 1)));
        if (!rec || !g) return err_report(909);
        const dsa_store *s = dsa_sys.cur;
        auto block = [&](int32_t lo, int32_t hi) {
            for (int32_t i = lo; i <= hi; ++i) {
                const int64_t obs = cl_row(obs_list, i);
                rec[i] = dsa_record(s, static_cast<uint64_t>(obs));
                g[i] = group_of(assign, obs);
            }
        };
        if (T <= 1) block(1, n);
        else
            cl_run_threads(T, [&](int32_t t) {
                block(chunk * t + 1, static_cast<int32_t>(std::min<int64_t>(int64_t(chunk) * (t + 1), n)));
            });
        return 0;
    }
};

// Runs body(t, group, value) over the rows of variable v on T threads;
// thread 0 polls, and once Break is set the rows do nothing.
template <class Body>
void rows_region(int32_t T, int32_t chunk, int32_t n, const row_cache &rc, int v, Body &&body)
{
    const dsa_store *s = dsa_sys.cur;
    cl_run_threads(T, [&](int32_t t) {
        const int32_t lo = chunk * t + 1;
        const int32_t hi = static_cast<int32_t>(std::min<int64_t>(int64_t(chunk) * (t + 1), n));
        int32_t counter = 0;
        for (int32_t i = lo; i <= hi; ++i) {
            if (t == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
            if (interp.break_flag) continue;
            body(t, rc.g[i], cl_read(s, rc.rec[i], v));
        }
    });
}

// The parallel forms' per-thread records: T blocks of k + 1.
template <class Acc>
Acc *alloc_records(int32_t T, int32_t k)
{
    return static_cast<Acc *>(mem_alloc(sizeof(Acc) * (static_cast<size_t>(k) + 1) * T));
}

}  // namespace

int kmeans_update_means_serial(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                               int32_t spread)
{
    row_cache rows;
    if (int rc = rows.fill(assign, obs_list, n, 1, n)) return rc;
    const dsa_store *s = dsa_sys.cur;
    std::vector<int32_t> count(static_cast<size_t>(k) + 1);
    std::vector<double> sum(static_cast<size_t>(k) + 1), comp(static_cast<size_t>(k) + 1);
    for (int j = 0; j < interp.syntax.var_count; ++j) {
        const int v = interp.syntax.varlist[j];
        std::fill(count.begin(), count.end(), 0);
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(comp.begin(), comp.end(), 0.0);
        for (int32_t i = 1; i <= n; ++i) {
            win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            const int32_t g = rows.g[i];
            kmeans_comp_add(&sum[g], &comp[g], cl_read(s, rows.rec[i], v));
            count[g] += 1;
        }
        for (int32_t c = 1; c <= k; ++c) {
            cl_set_row(tally, c, count[c]);
            cl_set_row(spread, c, sum[c]);
            cl_set_row(spread, int64_t(k) + c, comp[c]);
            if (count[c] == 0) return KMEANS_RC_EMPTY;
            cl_store(v, centre_obs(obs_list, n, c), (comp[c] + sum[c]) / count[c]);
        }
    }
    return interp.break_flag;
}

int kmeans_update_means(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally, int32_t spread)
{
    int32_t chunk = 0;
    const int32_t T = plan(n, &chunk);
    if (T == 1) return kmeans_update_means_serial(assign, obs_list, k, n, tally, spread);
    row_cache rows;
    if (int rc = rows.fill(assign, obs_list, n, T, chunk)) return rc;
    auto *rec = alloc_records<kmeans_mean_acc>(T, k);
    if (!rec) return err_report(909);
    const size_t per = static_cast<size_t>(k) + 1;
    int rc = 0;
    for (int j = 0; j < interp.syntax.var_count && rc == 0; ++j) {
        const int v = interp.syntax.varlist[j];
        for (size_t x = 0; x < per * T; ++x) rec[x] = {0, 0.0, 0.0};
        rows_region(T, chunk, n, rows, v, [&](int32_t t, int32_t g, double x) {
            kmeans_mean_acc &a = rec[per * t + g];
            a.count += 1;
            kmeans_comp_add(&a.sum, &a.comp, x);
        });
        win_poll(winpoll.pollrate[0]);
        if ((rc = interp.break_flag)) break;
        for (int32_t t = 1; t < T; ++t) {
            for (int32_t c = 1; c <= k; ++c) {
                rec[c].count += rec[per * t + c].count;
                rec[c].sum += rec[per * t + c].sum;
                rec[c].comp += rec[per * t + c].comp;
            }
        }
        for (int32_t c = 1; c <= k && rc == 0; ++c) {
            win_poll(winpoll.pollrate[0]);
            if ((rc = interp.break_flag)) break;
            if (rec[c].count == 0) rc = KMEANS_RC_EMPTY;
            else cl_store(v, centre_obs(obs_list, n, c), (rec[c].comp + rec[c].sum) / rec[c].count);
        }
    }
    mem_free(rec);
    return rc ? rc : interp.break_flag;
}

int kmeans_update_props_serial(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally)
{
    row_cache rows;
    if (int rc = rows.fill(assign, obs_list, n, 1, n)) return rc;
    const dsa_store *s = dsa_sys.cur;
    std::vector<int32_t> count(static_cast<size_t>(k) + 1), nonzero(static_cast<size_t>(k) + 1);
    for (int j = 0; j < interp.syntax.var_count; ++j) {
        const int v = interp.syntax.varlist[j];
        std::fill(count.begin(), count.end(), 0);
        std::fill(nonzero.begin(), nonzero.end(), 0);
        for (int32_t i = 1; i <= n; ++i) {
            win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            const int32_t g = rows.g[i];
            count[g] += 1;
            if (cl_read(s, rows.rec[i], v) != 0.0) nonzero[g] += 1;
        }
        for (int32_t c = 1; c <= k; ++c) {
            cl_set_row(tally, c, count[c]);
            cl_set_row(tally, int64_t(k) + c, nonzero[c]);
            if (count[c] == 0) return KMEANS_RC_EMPTY;
            cl_store(v, centre_obs(obs_list, n, c), double(nonzero[c]) / double(count[c]));
        }
    }
    return interp.break_flag;
}

namespace {

// The counts of the parallel share and binary median updates: members and
// members whose value is not 0 (zeros false) or is 0 (zeros true); the
// centre of each cluster from its counts by centre(count, counted).
template <class Centre>
int counted_update(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t T, int32_t chunk, bool zeros,
                   Centre &&centre)
{
    row_cache rows;
    if (int rc = rows.fill(assign, obs_list, n, T, chunk)) return rc;
    auto *rec = alloc_records<kmeans_count_acc>(T, k);
    if (!rec) return err_report(909);
    const size_t per = static_cast<size_t>(k) + 1;
    int rc = 0;
    for (int j = 0; j < interp.syntax.var_count && rc == 0; ++j) {
        const int v = interp.syntax.varlist[j];
        for (size_t x = 0; x < per * T; ++x) rec[x] = {0, 0};
        rows_region(T, chunk, n, rows, v, [&](int32_t t, int32_t g, double x) {
            kmeans_count_acc &a = rec[per * t + g];
            a.count += 1;
            if ((x == 0.0) == zeros) a.counted += 1;
        });
        win_poll(winpoll.pollrate[0]);
        if ((rc = interp.break_flag)) break;
        for (int32_t t = 1; t < T; ++t) {
            for (int32_t c = 1; c <= k; ++c) {
                rec[c].count += rec[per * t + c].count;
                rec[c].counted += rec[per * t + c].counted;
            }
        }
        for (int32_t c = 1; c <= k && rc == 0; ++c) {
            win_poll(winpoll.pollrate[0]);
            if ((rc = interp.break_flag)) break;
            if (rec[c].count == 0) rc = KMEANS_RC_EMPTY;
            else cl_store(v, centre_obs(obs_list, n, c), centre(rec[c].count, rec[c].counted));
        }
    }
    mem_free(rec);
    return rc ? rc : interp.break_flag;
}

// The median of h binary values of which z are 0.
double binary_median(int32_t h, int32_t z)
{
    const int32_t q = h / 2;
    if (h % 2) return z > q ? 0.0 : 1.0;
    if (z > q) return 0.0;
    return z < q ? 1.0 : 0.5;
}

}  // namespace

int kmeans_update_props(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally)
{
    int32_t chunk = 0;
    const int32_t T = plan(n, &chunk);
    if (T == 1) return kmeans_update_props_serial(assign, obs_list, k, n, tally);
    return counted_update(assign, obs_list, k, n, T, chunk, false,
                          [](int32_t count, int32_t nonzero) { return double(nonzero) / double(count); });
}

int kmeans_update_medians_walk(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                               int32_t spread, uint8_t binary_mode)
{
    syntax_ctx *sc = &interp.syntax;
    const int bad = binary_mode ? KMEANS_RC_BINARY_WALK : KMEANS_RC_WALK_COUNT;
    std::vector<int32_t> R(static_cast<size_t>(k) + 1, 0), run(static_cast<size_t>(k) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        const int32_t g = group_of(assign, cl_row(obs_list, i));
        if (g < 1 || g > k) return bad;
        R[g] += 1;
    }
    for (int j = 0; j < sc->var_count; ++j) {
        const int v = sc->varlist[j];
        // The walk order: the selected observations, by value (ordered
        // mode) or zeros first (binary mode).
        int64_t front = 0, back = 0;
        for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
            win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            if (sc->has_if && expr_eval_obs(sc, sc->if_expr, obs) == 0.0) continue;
            if (front + back >= n) return bad;
            if (!binary_mode || cl_value(v, obs) == 0.0) cl_set_row(tally, ++front, double(obs));
            else cl_set_row(tally, n - back++, double(obs));
        }
        if (front + back != n) return bad;
        if (!binary_mode)
            if (int rc = sort_index_by_var(sc, v, tally, 1, n)) return rc;
        std::fill(run.begin(), run.end(), 0);
        for (int32_t r = 1; r <= n; ++r) {
            win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            const int64_t o = cl_row(tally, r);
            const int32_t g = group_of(assign, o);
            // An observation the assignment step did not place (the
            // selection moved since): no cluster to count it in.
            if (g < 1 || g > k) return bad;
            const int32_t h = R[g] / 2;
            if (run[g] >= h + 1) continue;
            run[g] += 1;
            if (run[g] == h + 1) cl_set_row(spread, int64_t(k) + g, cl_value(v, o));
            else if (run[g] == h) cl_set_row(spread, g, cl_value(v, o));
        }
        for (int32_t c = 1; c <= k; ++c) {
            win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            if (R[c] == 0) return KMEANS_RC_EMPTY;
            const double L = dsa_get_double(dsa_sys.cur, spread, static_cast<uint64_t>(c));
            const double U = dsa_get_double(dsa_sys.cur, spread, static_cast<uint64_t>(k + c));
            double med;
            if (!binary_mode) med = R[c] % 2 ? U : L + (U - L) * 0.5;
            else if (R[c] % 2) med = U == 0.0 ? 0.0 : 1.0;
            else if (U == 0.0 && L == 0.0) med = 0.0;
            else if (U != 0.0 && L != 0.0) med = 1.0;
            else med = 0.5;
            cl_store(v, centre_obs(obs_list, n, c), med);
        }
    }
    return interp.break_flag;
}

int kmeans_update_medians(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally, int32_t spread)
{
    return kmeans_update_medians_walk(assign, obs_list, k, n, tally, spread, 0);
}

int kmeans_update_medians_binary(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                                 int32_t spread)
{
    int32_t chunk = 0;
    const int32_t T = plan(n, &chunk);
    if (T == 1) return kmeans_update_medians_walk(assign, obs_list, k, n, tally, spread, 1);
    return counted_update(assign, obs_list, k, n, T, chunk, true, binary_median);
}

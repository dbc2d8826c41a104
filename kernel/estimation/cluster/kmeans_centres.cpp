// The centre updates of k-means and k-medians: the compensated mean of
// each cluster's members in every clustering variable (or, under a binary
// measure, the share of members whose value is not 0), and the median of
// the members by an ordered walk per variable (or, for binary data, from
// the counts of zeros). The sums and counts walk the rows once, each row's
// variables together (the dataset holds whole rows), each variable's sum
// still taking the rows in order. The parallel forms sum or count blocks
// of rows into per-thread records that are combined in thread order. When
// the assignment pass just made has left the means' records (see
// kmeans_state: the same threads over the same rows, in the same order),
// the mean update combines those instead of reading the rows again. A
// cluster without members has no centre: the update then stops with the
// internal code 9399.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/interp/core/break_poll.h"

namespace {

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
                rec[i] = kmeans_row_record(obs_list, i);
                int32_t gi;
                std::memcpy(&gi, rec[i] + s->off[assign - 1], sizeof gi);
                g[i] = gi;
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

// The parallel forms' per-thread records: T blocks of p variables of k + 1
// clusters, record (j, c) of thread t at t * stride + j * (k + 1) + c, each
// block on cache lines of its own.
template <class Acc>
Acc *alloc_records(int32_t T, size_t stride)
{
    return static_cast<Acc *>(mem_alloc(sizeof(Acc) * stride * T));
}

// Every clustering variable of rows lo..hi into the records of one thread,
// row after row (each variable's records still take the rows in order):
// add(acc, x) for the row's cluster. Thread 0 polls once per row with its
// own counter; once Break is set the rows do nothing.
template <class Acc, class Add>
void rows_into(Acc *acc, const row_cache &rows, int32_t lo, int32_t hi, int32_t k, int32_t thread, Add &&add)
{
    const dsa_store *s = dsa_sys.cur;
    const int p = syntax_global.var_count;
    const int32_t *var = syntax_global.varlist;
    const size_t per = static_cast<size_t>(k) + 1;
    int32_t counter = 0;
    for (int32_t i = lo; i <= hi; ++i) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) continue;
        const char *rec = rows.rec[i];
        Acc *row = acc + rows.g[i];
        for (int j = 0; j < p; ++j) add(row[j * per], cl_read(s, rec, var[j]));
    }
}

// The records of T threads (block records apart) combined into thread 0's
// in thread order, then for every variable and cluster centre(acc) stored
// as the centre. A cluster without members stores nothing (9399).
template <class Acc, class Centre>
int finish_update(Acc *rec, int32_t T, size_t block, int32_t obs_list, int32_t k, int32_t n, Centre &&centre)
{
    const int p = syntax_global.var_count;
    const size_t per = static_cast<size_t>(k) + 1, used = per * p;
    int rc = 0;
    for (int32_t t = 1; t < T; ++t)
        for (size_t x = 0; x < used; ++x) rec[x] += rec[block * t + x];
    for (int32_t c = 1; c <= k && rc == 0; ++c)
        if (rec[c].count == 0) rc = KMEANS_RC_EMPTY;
    for (int j = 0; j < p && rc == 0; ++j) {
        const int v = syntax_global.varlist[j];
        for (int32_t c = 1; c <= k; ++c) {
            win_poll(winpoll.pollrate[0]);
            if ((rc = interp.break_flag)) break;
            kmeans_store_centre(v, centre_obs(obs_list, n, c), centre(rec[j * per + c]));
        }
    }
    return rc;
}

// The update of the means (Acc = kmeans_mean_acc) or of the counts: the
// records of T threads (T = 1: the serial form, which polls per row), then
// for every variable and cluster centre(acc) stored as the centre. A
// cluster without members stores nothing (9399).
template <class Acc, class Add, class Centre>
int accumulate_update(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t T, int32_t chunk, Add &&add,
                      Centre &&centre, Acc empty)
{
    const int p = syntax_global.var_count;
    if (p == 0) return interp.break_flag;
    row_cache rows;
    if (int rc = rows.fill(assign, obs_list, n, T, T > 1 ? chunk : n)) return rc;
    const size_t per = static_cast<size_t>(k) + 1, used = per * p, block = cl_padded(used, sizeof(Acc));
    Acc *rec = alloc_records<Acc>(T, block);
    if (!rec) return err_report(909);
    int rc = 0;
    if (T <= 1) {
        for (size_t x = 0; x < used; ++x) rec[x] = empty;
        for (int32_t i = 1; i <= n && rc == 0; i += 64) {
            const int32_t hi = std::min<int32_t>(n, i + 63);
            win_poll_n(winpoll.pollrate[0], hi - i + 1);
            if ((rc = interp.break_flag)) break;
            rows_into(rec, rows, i, hi, k, -1, add);
        }
    } else {
        cl_run_threads(T, [&](int32_t t) {
            Acc *mine = rec + block * t;
            for (size_t x = 0; x < used; ++x) mine[x] = empty;
            const int32_t hi = static_cast<int32_t>(std::min<int64_t>(int64_t(chunk) * (t + 1), n));
            rows_into(mine, rows, chunk * t + 1, hi, k, t, add);
        });
        win_poll(winpoll.pollrate[0]);
        rc = interp.break_flag;
    }
    if (rc == 0) rc = finish_update(rec, T, block, obs_list, k, n, centre);
    mem_free(rec);
    return rc ? rc : interp.break_flag;
}

inline kmeans_count_acc &operator+=(kmeans_count_acc &a, const kmeans_count_acc &b)
{
    a.count += b.count;
    a.counted += b.counted;
    return a;
}

// The additions and centres of the updates, as function objects so that
// the row loops compile them in place.
struct add_mean {
    void operator()(kmeans_mean_acc &a, double x) const
    {
        a.count += 1;
        neumaier_add(a.sum, a.comp, x);
    }
};
struct mean_of {
    double operator()(const kmeans_mean_acc &a) const { return (a.comp + a.sum) / a.count; }
};
struct add_nonzero {
    void operator()(kmeans_count_acc &a, double x) const
    {
        a.count += 1;
        if (x != 0.0) a.counted += 1;
    }
};
struct add_zero {
    void operator()(kmeans_count_acc &a, double x) const
    {
        a.count += 1;
        if (x == 0.0) a.counted += 1;
    }
};
struct share_of {
    double operator()(const kmeans_count_acc &a) const { return double(a.counted) / double(a.count); }
};

// The median of h binary values of which z are 0.
double binary_median(int32_t h, int32_t z)
{
    const int32_t q = h / 2;
    if (h % 2) return z > q ? 0.0 : 1.0;
    if (z > q) return 0.0;
    return z < q ? 1.0 : 0.5;
}

}  // namespace

// The sums the assignment pass left, when they are those of T threads of
// chunk rows over the same rows and clusters: the centres from them (0, or
// the update's code) in *rc, and true; else false, and the rows are summed
// afresh.
static bool update_from_pass(int32_t obs_list, int32_t k, int32_t n, int32_t T, int32_t chunk, int *rc)
{
    const bool ready = kmeans.sums_ready && kmeans.sums_T == T && (T == 1 || kmeans.sums_chunk == chunk) &&
                       kmeans.sums_n == n && kmeans.sums_k == k;
    kmeans.sums_ready = false;
    if (!ready) return false;
    if (syntax_global.var_count == 0) {
        *rc = interp.break_flag;
        return true;
    }
    *rc = finish_update(kmeans.sums, T, kmeans.sums_block, obs_list, k, n, mean_of{});
    if (*rc == 0) *rc = interp.break_flag;
    return true;
}

int kmeans_update_means_serial(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t, int32_t)
{
    if (int rc = 0; update_from_pass(obs_list, k, n, 1, n, &rc)) return rc;
    return accumulate_update(assign, obs_list, k, n, 1, n, add_mean{}, mean_of{}, kmeans_mean_acc{0, 0.0, 0.0});
}

int kmeans_update_means(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally, int32_t spread)
{
    int32_t chunk = 0;
    const int32_t T = plan(n, &chunk);
    if (T == 1) return kmeans_update_means_serial(assign, obs_list, k, n, tally, spread);
    if (int rc = 0; update_from_pass(obs_list, k, n, T, chunk, &rc)) return rc;
    return accumulate_update(assign, obs_list, k, n, T, chunk, add_mean{}, mean_of{}, kmeans_mean_acc{0, 0.0, 0.0});
}

int kmeans_update_props_serial(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t)
{
    return accumulate_update(assign, obs_list, k, n, 1, n, add_nonzero{}, share_of{}, kmeans_count_acc{0, 0});
}

int kmeans_update_props(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally)
{
    int32_t chunk = 0;
    const int32_t T = plan(n, &chunk);
    if (T == 1) return kmeans_update_props_serial(assign, obs_list, k, n, tally);
    return accumulate_update(assign, obs_list, k, n, T, chunk, add_nonzero{}, share_of{}, kmeans_count_acc{0, 0});
}

int kmeans_update_medians_walk(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                               int32_t spread, uint8_t binary_mode)
{
    syntax_ctx *sc = &syntax_global;
    const int bad = binary_mode ? KMEANS_RC_BINARY_WALK : KMEANS_RC_WALK_COUNT;
    std::vector<int32_t> R(static_cast<size_t>(k) + 1, 0), run(static_cast<size_t>(k) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        const int32_t g = group_of(assign, cl_row(obs_list, i));
        if (g < 1 || g > k) return bad;
        R[g] += 1;
    }
    // The cluster of every observation of the in range, read once: the
    // walks visit the observations in value order, far apart in the
    // dataset, and each looks its cluster up here.
    const int64_t first = sc->first, span = sc->last >= sc->first ? sc->last - sc->first + 1 : 0;
    std::vector<int32_t> group(static_cast<size_t>(span), 0);
    for (int64_t o = first; o < first + span; ++o) group[static_cast<size_t>(o - first)] = group_of(assign, o);
    for (int j = 0; j < sc->var_count; ++j) {
        const int v = sc->varlist[j];
        // The walk order: the selected observations, by value (ordered
        // mode) or zeros first (binary mode).
        int64_t front = 0, back = 0;
        for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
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
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            const int64_t o = cl_row(tally, r);
            const int32_t g = o >= first && o < first + span ? group[static_cast<size_t>(o - first)]
                                                             : group_of(assign, o);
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
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            if (R[c] == 0) return KMEANS_RC_EMPTY;
            const double L = dsa_get_double(dsa_sys.cur, spread, static_cast<uint64_t>(c));
            const double U = dsa_get_double(dsa_sys.cur, spread, static_cast<uint64_t>(k + c));
            double med;
            if (!binary_mode) med = R[c] % 2 ? U : L + (U - L) * 0.5;
            else if (R[c] % 2) med = U == 0.0 ? 0.0 : 1.0;
            else if (U == 0.0 && L == 0.0) med = 0.0;
            else if (U != 0.0 && L != 0.0) med = 1.0;
            else med = 0.5;
            kmeans_store_centre(v, centre_obs(obs_list, n, c), med);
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
    return accumulate_update(assign, obs_list, k, n, T, chunk, add_zero{},
                             [](const kmeans_count_acc &a) { return binary_median(a.count, a.counted); },
                             kmeans_count_acc{0, 0});
}

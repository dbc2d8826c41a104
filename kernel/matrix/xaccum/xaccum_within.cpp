// Within-group cross products (absorb()) and the score-path sums of a
// robust variance with absorbed groups.
//
// A group is a run of consecutive sample positions with equal values of
// the absorbed variable. Each kernel takes one group after another: a
// first pass over the whole group forms its weighted means (compensated),
// a second pass over the call's own positions adds the products of the
// columns centred at them. A group that crosses the start of a call's
// range is found by walking back from its first position; it is counted
// by the call that owns its first position and, in the level kernel,
// corrected by the call that owns its end.
//
// The score path centres at d = (group mean) - (grand mean) with the
// accumulation's weights in the first pass and the score multipliers in
// the second. By observation it adds q x~ x~' for every observation; by
// cluster (the groups being the clusters) it adds u u' per group, u the
// group's sum of score times x~, settled by the call that reaches the
// group's end before the end of its range (or the sample's end).
#include "kernel/interp/core/neumaier.h"
#include "kernel/matrix/xaccum/xaccum_rows.h"
#include "kernel/matrix/xaccum/xaccum_tile.h"

namespace {

// The scan of one call: group starts o, their ends t, the first pass.
struct group_scan {
    const xaccum_gargs &k;
    xaccum_group_key key;
    int64_t N;
    explicit group_scan(const xaccum_gargs &a) : k(a), key(a.opts->absorb_var), N(a.n) {}

    // Where the call starts: the start of the group holding first - 1.
    int64_t start() { return k.first >= 2 ? xaccum_group_start(key, k.sample, k.first - 1) : 1; }

    // Walks the group that starts at o: calls f(p) for each of its
    // positions; returns its end t (the first position of another key, or
    // N + 1). Leaves the group's key held.
    template <class F>
    int64_t first_pass(int64_t o, F f)
    {
        key.get(k.sample[o - 1]);
        int64_t t = o;
        for (; t <= N; ++t) {
            if (t > o && key.differs(k.sample[t - 1])) break;
            f(t);
        }
        return t;
    }
    // After the first pass of the group that starts at *at (its key held):
    // false when the group lies wholly before the call's range (the next
    // one starts at first); otherwise true, *at moved up to first, and the
    // group counted in *groups when it began in the range. In the cluster
    // form a call keeps a group from its start and counts it when it
    // settles it.
    bool take(int64_t *at, bool cluster, int64_t *groups)
    {
        if (cluster) return true;
        const int64_t began = *at;
        if (began < k.first) {
            *at = k.first;
            if (key.differs(k.sample[k.first - 1])) return false;
        }
        if (began >= k.first) ++*groups;
        return true;
    }
};

bool cluster_form(const xaccum_opts *opts)
{
    return opts->score_path && opts->cluster_var != 0 && opts->cluster_var == opts->absorb_var;
}

double weight_of(const double *w, int64_t p) { return w ? w[p - 1] : 1.0; }

// Means from compensated sums over a group weight W; a group without
// weight has zero means (and contributes nothing).
void to_means(double *s, const double *c, int64_t from, int64_t to, double W, const double *grand)
{
    for (int64_t i = from; i < to; ++i) {
        const double m = W != 0 ? (s[i] + c[i]) / W : 0.0;
        s[i] = grand ? m - grand[i] : m;
    }
}

// Zeroes entries [from, to).
void clear(double *a, int64_t from, int64_t to)
{
    for (int64_t i = from; i < to; ++i) a[i] = 0;
}

}  // namespace

// ---- level block ---------------------------------------------------------------------------

int xaccum_within_levels(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const int64_t L = cols->n_levels;
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, cols->n_blocks);
    const int32_t nb = k.b1 > k.a1 ? k.b1 : k.a1;
    int32_t *h = k.level_idx;
    double *v = k.values, *m = k.level_means, *comps = k.comps;
    const int32_t rows = (k.a1 - k.a0) + (k.b1 - k.b0);
    group_scan g(k);
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    int64_t groups = 0;
    int64_t at = g.start();
    while (at < k.end) {
        clear(m, 0, L);
        clear(comps, 0, L);
        double ws = 0, wc = 0;
        const int64_t t = g.first_pass(at, [&](int64_t p) {
            const double w1 = weight_of(k.weights1, p);
            xaccum_fetch_levels(k.ctx, k.sample[p - 1], true, nb, cols->block_first, cols->block_cont, h, v);
            neumaier_add(ws, wc, w1);
            for (int32_t b = 0; b < nb; ++b)
                if (h[b] >= 0) neumaier_add(m[o[b] + h[b]], comps[o[b] + h[b]], v[b] * w1);
        });
        const double W = ws + wc;
        to_means(m, comps, 0, o[static_cast<size_t>(nb)], W, nullptr);
        if (!g.take(&at, false, &groups)) continue;
        if (k.thread == 0) poll.tick();
        if (int b = xaccum_break()) return b;
        clear(comps, 0, L);
        const int64_t stop = t < k.end ? t : k.end;
        for (int64_t p = at; p < stop; ++p) {
            const double w = weight_of(k.weights, p);
            if (w == 0) continue;
            xaccum_fetch_levels(k.ctx, k.sample[p - 1], false, nb, cols->block_first, cols->block_cont, h, v);
            if (k.thread == 0)
                rpoll.tick(rows);
            if (int b = xaccum_break()) return b;
            xaccum_level_rows(cols, o.data(), k.a0, k.a1, h, v, w, m, k.block, comps);
            xaccum_level_rows(cols, o.data(), k.b0, k.b1, h, v, w, m, k.block, comps);
        }
        if (stop == t) {
            if (k.a1 != 0)
                if (int rc = xaccum_level_center(cols, W, k.block, comps, m, k.a0, k.a1)) return rc;
            if (int rc = xaccum_level_center(cols, W, k.block, comps, m, k.b0, k.b1)) return rc;
        }
        at = stop;
    }
    *k.groups = groups;
    return 0;
}

int xaccum_within_levels_scores(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const int64_t L = cols->n_levels;
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, cols->n_blocks);
    const int32_t nb = k.b1 > k.a1 ? k.b1 : k.a1;
    const int64_t nl = o[static_cast<size_t>(nb)];
    int32_t *h = k.level_idx;
    double *v = k.values, *d = k.level_means, *u = k.comps;
    const bool cluster = cluster_form(k.opts);
    group_scan g(k);
    xaccum_poll poll(xaccum_obs_interval());
    int64_t groups = 0;
    int64_t at = g.start();
    // The centred value of level column c of block b at this observation.
    auto centred = [&](int32_t b, int64_t c) { return (h[b] >= 0 && c == o[b] + h[b] ? v[b] : 0.0) - d[c]; };
    while (at < k.end) {
        clear(d, 0, L);
        clear(u, 0, L);
        double ws = 0, wc = 0;
        const int64_t t = g.first_pass(at, [&](int64_t p) {
            const double w1 = weight_of(k.weights1, p);
            xaccum_fetch_levels(k.ctx, k.sample[p - 1], true, nb, cols->block_first, cols->block_cont, h, v);
            neumaier_add(ws, wc, w1);
            for (int32_t b = 0; b < nb; ++b)
                if (h[b] >= 0) neumaier_add(d[o[b] + h[b]], u[o[b] + h[b]], (cols->block_cont[b] ? v[b] : 1.0) * w1);
        });
        to_means(d, u, 0, nl, ws + wc, k.saved_level);
        if (!g.take(&at, cluster, &groups)) continue;
        if (k.thread == 0) poll.tick();
        if (int b = xaccum_break()) return b;
        clear(u, 0, L);
        const int64_t stop = t < k.end ? t : k.end;
        for (int64_t p = at; p < stop; ++p) {
            const double w2 = weight_of(k.weights, p);
            xaccum_fetch_levels(k.ctx, k.sample[p - 1], true, nb, cols->block_first, cols->block_cont, h, v);
            if (int b = xaccum_break()) return b;
            if (cluster) {
                for (int32_t b = 0; b < nb; ++b)
                    for (int64_t c = o[b]; c < o[b + 1]; ++c) u[c] += centred(b, c) * w2;
                continue;
            }
            auto rows_of = [&](int32_t lo, int32_t hi) {
                for (int32_t i = lo; i < hi; ++i)
                    for (int32_t j = 0; j < cols->block_levels[i]; ++j) {
                        const int64_t r = o[i] + j;
                        const double a = centred(i, r) * w2;
                        double *row = k.block + xaccum_tri(r);
                        for (int32_t kk = 0; kk <= i; ++kk) {
                            const int64_t c1 = kk == i ? r + 1 : o[kk + 1];
                            const int64_t act = h[kk] >= 0 ? o[kk] + h[kk] : -1;
                            for (int64_t c = o[kk]; c < c1; ++c)
                                if (c == act) row[c] += (v[kk] - d[c]) * a;
                                else row[c] -= a * d[c];
                        }
                    }
            };
            rows_of(k.a0, k.a1);
            rows_of(k.b0, k.b1);
        }
        if (cluster && stop == t && (t < k.end || t == g.N + 1)) {
            ++groups;
            if (k.thread == 0) poll.tick();
            if (int b = xaccum_break()) return b;
            auto outer = [&](int32_t lo, int32_t hi) {
                for (int64_t r = o[lo]; r < o[hi]; ++r) {
                    double *row = k.block + xaccum_tri(r);
                    const double ur = u[r];
                    for (int64_t c = 0; c <= r; ++c) row[c] += ur * u[c];
                }
            };
            outer(k.a0, k.a1);
            outer(k.b0, k.b1);
        }
        at = cluster ? t : stop;
        if (cluster && at > k.end) at = k.end;
    }
    *k.groups = groups;
    return 0;
}

// ---- dense block ---------------------------------------------------------------------------

int xaccum_within_dense(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const int32_t n = k.b1 > k.a1 ? k.b1 : k.a1;
    const xaccum_dense_reader rd_fast(k.ctx, k.opts, cols->dense, n);
    const bool score = k.opts->score_path != 0, cluster = cluster_form(k.opts);
    const int32_t rows = (k.a1 - k.a0) + (k.b1 - k.b0);
    const size_t stride = static_cast<size_t>(n > 0 ? n : 1);
    double *m = k.dense_means, *comps = k.comps, *x = k.values;
    std::vector<double> tile(static_cast<size_t>(XACCUM_TILE) * stride), ft(tile.size());
    // Centred at the groups' own means (score_within), a column's mean held
    // in a double misses the exact one by up to half a unit in its last
    // place: lo keeps what it misses, found by a second pass over the
    // group, and the rows take (x - m) - lo. The constant's column (its
    // grand mean kept) is not a deviation and keeps lo 0.
    const bool refine = score && k.opts->score_within;
    std::vector<double> lo(refine ? stride : 0), lc(lo.size());
    double wq[XACCUM_TILE];
    int nq = 0;
    auto flush = [&]() {
        xaccum_centred_tile(k.block, k.a0, k.a1, k.b0, k.b1, n, tile.data(), stride, wq, nq, ft.data());
        nq = 0;
    };
    group_scan g(k);
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    int64_t groups = 0;
    int64_t at = g.start();
    while (at < k.end) {
        clear(m, 0, n);
        clear(comps, 0, n);
        double ws = 0, wc = 0;
        const int64_t group_first = at;
        const int64_t t = g.first_pass(at, [&](int64_t p) {
            const double w1 = weight_of(k.weights1, p);
            rd_fast(k.sample[p - 1], x);
            neumaier_add(ws, wc, w1);
            for (int32_t j = 0; j < n; ++j)
                if (x[j] != 0) neumaier_add(m[j], comps[j], x[j] * w1);
        });
        to_means(m, comps, 0, n, ws + wc, score ? k.saved_dense : nullptr);
        if (refine) {
            const double W = ws + wc;
            clear(lo.data(), 0, n);
            clear(lc.data(), 0, n);
            for (int64_t p = group_first; p < t; ++p) {
                const double w1 = weight_of(k.weights1, p);
                rd_fast(k.sample[p - 1], x);
                for (int32_t j = 0; j < n; ++j)
                    if (k.saved_dense[j] == 0) neumaier_add(lo[j], lc[j], (x[j] - m[j]) * w1);
            }
            for (int32_t j = 0; j < n; ++j) lo[j] = W != 0 ? (lo[j] + lc[j]) / W : 0.0;
        }
        // Column j's deviation at an observation.
        auto dev_of = [&](int32_t j) { return refine ? (x[j] - m[j]) - lo[j] : x[j] - m[j]; };
        if (!g.take(&at, cluster, &groups)) continue;
        if (k.thread == 0) poll.tick();
        if (int b = xaccum_break()) return b;
        const int64_t stop = t < k.end ? t : k.end;
        if (cluster) {
            double *u = comps;
            clear(u, 0, n);
            for (int64_t p = at; p < stop; ++p) {
                const double w2 = weight_of(k.weights, p);
                rd_fast(k.sample[p - 1], x);
                if (int b = xaccum_break()) return b;
                for (int32_t j = 0; j < n; ++j) u[j] += dev_of(j) * w2;
            }
            if (stop == t && (t < k.end || t == g.N + 1)) {
                ++groups;
                if (k.thread == 0) poll.tick();
                if (int b = xaccum_break()) return b;
                auto outer = [&](int32_t lo, int32_t hi) {
                    for (int32_t j = lo; j < hi; ++j) {
                        double *row = k.block + xaccum_tri(j);
                        for (int32_t c = 0; c <= j; ++c) row[c] += u[j] * u[c];
                    }
                };
                outer(k.a0, k.a1);
                outer(k.b0, k.b1);
            }
            at = t < k.end ? t : k.end;
            continue;
        }
        for (int64_t p = at; p < stop; ++p) {
            const double w = weight_of(k.weights, p);
            if (w == 0) continue;
            double *dev = tile.data() + static_cast<size_t>(nq) * stride;
            rd_fast(k.sample[p - 1], dev);
            for (int32_t c = 0; c < n; ++c) dev[c] -= m[c];
            if (refine)
                for (int32_t c = 0; c < n; ++c) dev[c] -= lo[c];
            if (k.thread == 0)
                rpoll.tick(rows);
            if (int b = xaccum_break()) return b;
            wq[nq++] = w;
            if (nq == XACCUM_TILE) flush();
        }
        flush();
        at = stop;
    }
    if (*k.groups == 0) *k.groups = groups;
    return 0;
}

// ---- cross block ---------------------------------------------------------------------------

int xaccum_within_cross(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const int32_t D = cols->n_dense;
    const int64_t L = cols->n_levels;
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, cols->n_blocks);
    const xaccum_dense_reader rd_fast(k.ctx, k.opts, cols->dense, k.a1);
    const bool score = k.opts->score_path != 0, cluster = cluster_form(k.opts);
    double *x = k.values, *v = k.values + D;
    int32_t *h = k.level_idx;
    double *md = k.dense_means, *ml = k.level_means;
    // Compensations (or the cluster sums u): the dense columns, then the levels.
    double *cd = k.comps, *cl = k.comps + D;
    const int64_t l0 = o[static_cast<size_t>(k.b0)], l1 = o[static_cast<size_t>(k.b1)];
    std::vector<double> d(static_cast<size_t>(D > 0 ? D : 1));
    // Outside the score path the indicator side is left raw: the product
    // of a centred column with an indicator's group mean, ml times the
    // group's sum of w (x - m), is taken as 0. A mean held in a double
    // leaves that sum up to the group's size in half-units of its last
    // place, so it is summed and the term settled at the group's end.
    std::vector<neumaier_sum> dsum(d.size());
    group_scan g(k);
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    int64_t at = g.start();
    while (at < k.end) {
        clear(md, k.a0, k.a1);
        clear(cd, k.a0, k.a1);
        clear(ml, l0, l1);
        clear(cl, l0, l1);
        double ws = 0, wc = 0;
        const int64_t t = g.first_pass(at, [&](int64_t p) {
            const double w1 = weight_of(k.weights1, p);
            const int64_t obs = k.sample[p - 1];
            rd_fast(obs, x);
            xaccum_fetch_levels(k.ctx, obs, true, k.b1, cols->block_first, cols->block_cont, h, v);
            neumaier_add(ws, wc, w1);
            for (int32_t j = k.a0; j < k.a1; ++j)
                if (x[j] != 0) neumaier_add(md[j], cd[j], x[j] * w1);
            for (int32_t b = k.b0; b < k.b1; ++b)
                if (h[b] >= 0) neumaier_add(ml[o[b] + h[b]], cl[o[b] + h[b]], v[b] * w1);
        });
        const double W = ws + wc;
        to_means(md, cd, k.a0, k.a1, W, score ? k.saved_dense : nullptr);
        to_means(ml, cl, l0, l1, W, score ? k.saved_level : nullptr);
        int64_t uncounted = 0;
        if (!g.take(&at, cluster, &uncounted)) continue;
        if (k.thread == 0) poll.tick();
        if (int b = xaccum_break()) return b;
        const int64_t stop = t < k.end ? t : k.end;
        if (cluster) {
            clear(cd, k.a0, k.a1);
            clear(cl, l0, l1);
        }
        for (int64_t p = at; p < stop; ++p) {
            const double w = weight_of(k.weights, p);
            if (!cluster && w == 0) continue;
            const int64_t obs = k.sample[p - 1];
            rd_fast(obs, x);
            xaccum_fetch_levels(k.ctx, obs, true, k.b1, cols->block_first, cols->block_cont, h, v);
            if (int b = xaccum_break()) return b;
            if (cluster) {
                for (int32_t j = k.a0; j < k.a1; ++j) cd[j] += (x[j] - md[j]) * w;
                for (int32_t b = k.b0; b < k.b1; ++b)
                    for (int64_t c = o[b]; c < o[b + 1]; ++c)
                        cl[c] += ((h[b] >= 0 && c == o[b] + h[b] ? v[b] : 0.0) - ml[c]) * w;
                continue;
            }
            for (int32_t j = k.a0; j < k.a1; ++j) {
                if (k.thread == 0) rpoll.tick();
                d[static_cast<size_t>(j)] = (x[j] - md[j]) * w;
                if (!score) dsum[static_cast<size_t>(j)].add(d[static_cast<size_t>(j)]);
            }
            xaccum_cross_rows(cols, o.data(), k.a0, k.a1, k.b0, k.b1, h, v, d.data(), ml, k.block, L, false, score);
        }
        if (!cluster && !score) {
            for (int32_t j = k.a0; j < k.a1; ++j) {
                const double sj = dsum[static_cast<size_t>(j)].value();
                dsum[static_cast<size_t>(j)] = neumaier_sum{};
                double *row = k.block + static_cast<int64_t>(j) * L;
                for (int32_t b = k.b0; b < k.b1; ++b)
                    if (!cols->block_cont[b])
                        for (int64_t c = o[static_cast<size_t>(b)]; c < o[static_cast<size_t>(b) + 1]; ++c)
                            row[c] -= sj * ml[c];
            }
        }
        if (cluster) {
            if (stop == t && (t < k.end || t == g.N + 1)) {
                if (k.thread == 0) poll.tick();
                if (int b = xaccum_break()) return b;
                for (int32_t j = k.a0; j < k.a1; ++j) {
                    double *row = k.block + static_cast<int64_t>(j) * L;
                    for (int64_t c = l0; c < l1; ++c) row[c] += cd[j] * cl[c];
                }
            }
            at = t < k.end ? t : k.end;
            continue;
        }
        at = stop;
    }
    return 0;
}

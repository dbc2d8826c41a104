// The dendrogram order from the pointer representation. The rows are put
// in a circular list by ascending height (equal heights in descending row
// number; row n, whose height is ".", closes the circle), then the clusters
// are merged in that order, each cluster a chain of rows from a head to its
// largest row, the representative: the cluster that joins at a row's
// height is placed in front of the cluster of the row it points to. The
// final chain is the order. The links live in dataset variables; the
// sort by height uses two arrays of n entries when they are granted.
#include "kernel/estimation/cluster/cluster_slink_order.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr int32_t LONG_MISSING = 2147483621;

struct order_vars {
    int32_t rowmap, pivar, lamvar, ordvar, hgtvar, dist, link;
    dsa_store *s;
    int64_t obs(int64_t k) const { return dsa_get_long(s, rowmap, static_cast<uint64_t>(k)); }
    int32_t ord(int64_t k) const { return dsa_get_long(s, ordvar, static_cast<uint64_t>(obs(k))); }
    void set_ord(int64_t k, int32_t v) const { dsa_put_long(s, ordvar, static_cast<uint64_t>(obs(k)), v); }
    double hgt(int64_t k) const { return cl_value(hgtvar, obs(k)); }
    void set_hgt(int64_t k, double v) const { cl_store(hgtvar, obs(k), v); }
    int32_t lk(int64_t k) const { return dsa_get_long(s, link, static_cast<uint64_t>(k)); }
    void set_lk(int64_t k, int32_t v) const { dsa_put_long(s, link, static_cast<uint64_t>(k), v); }
};

// The poll before each step of the loops: true when Break is set.
inline bool stop()
{
    return interp_poll_break(winpoll.pollrate[1]) != 0;
}

}  // namespace

int cluster_slink_order(int32_t rowmap, int64_t n, int32_t pivar, int32_t lamvar, int32_t ordvar, int32_t hgtvar,
                        int32_t dist, int32_t link)
{
    const order_vars V{rowmap, pivar, lamvar, ordvar, hgtvar, dist, link, dsa_sys.cur};
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    for (int64_t o = 1; o <= N; ++o) {
        if (stop()) return interp.break_flag;
        cl_store(ordvar, o, CL_MISSING);
        cl_store(hgtvar, o, CL_MISSING);
    }
    for (int64_t k = 1; k <= n; ++k) {
        if (stop()) return interp.break_flag;
        const int64_t o = V.obs(k);
        V.set_ord(k, dsa_get_long(V.s, pivar, static_cast<uint64_t>(o)));
        V.set_hgt(k, cl_value(lamvar, o));
        V.set_lk(k, LONG_MISSING);
        cl_store(dist, k, CL_MISSING);
    }
    const int32_t last = static_cast<int32_t>(n);
    V.set_lk(n, last);
    // The list by height: ascending, equal heights in descending row
    // number (a NaN after every number). Sorted in memory when the
    // arrays are granted; otherwise each row is inserted by a scan that
    // stops at row n at the latest, also for a height that no height
    // exceeds, which gives the same list.
    std::vector<int32_t> rows;
    std::vector<double> key;
    try {
        rows.resize(static_cast<size_t>(n - 1));
        key.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
        rows.clear();
        key.clear();
    }
    if (n > 1 && !key.empty()) {
        for (int64_t l = 1; l < n; ++l) {
            if (stop()) return interp.break_flag;
            rows[static_cast<size_t>(l - 1)] = static_cast<int32_t>(l);
            key[static_cast<size_t>(l)] = V.hgt(l);
        }
        std::sort(rows.begin(), rows.end(), [&key](int32_t a, int32_t b) {
            const double ka = key[static_cast<size_t>(a)], kb = key[static_cast<size_t>(b)];
            if (std::isnan(ka) || std::isnan(kb)) {
                if (std::isnan(ka) != std::isnan(kb)) return std::isnan(kb);
                return a > b;
            }
            return ka < kb || (ka == kb && a > b);
        });
        int32_t u = last;
        for (const int32_t l : rows) {
            V.set_lk(u, l);
            u = l;
        }
        V.set_lk(u, last);
    } else {
        for (int64_t l = n - 1; l >= 1; --l) {
            if (stop()) return interp.break_flag;
            const double e = V.hgt(l);
            int32_t u = last, v;
            for (;;) {
                v = V.lk(u);
                if (v == last || e < V.hgt(v)) break;
                u = v;
            }
            V.set_lk(u, static_cast<int32_t>(l));
            V.set_lk(l, v);
        }
    }
    // The merge walk in list order.
    for (int32_t c = V.lk(n);;) {
        if (stop()) return interp.break_flag;
        const int32_t g = V.ord(c);
        const int32_t lc = V.lk(c);
        if (lc == 0) return 9392;
        int32_t s;
        if (lc > 0) {
            s = lc;
            const int32_t lg = V.lk(g);
            if (lg == 0) return 9393;
            if (lg > 0) {
                V.set_lk(c, lg);
                V.set_lk(g, -c);
                if (s > n) return 9394;
            } else {
                const int32_t h = -lg;
                V.set_lk(c, V.lk(h));
                V.set_lk(g, -c);
                V.set_ord(c, h);
                if (s > n) return 9395;
            }
        } else {
            const int32_t hc = -lc;
            s = V.lk(hc);
            const int32_t lg = V.lk(g);
            if (lg == 0) return 9396;
            if (lg > 0) {
                V.set_lk(hc, lg);
                V.set_lk(g, -hc);
                if (s > n) return 9397;
            } else {
                const int32_t hg = -lg;
                V.set_ord(c, hg);
                V.set_lk(g, -hc);
                V.set_lk(hc, V.lk(hg));
                if (s > n) return 9398;
            }
        }
        if (s == last) break;
        c = s;
    }
    // Read out the final chain, then write the order and its heights.
    int32_t u = -V.lk(n);
    for (int64_t i = 1; i <= n; ++i) {
        if (stop()) return interp.break_flag;
        cl_store(dist, i, V.hgt(i));
        V.set_lk(i, u);
        u = V.ord(u);
    }
    for (int64_t j = 1; j <= n; ++j) {
        if (stop()) return interp.break_flag;
        const int32_t d = V.lk(j);
        V.set_ord(j, d);
        V.set_hgt(j, dsa_get_double(V.s, dist, static_cast<uint64_t>(d)));
    }
    return interp_poll_break(winpoll.pollrate[0]);
}

// The pivot search of the quantile regression's line search: the position
// of the largest candidate ratio above a bound, on several threads when
// the candidate set is large. Each thread scans one contiguous range and
// the ranges' answers are merged in thread order, so the position found is
// the one the serial scan finds, whatever the number of threads.
#include <new>
#include <vector>

#include "kernel/estimation/qreg/qreg.h"
#include "kernel/interp/core/parallel.h"

namespace {

struct argmax_data {
    const double *a;
    double x;
    int64_t *slots;
};

// Thread t's range, positions lo + 1 .. hi.
void argmax_body(int64_t lo, int64_t hi, int32_t t, void *p)
{
    auto *d = static_cast<argmax_data *>(p);
    d->slots[t] = qreg_argmax_slice(d->a, lo + 1, hi, d->x);
}

}  // namespace

int64_t qreg_argmax_slice(const double *a, int64_t from, int64_t to, double x)
{
    int64_t best = -1;
    double bv = x;
    for (int64_t j = from; j <= to; ++j)
        if (a[j] > bv) bv = a[j], best = j;
    return best;
}

int64_t qreg_argmax_merge(const double *a, const int64_t *slots, int32_t nslots)
{
    if (nslots <= 0) return -1;
    int64_t r = slots[0];
    for (int32_t t = 1; t < nslots; ++t) {
        const int64_t s = slots[t];
        if (r == -1) r = s;
        else if (s != -1 && a[s] > a[r]) r = s;
    }
    return r;
}

int64_t qreg_argmax(const double *a, int64_t n, double x)
{
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, par_thresholds.MIN_QUANT1b, &chunk, &parallel);
    if (!parallel || chunk <= 0 || par.threads <= 1) return qreg_argmax_slice(a, 1, n, x);
    const int32_t T = par.threads;
    // A thread whose range starts past n runs nothing and keeps -1.
    std::vector<int64_t> slots;
    try {
        slots.assign(static_cast<size_t>(T), -1);
    } catch (const std::bad_alloc &) {
        return -909;
    }
    argmax_data d{a, x, slots.data()};
    par_for_chunks(n, chunk, T, argmax_body, &d);
    return qreg_argmax_merge(a, slots.data(), T);
}

namespace {

// The better of two slots, l from the left (lower) subtree: the larger
// ratio, l when they are equal; an empty slot loses.
inline int64_t tree_better(const double *a, int64_t l, int64_t r)
{
    if (r == 0) return l;
    if (l == 0) return r;
    return a[r] > a[l] ? r : l;
}

// Recomputes the ancestors of leaves lo..hi (node numbers), level by level.
void tree_rebuild_up(qreg_ratio_tree &t, int64_t lo, int64_t hi)
{
    int64_t *nd = t.node.data();
    while (lo > 1) {
        lo >>= 1;
        hi >>= 1;
        for (int64_t i = lo; i <= hi; ++i) nd[i] = tree_better(t.a, nd[2 * i], nd[2 * i + 1]);
    }
}

}  // namespace

int qreg_tree_open(qreg_ratio_tree &t, const double *a, int64_t capacity)
{
    int64_t leaves = 1;
    while (leaves < capacity) leaves <<= 1;
    try {
        t.node.assign(static_cast<size_t>(2 * leaves), 0);
    } catch (const std::bad_alloc &) {
        return 909;
    }
    t.a = a;
    t.leaves = leaves;
    t.built = t.high = 0;
    return 0;
}

void qreg_tree_clear(qreg_ratio_tree &t)
{
    if (t.high > 0) {
        int64_t lo = t.leaves, hi = t.leaves + t.high - 1;
        int64_t *nd = t.node.data();
        for (;;) {
            for (int64_t i = lo; i <= hi; ++i) nd[i] = 0;
            if (lo == 1) break;
            lo >>= 1;
            hi >>= 1;
        }
    }
    t.built = t.high = 0;
}

int64_t qreg_tree_top(qreg_ratio_tree &t, int64_t n, double x)
{
    if (n > t.built) {
        const int64_t lo = t.leaves + t.built, hi = t.leaves + n - 1;
        for (int64_t i = lo; i <= hi; ++i) t.node[static_cast<size_t>(i)] = i - t.leaves + 1;
        tree_rebuild_up(t, lo, hi);
        t.built = n;
        if (n > t.high) t.high = n;
    }
    const int64_t j = t.node[1];
    return j != 0 && t.a[j] > x ? j : -1;
}

void qreg_tree_update(qreg_ratio_tree &t, int64_t j)
{
    if (j < 1 || j > t.built) return;
    const int64_t i = t.leaves + j - 1;
    tree_rebuild_up(t, i, i);
}

void qreg_tree_drop_last(qreg_ratio_tree &t, int64_t n)
{
    if (n < 1 || n > t.built) return;
    const int64_t i = t.leaves + n - 1;
    t.node[static_cast<size_t>(i)] = 0;
    tree_rebuild_up(t, i, i);
    t.built = n - 1;
}

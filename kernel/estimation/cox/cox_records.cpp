// Cox regression: the shared state helpers, the record order, its sort and
// the entry times implied by a subject identifier.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

cox_state *cox_current = nullptr;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

int cox_cmp_num(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

int cox_cmp_str(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;   // memcmp compares unsigned bytes
    if (c) return c < 0 ? -1 : 1;
    return cox_cmp_num(static_cast<double>(a.size()), static_cast<double>(b.size()));
}

// The sort time of a record: without entry times every entry record sorts
// before every exit record of its stratum.
double cox_sort_time(const cox_state *st, cox_rec r)
{
    if (!r.exit && st->t_entry.empty()) return -std::numeric_limits<double>::infinity();
    return cox_rec_time(st, r);
}

// The full key order of two stored record values.
int cox_rec_cmp(const cox_state *st, int64_t va, int64_t vb)
{
    const cox_rec a = va < 0 ? cox_rec{-va - 1, true} : cox_rec{va - 1, false};
    const cox_rec b = vb < 0 ? cox_rec{-vb - 1, true} : cox_rec{vb - 1, false};
    if (!st->strata.empty())
        if (int c = cox_keys_compare(st->strata, a.i, b.i)) return c;
    if (int c = cox_cmp_num(cox_sort_time(st, a), cox_sort_time(st, b))) return c;
    if (int c = cox_cmp_num(cox_rec_kind(st, a), cox_rec_kind(st, b))) return c;
    return cox_cmp_num(static_cast<double>(a.i), static_cast<double>(b.i));
}

}  // namespace

int cox_keys_compare(const std::vector<cox_key_col> &keys, int64_t a, int64_t b)
{
    const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
    for (const cox_key_col &k : keys) {
        const int c = k.is_str ? cox_cmp_str(k.str[ia], k.str[ib]) : cox_cmp_num(k.num[ia], k.num[ib]);
        if (c) return c;
    }
    return 0;
}

bool cox_stratum_starts(const cox_state *st, int64_t pos)
{
    if (pos <= 1) return true;
    if (st->strata.empty()) return false;
    return cox_keys_compare(st->strata, cox_rec_at(st, pos).i, cox_rec_at(st, pos - 1).i) != 0;
}

void cox_list_reset(cox_state *st)
{
    st->list_next.assign(static_cast<size_t>(st->n_obs) + 1, 0);
    st->list_prev.assign(static_cast<size_t>(st->n_obs) + 1, 0);
    st->list_head = 0;
}

void cox_list_push(cox_state *st, int64_t i1)
{
    st->list_prev[static_cast<size_t>(i1)] = 0;
    st->list_next[static_cast<size_t>(i1)] = st->list_head;
    if (st->list_head) st->list_prev[static_cast<size_t>(st->list_head)] = i1;
    st->list_head = i1;
}

void cox_list_unlink(cox_state *st, int64_t i1)
{
    const int64_t n = st->list_next[static_cast<size_t>(i1)];
    const int64_t p = st->list_prev[static_cast<size_t>(i1)];
    if (p) st->list_next[static_cast<size_t>(p)] = n;
    else st->list_head = n;
    if (n) st->list_prev[static_cast<size_t>(n)] = p;
}

void cox_records_init(cox_state *st)
{
    const int64_t n = st->n_obs;
    st->order.resize(static_cast<size_t>(2 * n));
    for (int64_t i = 0; i < n; ++i) {
        st->order[static_cast<size_t>(i)] = i + 1;
        st->order[static_cast<size_t>(n + i)] = -(i + 1);
    }
}

int cox_qsort(cox_state *st, int64_t lo, int64_t hi)
{
    // Positions are 1-based; the work is on order[lo-1 .. hi-1].
    std::vector<int64_t> &o = st->order;
    int64_t l = lo - 1, h = hi - 1;
    while (l < h) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // The median of the first, middle and last records as the pivot,
        // moved to the end; then a three-way partition: [l, lt) smaller,
        // [lt, gt] equal, (gt, h] larger.
        const int64_t mid = l + (h - l) / 2;
        auto at = [&o](int64_t x) -> int64_t & { return o[static_cast<size_t>(x)]; };
        if (cox_rec_cmp(st, at(mid), at(l)) < 0) std::swap(at(mid), at(l));
        if (cox_rec_cmp(st, at(h), at(l)) < 0) std::swap(at(h), at(l));
        if (cox_rec_cmp(st, at(mid), at(h)) < 0) std::swap(at(mid), at(h));
        const int64_t pivot = o[static_cast<size_t>(h)];
        int64_t lt = l, i = l, gt = h;
        while (i <= gt) {
            const int c = cox_rec_cmp(st, o[static_cast<size_t>(i)], pivot);
            if (c < 0) std::swap(o[static_cast<size_t>(lt++)], o[static_cast<size_t>(i++)]);
            else if (c > 0) std::swap(o[static_cast<size_t>(i)], o[static_cast<size_t>(gt--)]);
            else ++i;
        }
        if (lt - l < h - gt) {
            if (int rc = cox_qsort(st, l + 1, lt)) return rc;
            l = gt + 1;
        } else {
            if (int rc = cox_qsort(st, gt + 2, h + 1)) return rc;
            h = lt - 1;
        }
    }
    return 0;
}

namespace {

// The sort of positions lo..hi without strata: every record's key (sort
// time, kind, sample index) copied next to its value once, so that the
// comparisons read neighbouring memory instead of the state's arrays. No
// two records have equal keys, so the order is the one the quicksort gives.
// 1 when a Break is pending before or after.
int cox_key_sort(cox_state *st, int64_t lo, int64_t hi)
{
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    struct key {
        double t;
        int64_t kind, i, v;
    };
    std::vector<key> keys;
    keys.reserve(static_cast<size_t>(hi - lo + 1));
    std::vector<int64_t> &o = st->order;
    for (int64_t p = lo; p <= hi; ++p) {
        const int64_t v = o[static_cast<size_t>(p - 1)];
        const cox_rec r = v < 0 ? cox_rec{-v - 1, true} : cox_rec{v - 1, false};
        keys.push_back(key{cox_sort_time(st, r), cox_rec_kind(st, r), r.i, v});
    }
    std::sort(keys.begin(), keys.end(), [](const key &a, const key &b) {
        if (a.t != b.t) return a.t < b.t;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.i < b.i;
    });
    for (int64_t p = lo; p <= hi; ++p) o[static_cast<size_t>(p - 1)] = keys[static_cast<size_t>(p - lo)].v;
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

}  // namespace

int cox_sort_records(cox_state *st, int64_t lo, int64_t hi)
{
    if (lo >= hi) return 0;
    sortrng_set_range(lo, hi);
    std::vector<int64_t> &o = st->order;
    for (int64_t s = (hi - lo + 1) / 2; s > 0; --s) {
        const int64_t a = sortrng_draw(), b = sortrng_draw();
        std::swap(o[static_cast<size_t>(a - 1)], o[static_cast<size_t>(b - 1)]);
    }
    // The shuffle advances the sort generator whichever sort follows.
    if (st->strata.empty()) return cox_key_sort(st, lo, hi);
    return cox_qsort(st, lo, hi);
}

int cox_implied_t0(cox_state *st, const char *timevar)
{
    const int64_t n = st->n_obs;
    // The subjects' records are put in order as a shuffled sort of the n
    // entry records would: the sort generator moves as that shuffle moves it.
    sortrng_skip_swaps(1, n, n / 2);
    std::vector<int64_t> by(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) by[static_cast<size_t>(i)] = i;
    auto same_subject = [st](int64_t a, int64_t b) {
        return cox_keys_compare(st->strata, a, b) == 0 && cox_keys_compare(st->id, a, b) == 0;
    };
    std::sort(by.begin(), by.end(), [st](int64_t a, int64_t b) {
        if (int c = cox_keys_compare(st->strata, a, b)) return c < 0;
        if (int c = cox_keys_compare(st->id, a, b)) return c < 0;
        const double ta = st->t_exit[static_cast<size_t>(a)], tb = st->t_exit[static_cast<size_t>(b)];
        if (ta != tb) return ta < tb;
        return a < b;
    });
    st->t_entry.assign(static_cast<size_t>(n), 0.0);
    for (int64_t q = 0; q < n; ++q) {
        const int64_t i = by[static_cast<size_t>(q)];
        double c = 0;
        if (q > 0 && same_subject(by[static_cast<size_t>(q - 1)], i)) c = st->t_exit[static_cast<size_t>(by[static_cast<size_t>(q - 1)])];
        if (c >= st->t_exit[static_cast<size_t>(i)]) {
            disp_text_at(LEVEL_ERROR, std::string("implied t0() >= ") + timevar + "\n");
            return 498;
        }
        st->t_entry[static_cast<size_t>(i)] = c;
    }
    return interp.break_flag;
}

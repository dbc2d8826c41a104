// Index-variable and integer sorts.
#include "kernel/data/sort/sort_index.h"

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/data/sort/sort_parallel.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

// Orders observations by permuting the numbers held in an index variable, and also sorts plain
// int32_t arrays. Small adapters give the order check, the reversal and the quicksort the same
// compare, swap and stop calls, so one scheme serves both kinds of sequence.
// sort_by_var_with_index fills the positions and hands the kept front part to sort_index_by_var.
// sort_index_by_vars works through a key set and index variable held at file level, so only one
// such sort can run at a time.
int64_t sort_kept_end = 0;

namespace {

// The index variable and keys of sort_index_by_vars.
int g_index_var = 0;
sort_keyset g_index_keys;

inline int64_t index_at(int index_var, int64_t pos)
{
    return dsa_get_double_as_int(dsa_sys.cur, index_var, static_cast<uint64_t>(pos));
}

// Positions of an index variable compared on a key set.
struct index_seq {
    const sort_keyset *ks;
    int index_var;
    int cmp(int64_t i, int64_t j) const
    {
        // Positions are first turned into the observation numbers stored there; the keys are then
        // compared on those observations.
        return sort_keyset_cmp(*ks, index_at(index_var, i), index_at(index_var, j));
    }
    void swap(int64_t i, int64_t j) const { sort_swap_index(index_var, i, j); }
    bool stop() const { return interp_poll_break(); }
};

struct int_seq {
    int32_t *a;
    // Compared rather than subtracted, since a difference such as -2147483648 - 1 would overflow.
    int cmp(int64_t i, int64_t j) const { return a[i] < a[j] ? -1 : (a[i] > a[j] ? 1 : 0); }
    void swap(int64_t i, int64_t j) const
    {
        int32_t t = a[i];
        a[i] = a[j];
        a[j] = t;
    }
    // An integer sort has no way to report a Break: it always finishes.
    bool stop() const { return false; }
};

// The order check over positions lo..hi: -1 when a Break stopped it, 0 in
// order (or all equal), 1 descending, 2 in need of sorting.
template <class Seq>
int order_check(Seq &seq, int64_t lo, int64_t hi, bool poll)
{
    // Holds the direction of the first unequal neighbours; ties never set or contradict it. So
    // 5,5,3 gives 1, while 1,3,2 rises, then falls, and gives 2 at its second pair.
    int d = 0;
    for (int64_t i = lo; i < hi; ++i) {
        if (poll && interp_poll_break())
            return -1;
        int c = seq.cmp(i, i + 1);
        if (c == 0)
            continue;
        if (d == 0)
            d = c;
        else if ((c < 0) != (d < 0))
            return 2;
    }
    return d > 0 ? 1 : 0;
}

// Meets in the middle, leaving the centre element of an odd count alone. Ties change their
// relative order too, so a descending index is not reversed stably.
template <class Seq>
void reverse(Seq &seq, int64_t lo, int64_t hi)
{
    for (; lo < hi; ++lo, --hi)
        seq.swap(lo, hi);
}

bool parallel_worth(int64_t n)
{
    if (par_processors() == 1)
        return false;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_SORT, &chunk, &parallel);
    return parallel;
}

}  // namespace

void sort_swap_index(int index_var, int64_t a, int64_t b)
{
    dsa_store *s = dsa_sys.cur;
    double x = dsa_get_double(s, index_var, static_cast<uint64_t>(a));
    dsa_put_double(s, index_var, static_cast<uint64_t>(a), dsa_get_double(s, index_var, static_cast<uint64_t>(b)));
    dsa_put_double(s, index_var, static_cast<uint64_t>(b), x);
}

void sort_swap_index_keys(int64_t a, int64_t b) { sort_swap_index(g_index_var, a, b); }

int sort_cmp_index(int64_t a, int64_t b)
{
    return sort_keyset_cmp(g_index_keys, index_at(g_index_var, a), index_at(g_index_var, b));
}

// Loads its own key set, so it does not depend on the file-level one. It neither checks the order
// nor shuffles; sort_index_by_var does both beforehand.
void sort_index_by_str_serial(int var, int index_var, int64_t lo, int64_t hi)
{
    sort_keyset ks;
    sort_keyset_load(&ks, &var, 1);
    index_seq seq{&ks, index_var};
    sort_quicksort(seq, lo, hi);
}

void sort_index_by_strl_serial(int var, int index_var, int64_t lo, int64_t hi)
{
    // The key set reads strL cells by their own comparison.
    sort_index_by_str_serial(var, index_var, lo, hi);
}

void sort_index_by_vars_serial(int64_t lo, int64_t hi)
{
    index_seq seq{&g_index_keys, g_index_var};
    sort_quicksort(seq, lo, hi);
}

int sort_index_by_var(syntax_ctx *ctx, int var, int index_var, int64_t from, int64_t to)
{
    dsa_store *s = dsa_sys.cur;
    // Leaving the index alone is right only while its positions hold ascending observation
    // numbers, as sort_by_var_with_index leaves the kept ones.
    if ((s->srt && s->srt[0] == var) || from >= to)
        return 0;
    sort_keyset ks;
    sort_keyset_load(&ks, &var, 1);
    index_seq seq{&ks, index_var};
    int order = order_check(seq, from, to, true);
    if (order < 0)
        return 1;
    if (order == 1) {
        reverse(seq, from, to);
    } else if (order == 2) {
        storage_type t = s->typ[var - 1];
        // Half the item count, rounded down: positions 1..10 get 5 swaps. Another count would
        // change the draws taken from the generator and could change how ties end up.
        const int64_t nswaps = (to - from + 1) / 2;
        // The keys read as words once, in position order, then shuffled
        // and sorted in memory: the same order as shuffling the positions.
        if (storage_type_is_numeric(t) || parallel_worth(to - from + 1)) {
            // A result of -1 comes before any draw or write, so the path below can start afresh.
            // On a positive result the index is still as it was, because the words are written
            // back only after a complete sort.
            const int rc = sort_index_words(ctx, index_var, from, to, SORT_MODE_ONE_VAR, 1, &var, nswaps);
            if (rc > 0)
                return rc;
            if (rc == 0)
                return interp.break_flag ? 1 : 0;
        }
        if (sort_shuffle(from, to, nswaps, [index_var](int64_t a, int64_t b) { sort_swap_index(index_var, a, b); }))
            return 1;
        // The positions are shuffled by now, so sort_index_parallel asks for no further swaps.
        if (storage_type_is_numeric(t) || parallel_worth(to - from + 1)) {
            if (int rc = sort_index_parallel(ctx, index_var, from, to, SORT_MODE_ONE_VAR, 1, &var))
                return rc;
        } else if (t == ST_STRL) {
            sort_index_by_strl_serial(var, index_var, from, to);
        } else {
            sort_index_by_str_serial(var, index_var, from, to);
        }
    }
    return interp.break_flag ? 1 : 0;
}

int sort_index_by_vars(const int32_t *keys, int index_var, int64_t n, int check)
{
    dsa_store *s = dsa_sys.cur;
    int count = 0;
    while (keys[count])
        ++count;
    if (check && s->srt) {
        bool leading = true;
        // Keys 3,5 lead a sort list of 3,5,7 but not one of 3,7,5: order counts as well as
        // membership.
        for (int i = 0; i < count && leading; ++i)
            leading = s->srt[i] == keys[i];
        if (leading)
            return 0;
    }
    if (n <= 1)
        return 0;
    // Set only after the early returns. sort_cmp_index, sort_swap_index_keys and the serial sort
    // below read these two, so they must be in place before the shuffle.
    g_index_var = index_var;
    sort_keyset_load(&g_index_keys, keys, count);
    index_seq seq{&g_index_keys, index_var};
    int order = order_check(seq, 1, n, true);
    if (order < 0)
        return 1;
    if (order == 1) {
        reverse(seq, 1, n);
    } else if (order == 2) {
        if (sort_shuffle(1, n, (n - 1) / 2, [](int64_t a, int64_t b) { sort_swap_index_keys(a, b); }))
            return 1;
        if (parallel_worth(n)) {
            if (int rc = sort_index_parallel(&syntax_global, index_var, 1, n, SORT_MODE_VARS, count, keys))
                return rc;
        } else {
            sort_index_by_vars_serial(1, n);
            interp_poll_break();
        }
    }
    return interp.break_flag ? 1 : 0;
}

int sort_by_var_with_index(int var, int index_var, int64_t from, int64_t to, int excl_var)
{
    dsa_store *s = dsa_sys.cur;
    syntax_ctx *sx = &syntax_global;
    // Kept observations fill upward from the front and excluded ones downward from the back. With
    // 1..5 and 2 and 4 excluded, the positions become 1,3,5,4,2 and back ends at 3.
    int64_t front = from, back = to;
    for (int64_t i = from; i <= to; ++i) {
        bool excluded = false;
        if (sx->has_if && sx->if_expr) {
            double v = expr_eval_obs(sx, sx->if_expr, i);
            // A missing result counts as true.
            excluded = v == 0;
        }
        if (!excluded && excl_var > 0)
            excluded = double_is_missing(sort_numeric_key(excl_var, i));
        if (excluded)
            dsa_put_int_as_double(s, index_var, static_cast<uint64_t>(back--), i);
        else
            dsa_put_int_as_double(s, index_var, static_cast<uint64_t>(front++), i);
    }
    // Stored before sorting, so it holds even if a Break stops the sort. With everything excluded
    // it is from - 1, and the sort returns at once on the empty range.
    sort_kept_end = back;
    return sort_index_by_var(sx, var, index_var, from, back);
}

void sort_ints_rec(int32_t *a, int64_t lo, int64_t hi)
{
    int_seq seq{a};
    sort_quicksort(seq, lo, hi);
}

void sort_ints(int32_t *a, int64_t n)
{
    if (n < 2)
        return;
    int_seq seq{a};
    int order = order_check(seq, 0, n - 1, false);
    if (order == 0)
        return;
    if (order == 1) {
        reverse(seq, 0, n - 1);
        return;
    }
    // The result can be ignored: a shuffle cut short still leaves the same integers, and the
    // quicksort orders them from any arrangement.
    sort_shuffle(0, n - 1, n, [a](int64_t i, int64_t j) {
        int32_t t = a[i];
        a[i] = a[j];
        a[j] = t;
    });
    sort_ints_rec(a, 0, n - 1);
}

int64_t sort_ints_unique(int32_t *a, int64_t n)
{
    if (n < 2)
        return n;
    sort_ints(a, n);
    // The sorted array has repeats side by side, so comparing with the last kept value is enough.
    // From 4,1,4,2 it becomes 1,2,4,4 and 3 is returned; slots past that count hold leftovers.
    int64_t kept = 1;
    for (int64_t i = 1; i < n; ++i)
        if (a[i] != a[kept - 1])
            a[kept++] = a[i];
    return kept;
}

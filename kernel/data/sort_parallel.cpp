// The parallel sample sort and its two entry points, the dataset sort and
// the sort of an index variable.
#include "kernel/data/sort_parallel.h"

#include <cstring>

#include "kernel/data/dsa_cell.h"
#include "kernel/data/dsa_store.h"
#include "kernel/data/sort_engine.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/mem_block.h"
#include "kernel/interp/parallel.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/output/disp.h"
#include "kernel/winhost/win_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

// Sorts arrays of observation numbers by the values those observations hold, then applies the
// result to whole records or to an index variable. Both wrappers fill a key array, hand it to
// sort_sample_parallel and use it only when that returns 0. The core sorts chunks inside keys,
// samples them into work, cuts each chunk at the pivots, regroups the pieces through work and
// merges each bucket inside keys. Since the stages reuse the same two arrays, each must finish
// before the next starts.
void load_mode_keys(sort_keyset *ks, syntax_ctx *ctx, int mode, int count, const int32_t *vars)
{
    if (mode == SORT_MODE_ONE_VAR)
        sort_keyset_load(ks, vars, 1);
    else if (mode == SORT_MODE_VARS)
        sort_keyset_load(ks, vars, count);
    else
        sort_keyset_load(ks, ctx->varlist, ctx->var_count);
}

// The key array as a sequence of the quicksort scheme.
struct key_seq {
    const sort_keyset *ks;
    int64_t *keys;
    int thread;
    int32_t counter = 0;
    // i and j are positions; the observations stored there are compared, so the records stay where
    // they are during the sort.
    int cmp(int64_t i, int64_t j) const { return sort_keyset_cmp(*ks, keys[i], keys[j]); }
    void swap(int64_t i, int64_t j) const
    {
        int64_t t = keys[i];
        keys[i] = keys[j];
        keys[j] = t;
    }
    // A stopped quicksort leaves keys only partly ordered and reports nothing itself, so callers
    // must look at interp.break_flag afterwards.
    bool stop()
    {
        if (thread == 0)
            win_poll_counter(&counter, winpoll.pollrate[0]);
        return interp.break_flag != 0;
    }
};

void quicksort_keys(const sort_keyset &ks, int64_t *keys, int64_t lo, int64_t hi, int thread)
{
    key_seq seq{&ks, keys, thread};
    sort_quicksort(seq, lo, hi);
}

int64_t *alloc_i64(int64_t n)
{
    // A count of zero still asks for one element, so callers can take a null result as a failed
    // allocation.
    return static_cast<int64_t *>(mem_alloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(int64_t)));
}

int fail_909(int64_t *a, int64_t *b = nullptr, int64_t *c = nullptr, int64_t *d = nullptr)
{
    mem_free(a);
    mem_free(b);
    mem_free(c);
    mem_free(d);
    return err_report(909);
}

// Runs body(t) for t = 0..T-1 on T threads (each share by its number),
// then sets the thread count back to the processors setting.
template <class Body>
void region(int64_t T, Body body)
{
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(static_cast<int>(T)) schedule(static, 1)
    for (int64_t t = 0; t < T; ++t)
        body(t);
    omp_set_num_threads(par_processors());
#else
    // Without OpenMP the shares run one after another with the same result, because each body
    // writes only its own row or bucket.
    for (int64_t t = 0; t < T; ++t)
        body(t);
#endif
}

}  // namespace

int sort_cmp_parallel(syntax_ctx *ctx, int64_t a, int64_t b, int mode, int count, const int32_t *vars)
{
    // The key set is loaded on each call; the sorts load it once and call sort_keyset_cmp
    // directly.
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    return sort_keyset_cmp(ks, a, b);
}

void sort_quicksort_index(syntax_ctx *ctx, int64_t *keys, int64_t lo, int64_t hi, int mode, int count,
                          const int32_t *vars, int thread)
{
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    quicksort_keys(ks, keys, lo, hi, thread);
}

int64_t sort_pick_pivots(const int64_t *samples, int64_t *out, int64_t T, int64_t offset, int64_t q)
{
    int64_t n = 0;
    // Starting at k = 1 skips the first group of samples. With T = 4, offset = 1 and q = 16 it
    // takes positions 5, 9 and 13, which are the three pivots needed; q = 12 would give only two.
    for (int64_t k = 1; k * T + offset < q; ++k)
        out[n++] = samples[k * T + offset];
    return n;
}

void sort_bucket_offsets(int64_t *keys, int64_t *work, const int64_t *boundaries, int64_t *offsets, int64_t n,
                         int64_t T, int64_t pivots)
{
    (void)pivots;
    // The pieces change places, so they are read from a copy; moving them within keys would
    // overwrite pieces not yet gathered.
    std::memcpy(work, keys, static_cast<size_t>(n) * sizeof(int64_t));
    const int64_t W = T + 1;
    int64_t pos = 0;
    for (int64_t b = 0; b < T; ++b) {
        for (int64_t t = 0; t < T; ++t) {
            // With T = 2 and boundary rows {0,2,4} and {4,5,8}, the offset rows become {0,2,3} and
            // {3,5,8}. An empty piece leaves pos alone, so two neighbouring offsets are equal.
            offsets[b * W + t] = pos;
            int64_t from = boundaries[t * W + b], to = boundaries[t * W + b + 1];
            if (to > from) {
                std::memcpy(keys + pos, work + from, static_cast<size_t>(to - from) * sizeof(int64_t));
                pos += to - from;
            }
        }
        offsets[b * W + T] = pos;
    }
}

int sort_sample_parallel(syntax_ctx *ctx, int64_t *keys, int64_t n, int mode, int count, const int32_t *vars)
{
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    if (n < 2)
        return 0;
    int64_t chunk = 0;
    bool parallel = false;
    if (par_processors() != 1) {
        int64_t min = par_processors() <= 32 ? par_thresholds.MIN_SORT : par_thresholds.MIN_SORT_HIGHTHREADS;
        par_partition(n, min, &chunk, &parallel);
    }
    if (!parallel) {
        quicksort_keys(ks, keys, 0, n - 1, 0);
        return interp.break_flag ? 1 : 0;
    }
    // Every table below is sized by this thread count, whatever it is.
    const int64_t T = par.threads;
    // Rounding up replaces the chunk size from par_partition, so that T chunks cover everything: n
    // = 10 and T = 4 give chunks of 3, 3, 3 and 1.
    chunk = (n + T - 1) / T;
    const int64_t W = T + 1;
    int64_t work_n = T * chunk > n ? T * chunk : n;
    int64_t *work = alloc_i64(work_n);
    if (!work)
        return fail_909(nullptr);
    std::memcpy(work, keys, static_cast<size_t>(n) * sizeof(int64_t));

    // Region 1: chunk sorts and regular samples.
    int64_t q = 0;
    auto chunk_end = [&](int64_t t) { return (t + 1) * chunk < n ? (t + 1) * chunk : n; };
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(static_cast<int>(T)) schedule(static, 1) reduction(+ : q)
#endif
    for (int64_t t = 0; t < T; ++t) {
        int64_t lo = t * chunk, hi = chunk_end(t);
        // Rounding up can leave late chunks empty: with n = 5 and T = 4 the chunk is 2, and thread
        // 3 gets lo = 6 and hi = 5.
        if (lo >= hi)
            continue;
        quicksort_keys(ks, keys, lo, hi - 1, static_cast<int>(t));
        // An OpenMP loop cannot be left early, so after a Break the remaining shares are skipped
        // and the poll below the region returns 1.
        if (interp.break_flag)
            continue;
        for (int64_t i = 0; i < T; ++i) {
            int64_t p = lo + i * chunk / T;
            // Only the last non-empty chunk can be short and p never falls as i grows, so skipped
            // slots lie at the tail and the samples fill work[0..q-1] without gaps.
            if (p < hi) {
                work[t * T + i] = keys[p];
                ++q;
            }
        }
    }
#if KORVA_PARALLEL
    omp_set_num_threads(par_processors());
#endif
    if (sort_poll_break()) {
        mem_free(work);
        return 1;
    }
    // The samples are observation numbers too, so the same key set orders them.
    quicksort_keys(ks, work, 0, q - 1, 0);
    if (sort_poll_break()) {
        mem_free(work);
        return 1;
    }
    int64_t *pivots = alloc_i64(T);
    if (!pivots)
        return fail_909(work);
    if (sort_pick_pivots(work, pivots, T, T / 2 - 1, q) != T - 1) {
        interp.output_level = 3;
        disp_text("failed to select pivot values!");
        disp_newline();
        return fail_909(work, pivots);
    }

    // Region 2: each thread cuts its sorted chunk at the pivots; a key equal
    // to a pivot stays in the bucket below it.
    int64_t *bounds = alloc_i64(T * W);
    if (!bounds)
        return fail_909(work, pivots);
    region(T, [&](int64_t t) {
        int64_t *row = bounds + t * W;
        int64_t lo = t * chunk < n ? t * chunk : n, hi = chunk_end(t);
        if (hi < lo)
            hi = lo;
        row[0] = lo;
        row[T] = hi;
        int64_t pos = lo;
        for (int64_t k = 1; k < T; ++k) {
            // The pivots ascend, so pos carries on from the previous cut. A chunk holding 1 3 3 7
            // at positions 0 to 3, with pivots 3 and 5, gives the row {0,3,3,4}.
            while (pos < hi && sort_keyset_cmp(ks, keys[pos], pivots[k - 1]) <= 0)
                ++pos;
            row[k] = pos;
        }
    });

    int64_t *offsets = alloc_i64(T * W);
    if (!offsets)
        return fail_909(work, pivots, bounds);
    sort_bucket_offsets(keys, work, bounds, offsets, n, T, T - 1);

    // Region 3: thread b merges the T sorted parts of bucket b in place,
    // each later part through its scratch area work[b * chunk ...]; on
    // equal keys the earlier part's element stays in front.
    region(T, [&](int64_t b) {
        const int64_t *off = offsets + b * W;
        int64_t *scratch = work + b * chunk;
        for (int64_t t = 1; t < T; ++t) {
            // Before step t, keys[start..mid-1] is already one sorted run; the step extends it to
            // end.
            int64_t start = off[0], mid = off[t], end = off[t + 1];
            if (mid == start || end == mid)
                continue;
            int64_t len = end - mid;
            // One part comes from a single chunk, so len is at most chunk and the threads' scratch
            // areas never overlap.
            std::memcpy(scratch, keys + mid, static_cast<size_t>(len) * sizeof(int64_t));
            int64_t p = mid - 1, s = len - 1, d = end - 1;
            // Filling from the back never overwrites an unread element. For 2 5 | 3 4, scratch
            // holds 3 4 and the writes are 5, 4, 3; the 2 is already in place when scratch runs
            // out.
            while (s >= 0) {
                if (p >= start && sort_keyset_cmp(ks, keys[p], scratch[s]) > 0)
                    keys[d--] = keys[p--];
                else
                    keys[d--] = scratch[s--];
            }
        }
    });

    mem_free(offsets);
    mem_free(bounds);
    mem_free(pivots);
    mem_free(work);
    return 0;
}

int sort_dataset_parallel(int64_t first, int64_t last)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t n = last - first + 1;
    int64_t *keys = alloc_i64(n);
    if (!keys)
        return err_report(909);
    for (int64_t j = 0; j < n; ++j)
        keys[j] = first + j;
    // Only the numbers in keys are shuffled, which gives ties their pseudo-random order. A Break
    // here skips the sort.
    bool stopped = sort_shuffle(0, n - 1, n, [keys](int64_t a, int64_t b) {
        int64_t t = keys[a];
        keys[a] = keys[b];
        keys[b] = t;
    });
    int rc = stopped ? 1 : sort_sample_parallel(&interp.syntax, keys, n, SORT_MODE_SYNTAX, 0, nullptr);
    if (rc == 0)
        sort_apply_perm(s, keys, first, last);
    mem_free(keys);
    return rc;
}

int sort_index_parallel(syntax_ctx *ctx, int index_var, int64_t from, int64_t to, int mode, int count,
                        const int32_t *vars)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t n = to - from + 1;
    if (n < 2)
        return 0;
    int64_t *keys = alloc_i64(n);
    if (!keys)
        return err_report(909);
    // There is no shuffle here: the sort starts from the order the variable already holds.
    for (int64_t j = 0; j < n; ++j)
        keys[j] = dsa_get_double_as_int(s, index_var, static_cast<uint64_t>(from + j));
    int rc = sort_sample_parallel(ctx, keys, n, mode, count, vars);
    if (rc == 0)
        for (int64_t j = 0; j < n; ++j)
            dsa_put_int_as_double(s, index_var, static_cast<uint64_t>(from + j), keys[j]);
    mem_free(keys);
    return rc;
}

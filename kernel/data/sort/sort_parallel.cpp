// The parallel sample sort and its two entry points, the dataset sort and
// the sort of an index variable.
#include "kernel/data/sort/sort_parallel.h"

#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/data/sort/sort_move.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

void load_mode_keys(sort_keyset *ks, syntax_ctx *ctx, int mode, int count, const int32_t *vars)
{
    if (mode == SORT_MODE_ONE_VAR)
        sort_keyset_load(ks, vars, 1);
    else if (mode == SORT_MODE_VARS)
        sort_keyset_load(ks, vars, count);
    else
        sort_keyset_load(ks, ctx->varlist, ctx->var_count);
}

int64_t *alloc_i64(int64_t n)
{
    return static_cast<int64_t *>(mem_alloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(int64_t)));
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
    for (int64_t t = 0; t < T; ++t)
        body(t);
#endif
}

}  // namespace

int sort_cmp_parallel(syntax_ctx *ctx, int64_t a, int64_t b, int mode, int count, const int32_t *vars)
{
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    return sort_keyset_cmp(ks, a, b);
}

namespace {

template <class E>
int64_t pick_pivots(const E *samples, E *out, int64_t T, int64_t offset, int64_t q)
{
    int64_t n = 0;
    for (int64_t k = 1; k * T + offset < q; ++k)
        out[n++] = samples[k * T + offset];
    return n;
}

template <class E>
void bucket_scatter(E *keys, E *work, const int64_t *boundaries, int64_t *offsets, int64_t n, int64_t T)
{
    std::memcpy(static_cast<void *>(work), keys, static_cast<size_t>(n) * sizeof(E));
    const int64_t W = T + 1;
    int64_t pos = 0;
    for (int64_t b = 0; b < T; ++b) {
        for (int64_t t = 0; t < T; ++t) {
            offsets[b * W + t] = pos;
            int64_t from = boundaries[t * W + b], to = boundaries[t * W + b + 1];
            if (to > from) {
                std::memcpy(static_cast<void *>(keys + pos), work + from, static_cast<size_t>(to - from) * sizeof(E));
                pos += to - from;
            }
        }
        offsets[b * W + T] = pos;
    }
}

// The quicksort scheme over an element array with a comparison.
template <class E, class Cmp>
struct elem_array_seq {
    E *a;
    const Cmp *cmp_fn;
    int thread;
    int32_t counter = 0;
    int cmp(int64_t i, int64_t j) const { return (*cmp_fn)(a[i], a[j]); }
    void swap(int64_t i, int64_t j) const
    {
        E t = a[i];
        a[i] = a[j];
        a[j] = t;
    }
    bool stop()
    {
        if (thread == 0)
            win_poll_counter(&counter, winpoll.pollrate[0]);
        return interp.break_flag != 0;
    }
};

template <class E, class Cmp>
void quicksort_elems(E *a, int64_t lo, int64_t hi, const Cmp &cmp, int thread)
{
    elem_array_seq<E, Cmp> seq{a, &cmp, thread};
    sort_quicksort(seq, lo, hi);
}

template <class E>
E *alloc_elems(int64_t n)
{
    return static_cast<E *>(mem_alloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(E)));
}

void free_all(void *a, void *b = nullptr, void *c = nullptr, void *d = nullptr)
{
    mem_free(a);
    mem_free(b);
    mem_free(c);
    mem_free(d);
}

// The sample sort of keys[0..n-1] (elements E compared by cmp); 0, 1 or 909.
template <class E, class Cmp>
int sample_sort(E *keys, int64_t n, const Cmp &cmp)
{
    if (n < 2)
        return 0;
    int64_t chunk = 0;
    bool parallel = false;
    if (par_processors() != 1) {
        int64_t min = par_processors() <= 32 ? par_thresholds.MIN_SORT : par_thresholds.MIN_SORT_HIGHTHREADS;
        par_partition(n, min, &chunk, &parallel);
    }
    if (!parallel) {
        quicksort_elems(keys, 0, n - 1, cmp, 0);
        return interp.break_flag ? 1 : 0;
    }
    // Every table below is sized by this thread count, whatever it is.
    const int64_t T = par.threads;
    chunk = (n + T - 1) / T;
    const int64_t W = T + 1;
    int64_t work_n = T * chunk > n ? T * chunk : n;
    E *work = alloc_elems<E>(work_n);
    if (!work)
        return err_report(909);
    // The keys in the work array: before the scatter fills it anew only its
    // first T * T entries are read (the sample slots, where a chunk with
    // fewer samples leaves the copied keys), so only those are copied.
    std::memcpy(static_cast<void *>(work), keys, static_cast<size_t>(T * T < n ? T * T : n) * sizeof(E));

    // Region 1: chunk sorts and regular samples.
    int64_t q = 0;
    auto chunk_end = [&](int64_t t) { return (t + 1) * chunk < n ? (t + 1) * chunk : n; };
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(static_cast<int>(T)) schedule(static, 1) reduction(+ : q)
#endif
    for (int64_t t = 0; t < T; ++t) {
        int64_t lo = t * chunk, hi = chunk_end(t);
        if (lo >= hi)
            continue;
        quicksort_elems(keys, lo, hi - 1, cmp, static_cast<int>(t));
        if (interp.break_flag)
            continue;
        for (int64_t i = 0; i < T; ++i) {
            int64_t p = lo + i * chunk / T;
            if (p < hi) {
                work[t * T + i] = keys[p];
                ++q;
            }
        }
    }
#if KORVA_PARALLEL
    omp_set_num_threads(par_processors());
#endif
    if (interp_poll_break()) {
        free_all(work);
        return 1;
    }
    quicksort_elems(work, 0, q - 1, cmp, 0);
    if (interp_poll_break()) {
        free_all(work);
        return 1;
    }
    E *pivots = alloc_elems<E>(T);
    if (!pivots) {
        free_all(work);
        return err_report(909);
    }
    if (pick_pivots(work, pivots, T, T / 2 - 1, q) != T - 1) {
        interp.output_level = 3;
        disp_text("failed to select pivot values!");
        disp_newline();
        free_all(work, pivots);
        return err_report(909);
    }

    // Region 2: each thread cuts its sorted chunk at the pivots; a key equal
    // to a pivot stays in the bucket below it.
    int64_t *bounds = alloc_i64(T * W);
    if (!bounds) {
        free_all(work, pivots);
        return err_report(909);
    }
    region(T, [&](int64_t t) {
        int64_t *row = bounds + t * W;
        int64_t lo = t * chunk < n ? t * chunk : n, hi = chunk_end(t);
        if (hi < lo)
            hi = lo;
        row[0] = lo;
        row[T] = hi;
        int64_t pos = lo;
        for (int64_t k = 1; k < T; ++k) {
            while (pos < hi && cmp(keys[pos], pivots[k - 1]) <= 0)
                ++pos;
            row[k] = pos;
        }
    });

    int64_t *offsets = alloc_i64(T * W);
    if (!offsets) {
        free_all(work, pivots, bounds);
        return err_report(909);
    }
    // The scatter of sort_bucket_offsets, its copies split among the
    // threads: each chunk to the work array, then each bucket's parts to
    // the places the offsets give.
    {
        int64_t pos = 0;
        for (int64_t b = 0; b < T; ++b) {
            for (int64_t t = 0; t < T; ++t) {
                offsets[b * W + t] = pos;
                pos += bounds[t * W + b + 1] - bounds[t * W + b];
            }
            offsets[b * W + T] = pos;
        }
    }
    region(T, [&](int64_t t) {
        const int64_t lo = bounds[t * W], hi = bounds[t * W + T];
        if (hi > lo)
            std::memcpy(static_cast<void *>(work + lo), keys + lo, static_cast<size_t>(hi - lo) * sizeof(E));
    });
    region(T, [&](int64_t b) {
        for (int64_t t = 0; t < T; ++t) {
            const int64_t from = bounds[t * W + b], to = bounds[t * W + b + 1];
            if (to > from)
                std::memcpy(static_cast<void *>(keys + offsets[b * W + t]), work + from,
                            static_cast<size_t>(to - from) * sizeof(E));
        }
    });

    // Region 3: thread b merges the T sorted parts of bucket b in place,
    // each later part through its scratch area work[b * chunk ...]; on
    // equal keys the earlier part's element stays in front.
    region(T, [&](int64_t b) {
        const int64_t *off = offsets + b * W;
        E *scratch = work + b * chunk;
        for (int64_t t = 1; t < T; ++t) {
            int64_t start = off[0], mid = off[t], end = off[t + 1];
            if (mid == start || end == mid)
                continue;
            int64_t len = end - mid;
            std::memcpy(static_cast<void *>(scratch), keys + mid, static_cast<size_t>(len) * sizeof(E));
            int64_t p = mid - 1, s = len - 1, d = end - 1;
            while (s >= 0) {
                if (p >= start && cmp(keys[p], scratch[s]) > 0)
                    keys[d--] = keys[p--];
                else
                    keys[d--] = scratch[s--];
            }
        }
    });

    free_all(offsets, bounds, pivots, work);
    return 0;
}

// The dataset sort through a word array of NW words: -1 when the array
// cannot be had, else as sort_dataset_parallel.
template <int NW>
int dataset_words(const sort_keyset &ks, int64_t first, int64_t last)
{
    const int64_t n = last - first + 1;
    auto *e = alloc_elems<sort_elem<NW>>(n);
    if (!e)
        return -1;
    mem_large_pages(e, static_cast<size_t>(n) * sizeof(sort_elem<NW>));
    // The words are read by as many threads as the sort itself will use.
    int64_t chunk;
    int32_t threads;
    sort_pass_plan(n, true, &chunk, &threads);
    bool stopped;
    if (uint32_t *order = n <= UINT32_MAX ? static_cast<uint32_t *>(mem_alloc(static_cast<size_t>(n) * 4)) : nullptr) {
        mem_large_pages(order, static_cast<size_t>(n) * 4);
        // The shuffle made on compact offsets, then the words read once in
        // the shuffled order: the same array as shuffling the words.
        stopped = sort_shuffle_order(0, n - 1, order);
        if (!stopped)
            sort_words_gather<NW>(ks, first, order, e, n, chunk, threads);
        mem_free(order);
    } else {
        struct fill_job {
            const sort_keyset *ks;
            sort_elem<NW> *e;
            int64_t first;
        } job{&ks, e, first};
        par_for_chunks(n, chunk, threads,
                       [](int64_t lo, int64_t hi, int32_t, void *data) {
                           auto *jb = static_cast<fill_job *>(data);
                           for (int64_t j = lo; j < hi; ++j) {
                               sort_words_fill(*jb->ks, jb->first + j, jb->e[j].w);
                               jb->e[j].obs = jb->first + j;
                           }
                       },
                       &job);
        stopped = sort_shuffle_ahead(
            0, n - 1, n,
            [e](int64_t a, int64_t b) {
                sort_elem<NW> t = e[a];
                e[a] = e[b];
                e[b] = t;
            },
            [e](int64_t a) { __builtin_prefetch(e + a, 1); });
    }
    auto cmp = [](const sort_elem<NW> &a, const sort_elem<NW> &b) { return sort_elem_cmp(a, b); };
    int rc = stopped ? 1 : sample_sort(e, n, cmp);
    if (rc == 0) {
        int64_t *p = reinterpret_cast<int64_t *>(e);
        for (int64_t j = 0; j < n; ++j) {
            int64_t o = e[j].obs;
            p[j] = o;
        }
        sort_apply_perm(dsa_sys.cur, p, first, last, true);
    }
    mem_free(e);
    return rc;
}

// The index sort through a word array of NW words: the observations held
// in positions from..to of the index variable, each beside its key words
// (read in the order the positions hold), shuffled by nswaps swaps of the
// sort generator as the positions themselves would be, sorted by the words
// (the same comparisons as the records') and written back. -1 when the
// array cannot be had.
template <int NW>
int index_words(const sort_keyset &ks, int index_var, int64_t from, int64_t to, int64_t nswaps)
{
    const int64_t n = to - from + 1;
    auto *e = alloc_elems<sort_elem<NW>>(n);
    if (!e)
        return -1;
    dsa_store *s = dsa_sys.cur;
    int64_t chunk;
    int32_t threads;
    sort_pass_plan(n, true, &chunk, &threads);
    struct fill_job {
        const sort_keyset *ks;
        sort_elem<NW> *e;
        const dsa_store *s;
        int index_var;
        int64_t from;
    } job{&ks, e, s, index_var, from};
    par_for_chunks(n, chunk, threads,
                   [](int64_t lo, int64_t hi, int32_t, void *data) {
                       auto *jb = static_cast<fill_job *>(data);
                       for (int64_t j = lo; j < hi; ++j) {
                           const int64_t o =
                               dsa_get_double_as_int(jb->s, jb->index_var, static_cast<uint64_t>(jb->from + j));
                           jb->e[j].obs = o;
                           sort_words_fill(*jb->ks, o, jb->e[j].w);
                       }
                   },
                   &job);
    const bool stopped = nswaps > 0 && sort_shuffle(from, to, nswaps, [e, from](int64_t a, int64_t b) {
        sort_elem<NW> t = e[a - from];
        e[a - from] = e[b - from];
        e[b - from] = t;
    });
    auto cmp = [](const sort_elem<NW> &a, const sort_elem<NW> &b) { return sort_elem_cmp(a, b); };
    int rc = stopped ? 1 : sample_sort(e, n, cmp);
    if (rc == 0)
        for (int64_t j = 0; j < n; ++j)
            dsa_put_int_as_double(s, index_var, static_cast<uint64_t>(from + j), e[j].obs);
    mem_free(e);
    return rc;
}

int index_words_dispatch(const sort_keyset &ks, int index_var, int64_t from, int64_t to, int nw, int64_t nswaps)
{
    switch (nw) {
    case 1: return index_words<1>(ks, index_var, from, to, nswaps);
    case 2: return index_words<2>(ks, index_var, from, to, nswaps);
    case 3: return index_words<3>(ks, index_var, from, to, nswaps);
    case 4: return index_words<4>(ks, index_var, from, to, nswaps);
    default: return -1;
    }
}

int dataset_words_dispatch(const sort_keyset &ks, int64_t first, int64_t last, int nw)
{
    switch (nw) {
    case 1: return dataset_words<1>(ks, first, last);
    case 2: return dataset_words<2>(ks, first, last);
    case 3: return dataset_words<3>(ks, first, last);
    case 4: return dataset_words<4>(ks, first, last);
    case 5: return dataset_words<5>(ks, first, last);
    case 6: return dataset_words<6>(ks, first, last);
    case 7: return dataset_words<7>(ks, first, last);
    case 8: return dataset_words<8>(ks, first, last);
    default: return -1;
    }
}

}  // namespace

void sort_quicksort_index(syntax_ctx *ctx, int64_t *keys, int64_t lo, int64_t hi, int mode, int count,
                          const int32_t *vars, int thread)
{
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    auto cmp = [&ks](int64_t a, int64_t b) { return sort_keyset_cmp(ks, a, b); };
    quicksort_elems(keys, lo, hi, cmp, thread);
}

int64_t sort_pick_pivots(const int64_t *samples, int64_t *out, int64_t T, int64_t offset, int64_t q)
{
    return pick_pivots(samples, out, T, offset, q);
}

void sort_bucket_offsets(int64_t *keys, int64_t *work, const int64_t *boundaries, int64_t *offsets, int64_t n,
                         int64_t T, int64_t pivots)
{
    (void)pivots;
    bucket_scatter(keys, work, boundaries, offsets, n, T);
}

int sort_sample_parallel(syntax_ctx *ctx, int64_t *keys, int64_t n, int mode, int count, const int32_t *vars)
{
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    auto cmp = [&ks](int64_t a, int64_t b) { return sort_keyset_cmp(ks, a, b); };
    return sample_sort(keys, n, cmp);
}

int sort_dataset_parallel(int64_t first, int64_t last)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t n = last - first + 1;
    {
        // Keys that can be read as words are sorted as words: the same
        // comparisons, hence the same order, over contiguous memory.
        sort_keyset ks;
        sort_keyset_load(&ks, syntax_global.varlist, syntax_global.var_count);
        if (int nw = sort_words_count(ks)) {
            int rc = dataset_words_dispatch(ks, first, last, nw);
            if (rc >= 0)
                return rc;
        }
    }
    int64_t *keys = alloc_i64(n);
    if (!keys)
        return err_report(909);
    for (int64_t j = 0; j < n; ++j)
        keys[j] = first + j;
    bool stopped = sort_shuffle(0, n - 1, n, [keys](int64_t a, int64_t b) {
        int64_t t = keys[a];
        keys[a] = keys[b];
        keys[b] = t;
    });
    int rc = stopped ? 1 : sort_sample_parallel(&syntax_global, keys, n, SORT_MODE_SYNTAX, 0, nullptr);
    if (rc == 0)
        sort_apply_perm(s, keys, first, last, true);
    mem_free(keys);
    return rc;
}

int sort_index_words(syntax_ctx *ctx, int index_var, int64_t from, int64_t to, int mode, int count,
                     const int32_t *vars, int64_t nswaps)
{
    if (to - from + 1 < 2)
        return -1;
    // Over contiguous memory rather than through the records.
    sort_keyset ks;
    load_mode_keys(&ks, ctx, mode, count, vars);
    const int nw = sort_words_count(ks);
    return nw ? index_words_dispatch(ks, index_var, from, to, nw, nswaps) : -1;
}

int sort_index_parallel(syntax_ctx *ctx, int index_var, int64_t from, int64_t to, int mode, int count,
                        const int32_t *vars)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t n = to - from + 1;
    if (n < 2)
        return 0;
    // Keys that can be read as words are sorted as words.
    int rc = sort_index_words(ctx, index_var, from, to, mode, count, vars, 0);
    if (rc >= 0)
        return rc;
    int64_t *keys = alloc_i64(n);
    if (!keys)
        return err_report(909);
    for (int64_t j = 0; j < n; ++j)
        keys[j] = dsa_get_double_as_int(s, index_var, static_cast<uint64_t>(from + j));
    rc = sort_sample_parallel(ctx, keys, n, mode, count, vars);
    if (rc == 0)
        for (int64_t j = 0; j < n; ++j)
            dsa_put_int_as_double(s, index_var, static_cast<uint64_t>(from + j), keys[j]);
    mem_free(keys);
    return rc;
}

// Moving data for the sort engine's fast paths: the pre-shuffle tracked on
// a compact array of positions, the keys gathered as words in the shuffled
// order, and records moved out of place into fresh segments. Each pass can
// be split among threads; the results do not depend on the thread count.
#pragma once
#include <atomic>
#include <cstdint>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/interp/core/parallel.h"

// Address of record r by segment arithmetic (the layout the observation
// index caches), without reading the index.
inline char *sort_rec_addr(const dsa_store *s, int64_t r)
{
    const uint64_t u = static_cast<uint64_t>(r), g = u / s->n_per_S;
    return s->seg[g] + (u - g * s->n_per_S) * s->width;
}

// The pre-shuffle: the n swaps drawn over [lo, hi]
// (n = hi - lo + 1) made on a compact array of offsets, so that order[j]
// ends as the offset from lo of the element that the swaps bring to
// position lo + j. The generator's draws and its state afterwards are those
// of the same shuffle made on the elements themselves. True when a Break
// stopped it.
template <class I>
bool sort_shuffle_order(int64_t lo, int64_t hi, I *order)
{
    const int64_t n = hi - lo + 1;
    for (int64_t j = 0; j < n; ++j)
        order[j] = static_cast<I>(j);
    I *base = order - lo;
    return sort_shuffle_ahead(
        lo, hi, n,
        [base](int64_t a, int64_t b) {
            I t = base[a];
            base[a] = base[b];
            base[b] = t;
        },
        [base](int64_t a) { __builtin_prefetch(base + a, 1); });
}

// Keeps the batch loads of the gathers from being left out.
extern std::atomic<unsigned> sort_gather_sink;

// Fills e[j] with the words and the number of observation first + order[j]
// for j = 0..n-1, in pieces of chunk items on threads threads.
template <int NW, class I>
void sort_words_gather(const sort_keyset &ks, int64_t first, const I *order, sort_elem<NW> *e, int64_t n,
                       int64_t chunk, int32_t threads)
{
    struct job {
        const sort_keyset *ks;
        int64_t first;
        const I *order;
        sort_elem<NW> *e;
        int64_t n;
    } jb{&ks, first, order, e, n};
    par_for_chunks(n, chunk, threads,
                   [](int64_t lo, int64_t hi, int32_t, void *data) {
                       const job &j = *static_cast<const job *>(data);
                       const dsa_store *s = j.ks->s;
                       // In batches: first one short load from every record
                       // of the batch, independent of each other so that
                       // their misses overlap, then the words.
                       constexpr int64_t BATCH = 32;
                       const char *rec[BATCH];
                       unsigned char touched = 0;
                       for (int64_t k0 = lo; k0 < hi; k0 += BATCH) {
                           const int64_t m = hi - k0 < BATCH ? hi - k0 : BATCH;
                           for (int64_t i = 0; i < m; ++i) {
                               rec[i] = sort_rec_addr(s, j.first + static_cast<int64_t>(j.order[k0 + i]));
                               touched ^= static_cast<unsigned char>(*rec[i]);
                           }
                           for (int64_t i = 0; i < m; ++i) {
                               sort_words_fill_rec(*j.ks, rec[i], j.e[k0 + i].w);
                               j.e[k0 + i].obs = j.first + static_cast<int64_t>(j.order[k0 + i]);
                           }
                       }
                       sort_gather_sink.fetch_xor(touched, std::memory_order_relaxed);
                   },
                   &jb);
}

// Moves records so that observation first + j receives the record that
// p[j] names (j = 0..last-first), gathering them into fresh segments that
// replace the old ones; records outside the range keep their places and
// the observation index stays valid. The gather runs in pieces of chunk
// records on threads threads. Returns -1, with nothing changed, when the
// memory for the fresh segments cannot be had (the memory limit, or a
// refused allocation); 0 when the records were moved.
int sort_move_records(dsa_store *s, const int64_t *p, int64_t first, int64_t last, int64_t chunk, int32_t threads);

// The threads and piece size for a pass over n items: the parallel plan of
// the sort (par_partition with the sort's minimum) when parallel is true,
// else one piece on one thread.
void sort_pass_plan(int64_t n, bool parallel, int64_t *chunk, int32_t *threads);

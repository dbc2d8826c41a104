// Chunks of observations whose size is set by the data alone, each taken
// by the next free thread. A loop that sums each chunk into its own
// partial and combines the partials in chunk order gets the same result,
// bit for bit, with any processors setting (one included); and since a
// thread that finishes early takes another chunk, a thread slowed by other
// work on its processor holds up only the chunk it has.
#pragma once
#if KORVA_PARALLEL
#include <omp.h>
#endif

#include <algorithm>
#include <cstdint>

#include "kernel/interp/core/parallel.h"

// The observations of a chunk: at least min_obs, more so that there are
// at most 256 chunks and their partials (bytes_each a chunk) take at most
// budget bytes (64 MB unless given).
inline int64_t kbi_chunk_size(int64_t N, int64_t min_obs, int64_t bytes_each, int64_t budget_bytes = int64_t{64} << 20)
{
    const int64_t budget = std::max<int64_t>(1, budget_bytes / std::max<int64_t>(bytes_each, 1));
    const int64_t most = std::min<int64_t>(256, budget);
    return std::max<int64_t>(std::max<int64_t>(min_obs, 1), (N + most - 1) / most);
}

inline int64_t kbi_chunk_count(int64_t N, int64_t chunk) { return N > 0 ? (N + chunk - 1) / chunk : 0; }

// The threads a chunk loop over N observations may use: as many as the
// processors setting gives a loop of min_chunk, at most one a chunk.
inline int32_t kbi_chunk_threads(int64_t N, int64_t chunk, int64_t min_chunk)
{
    const int64_t chunks = kbi_chunk_count(N, chunk);
    if (par_processors() <= 1 || chunks <= 1) return 1;
    bool parallel = false;
    int64_t c = N;
    par_partition_long(N, min_chunk, &c, &parallel);
    if (!parallel) return 1;
    return static_cast<int32_t>(std::min<int64_t>(par.threads, chunks));
}

// Runs f(lo, hi, index, thread) over the chunks of [0, N) of chunk
// observations each on up to threads threads (thread numbers 0 ..
// threads - 1; thread 0 is the calling one, the only one that may pump
// the window layer). Per-thread work areas are indexed by thread, results
// by chunk index.
template <class F>
void kbi_run_chunks(int64_t N, int64_t chunk, int32_t threads, F &&f)
{
    const int64_t chunks = kbi_chunk_count(N, chunk);
    const auto one = [&](int64_t k, int32_t thread) {
        const int64_t lo = k * chunk;
        f(lo, std::min(N, lo + chunk), k, thread);
    };
#if KORVA_PARALLEL
    if (threads > 1 && chunks > 1) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (int64_t k = 0; k < chunks; ++k) one(k, static_cast<int32_t>(omp_get_thread_num()));
        omp_set_num_threads(par_processors());
        return;
    }
#endif
    (void)threads;
    for (int64_t k = 0; k < chunks; ++k) one(k, 0);
}

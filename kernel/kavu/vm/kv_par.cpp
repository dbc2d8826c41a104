// The parallel plan of Kavu's elementwise operators: see the header.
#include "kernel/kavu/vm/kv_par.h"

#include <algorithm>
#if KORVA_PARALLEL
#include <omp.h>
#endif

#include "kernel/interp/core/parallel.h"

void kv_par_elements_split(int64_t n, int64_t min_chunk, void (*body)(int64_t, int64_t, int32_t, void *),
                           void *data)
{
    if (par_processors() <= 1 || n < 2 * KV_PAR_PIECE_MIN) {
        body(0, n, 0, data);
        return;
    }
    int64_t chunk = n;
    bool parallel = false;
    par_partition_long(n, min_chunk, &chunk, &parallel);
    if (!parallel) {
        body(0, n, 0, data);
        return;
    }
    // As many pieces as the threads can take KV_PAR_PIECES_PER_THREAD each,
    // but none of fewer than KV_PAR_PIECE_MIN elements.
    const int64_t threads = par.threads;
    // With n = 100000 and 4 threads, want is min(32, 12) = 12, piece rounds up to 8334 and pieces
    // is 12, the last holding 8326 elements.
    const int64_t want = std::max<int64_t>(1, std::min(threads * KV_PAR_PIECES_PER_THREAD, n / KV_PAR_PIECE_MIN));
    const int64_t piece = (n + want - 1) / want, pieces = (n + piece - 1) / piece;
    // Capped by the piece count, so no thread is started without a piece to take.
    const int32_t team = static_cast<int32_t>(std::min(threads, pieces));
#if KORVA_PARALLEL
    if (team > 1) {
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
        // Pieces run concurrently and in no fixed order, so body must not depend on another
        // piece's results; k is unique to each piece.
        for (int64_t k = 0; k < pieces; ++k) {
            const int64_t lo = k * piece;
            body(lo, std::min(n, lo + piece), static_cast<int32_t>(k), data);
        }
        omp_set_num_threads(par_processors());
        return;
    }
#endif
    (void)team;
    // Reached with a team of one or without OpenMP: the same pieces, with the same numbers, run in
    // order on the calling thread.
    for (int64_t k = 0; k < pieces; ++k) {
        const int64_t lo = k * piece;
        body(lo, std::min(n, lo + piece), static_cast<int32_t>(k), data);
    }
}

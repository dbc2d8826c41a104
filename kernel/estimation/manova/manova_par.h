// Row loops of the manova products on the kernel's parallel workers. The
// partitioner decides from the row count, the loop's threshold and the
// processors setting; each thread computes whole rows of the result with
// the same sums in the same order as the serial loop, so the results are
// the same with any number of threads.
#pragma once
#include <algorithm>
#include <cstdint>

#include "kernel/interp/core/parallel.h"

// Runs fn(lo, hi, slot) over rows [0, n). slot numbers the thread's work
// state, 0 .. manova_par_slots - 1, and slot 0 runs on the interpreter's
// thread (the one that may poll for Break). With tri the rows of a lower
// triangle are balanced: of 2T pieces thread t takes piece t from the top
// and piece 2T - 1 - t from the bottom. Returns the number of slots used.
template <class F>
int32_t manova_par_rows(int32_t n, int64_t minimum, bool tri, F &&fn)
{
    int32_t threads = 1, chunk = n;
    if (n > 0 && par_processors() > 1) {
        bool parallel = false;
        par_partition32(n, (int32_t)minimum, &chunk, &parallel);
        if (parallel && par.threads > 1) threads = par.threads;
    }
    if (threads <= 1) {
        if (n > 0) fn(0, n, 0);
        return 1;
    }
    using FN = std::remove_reference_t<F>;
    struct job {
        FN *fn;
        int32_t n, chunk;
        int32_t pieces;
        bool tri;
    };
    job j{&fn, n, chunk, 0, tri};
    if (tri) {
        j.chunk = (n + 2 * threads - 1) / (2 * threads);
        j.pieces = 2 * threads;
    } else {
        j.pieces = (n + chunk - 1) / chunk;
    }
    auto body = [](int64_t lo, int64_t hi, int32_t piece, void *data) {
        job &b = *static_cast<job *>(data);
        if (!b.tri) {
            (*b.fn)((int32_t)lo, (int32_t)hi, piece);
            return;
        }
        const int32_t t = piece, q = b.pieces - 1 - t;
        for (int32_t part : {t, q}) {
            const int32_t a = part * b.chunk, e = std::min(b.n, (part + 1) * b.chunk);
            if (a < e) (*b.fn)(a, e, t);
        }
    };
    if (tri) par_for_chunks(threads, 1, threads, body, &j);
    else par_for_chunks(n, chunk, threads, body, &j);
    return tri ? threads : j.pieces;
}

// The number of work slots a loop of n rows may use (the most it can get).
inline int32_t manova_par_slots() { return std::max<int32_t>(1, par_processors()); }

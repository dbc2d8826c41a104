#include "kernel/interp/core/parallel.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <exception>


#if KORVA_PARALLEL
#include <omp.h>
#endif

par_state par;

// Editions without parallel loops plan every loop with one thread.
int32_t par_processors()
{
#if KORVA_PARALLEL
    return par.processors < 1 ? 1 : par.processors;
#else
    return 1;
#endif
}
bool par_adaptive() { return par_processors() > 2; }

void par_set_processors(int32_t n) { par.processors = n < 1 ? 1 : n; }

int32_t par_machine_processors()
{
#if KORVA_PARALLEL
    return omp_get_num_procs();
#else
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int32_t)n : 1;
#endif
}

int32_t par_processors_max()
{
#if KORVA_PARALLEL
    return par_machine_processors();
#else
    return 1;  // every loop runs on one thread
#endif
}

namespace {

// Divisions in double precision, rounded up, then truncated to integers.
int64_t ceil_div(double a, double b) { return (int64_t)std::ceil(a / b); }

template <typename T>
void one_chunk_rule(T n, T min_chunk, T *chunk_out, bool *parallel_out)
{
    int64_t p = par_processors();
    int64_t t = p;
    if (par_adaptive()) {
        // A minimum of 0 or less sets no bound on the thread count (the
        // division would not give a number).
        int64_t a = p;
        if (min_chunk > 0) a = (int64_t)std::ceil((double)n / (double)min_chunk - 1.0);
        if (a <= 0) a = 1;
        int64_t b = (int64_t)std::ceil(std::sqrt((double)n)) - 1;
        if (b <= 0) b = 1;
        // The adaptive step leaves b in the chunk when the answer is serial.
        if (chunk_out) *chunk_out = (T)b;
        t = p < a ? p : a;
        if (b < t) t = b;
    }
    par.threads = (int32_t)t;
    if (t <= 1) {
        if (parallel_out) *parallel_out = false;
        return;
    }
    int64_t chunk = ceil_div((double)n, (double)t);
    if (chunk_out) *chunk_out = (T)chunk;
    if (parallel_out) *parallel_out = chunk > (int64_t)min_chunk && chunk > t;
}

template <typename T>
void two_chunk_rule(T n, T min_chunk, T *chunk_out, bool *parallel_out)
{
    int64_t p = par_processors();
    auto fits = [&](int64_t t, int64_t *chunk) {
        int64_t c = 2 * t;
        *chunk = ceil_div((double)n, (double)c);
        // The last of the 2t chunks must not be empty.
        return *chunk > (int64_t)min_chunk && *chunk > 1 && *chunk * (c - 1) < (int64_t)n;
    };
    int64_t chunk = 0;
    if (!par_adaptive()) {
        if (fits(p, &chunk)) {
            par.threads = (int32_t)p;
            *chunk_out = (T)chunk;
            *parallel_out = true;
            return;
        }
    } else {
        for (int64_t t = p; t >= 2; --t) {
            if (fits(t, &chunk)) {
                par.threads = (int32_t)t;
                *chunk_out = (T)chunk;
                *parallel_out = true;
                return;
            }
        }
    }
    par.threads = 1;
    *chunk_out = 1;
    *parallel_out = false;
}

}  // namespace

void par_partition(int64_t n, int64_t min_chunk, int64_t *chunk_out, bool *parallel_out)
{
    one_chunk_rule<int64_t>(n, min_chunk, chunk_out, parallel_out);
}

void par_partition_long(int64_t n, int64_t min_chunk, int64_t *chunk_out, bool *parallel_out)
{
    one_chunk_rule<int64_t>(n, min_chunk, chunk_out, parallel_out);
}

void par_partition32(int32_t n, int32_t min_chunk, int32_t *chunk_out, bool *parallel_out)
{
    one_chunk_rule<int32_t>(n, min_chunk, chunk_out, parallel_out);
}

void par_partition_long_min(int64_t n, int64_t min_chunk, int64_t *chunk_out, bool *parallel_out)
{
    two_chunk_rule<int64_t>(n, min_chunk, chunk_out, parallel_out);
}

void par_partition_min(int32_t n, int32_t min_chunk, int32_t *chunk_out, bool *parallel_out)
{
    two_chunk_rule<int32_t>(n, min_chunk, chunk_out, parallel_out);
}

void par_for_chunks(int64_t n, int64_t chunk, int32_t threads, void (*body)(int64_t, int64_t, int32_t, void *),
                    void *data)
{
    if (n <= 0) return;
    if (chunk <= 0) chunk = n;
    int64_t pieces = (n + chunk - 1) / chunk;
#if KORVA_PARALLEL
    if (threads > 1 && pieces > 1) {
        // An exception may not leave a thread of the team (the program
        // would end): the first one a piece throws is kept, the pieces not
        // yet begun are passed over, and it is thrown again here on the
        // calling thread, as the serial loop would have thrown it.
        std::exception_ptr thrown;
        std::atomic<bool> failed{false};
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int64_t k = 0; k < pieces; ++k) {
            if (failed.load(std::memory_order_relaxed))
                continue;
            int64_t lo = k * chunk, hi = lo + chunk < n ? lo + chunk : n;
            try {
                body(lo, hi, (int32_t)k, data);
            } catch (...) {
#pragma omp critical(par_for_chunks_thrown)
                if (!thrown)
                    thrown = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
        omp_set_num_threads(par_processors());
        if (thrown)
            std::rethrow_exception(thrown);
        return;
    }
#endif
    (void)threads;
    for (int64_t k = 0; k < pieces; ++k) {
        int64_t lo = k * chunk, hi = lo + chunk < n ? lo + chunk : n;
        body(lo, hi, (int32_t)k, data);
    }
}

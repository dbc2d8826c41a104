// The parallel sample sort: an array of observation numbers sorted by the
// values those observations hold. Each of T threads sorts a contiguous
// chunk; regularly spaced samples of the sorted chunks give T - 1 pivots;
// every chunk is cut at the pivots, the pieces are gathered bucket by
// bucket, and each thread merges the pieces of one bucket. Small problems,
// and processors 1, take the serial quicksort of the same array.
#pragma once
#include <cstdint>

struct syntax_ctx;

// Comparison modes: one variable (vars[0]), the variables vars[0..count-1],
// or the key list of the syntax context.
enum : int {
    SORT_MODE_ONE_VAR = 0,
    SORT_MODE_VARS = 1,
    SORT_MODE_SYNTAX = 2,
};

// Sorts keys[0..n-1]; 0, 1 (Break) or 909.
int sort_sample_parallel(syntax_ctx *ctx, int64_t *keys, int64_t n, int mode, int count, const int32_t *vars);
// Sorts observations first..last of the current dataset on the key list of
// the global syntax context; the records move only after a successful
// sort. 0, 1 (Break) or 909.
int sort_dataset_parallel(int64_t first, int64_t last);
// Sorts the values (observation numbers) of the double index variable at
// positions from..to and writes them back; the variable is unchanged on
// failure. 0, 1 (Break) or 909.
int sort_index_parallel(syntax_ctx *ctx, int index_var, int64_t from, int64_t to, int mode, int count,
                        const int32_t *vars);
// The same through an array of the keys read as order-preserving words,
// after nswaps swaps of the sort generator (as sort_shuffle would make
// them on the positions; 0 for none): 0, 1 (Break) or 909, and -1 (nothing
// done) when the keys cannot be read as words or the array cannot be had.
int sort_index_words(syntax_ctx *ctx, int index_var, int64_t from, int64_t to, int mode, int count,
                     const int32_t *vars, int64_t nswaps);
// Compares observations a and b under the mode.
int sort_cmp_parallel(syntax_ctx *ctx, int64_t a, int64_t b, int mode, int count, const int32_t *vars);
// The serial quicksort scheme over keys[lo..hi]; only thread 0 polls the
// window system; every thread stops when a Break is pending.
void sort_quicksort_index(syntax_ctx *ctx, int64_t *keys, int64_t lo, int64_t hi, int mode, int count,
                          const int32_t *vars, int thread);
// Copies samples[k * T + offset] for k = 1, 2, ... while the position is
// below q; returns the number copied.
int64_t sort_pick_pivots(const int64_t *samples, int64_t *out, int64_t T, int64_t offset, int64_t q);
// The serial scatter: the T sorted chunks of keys go to work, then bucket
// by bucket back to keys; offsets (T rows of T + 1) record where each
// thread's part of each bucket starts and where the bucket ends.
// boundaries: T rows of T + 1 (chunk start, part starts, chunk end).
void sort_bucket_offsets(int64_t *keys, int64_t *work, const int64_t *boundaries, int64_t *offsets, int64_t n,
                         int64_t T, int64_t pivots);

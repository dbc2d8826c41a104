// Parallel work partitioning: a loop over n items asks whether to run in
// parallel, with how many threads and in chunks of what size. Small
// problems stay serial: the loop names its minimum chunk size, and the
// answer is "parallel" only when each chunk would exceed it and the thread
// count. Every call also sets the thread count in effect, which the caller
// reads right after its call and passes to its parallel region.
//
// The plan depends only on n, the minimum and the processors setting, and
// each thread works on items [t*chunk, min(n, (t+1)*chunk)), so results do
// not depend on how the threads are scheduled.
#pragma once
#include <cstdint>

struct par_state {
    int32_t processors = 1;  // the processors setting, as set (par_set_processors clamps it)
    int32_t threads = 1;  // threads in effect, written by every partitioning call
};
extern par_state par;

// The processors setting (the most threads a loop may use) and the
// adaptive flag, which is set exactly when processors is above 2.
int32_t par_processors();
bool par_adaptive();
// Sets the processors setting (at least 1) and, with it, the adaptive flag.
void par_set_processors(int32_t n);
// The machine's processors: the count the parallel runtime reports in a
// build with parallel loops, else the system's count of processors online
// (c(processors_mach)).
int32_t par_machine_processors();
// The largest processors setting: the machine's processors in a build with
// parallel loops, else 1. set processors, the start-up switch -p and
// c(processors_max) all take it.
int32_t par_processors_max();

// One chunk per thread.
void par_partition(int64_t n, int64_t min_chunk, int64_t *chunk_out, bool *parallel_out);
void par_partition_long(int64_t n, int64_t min_chunk, int64_t *chunk_out, bool *parallel_out);
void par_partition32(int32_t n, int32_t min_chunk, int32_t *chunk_out, bool *parallel_out);
// Two chunks per thread.
void par_partition_long_min(int64_t n, int64_t min_chunk, int64_t *chunk_out, bool *parallel_out);
void par_partition_min(int32_t n, int32_t min_chunk, int32_t *chunk_out, bool *parallel_out);

// Runs body over items [0, n) in pieces of chunk items: piece k covers
// [k*chunk, min(n, (k+1)*chunk)) and is handed its number k, so a caller
// that keeps per-piece results and combines them in piece order gets the
// same answer with any number of threads. With threads above 1 (and a
// build with parallel loops) the pieces run on that many OpenMP threads;
// the OpenMP thread count is then set back to the processors setting.
// What a piece throws (a refused allocation) is thrown on the calling
// thread after the team ends, as in the serial loop; the pieces not yet
// begun are then passed over.
void par_for_chunks(int64_t n, int64_t chunk, int32_t threads,
                    void (*body)(int64_t lo, int64_t hi, int32_t piece, void *data), void *data);

// The named minimum problem sizes of the parallel loops (par_thresholds).
#include "kernel/interp/core/settings_parallel.h"

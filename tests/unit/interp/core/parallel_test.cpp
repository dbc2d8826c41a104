/*
 * Checks how the kernel splits a loop into chunks for threads, and that a chunked sum does not
 * depend on the thread count. The partition tests set the processor count in the shared par state,
 * call a partition routine, then read the chunk and parallel flag from its outputs and the thread
 * count from par.threads. The same rows go through the wide and 32-bit variants, which must agree.
 * Because par is shared, the count is changed inside a scope object that puts the old one back.
 */
#include "kernel/interp/core/parallel.h"

#include <gtest/gtest.h>

#include <vector>


namespace {

struct processors_scope {
    // Read before the constructor body runs, so it holds the count from before the change; nested
    // scopes therefore unwind correctly in reverse order.
    int32_t saved = par.processors;
    explicit processors_scope(int32_t n) { par_set_processors(n); }
    ~processors_scope() { par.processors = saved; }
};

#if KORVA_PARALLEL
TEST(ParPartition, OneChunkPerThread)
{
    // The chunk is n divided by threads, rounded up: 50 over 4 gives 13, so the last chunk holds
    // only 11, and 40 over 3 gives 14. A chunk of -1 marks a serial row, whose chunk is not
    // compared.
    struct { int32_t procs; int64_t n, min; bool parallel; int32_t threads; int64_t chunk; } rows[] = {
        {4, 1000000, 1000, true, 4, 250000},
        {4, 50, 10, true, 4, 13},
        {4, 40, 10, true, 3, 14},
        {4, 20, 10, false, 1, -1},   // a = 1: serial
        {2, 10, 0, true, 2, 5},      // not adaptive
        {1, 1000, 100, false, 1, -1},
        {4, 0, 10, false, 1, -1},
        {4, 5, 10, false, 1, -1},
        {8, 100, 0, true, 8, 13},    // no minimum: bounded by sqrt(n) - 1 = 9 and processors
    };
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << r.procs << " " << r.n << " " << r.min);
        processors_scope ps(r.procs);
        int64_t chunk = -1;
        bool parallel = true;
        par_partition(r.n, r.min, &chunk, &parallel);
        EXPECT_EQ(parallel, r.parallel);
        EXPECT_EQ(par.threads, r.threads);
        if (r.chunk >= 0) EXPECT_EQ(chunk, r.chunk);

        int64_t c2 = -1;
        // Starts as the opposite of the expected answer, so a routine that never sets the flag
        // fails.
        bool p2 = !r.parallel;
        par_partition_long(r.n, r.min, &c2, &p2);
        EXPECT_EQ(p2, r.parallel);
        if (r.n < INT32_MAX) {
            int32_t c3 = -1;
            bool p3 = !r.parallel;
            par_partition32((int32_t)r.n, (int32_t)r.min, &c3, &p3);
            EXPECT_EQ(p3, r.parallel);
            if (r.chunk >= 0) EXPECT_EQ(c3, r.chunk);
        }
    }
}

TEST(ParPartition, SerialAnswerLeavesAdaptiveChunk)
{
    processors_scope ps(4);
    int64_t chunk = -7;
    bool parallel = true;
    par_partition(20, 10, &chunk, &parallel);  // b = ceil(sqrt(20)) - 1 = 4
    EXPECT_FALSE(parallel);
    EXPECT_EQ(chunk, 4);
    // Destroyed before ps, so the count goes back to 4 first and then to the value found at the
    // start.
    processors_scope one(1);
    chunk = -7;
    par_partition(20, 10, &chunk, &parallel);  // not adaptive: untouched
    EXPECT_EQ(chunk, -7);
}

TEST(ParPartition, TwoChunksPerThread)
{
    // The chunk is n over twice the threads. For 1000 with minimum 200, 4 threads would give 125
    // and 3 about 167, both under 200; 2 give 250. Serial rows must report chunk 1, so here the
    // chunk is compared in each row.
    struct { int32_t procs; int64_t n, min; bool parallel; int32_t threads; int64_t chunk; } rows[] = {
        {1, 1000, 100, true, 1, 500},   // one thread, two chunks
        {1, 150, 100, false, 1, 1},
        {4, 1000, 100, true, 4, 125},   // 8 chunks of 125
        {4, 1000, 200, true, 2, 250},   // 4 and 3 threads give chunks too small
        {4, 100, 100, false, 1, 1},
        {2, 3, 0, false, 1, 1},         // chunk 1 is refused
        {4, 0, 0, false, 1, 1},
    };
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << r.procs << " " << r.n << " " << r.min);
        processors_scope ps(r.procs);
        int64_t chunk = -1;
        bool parallel = !r.parallel;
        par_partition_long_min(r.n, r.min, &chunk, &parallel);
        EXPECT_EQ(parallel, r.parallel);
        EXPECT_EQ(par.threads, r.threads);
        EXPECT_EQ(chunk, r.chunk);
        int32_t c32 = -1;
        bool p32 = !r.parallel;
        par_partition_min((int32_t)r.n, (int32_t)r.min, &c32, &p32);
        EXPECT_EQ(p32, r.parallel);
        EXPECT_EQ(c32, r.chunk);
    }
}
#endif

// Per-piece partial sums combined in piece order give the same bits with
// any thread count.
void sum_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    // A piece writes only its own slot, so no lock is needed, but the vector must already have a
    // slot for each piece.
    auto *parts = static_cast<std::vector<double> *>(data);
    double s = 0;
    for (int64_t i = lo; i < hi; ++i) s += 1.0 / (double)(i + 1);
    (*parts)[(size_t)piece] = s;
}

TEST(ParForChunks, ResultIndependentOfThreads)
{
    const int64_t n = 100003;
    double totals[2];
    int32_t thread_counts[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        const int64_t chunk = 1000;
        // Rounded up: 100003 in chunks of 1000 makes 101 pieces, the last with 3 terms.
        std::vector<double> parts((size_t)((n + chunk - 1) / chunk), 0.0);
        par_for_chunks(n, chunk, thread_counts[k], sum_piece, &parts);
        double t = 0;
        for (double v : parts) t += v;
        totals[k] = t;
    }
    // Exact comparison on purpose: floating-point sums depend on the order of addition, and the
    // fixed chunk keeps that order the same.
    EXPECT_EQ(totals[0], totals[1]);
    // The sum is about ln(100003) + 0.577 = 12.09, so two equal but empty or partial totals do not
    // pass.
    EXPECT_GT(totals[0], 12.0);
}

TEST(ParThresholds, StartUpValues)
{
    parallel_thresholds t;
    EXPECT_EQ(t.MIN_SORT, 100);
    EXPECT_EQ(t.MIN_SORT_HIGHTHREADS, 200);
    EXPECT_EQ(t.MIN_KAVUOP, 1000);
    EXPECT_EQ(t.MIN_CLOGIT, 1);
    EXPECT_EQ(t.MIN_CROSS_CUT, 250);
}

}  // namespace

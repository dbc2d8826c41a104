// The parallel row loop of the generalized SEM built-ins: every row is
// processed once whatever number of threads a region obtains, and a Break
// stops the slices and becomes error 1.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

struct processors_scope {
    int32_t saved = par_processors();
    ~processors_scope()
    {
        par_set_processors(saved);
        gsem_thread_cap = 0;
    }
};

struct rows_job {
    std::vector<int> hits;
};

int count_rows(void *p, int32_t thread, int64_t first, int64_t end)
{
    auto &j = *static_cast<rows_job *>(p);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        j.hits[static_cast<size_t>(t)] += 1;
    }
    return first == 0 ? 0 : 7;  // a status from every slice but the first
}

}  // namespace

TEST(GsemRows, EveryRowOnceWithFewerThreadsThanPlanned)
{
    processors_scope keep;
    const int64_t n = 100000;
    for (int32_t procs : {1, 4, 8})
        for (int32_t cap : {0, 2, 1}) {
            par_set_processors(procs);
            gsem_thread_cap = cap;
            rows_job job{std::vector<int>(n, 0)};
            const int rc = gsem_parallel_rows(n, count_rows, &job);
            for (int64_t t = 0; t < n; ++t) ASSERT_EQ(job.hits[static_cast<size_t>(t)], 1) << procs << " " << cap;
            // Serial: one slice starting at 0; parallel: the later slices report.
            EXPECT_EQ(rc, procs == 1 ? 0 : 7) << procs << " " << cap;
        }
}

TEST(GsemRows, BreakStopsTheSlicesAndGivesError1)
{
    processors_scope keep;
    par_set_processors(8);
    rows_job job{std::vector<int>(50000, 0)};
    kv_vm.error_word = 0;
    interp.break_flag = 1;
    gsem_parallel_rows(50000, count_rows, &job);
    const bool stopped = gsem_break_after();
    interp.break_flag = 0;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(kv_vm.error_word, 1);
    for (int h : job.hits) EXPECT_EQ(h, 0);
    kv_vm.error_word = 0;
    EXPECT_FALSE(gsem_break_after());
    EXPECT_EQ(gsem_parallel_rows(0, count_rows, &job), 0);
}

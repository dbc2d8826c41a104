// count through the dispatcher: the serial and the parallel loop give the
// same count for every range and thread count, an if condition that may not
// run on several threads keeps the loop serial, and a Break leaves r()
// empty without output.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/console.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

class Count : public ParallelDataset {
protected:
    void SetUp() override
    {
        ParallelDataset::SetUp();
        if (HasFatalFailure()) return;
        par_set_processors(1);
    }
    void TearDown() override
    {
        interp.break_flag = 0;
        ParallelDataset::TearDown();
    }
    double r_N()
    {
        if (ret_lookup("N") != RESULT_NUMERIC) return -1;
        return result_found_value();
    }
};

TEST_F(Count, SerialAndParallelLoopsCountAlike)
{
    ASSERT_EQ(test_run_line("set obs 1000"), 0);
    ASSERT_EQ(test_run_line("generate x = cond(mod(_n, 7) == 0, ., mod(_n * 13, 11) - 5)"), 0);
    par_thresholds.MIN_COUNT = 3;
    const char *lines[] = {"count", "count if x > 0", "count if x", "count in 17/901 if x < 2", "count in 999/1000"};
    for (const char *line : lines) {
        double serial = -1;
        for (int procs : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::string(line) + " at " + std::to_string(procs));
            par_set_processors(procs);
            ASSERT_EQ(test_run_line(line), 0);
            if (procs == 1) serial = r_N();
            EXPECT_EQ(r_N(), serial);
            if (procs > 1) EXPECT_EQ(par.threads, procs);
        }
    }
    // The reference counts: x > 0 holds for 4 of every 11 values, missing
    // counts as true in "if x".
    par_set_processors(8);
    ASSERT_EQ(test_run_line("count if x"), 0);
    int64_t want = 0;
    for (int64_t i = 1; i <= 1000; ++i) want += (i % 7 == 0 || (i * 13) % 11 - 5 != 0) ? 1 : 0;
    EXPECT_EQ(r_N(), static_cast<double>(want));
}

TEST_F(Count, AConditionThatMayNotRunOnThreadsStaysSerial)
{
    ASSERT_EQ(test_run_line("set obs 500"), 0);
    ASSERT_EQ(test_run_line("generate x = 1"), 0);
    par_thresholds.MIN_COUNT = 3;
    // A running sum depends on the observations before: 250 of them pass.
    for (int procs : {1, 8}) {
        par_set_processors(procs);
        ASSERT_EQ(test_run_line("count if sum(x) > 250"), 0);
        EXPECT_EQ(r_N(), 250.0);
    }
}

TEST_F(Count, BreakLeavesNoResultsAndPrintsNothing)
{
    ASSERT_EQ(test_run_line("set obs 5000"), 0);
    const uint32_t polltime = winpoll.polltime;
    const int32_t rate = winpoll.pollrate[0];
    for (int procs : {1, 4}) {
        SCOPED_TRACE(procs);
        par_set_processors(procs);
        ASSERT_EQ(test_run_line("count"), 0);
        EXPECT_EQ(r_N(), 5000.0);
        winpoll.polltime = 0;
        winpoll.pollrate[0] = 1;
        interp.breaks_enabled = 1;
        console_request_break();
        std::string shown;
        {
            err_capture cap;
            EXPECT_EQ(cmd_exec_builtin_string("count"), 1);
            shown = cap.text();
        }
        winpoll.polltime = polltime;
        winpoll.pollrate[0] = rate;
        interp.break_flag = 0;
        EXPECT_EQ(shown, "");
        EXPECT_EQ(ret_lookup("N"), RESULT_NONE);
    }
}

}  // namespace

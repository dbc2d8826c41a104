// summarize, detail when its index sort fails: the command ends with the
// sort's code (1 after Break, 909 when memory runs out) and leaves r() and
// the legacy result slots empty, rather than going on with the next row as
// if the failing row had been described.
#include <gtest/gtest.h>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/summary/summarize_detail.h"
#include "kernel/interp/core/interp_state.h"
#include "tests/unit/data/test_dataset.h"

namespace {

int g_code = 0;
int g_calls = 0;
int failing_sort(syntax_ctx *, int, int, int64_t, int64_t)
{
    ++g_calls;
    return g_code;
}

class DetailSort : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(6);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x", "%9.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "y", "%9.0g"), 0);
        for (int64_t i = 1; i <= 6; ++i) {
            dsa_put_double(s, 1, static_cast<uint64_t>(i), static_cast<double>(7 - i));
            dsa_put_double(s, 2, static_cast<uint64_t>(i), static_cast<double>(i * i));
        }
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
        interp.quiet_level = 5;
    }
    void TearDown() override
    {
        summ_detail.sort_index = sort_index_by_var;
        interp.quiet_level = 0;
        interp.break_flag = 0;
        dsa_destroy(s);
    }
};

TEST_F(DetailSort, AFailingSortEndsTheCommandWithItsCodeAndEmptyResults)
{
    // A first command leaves results that the failing one must not show.
    ASSERT_EQ(test_run_line("summarize x y, detail"), 0);
    ASSERT_EQ(ret_lookup("p50"), RESULT_NUMERIC);
    for (int code : {909, 1}) {
        g_code = code;
        g_calls = 0;
        summ_detail.sort_index = failing_sort;
        EXPECT_EQ(test_run_line("summarize x y, detail"), code);
        EXPECT_EQ(g_calls, 1) << "the command stops at the first row";
        EXPECT_EQ(ret_lookup("N"), RESULT_NONE);
        EXPECT_EQ(ret_lookup("p50"), RESULT_NONE);
        for (int slot : {1, 3, 10, 18}) EXPECT_GE(legacy_result(slot), 0x1p1023) << "slot " << slot;
        EXPECT_EQ(s->K, 2u) << "the index variable is dropped";
        interp.break_flag = 0;
    }
    summ_detail.sort_index = sort_index_by_var;
    EXPECT_EQ(test_run_line("summarize y, detail"), 0);
    EXPECT_EQ(ret_lookup("p50"), RESULT_NUMERIC);
    EXPECT_EQ(legacy_result(10), 12.5);   // the median of 1, 4, 9, 16, 25, 36
}

}  // namespace

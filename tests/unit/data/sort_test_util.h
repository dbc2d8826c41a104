// Shared set-up of the sort tests: a current store, the global syntax
// context ready for a key list, and the sort settings put back afterwards.
#pragma once
#include "tests/unit/data/dsa_test_util.h"

#include <string>
#include <vector>

#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

// Gives each sort test a known starting state and puts the global settings back afterwards. The
// members save the generator, processor count and parallel switch at construction, before SetUp()
// resets them to a fresh generator and a serial sort. A test adds variables, then observations,
// then calls sort(), which passes its keys through the global syntax context to sort_dataset().
// Tests that need threads must turn them on themselves.
class SortTest : public StoreTest {
protected:
    sortrng_state_t saved_rng = sortrng;
    int32_t saved_processors = par_processors();
    uint8_t saved_allowed = sort_parallel_allowed;
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        syntax_global.var_count = 0;
        interp.break_flag = 0;
        sortrng = sortrng_state_t{};
        par_set_processors(1);
        sort_parallel_allowed = 0;
    }
    void TearDown() override
    {
        syntax_global.var_count = 0;
        interp.break_flag = 0;
        sortrng = saved_rng;
        par_set_processors(saved_processors);
        sort_parallel_allowed = saved_allowed;
        StoreTest::TearDown();
    }
    // Puts the keys and range into the global syntax context.
    void keys(std::vector<int> vars, int64_t first = 1, int64_t last = -1)
    {
        syntax_global.var_count = static_cast<int32_t>(vars.size());
        for (size_t i = 0; i < vars.size(); ++i) syntax_global.varlist[i] = vars[i];
        syntax_global.first = first;
        // A negative last means the last observation present now, so observations must be added
        // before the keys are set.
        syntax_global.last = last < 0 ? static_cast<int64_t>(dsa_nobs(s)) : last;
    }
    int sort(std::vector<int> vars, int stable = 0, int method = 0, int64_t first = 1, int64_t last = -1)
    {
        keys(vars, first, last);
        return sort_dataset(stable, method);
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    void obs(int64_t n) { ASSERT_EQ(dsa_add_obs(s, n, 1), 0); }
    double num(int v, int64_t r) { return sort_numeric_key(v, r); }
    std::vector<double> column(int v)
    {
        std::vector<double> out;
        for (uint64_t r = 1; r <= dsa_nobs(s); ++r) out.push_back(dsa_get_double(s, v, r));
        return out;
    }
    std::vector<int32_t> sortlist()
    {
        std::vector<int32_t> out;
        // A zero ends the sort list, as variable numbers start at 1.
        for (int i = 0; s->srt[i]; ++i) out.push_back(s->srt[i]);
        return out;
    }
};

// The record sort without strata against the quicksort over the state's
// keys: the same order of records, with tied times, entry times, exits at
// or below zero and the three record kinds at one time.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/interp/core/interp_state.h"

namespace {

cox_state make(int64_t n, int times, bool t0, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    cox_state st;
    st.n_obs = n;
    st.p = 1;
    for (int64_t i = 0; i < n; ++i) {
        const double t = std::floor(u(rng) * times) - 1;  // some at or below 0
        st.t_exit.push_back(t);
        st.exit_kind.push_back(u(rng) < 0.6 ? COX_FAIL : COX_CENSOR);
        st.x.push_back(u(rng));
        if (t0) st.t_entry.push_back(std::floor(u(rng) * times) - 3);
    }
    return st;
}

TEST(CoxRecordSort, SameOrderAsTheQuicksort)
{
    interp.break_flag = 0;
    for (bool t0 : {false, true})
        for (int times : {1, 5, 1000})
            for (int64_t n : {1, 2, 7, 5000}) {
                cox_state a = make(n, times, t0, static_cast<uint64_t>(n * 31 + times)), b = a;
                cox_records_init(&a);
                cox_records_init(&b);
                ASSERT_EQ(cox_sort_records(&a, 1, a.n_recs()), 0);
                ASSERT_EQ(cox_qsort(&b, 1, b.n_recs()), 0);
                EXPECT_EQ(a.order, b.order) << "t0 " << t0 << " times " << times << " n " << n;
                // A part of the order, as the set-up sorts the exits alone.
                cox_records_init(&a);
                cox_records_init(&b);
                ASSERT_EQ(cox_sort_records(&a, n + 1, a.n_recs()), 0);
                ASSERT_EQ(cox_qsort(&b, n + 1, b.n_recs()), 0);
                EXPECT_EQ(a.order, b.order) << "exits, t0 " << t0 << " times " << times << " n " << n;
            }
}

}  // namespace

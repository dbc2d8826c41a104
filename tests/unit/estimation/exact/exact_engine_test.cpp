// The engine and the feasibility bounds of the exact enumeration, on
// observations given directly: the binomial weights of a count, the
// statistic that returns to zero, Poisson frequencies that underflow, an
// allocation failure during a step, and the bounds of conditioned
// covariates and groups.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kernel/estimation/exact/exact_enum.h"
#include "kernel/estimation/exact/exact_store.h"
#include "tests/unit/interp/err_capture.h"

namespace {

struct row {
    double y, w, a, g;
    std::vector<double> x;
};

exact_data make_data(const std::vector<row> &rows, bool groups = false, bool exposure = false)
{
    exact_data d;
    d.k = static_cast<int32_t>(rows[0].x.size());
    d.has_group = groups;
    d.has_exposure = exposure;
    int64_t i = 0;
    for (const row &r : rows) {
        d.obs.push_back(++i);
        d.y.push_back(r.y);
        d.w.push_back(r.w);
        d.a.push_back(r.a);
        d.g.push_back(r.g);
        d.x.insert(d.x.end(), r.x.begin(), r.x.end());
    }
    return d;
}

class ExactEngine : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { exact_cleanup(&ctx); }
    void reset()
    {
        exact_cleanup(&ctx);
        exact_settings_reset();
        exact_set.eps = std::sqrt(EXACT_EPSDOUBLE);
        exact_set.eps_exponent = std::ilogb(exact_set.eps);
    }
    int run(const exact_data &d, const exact_options &o)
    {
        opt = o;
        opt.log = 0;
        return exact_enumerate(d, &ctx, opt);
    }
    // The last generation: statistics -> frequency.
    std::map<std::vector<double>, double> states(const exact_data &d)
    {
        std::map<std::vector<double>, double> out;
        const exact_table &t = exact_set.tables[exact_table_of(d.n() - 1)];
        std::vector<const exact_node *> stack;
        for (int32_t u = 0; u < t.n_used; ++u) stack.push_back(t.bucket[t.used_list[u]]);
        while (!stack.empty()) {
            const exact_node *n = stack.back();
            stack.pop_back();
            if (!n) continue;
            out[std::vector<double>(n->stats, n->stats + d.k)] += n->freq;
            stack.push_back(n->gt);
            stack.push_back(n->le);
        }
        return out;
    }
    exact_ctx ctx;
    exact_options opt;
};

TEST_F(ExactEngine, ALogisticCountRunsOverTheIntegerPartOfTheWeightWithBinomialWeights)
{
    struct weight_case {
        double w;
        std::vector<double> freq;  // frequency of the statistic 0, 1, 2 ...
    };
    const weight_case cases[] = {{0, {1}}, {1, {1, 1}}, {2.5, {1, 2, 1}}, {6, {1, 6, 15, 20, 15, 6, 1}}};
    for (const weight_case &c : cases) {
        reset();
        exact_data d = make_data({{0, c.w, 0, 0, {1}}});
        ASSERT_EQ(run(d, {}), 0) << c.w;
        auto s = states(d);
        ASSERT_EQ(s.size(), c.freq.size()) << c.w;
        for (size_t i = 0; i < c.freq.size(); ++i)
            EXPECT_NEAR(s[{static_cast<double>(i)}] / EXACT_SMALLEST, c.freq[i], 1e-12 * c.freq[i]) << c.w << " " << i;
    }
}

TEST_F(ExactEngine, AStatisticReturningToZeroWithinRoundingBecomesExactlyZero)
{
    exact_data d = make_data({{0, 1, 0, 0, {0.1}}, {0, 1, 0, 0, {0.2}}, {0, 1, 0, 0, {-0.3}}});
    ASSERT_EQ(run(d, {}), 0);
    auto s = states(d);
    // None and all three successes meet in the state 0.
    EXPECT_EQ(s.size(), 7u);
    ASSERT_EQ(s.count({0.0}), 1u);
    EXPECT_EQ(s[{0.0}], 2 * EXACT_SMALLEST);
}

TEST_F(ExactEngine, OnlyTheInitialStatesZeroPoissonFrequencyStandsForOne)
{
    // Three groups of two events, exposures 1e-150: after the second
    // observation the frequency underflows to 0, and stays 0 after the
    // third instead of starting again at the weight of a unit frequency.
    exact_data d = make_data({{2, 1, 1e-150, 1, {1}}, {2, 1, 1e-150, 2, {2}}, {2, 1, 1e-150, 3, {4}}}, true, true);
    exact_set.poisson = 1;
    ASSERT_EQ(run(d, {}), 0);
    auto s = states(d);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s.count({14.0}), 1u);
    EXPECT_EQ(s[{14.0}], 0.0);
    // The first step does read the initial 0 as 1: a^2 / 2! after one group.
    reset();
    exact_data one = make_data({{2, 1, 1e-150, 1, {1}}}, true, true);
    exact_set.poisson = 1;
    ASSERT_EQ(run(one, {}), 0);
    auto s1 = states(one);
    ASSERT_EQ(s1.size(), 1u);
    EXPECT_NEAR(s1[{2.0}], 0.5e-300, 1e-314);
}

TEST_F(ExactEngine, AnAllocationFailureDuringAStepNamesItsObservation)
{
    // Twelve observations of distinct powers of two: generation j holds 2^j
    // states, so observation 11 needs a second block of 1,024 states.
    std::vector<row> rows;
    for (int j = 0; j < 12; ++j) rows.push_back({0, 1, 0, 0, {std::ldexp(1.0, j)}});
    exact_data d = make_data(rows);
    exact_set.block_size = 1024;
    exact_set.fail_blocks_after = 2;  // the first block of both tables
    std::string text;
    int rc;
    {
        err_capture cap;
        rc = run(d, {});
        exact_final_messages(rc);
        text = cap.text();
    }
    EXPECT_EQ(rc, 909);
    EXPECT_NE(text.find("out of memory on observation 11, number of enumerations 1024"), std::string::npos) << text;
    EXPECT_NE(text.find("the operating system refuses to provide the requested memory"), std::string::npos) << text;
}

TEST_F(ExactEngine, APoissonTotalWhoseFactorialOverflowsIsRefusedOnceTheInitialStateIsInPlace)
{
    exact_data d = make_data({{100, 1, 0, 0, {1}}, {80, 1, 0, 0, {0}}});
    exact_set.poisson = 1;
    exact_options o;
    o.condcons = 1;
    std::string text;
    {
        err_capture cap;
        EXPECT_EQ(run(d, o), 459);
        text = cap.text();
    }
    EXPECT_NE(text.find("total number of events,"), std::string::npos) << text;
    EXPECT_NE(text.find("180, is too large for an exact Poisson model"), std::string::npos) << text;
    EXPECT_EQ(exact_table_count(exact_table_of(-1)), 1);
}

// The context of a run set up to observation j (0-based) as the step
// leaves it before extending the states.
class ExactBounds : public ExactEngine {
protected:
    void advance_to(const exact_data &d, int64_t last)
    {
        exact_set.n_cov = d.k;
        ASSERT_EQ(exact_condvars_parse(&ctx, opt.condvars, d.k), 0);
        ASSERT_EQ(exact_group_pass(d, &ctx, opt), 0);
        ASSERT_EQ(exact_totals_pass(d, &ctx), 0);
        exact_pair_pass(d, &ctx);
        for (int64_t j = 0; j <= last; ++j) {
            const double w = d.w[static_cast<size_t>(j)];
            if (exact_set.n_groups > 0) {
                ctx.group_mode = 1;
                if (exact_set.n_groups >= 2) {
                    const double v = d.g[static_cast<size_t>(j)];
                    if (ctx.group_index < 0 || v != ctx.group_last) {
                        ctx.group_mode = 2;
                        ++ctx.group_index;
                        ctx.group_n = ctx.g_n[static_cast<size_t>(ctx.group_index)];
                        ctx.group_sy = ctx.g_sy[static_cast<size_t>(ctx.group_index)];
                        ctx.group_done = 0;
                    }
                    ctx.group_last = v;
                } else {
                    ctx.group_n = ctx.sum_w;
                    ctx.group_sy = ctx.sum_wy;
                }
                ctx.group_done += w;
            }
            exact_bounds_advance(d, j, &ctx, w);
        }
    }
};

TEST_F(ExactBounds, WithoutConditioningEveryStateIsFeasible)
{
    exact_data d = make_data({{1, 1, 0, 0, {1, 2}}, {0, 2, 0, 0, {3, 0}}});
    advance_to(d, 0);
    const double v[3][2] = {{0, 0}, {100, -5}, {1e300, 3}};
    for (const auto &s : v) EXPECT_EQ(exact_state_feasible(&ctx, s, 0, 0), 1);
}

TEST_F(ExactBounds, ABinaryConditionedCovariateDropsAStateThatAlreadyExceedsItsStatistic)
{
    // x = 1, 1, 0, 1 with one success, at the first observation: Y = 1.
    exact_data d = make_data({{1, 1, 0, 0, {1}}, {0, 1, 0, 0, {1}}, {0, 1, 0, 0, {0}}, {0, 1, 0, 0, {1}}});
    opt.condcons = 1;
    opt.condvars = {0};
    advance_to(d, 1);
    ASSERT_EQ(ctx.n_binary, 1);
    const double two[1] = {2}, one[1] = {1}, zero[1] = {0};
    EXPECT_EQ(exact_state_feasible(&ctx, two, 2, 2), 0);
    EXPECT_EQ(exact_state_feasible(&ctx, one, 1, 1), 1);
    // No success yet: one of x = 1 is still to come.
    EXPECT_EQ(exact_state_feasible(&ctx, zero, 0, 0), 1);
}

TEST_F(ExactBounds, ACovariateStaysBinaryWithinTheToleranceOfZeroAndOne)
{
    struct binary_case {
        std::vector<double> x;
        int binary;
    };
    const binary_case cases[] = {{{0, 1, 0.99999999999}, 1}, {{0, 1, 1e-12}, 1}, {{0, 1, 2}, 0}, {{0, 0.5, 1}, 0}};
    for (const binary_case &c : cases) {
        reset();
        std::vector<row> rows;
        for (double x : c.x) rows.push_back({0, 1, 0, 0, {x}});
        exact_data d = make_data(rows);
        opt.condcons = 1;
        opt.condvars = {0};
        advance_to(d, 0);
        EXPECT_EQ(ctx.entries[0].binary, c.binary) << c.x[2];
        EXPECT_EQ(ctx.n_binary, c.binary);
    }
}

TEST_F(ExactBounds, AtTheLastObservationOfAGroupOnlyItsObservedTotalSurvives)
{
    // Groups 1, 1 and 2, 2 with totals 1 and 2.
    exact_data d = make_data({{1, 1, 0, 1, {1}}, {0, 1, 0, 1, {2}}, {1, 1, 0, 2, {0}}, {1, 1, 0, 2, {1}}}, true);
    advance_to(d, 1);
    const double v[1] = {0};
    EXPECT_EQ(exact_state_feasible(&ctx, v, 1, 1), 1);
    EXPECT_EQ(exact_state_feasible(&ctx, v, 0, 0), 0);
    EXPECT_EQ(exact_state_feasible(&ctx, v, 2, 2), 0);
    reset();
    advance_to(d, 2);
    // Mid-group: 0 or 1 of the group's two successes so far.
    EXPECT_EQ(exact_state_feasible(&ctx, v, 0, 1), 0);
    EXPECT_EQ(exact_state_feasible(&ctx, v, 1, 2), 1);
}

TEST_F(ExactBounds, TheLookAheadAtTheLastObservationLeavesTheNonBinaryBoundsAtZero)
{
    exact_data d = make_data({{1, 1, 0, 0, {2, 1}}, {0, 1, 0, 0, {3, 0}}, {1, 1, 0, 0, {5, 1}}});
    opt.condcons = 1;
    opt.condvars = {0, 1};
    advance_to(d, 0);
    const exact_condvar &e = ctx.entries[0];
    ASSERT_EQ(e.binary, 0);
    EXPECT_EQ(e.max_left, 5);
    EXPECT_EQ(e.min_left, 3);
    // The binary x2 learns the largest and smallest x1 beside each of its values.
    const exact_condvar &b = ctx.entries[1];
    ASSERT_EQ(b.binary, 1);
    EXPECT_EQ(b.pair_11[0], 5);
    EXPECT_EQ(b.pair_min1[0], 5);
    EXPECT_EQ(b.pair_10[0], 3);
    EXPECT_EQ(b.pair_01[0], 3);
    reset();
    opt.condcons = 1;
    opt.condvars = {0, 1};
    advance_to(d, 2);
    EXPECT_EQ(ctx.entries[0].max_left, 0);
    EXPECT_EQ(ctx.entries[0].min_left, 0);
    EXPECT_EQ(ctx.entries[1].pair_11[0], 0);
    EXPECT_EQ(ctx.entries[1].pair_01[0], 0);
}

}  // namespace

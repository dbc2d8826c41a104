// Predictions after multinomial-logit results (estimation kind 10), with
// the coefficient rows, the variance and the stripe built by hand: three
// outcomes, 1 the base outcome (no coefficient row), 2 and 3 with a row
// each. Values against numpy (tests/ref/predict_mlogit_ref.py): the
// probabilities, which add up to 1 with the base outcome's 1 / (1 + sum of
// exp), an index above 709 making every outcome missing, the standard
// errors, stddp against the base outcome equal to stdp, and a stripe with
// a factor variable whose first block serves every outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/predict/predict_multi.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/estimation/predict/predict_test_post.h"

namespace {

#include "tests/unit/estimation/predict/predict_mlogit_ref.inc"

constexpr double MISS = 0x1p1023;

class PredictMlogit : public EstDataset {
protected:
    void SetUp() override
    {
        EstDataset::SetUp();
        if (HasFatalFailure()) return;
        run("set obs " + std::to_string(ref_n));
        run("generate double x1 = mod(_n * 7, 11) / 4 - 1");
        run("replace x1 = . if _n == 5");
        run("replace x1 = 800 if _n == " + std::to_string(ref_huge_obs));
        run("generate double x2 = mod(_n * 5, 13) / 8 - 0.75");
        run("generate g = mod(_n, 3) + 1");
    }

    void post_plain()
    {
        predict_test_post_mlogit("o2:x1 o2:x2 o2:_cons o3:x1 o3:x2 o3:_cons", ref_b_plain, 2, 3, ref_V_plain);
    }
    static std::vector<double> values(const char *name) { return predict_test_values(name, ref_n); }
    // Every observation against the reference (NAN: missing expected).
    static void expect_near(const char *name, const double *ref, double tol, const char *what)
    {
        const std::vector<double> got = values(name);
        ASSERT_EQ(got.size(), static_cast<size_t>(ref_n)) << name;
        for (int i = 0; i < ref_n; ++i) {
            if (std::isnan(ref[i])) {
                EXPECT_GE(got[static_cast<size_t>(i)], MISS) << what << " obs " << i + 1;
                continue;
            }
            EXPECT_NEAR(got[static_cast<size_t>(i)], ref[i], tol * (1 + std::fabs(ref[i]))) << what << " obs " << i + 1;
        }
    }
};

TEST_F(PredictMlogit, ProbabilitiesOfEveryOutcomeAddUpToOne)
{
    post_plain();
    // Outcomes by value (1 is the base outcome) and by number.
    run("_predict double p1, outcome(1)");
    run("_predict double p2, outcome(2)");
    run("_predict double p3, outcome(3)");
    run("_predict double q2, outcome(#1)");
    expect_near("p1", ref_p1, 1e-13, "base outcome");
    expect_near("p2", ref_p2, 1e-13, "outcome 2");
    expect_near("p3", ref_p3, 1e-13, "outcome 3");
    EXPECT_EQ(values("q2"), values("p2"));
    const std::vector<double> p1 = values("p1"), p2 = values("p2"), p3 = values("p3");
    for (int i = 0; i < ref_n; ++i) {
        if (std::isnan(ref_p1[i])) continue;
        EXPECT_NEAR(p1[i] + p2[i] + p3[i], 1.0, 4e-16) << "obs " << i + 1;
        EXPECT_NEAR(p1[i], 1 / (1 + std::exp(ref_xb2[i]) + std::exp(ref_xb3[i])), 1e-15) << "obs " << i + 1;
    }
    // x1 = 800 gives outcome 2 an index above 709: every outcome is
    // missing there, though outcome 3's own index is far below it.
    const size_t h = static_cast<size_t>(ref_huge_obs - 1);
    EXPECT_GT(ref_xb2[h], 709);
    EXPECT_LT(ref_xb3[h], 0);
    EXPECT_GE(p1[h], MISS);
    EXPECT_GE(p2[h], MISS);
    EXPECT_GE(p3[h], MISS);
    EXPECT_GE(p1[4], MISS);   // x1 missing
}

TEST_F(PredictMlogit, IndexesAndStandardErrors)
{
    post_plain();
    run("_predict double xb3, xb outcome(3)");
    run("_predict double se2, stdp outcome(2)");
    run("_predict double se3, stdp outcome(#2)");
    run("_predict double d23, stddp outcome(2,3)");
    run("_predict double d32, stddp outcome(3,2)");
    run("_predict double d22, stddp outcome(2,2)");
    run("_predict double d21, stddp outcome(2,1)");
    run("_predict double d13, stddp outcome(1,3)");
    run("_predict double xb1, xb outcome(1)");
    run("_predict double se1, stdp outcome(1)");
    expect_near("xb3", ref_xb3, 1e-13, "xb of outcome 3");
    expect_near("se2", ref_se2, 1e-13, "stdp of outcome 2");
    expect_near("se3", ref_se3, 1e-13, "stdp of outcome 3");
    expect_near("d23", ref_sdd23, 1e-13, "stddp 2 - 3");
    EXPECT_EQ(values("d32"), values("d23"));
    // Against the base outcome, whose index is 0, stddp is stdp.
    EXPECT_EQ(values("d21"), values("se2"));
    EXPECT_EQ(values("d13"), values("se3"));
    const std::vector<double> d22 = values("d22"), xb1 = values("xb1"), se1 = values("se1");
    for (int i = 0; i < ref_n; ++i) {
        const bool complete = !std::isnan(ref_xb2[i]);
        const double want = complete ? 0.0 : MISS;
        EXPECT_EQ(d22[i], want) << "obs " << i + 1;
        EXPECT_EQ(xb1[i], want) << "obs " << i + 1;
        EXPECT_EQ(se1[i], want) << "obs " << i + 1;
    }
}

TEST_F(PredictMlogit, FactorVariableStripeServesEveryOutcome)
{
    predict_test_post_mlogit("o2:1b.g o2:2.g o2:3.g o2:x1 o2:_cons o3:1b.g o3:2.g o3:3.g o3:x1 o3:_cons", ref_b_fv, 2, 5,
                nullptr);
    // The second outcome with a row, and the base outcome, which has no
    // elements of its own: both read the observation through the first
    // equation's elements.
    run("_predict double pf3, outcome(3)");
    run("_predict double pf1, outcome(1)");
    run("_predict double pf2, outcome(2)");
    run("_predict double xbf3, xb outcome(3)");
    expect_near("pf1", ref_pf1, 1e-13, "base outcome");
    expect_near("pf2", ref_pf2, 1e-13, "outcome 2");
    expect_near("pf3", ref_pf3, 1e-13, "outcome 3");
    expect_near("xbf3", ref_xbf3, 1e-13, "xb of outcome 3");
}

// The block moves behind the outcome passes.
TEST(PredictBlocks, MoveAndZero)
{
    predict_ctx ctx;
    predict_ctx_init(&ctx);
    ctx.design_columns = 2;
    ctx.equations = 3;
    struct {
        int from, to;
        std::vector<double> want;
    } cases[] = {
        {0, 0, {1, 2, 3, 4, 5, 6}},                  // equal: nothing
        {0, 2, {0, 0, 3, 4, 1, 2}},
        {1, 0, {3, 4, 0, 0, 5, 6}},
        {2, 3, {1, 2, 3, 4, 0, 0}},                  // past the last row: zeroed only
        {0, PREDICT_BASE_OUTCOME, {0, 0, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        std::vector<double> row = {1, 2, 3, 4, 5, 6};
        predict_move_block(&ctx, row.data(), c.from, c.to);
        EXPECT_EQ(row, c.want) << c.from << " -> " << c.to;
    }
    std::vector<double> row = {1, 2, 3, 4, 5, 6};
    predict_zero_range(row.data(), 2, 5);
    EXPECT_EQ(row, (std::vector<double>{1, 2, 0, 0, 0, 6}));
}

}  // namespace

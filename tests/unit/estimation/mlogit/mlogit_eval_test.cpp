// The multinomial logit kernels: one observation's terms (against central
// differences, the overflow and underflow of the linear predictor, a
// weight of 2 as two copies), the scores with their overflow rule, the
// choice of constraint pivots, and the fit at several thread counts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

constexpr double MISSING = 0x1p1023;

// Three outcomes 1, 2, 3 with base 2; each equation has x and a constant.
struct three_outcomes {
    mlogit_outcomes out{};
    mlogit_model m;
    three_outcomes()
    {
        out.k_out = 3;
        out.value[0] = 1;
        out.value[1] = 2;
        out.value[2] = 3;
        out.base_index = 1;
        out.base_value = 2;
        out.k_eq = 2;
        out.K = 4;
        m.out = &out;
        m.k_eq = 2;
        m.K = 4;
        m.k_x = 1;
        m.has_cons = 1;
    }
    // f, g and the upper triangle of H (stride 4) of one observation.
    bool add(const double *b, double x, int jy, double w, double *f, double *g, double *H) const
    {
        const double row[2] = {x, 1};
        double e[3];
        return mlogit_obs_add(&m, b, row, jy, w, e, f, g, H, 4);
    }
};

TEST(MlogitObs, DerivativesAgainstCentralDifferences)
{
    const three_outcomes t;
    const double b[4] = {0.7, -0.3, -1.2, 0.4};
    for (int jy : {0, 1, 2}) {
        SCOPED_TRACE(jy);
        double f = 0, g[4] = {}, H[16] = {};
        ASSERT_TRUE(t.add(b, 1.5, jy, 1, &f, g, H));
        const double h = 1e-5;
        for (int i = 0; i < 4; ++i) {
            double bp[4], bm[4];
            for (int j = 0; j < 4; ++j) bp[j] = bm[j] = b[j];
            bp[i] += h;
            bm[i] -= h;
            double fp = 0, fm = 0, gp[4] = {}, gm[4] = {}, Hs[16] = {};
            ASSERT_TRUE(t.add(bp, 1.5, jy, 1, &fp, gp, Hs));
            ASSERT_TRUE(t.add(bm, 1.5, jy, 1, &fm, gm, Hs));
            EXPECT_NEAR(g[i], (fp - fm) / (2 * h), 1e-8) << i;
            for (int j = i; j < 4; ++j) EXPECT_NEAR(H[i * 4 + j], (gp[j] - gm[j]) / (2 * h), 1e-8) << i << "," << j;
        }
    }
}

TEST(MlogitObs, LinearPredictorBeyond709)
{
    const three_outcomes t;
    double f = 0, g[4] = {}, H[16] = {};
    // Equation 0 (outcome 1): z = 710 makes the observation fail.
    const double over[4] = {0, 710, 0, 0};
    EXPECT_FALSE(t.add(over, 1, 1, 1, &f, g, H));
    // z = -710 gives outcome 1 probability 0 without failing, unless it is
    // the observed outcome.
    const double under[4] = {0, -710, 0, 0.5};
    f = 0;
    ASSERT_TRUE(t.add(under, 1, 2, 1, &f, g, H));
    EXPECT_NEAR(f, -std::log(std::exp(0.5) / (1 + std::exp(0.5))), 1e-15);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[1], 0);
    EXPECT_FALSE(t.add(under, 1, 0, 1, &f, g, H));
}

TEST(MlogitObs, WeightTwoIsTwoCopies)
{
    const three_outcomes t;
    const double b[4] = {0.2, -0.5, 1.1, -0.8};
    double f2 = 0, g2[4] = {}, H2[16] = {}, f1 = 0, g1[4] = {}, H1[16] = {};
    ASSERT_TRUE(t.add(b, -0.75, 2, 2, &f2, g2, H2));
    ASSERT_TRUE(t.add(b, -0.75, 2, 1, &f1, g1, H1));
    ASSERT_TRUE(t.add(b, -0.75, 2, 1, &f1, g1, H1));
    EXPECT_EQ(f2, f1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g2[i], g1[i]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(H2[i], H1[i]);
}

TEST(MlogitObs, ScoresAndTheirOverflowRule)
{
    const three_outcomes t;
    double z[2], s[2];
    const double row[2] = {2, 1};
    // An observation of the base outcome gets -p in every equation.
    const double b[4] = {0.3, -0.1, -0.4, 0.2};
    t.m.out->k_out = 3;
    mlogit_obs_scores(&t.m, b, row, 1, z, s);
    const double e1 = std::exp(0.5), e3 = std::exp(-0.6);
    EXPECT_NEAR(s[0], -e1 / (1 + e1 + e3), 1e-15);
    EXPECT_NEAR(s[1], -e3 / (1 + e1 + e3), 1e-15);
    // Above 709 the equation with the largest predictor takes probability 1.
    const double big[4] = {400, 0, 300, 0};
    mlogit_obs_scores(&t.m, big, row, 2, z, s);
    EXPECT_EQ(s[0], -1);
    EXPECT_EQ(s[1], 1);
    mlogit_obs_scores(&t.m, big, row, 0, z, s);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
}

class MlogitData : public ParallelDataset {
protected:
    void run(const std::string &l) { ASSERT_EQ(test_run_line(l), 0) << l; }
    std::vector<double> estimates()
    {
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle h;
        EXPECT_NE(mat_lookup("_b", &h), nullptr);
        std::vector<double> b(static_cast<size_t>(h.rows) * h.cols);
        mat_copy_full("_b", b.data());
        return b;
    }
    void TearDown() override
    {
        eret_clear(0);
        ParallelDataset::TearDown();
    }
};

// The serial and parallel evaluators over a dataset: the same f, g and H
// up to the order of the sums, and a predictor above 709 in one
// observation makes f missing for both.
TEST_F(MlogitData, SerialAndParallelEvaluators)
{
    run("set obs 400");
    run("generate double x = mod(_n * 7, 11) / 4 - 1");
    run("generate byte y = 1 + mod(_n * 5, 3)");
    run("generate byte one = 1");
    three_outcomes t;
    t.out.k_out = 3;
    const int32_t xv[1] = {1};
    t.m.xvars = xv;
    t.m.depvar = 2;
    t.m.sample_var = 3;
    t.m.min_chunk = 10;
    syntax_ctx *sc = &syntax_global;
    sc->first = 1;
    sc->last = 400;
    std::vector<int64_t> list;
    for (int64_t i = 1; i <= 400; ++i) list.push_back(i);
    mlk_context ctx{};
    ctx.k = 4;
    ctx.model_data = &t.m;
    const int64_t ms = ksettings.matsize;
    std::vector<double> g1(static_cast<size_t>(ms)), g2(g1), H1(static_cast<size_t>(ms * ms)), H2(H1);
    const double b[4] = {0.6, -0.2, -0.4, 0.3};
    double f1 = 0, f2 = 0;
    ASSERT_EQ(mlogit_lnf(&ctx, b, &f1, g1.data(), H1.data(), 1), 0);
    par_set_processors(4);
    ASSERT_EQ(mlogit_lnf_par(&ctx, b, &f2, g2.data(), H2.data(), 1, 400, list.data()), 0);
    EXPECT_GT(f1, 0);
    EXPECT_NEAR(f2, f1, 1e-12 * f1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g2[static_cast<size_t>(i)], g1[static_cast<size_t>(i)], 1e-12 * (1 + std::fabs(g1[static_cast<size_t>(i)])));
        for (int j = 0; j < 4; ++j) {
            const double h1 = H1[static_cast<size_t>(i * ms + j)], h2 = H2[static_cast<size_t>(i * ms + j)];
            EXPECT_NEAR(h2, h1, 1e-12 * (1 + std::fabs(h1))) << i << "," << j;
            EXPECT_EQ(h1, H1[static_cast<size_t>(j * ms + i)]);
        }
    }
    // Observation 300 (in the last thread's chunk) overflows.
    run("replace x = 2000 in 300");
    ASSERT_EQ(mlogit_lnf(&ctx, b, &f1, g1.data(), H1.data(), 1), 0);
    ASSERT_EQ(mlogit_lnf_par(&ctx, b, &f2, g2.data(), H2.data(), 1, 400, list.data()), 0);
    EXPECT_GE(f1, MISSING);
    EXPECT_GE(f2, MISSING);
}

// A pivot needs a coefficient above 0.0001 in absolute value: the first
// parameter's 0.00005 is passed over for the second's 1.
TEST_F(MlogitData, SmallCoefficientsAreNoPivots)
{
    mlk_context ctx{};
    ctx.k = 4;
    const double cns[5] = {0.00005, 1, 0, 0, 2};
    matst.matrix_class = MAT_CLASS_EST;
    ASSERT_NE(mat_store("Cns", MAT_FULL, cns, 5, 0, 0, 0, 4), nullptr);
    mlogit_cns c;
    double b[4] = {1, 2, 3, 4};
    ASSERT_EQ(mlogit_cns_reduce(&ctx, &c, b), 0);
    EXPECT_EQ(ctx.k, 3);
    ASSERT_EQ(c.map.size(), 4u);
    EXPECT_EQ(c.map[0], -1);
    EXPECT_EQ(c.map[1], 0);
    EXPECT_EQ(c.map[2], -2);
    EXPECT_EQ(c.map[3], -3);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[2], 4);
    // Any free parameters expand to parameters that meet the constraint.
    double full[4] = {-7, 0.25, 9, 0};
    mlogit_cns_expand(&c, 3, full);
    EXPECT_NEAR(0.00005 * full[0] + full[1], 2, 1e-14);
    EXPECT_EQ(full[0], -7);
    EXPECT_EQ(full[2], 0.25);
    EXPECT_EQ(full[3], 9);
}

// The fit on several threads: processors 1, 4 and 8 agree to rounding, and
// two runs at one count agree exactly.
TEST_F(MlogitData, ThreadCountsAgree)
{
    run("set obs 3000");
    run("generate double x1 = mod(_n * 7, 11) / 4 - 1");
    run("generate double x2 = mod(_n * 5, 13) / 6");
    run("generate double u = mod(_n * 17, 23) / 23 + mod(_n * 3, 7) / 14");
    run("generate byte y = cond(x1 + 1.5 * u > 1.2, 1, cond(x2 - 0.8 * x1 + u > 1.6, 3, 2))");
    run("generate byte w = 1 + mod(_n, 3)");
    par_thresholds.MIN_MLOGIT = 10;
    std::vector<std::vector<double>> b;
    for (int p : {1, 4, 8}) {
        par_set_processors(p);
        run("quietly _mlogit y x1 x2 [fw=w], robust");
        b.push_back(estimates());
    }
    ASSERT_EQ(b[0].size(), 6u);
    for (size_t i = 0; i < b[0].size(); ++i) {
        EXPECT_NEAR(b[1][i], b[0][i], 1e-12 * std::fabs(b[0][i])) << i;
        EXPECT_NEAR(b[2][i], b[0][i], 1e-12 * std::fabs(b[0][i])) << i;
    }
    par_set_processors(4);
    run("quietly _mlogit y x1 x2 [fw=w], robust");
    EXPECT_EQ(estimates(), b[1]);
}

}  // namespace

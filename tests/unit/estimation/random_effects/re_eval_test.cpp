// The _XTRENORM evaluator frame and family evaluators on small panels:
// the worked logit panel, the one-observation panel at xb = 0, the clamp
// of ln sigma_u^2, panels as runs of the identifier, a missing panel
// passed on as a missing criterion, and the linear family's sigma_e = 0.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/random_effects/re_eval.h"
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Results are tested against this with >=, not ==, so a value above it counts as missing too.
constexpr double M = XTRE_MISSING;

int var(const char *name) { return varname_find_exact(name); }

class ReEval : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    xtre_settings st;
    std::vector<double> g, H;
    // Row stride of H, which is matsize and not the number of parameters.
    int64_t ms = 0;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        interp.break_flag = 0;
        // Panel 1: the worked panel (x = .5, -1, 2; outcomes 1, 0, 1);
        // panel 2: one observation.
        const char *lines[] = {
            "set obs 10",
            "generate byte id = cond(_n <= 3, 1, 2)",
            "generate double x = cond(_n == 1, .5, cond(_n == 2, -1, cond(_n == 3, 2, 0)))",
            "generate byte y = inlist(_n, 1, 3, 4)",
            "generate double xb = .",
            "generate long sg = .",
            "generate byte one = 1",
            "generate double a = .",
            "generate double w = .",
            "generate double pt = .",
        };
        // Observations 5 to 10 also carry identifier 2 and x = 0; the tests reach the panels they
        // want through the range in syntax_global. The variables generated as missing are places
        // for the kernels' own values, such as xb.
        for (const char *l : lines) ASSERT_EQ(test_run_line(l), 0) << l;
        for (int i = 0; i < 9; ++i) ASSERT_EQ(test_run_line("generate double wk" + std::to_string(i) + " = ."), 0);
        st.node_var = var("a");
        st.weight_var = var("w");
        st.point_var = var("pt");
        for (int i = 0; i < 9; ++i) st.work_var[i] = var(("wk" + std::to_string(i)).c_str());
        st.pweight_var = var("one");
        st.panel_var = var("id");
        st.depvar = var("y");
        st.sign_var = var("sg");
        st.xb_var = var("xb");
        st.logf_var = -1;
        // Zero-based place of ln sigma_u^2 in the coefficient vector, after the slopes and the
        // constant: 1 + 1 = 2 here. It has to move together with n_coef and has_constant.
        st.lnsig_index = 2;
        st.n_coef = 1;
        st.has_constant = 1;
        st.family = 2;
        st.n_quad = 8;
        // The kernels find the settings through this global pointer, so it is set before the
        // quadrature call, which takes no argument. It points into the fixture and must be reset
        // before the fixture goes away.
        xtre_current = &st;
        ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
        syntax_ctx *sc = &syntax_global;
        ASSERT_EQ(syntax_ctx_ensure(sc), 0);
        sc->fvlist = nullptr;
        sc->virtual_columns = 0;
        sc->var_count = 2;
        // The dependent variable comes first, then the regressors in the order of their
        // coefficients.
        sc->varlist[0] = var("y");
        sc->varlist[1] = var("x");
        sc->first = 1;
        sc->last = 3;
        ms = setting_matsize();
        g.assign(static_cast<size_t>(ms), 0.0);
        H.assign(static_cast<size_t>(ms * ms), 0.0);
    }
    void TearDown() override
    {
        interp.break_flag = 0;
        xtre_current = nullptr;
        // The dataset is cleared while its store still exists; the store is destroyed last.
        dataset_clear(1);
        dsa_destroy(s);
    }
    double h(int r, int c) const { return H[static_cast<size_t>(r * ms + c)]; }
};

TEST_F(ReEval, WorkedLogitPanel)
{
    // Coefficients .3 (x) and -.2 (constant), ln sigma_u^2 = .4, 8 points.
    const double b[3] = {0.3, -0.2, 0.4};
    // The evaluator takes the linear predictor from the xb variable, so this has to run first.
    // Here xb is .3 x - .2, that is -.05, -.5 and .4 for the three observations.
    re_fill_xb(b, true);
    double lnl = 0;
    ASSERT_EQ(re_eval_logit(1, 3, b, 1, &lnl, g.data(), H.data()), 0);
    EXPECT_NEAR(lnl, -1.944012, 5e-7);
    // g holds the score with its sign reversed, and H the negative second derivatives. The
    // references have six decimals, so 5e-7 is half a unit of the last one.
    const double g_ref[3] = {-1.356457, -0.272475, 0.182296};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[static_cast<size_t>(i)], g_ref[i], 5e-7) << i;
    const double h_ref[3][3] = {{0.968300, 0.137135, 0.040492}, {0, 0.317558, 0.135214}, {0, 0, 0.108606}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (c >= r) EXPECT_NEAR(h(r, c), h_ref[r][c], 5e-7) << r << c;
            else EXPECT_EQ(h(r, c), 0) << "lower triangle " << r << c;
        }
}

TEST_F(ReEval, OneObservationAtZeroIsAHalf)
{
    // xb = 0: by the rule's symmetry lnL = ln .5 at every theta, and the
    // theta score vanishes.
    syntax_global.first = 4;
    // Observation 4 has x = 0 and the constant is 0, so xb is 0. The logistic probabilities at the
    // nodes u and -u add up to 1 and the two nodes have equal weights, which makes the weighted
    // mean .5 however wide theta spreads them.
    syntax_global.last = 4;
    for (double theta : {-3.0, 0.4, 5.0}) {
        const double b[3] = {0.3, 0.0, theta};
        re_fill_xb(b, true);
        // Cleared for each theta so that g[2] cannot hold a remainder of the previous one.
        std::fill(g.begin(), g.end(), 0.0);
        double lnl = 0;
        ASSERT_EQ(re_eval_logit(4, 4, b, 1, &lnl, g.data(), H.data()), 0);
        EXPECT_NEAR(lnl, std::log(0.5), 1e-13) << theta;
        EXPECT_NEAR(g[2], 0, 1e-13) << theta;
    }
}

TEST_F(ReEval, ModelWithoutCoefficients)
{
    // ln sigma_u^2 alone (xb 0): its score and curvature against central
    // differences of the log likelihood.
    st.lnsig_index = 0;
    st.n_coef = 0;
    st.has_constant = 0;
    const double theta = 0.3, d = 1e-4;
    // The fourth argument 0 asks for the log likelihood without derivatives. The checks at the end
    // read g and H after further calls of this lambda, so such a call must leave both arrays
    // alone. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    auto lnl_at = [&](double t) {
        const double b[1] = {t};
        double v = 0;
        EXPECT_EQ(re_eval_logit(1, 3, b, 0, &v, g.data(), H.data()), 0);
        return v;
    };
    const double b[1] = {theta};
    // xb does not depend on theta, so filling it once serves the shifted evaluations as well.
    re_fill_xb(b, true);
    double lnl = 0;
    ASSERT_EQ(re_eval_logit(1, 3, b, 1, &lnl, g.data(), H.data()), 0);
    // Exact equality: asking for derivatives must not change the log likelihood in any bit.
    EXPECT_EQ(lnl, lnl_at(theta));
    const double up = lnl_at(theta + d), down = lnl_at(theta - d);
    EXPECT_NEAR(-g[0], (up - down) / (2 * d), 1e-8);
    // The second difference is divided by d * d = 1e-8, which magnifies rounding errors of 1e-16
    // to about 1e-8, so the tolerance is wider than for the score.
    EXPECT_NEAR(-h(0, 0), (up - 2 * lnl + down) / (d * d), 1e-5);
}

TEST(ReMills, InverseMillsRatioEdges)
{
    // The ratio is s phi(x) / Phi(s x). For s = 1 and x = 2 it is .053991 / .977250 = .055248. The
    // arguments -30 and -30.0000001 must give ratios 1e-7 apart, with no jump between them. At 40
    // the density underflows, and the tolerance of 0 asks for exactly 0.
    struct mills_case {
        double s, x, value, tol;
    };
    const mills_case cases[] = {
        {1, 0, 0.797884560803, 1e-12},          {-1, 0, -0.797884560803, 1e-12},
        {1, 2, 0.055247862679, 1e-12},          {-1, 2, -2.373215532823, 1e-12},
        {1, -30, 30.033259667, 1e-9},           {1, -30.0000001, 30.033259767, 1e-9},
        {-1, 35, -35.028524970597, 1e-12},      {1, -35, 35.028524970597, 1e-12},
        {1, 40, 0, 0},
    };
    for (const mills_case &c : cases) EXPECT_NEAR(inv_mills_ratio(c.s, c.x), c.value, c.tol) << c.s << " " << c.x;
}

TEST(ReClamp, LnSig2uIntoItsRange)
{
    // Values inside the range, its ends included, come back unchanged. At the upper end sigma_u is
    // exp(7), about 1097.
    const std::pair<double, double> cases[] = {{20, 14}, {-30, -14}, {14, 14}, {-14, -14}, {13.5, 13.5}, {0, 0}};
    for (const auto &c : cases) EXPECT_EQ(re_clamp_lnsig2u(c.first), c.second) << c.first;
}

// A family evaluator that records its panels and makes the second one
// missing.
std::vector<std::pair<int64_t, int64_t>> g_calls;
int recording_eval(int64_t first, int64_t last, const double *, int, double *lnl, double *, double *)
{
    g_calls.emplace_back(first, last);
    // The missing value replaces the sum, while the other panels add to it.
    if (g_calls.size() == 2) *lnl = M;
    else *lnl += -1;
    return 0;
}

TEST_F(ReEval, FrameWalksRunsAndPassesAMissingPanelOn)
{
    // Identifiers 1 1 1 2 1 1: the third run is a panel of its own.
    ASSERT_EQ(test_run_line("replace id = 1 in 5/6"), 0);
    syntax_global.first = 1;
    syntax_global.last = 6;
    st.evaluator = reinterpret_cast<void *>(recording_eval);
    st.driver_flag = 1;
    mlk_context ctx{};
    ctx.k = 3;
    double b[3] = {0.3, -0.2, 20};
    double f = 0;
    // The evaluator counts its calls by the length of this global list, so a leftover entry would
    // make the wrong panel missing.
    g_calls.clear();
    ASSERT_EQ(re_lnf(&ctx, b, &f, g.data(), H.data(), 1), 0);
    const std::vector<std::pair<int64_t, int64_t>> want = {{1, 3}, {4, 4}, {5, 6}};
    // The third run is in the list although the second was missing: the walk goes on to the end of
    // the range.
    EXPECT_EQ(g_calls, want);
    EXPECT_GE(f, M);
    // The clamped ln sigma_u^2 is what the maximiser continues from.
    EXPECT_EQ(b[2], 14);
    EXPECT_EQ(st.driver_flag, 1);
}

TEST_F(ReEval, LinearFamilyWithoutErrorVarianceIsMissing)
{
    st.family = 5;
    ASSERT_EQ(test_run_line("generate double yr = x + 1"), 0);
    st.depvar = var("yr");
    // The last entry is sigma_e = 0, behind ln sigma_u^2 = .5. With slope and constant 1, xb
    // equals yr exactly (1.5 in observation 1), so the residuals are 0 too.
    const double b[4] = {1, 1, 0.5, 0};
    re_fill_xb(b, false);
    double lnl = -2;
    // A marker: the missing result must leave the derivatives as they were. The return code is
    // still 0, since a missing criterion is not an error.
    g[0] = 7;
    ASSERT_EQ(re_eval_regress(1, 3, b, 1, &lnl, g.data(), H.data()), 0);
    EXPECT_GE(lnl, M);
    EXPECT_EQ(g[0], 7);
    EXPECT_EQ(h(0, 0), 0);
}

}  // namespace

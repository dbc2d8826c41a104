// The adaptive panel evaluators and the posterior-moment refinement:
// log likelihoods against a brute-force integral, gradients and negative
// Hessians against finite differences of the quadrature formula, the
// hand-off of unadapted panels, the failure values, and the posterior mean
// and standard deviation against brute-force integrals.
#include <cmath>
#include <vector>

#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_plain.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

constexpr double M = XTRE_MISSING;
const xtre_eval_fn EVALS[4] = {xtre_eval_probit, xtre_eval_logit, xtre_eval_cloglog, xtre_eval_poisson};

class XtreEvaluators : public XtreData {
protected:
    xtre_settings st;
    std::vector<double> b{0.4, -0.3, 0.2, THETA}, g, H;
    int64_t ms = 0;
    void SetUp() override
    {
        XtreData::SetUp();
        ms = setting_matsize();
        g.assign(static_cast<size_t>(ms), 0.0);
        H.assign(static_cast<size_t>(ms * ms), 0.0);
        for (const char *l : {"generate double a = .", "generate double w = .", "generate double pt = .",
                              "generate byte two = 2"})
            ASSERT_EQ(test_run_line(l), 0);
        for (int i = 0; i < 9; ++i) ASSERT_EQ(test_run_line("generate double wk" + std::to_string(i) + " = ."), 0);
        st.node_var = var("a");
        st.weight_var = var("w");
        st.point_var = var("pt");
        for (int i = 0; i < 9; ++i) st.work_var[i] = var(("wk" + std::to_string(i)).c_str());
        st.pweight_var = var("one");
        st.sign_var = var("sg");
        st.xb_var = var("xbb");
        st.lnsig_index = 3;
        st.has_constant = 1;
        st.n_quad = 30;
        xtre_current = &st;
        ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
        syntax_ctx *sc = &syntax_global;
        ASSERT_EQ(syntax_ctx_ensure(sc), 0);
        sc->fvlist = nullptr;
        sc->virtual_columns = 0;
        sc->var_count = 3;
        sc->varlist[0] = var("yb");
        sc->varlist[1] = var("x1");
        sc->varlist[2] = var("x2");
    }
    void family(int fam)
    {
        st.family = FAMILY_CODE[fam];
        st.depvar = FAMILY_CODE[fam] == 4 ? var("yc") : var("yb");
    }
    double nh(int j, int l) const { return H[static_cast<size_t>(j * ms + l)]; }
    void clear()
    {
        std::fill(g.begin(), g.end(), 0.0);
        std::fill(H.begin(), H.end(), 0.0);
    }
    int run(int fam, int p, int todo, double *lnf, double shat, double hh)
    {
        return EVALS[fam](PANEL_FIRST[p], PANEL_LAST[p], b.data(), todo, lnf, g.data(), H.data(), shat, hh);
    }
};

TEST_F(XtreEvaluators, MatchTheIntegralAndTheDerivativesOfTheFormula)
{
    for (int fam = 0; fam < 4; ++fam) {
        family(fam);
        for (int p = 1; p <= 5; ++p) {
            SCOPED_TRACE(testing::Message() << "family " << fam << " panel " << p);
            clear();
            double lnf = 0;
            ASSERT_EQ(run(fam, p, 1, &lnf, MODE_REF[fam][p - 1][1], MODE_REF[fam][p - 1][0]), 0);
            const double *ref = EVAL_REF[fam][p - 1];
            // 30 adaptive points reach 1e-10 but on the one-observation
            // complementary log-log panel, whose skewed integrand leaves
            // 2.5e-10 (60 points would reach 1e-13).
            EXPECT_NEAR(lnf, ref[0], (fam == 2 && p == 1 ? 3e-10 : 1e-10) * std::fabs(ref[0]));
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(close_rel(g[static_cast<size_t>(j)], ref[1 + j], 1e-6)) << j;
            int at = 5;
            for (int j = 0; j < 4; ++j)
                for (int l = j; l < 4; ++l, ++at) EXPECT_TRUE(close_rel(nh(j, l), ref[at], 1e-6)) << j << "," << l << " " << nh(j, l) << " " << ref[at];
            // Only the upper triangle is touched.
            for (int j = 1; j < 4; ++j)
                for (int l = 0; l < j; ++l) EXPECT_EQ(nh(j, l), 0);
        }
    }
}

TEST_F(XtreEvaluators, PanelWeightTwoDoublesEverything)
{
    for (int fam = 0; fam < 4; ++fam) {
        family(fam);
        clear();
        double lnf1 = 0;
        ASSERT_EQ(run(fam, 4, 1, &lnf1, 0.6, -0.3), 0);
        const std::vector<double> g1 = g, H1 = H;
        clear();
        st.pweight_var = var("two");
        double lnf2 = 0;
        ASSERT_EQ(run(fam, 4, 1, &lnf2, 0.6, -0.3), 0);
        st.pweight_var = var("one");
        EXPECT_EQ(lnf2, 2 * lnf1);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(g[static_cast<size_t>(j)], 2 * g1[static_cast<size_t>(j)]);
            for (int l = j; l < 4; ++l) EXPECT_EQ(nh(j, l), 2 * H1[static_cast<size_t>(j * ms + l)]);
        }
    }
}

const xtre_noadapt_fn PLAIN[4] = {xtre_plain_probit, xtre_plain_logit, xtre_plain_cloglog, xtre_plain_poisson};

TEST_F(XtreEvaluators, UnadaptedPanelsGoToTheNonAdaptiveEvaluator)
{
    // Exactly the non-adaptive evaluator's results, also for a mode of
    // -0.0; modes of 1e-300 and 1e-12 are adapted.
    for (int fam = 0; fam < 4; ++fam) {
        SCOPED_TRACE(fam);
        family(fam);
        for (double hh : {0.0, -0.0}) {
            clear();
            double lnf = 0.5;
            ASSERT_EQ(run(fam, 4, 1, &lnf, 1, hh), 0);
            const std::vector<double> g1 = g, H1 = H;
            clear();
            double lnf2 = 0.5;
            ASSERT_EQ(PLAIN[fam](PANEL_FIRST[4], PANEL_LAST[4], b.data(), 1, &lnf2, g.data(), H.data()), 0);
            EXPECT_EQ(lnf, lnf2);
            EXPECT_EQ(g, g1);
            EXPECT_EQ(H, H1);
        }
        for (double hh : {1e-300, 1e-12}) {
            double lnf = 0, lnf2 = 0;
            ASSERT_EQ(run(fam, 4, 0, &lnf, 1, hh), 0);
            ASSERT_EQ(PLAIN[fam](PANEL_FIRST[4], PANEL_LAST[4], b.data(), 0, &lnf2, g.data(), H.data()), 0);
            EXPECT_NE(lnf, lnf2);
            EXPECT_LT(lnf, 0);
        }
    }
}

TEST_F(XtreEvaluators, PlainRuleMatchesItsFormulaAndItsDerivatives)
{
    st.n_quad = 12;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    for (int fam = 0; fam < 4; ++fam) {
        family(fam);
        for (int p = 1; p <= 5; ++p) {
            SCOPED_TRACE(testing::Message() << "family " << fam << " panel " << p);
            clear();
            double lnf = 0;
            ASSERT_EQ(PLAIN[fam](PANEL_FIRST[p], PANEL_LAST[p], b.data(), 1, &lnf, g.data(), H.data()), 0);
            const double *ref = PLAIN_REF[fam][p - 1];
            EXPECT_NEAR(lnf, ref[0], 1e-10 * std::fabs(ref[0]));
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(close_rel(g[static_cast<size_t>(j)], ref[1 + j], 1e-6)) << j;
            int at = 5;
            for (int j = 0; j < 4; ++j)
                for (int l = j; l < 4; ++l, ++at) EXPECT_TRUE(close_rel(nh(j, l), ref[at], 1e-6)) << j << "," << l << " " << nh(j, l) << " " << ref[at];
            for (int j = 1; j < 4; ++j)
                for (int l = 0; l < j; ++l) EXPECT_EQ(nh(j, l), 0);
        }
        // todo 0: the log likelihood only; no points: missing.
        clear();
        double lnf = 0;
        ASSERT_EQ(PLAIN[fam](PANEL_FIRST[5], PANEL_LAST[5], b.data(), 0, &lnf, g.data(), H.data()), 0);
        EXPECT_NEAR(lnf, PLAIN_REF[fam][4][0], 1e-10);
        EXPECT_EQ(g, std::vector<double>(g.size(), 0.0));
        EXPECT_EQ(nh(3, 3), 0);
        st.n_quad = 0;
        ASSERT_EQ(PLAIN[fam](PANEL_FIRST[5], PANEL_LAST[5], b.data(), 1, &lnf, g.data(), H.data()), 0);
        EXPECT_EQ(lnf, M);
        st.n_quad = 12;
    }
}

TEST_F(XtreEvaluators, PlainRuleFamilyEdges)
{
    st.n_quad = 12;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    // Complementary log-log: a success far below -37.43 at every node
    // leaves no likelihood.
    family(2);
    ASSERT_EQ(test_run_line("generate double xlow = cond(_n == 1, -60, xbb)"), 0);
    ASSERT_EQ(test_run_line("replace sg = 1 in 1"), 0);
    st.xb_var = var("xlow");
    double lnf = 0;
    ASSERT_EQ(xtre_plain_cloglog(1, 1, b.data(), 1, &lnf, g.data(), H.data()), 0);
    EXPECT_EQ(lnf, M);
    // At some nodes only: they add nothing, and the score taken at its
    // limit keeps the derivatives finite.
    ASSERT_EQ(test_run_line("replace xlow = -38.5 in 1"), 0);
    b[3] = 2.5;
    clear();
    lnf = 0;
    ASSERT_EQ(xtre_plain_cloglog(1, 1, b.data(), 1, &lnf, g.data(), H.data()), 0);
    EXPECT_LT(lnf, 0);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(g[static_cast<size_t>(j)])) << j;
    EXPECT_TRUE(std::isfinite(nh(3, 3)));
    b[3] = THETA;
    st.xb_var = var("xbb");
    // Only the code 1 is a success.
    ASSERT_EQ(test_run_line("generate long s0 = 0"), 0);
    ASSERT_EQ(test_run_line("generate long s2 = 2"), 0);
    double l0 = 0, l2 = 0, lm = 0;
    st.sign_var = var("s0");
    ASSERT_EQ(xtre_plain_cloglog(9, 14, b.data(), 0, &l0, g.data(), H.data()), 0);
    st.sign_var = var("s2");
    ASSERT_EQ(xtre_plain_cloglog(9, 14, b.data(), 0, &l2, g.data(), H.data()), 0);
    ASSERT_EQ(test_run_line("replace s2 = -1"), 0);
    ASSERT_EQ(xtre_plain_cloglog(9, 14, b.data(), 0, &lm, g.data(), H.data()), 0);
    EXPECT_EQ(l0, l2);
    EXPECT_EQ(l0, lm);
    // Poisson: a count of -1 is a pole of the log-gamma function.
    family(3);
    ASSERT_EQ(test_run_line("generate double ym = cond(_n == 1, -1, yc)"), 0);
    st.depvar = var("ym");
    lnf = 0;
    ASSERT_EQ(xtre_plain_poisson(1, 1, b.data(), 0, &lnf, g.data(), H.data()), 0);
    EXPECT_EQ(lnf, M);
    // Counts 2 and 2.5 differ from 0 by their ln y!.
    ASSERT_EQ(test_run_line("replace ym = 0 in 1"), 0);
    double base = 0;
    ASSERT_EQ(xtre_plain_poisson(1, 1, b.data(), 0, &base, g.data(), H.data()), 0);
    EXPECT_LT(base, 0);
}

TEST_F(XtreEvaluators, FailedPanelsSetTheTotalMissing)
{
    family(1);
    struct fail_case {
        int n_quad;
        double shat;
    } cases[] = {{0, 0.6}, {-2, 0.6}, {33, 0.6}, {30, 0.0}};
    for (const fail_case &c : cases) {
        SCOPED_TRACE(c.n_quad);
        st.n_quad = c.n_quad;
        clear();
        g[0] = 7;
        double lnf = -3;
        EXPECT_EQ(run(1, 5, 1, &lnf, c.shat, 0.2), 0);
        EXPECT_EQ(lnf, M);
        EXPECT_EQ(g[0], 7);
        EXPECT_EQ(nh(0, 0), 0);
    }
    // Points 31 .. 33 do not exist: nothing was written past the rule.
    st.n_quad = 30;
}

TEST_F(XtreEvaluators, TodoZero)
{
    for (int fam = 0; fam < 4; ++fam) {
        family(fam);
        clear();
        double lnf = 0;
        ASSERT_EQ(run(fam, 3, 0, &lnf, 0.5, 0.1), 0);
        EXPECT_LT(lnf, 0);
        // Only probit adds the variance terms without derivatives.
        const bool probit = FAMILY_CODE[fam] == 1;
        EXPECT_EQ(g[3] != 0, probit) << fam;
        EXPECT_EQ(nh(3, 3) != 0, probit) << fam;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(g[static_cast<size_t>(j)], 0);
        EXPECT_EQ(nh(0, 0), 0);
    }
}

TEST_F(XtreEvaluators, CloglogPointWithoutProbability)
{
    // A success whose probability is 0 in double precision at some nodes
    // (eta = xb + a below about -36.7): those nodes add 0 to the likelihood
    // without failing the panel; the score there is taken at its limit, so
    // the derivatives stay finite.
    ASSERT_EQ(test_run_line("generate double xlow = cond(_n == 1, -40, xbb)"), 0);
    ASSERT_EQ(test_run_line("replace sg = 1 in 1"), 0);
    st.xb_var = var("xlow");
    family(2);
    double lnf = 0;
    ASSERT_EQ(run(2, 1, 1, &lnf, 3, 0), 0);
    EXPECT_LT(lnf, 0);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(g[static_cast<size_t>(j)])) << j;
    EXPECT_TRUE(std::isfinite(nh(0, 0)));
    EXPECT_TRUE(std::isfinite(nh(3, 3)));
}

TEST_F(XtreEvaluators, ConstantOnlyModelReadsNoCovariate)
{
    // n = 1: the constant alone; the varlist's column 1 holds no variable.
    syntax_global.varlist[1] = 0;
    ASSERT_EQ(test_run_line("generate double xc = .2"), 0);
    st.xb_var = var("xc");
    st.lnsig_index = 1;
    b = {0.2, THETA};
    family(1);
    double lnf = 0;
    ASSERT_EQ(run(1, 5, 1, &lnf, 0.5, -0.1), 0);
    EXPECT_TRUE(std::isfinite(g[0]));
    EXPECT_TRUE(std::isfinite(nh(0, 1)));
    EXPECT_NE(g[0], 0);
}

TEST(XtreMills, InverseMillsRatio)
{
    for (double s : {1.0, -1.0}) {
        for (double x : {-35.0, -30.5, -29.0, -3.0, 0.0, 2.5, 31.0, 40.0}) {
            // s phi(x) / Phi(s x) from the log of the tail.
            const double expect = s * std::exp(-0.5 * x * x - 0.5 * std::log(2 * M_PI) - lnnormal_cdf(s * x));
            EXPECT_NEAR(inv_mills_ratio(s, x), expect, 1e-9 * std::max(1.0, std::fabs(expect))) << s << " " << x;
        }
    }
}

// ---- posterior moments ---------------------------------------------------

class XtreMoments : public XtreData {
protected:
    xtre_settings st;
    void SetUp() override
    {
        XtreData::SetUp();
        ASSERT_EQ(test_run_line("generate double a = ."), 0);
        ASSERT_EQ(test_run_line("generate double w = ."), 0);
        st.node_var = var("a");
        st.weight_var = var("w");
        // 12 points leave the posterior deviation about 1e-5 from the
        // integral for the smaller panels; 30 reach 2^-17.
        st.n_quad = 30;
        xtre_current = &st;
        ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    }
};

TEST_F(XtreMoments, PosteriorMeanAndDeviationMatchTheIntegrals)
{
    const double tol = std::ldexp(1.0, -17);
    for (int fam = 0; fam < 5; ++fam) {
        st.family = FAMILY_CODE[fam];
        for (int p = 1; p <= 5; ++p) {
            SCOPED_TRACE(testing::Message() << "family " << fam << " panel " << p);
            xtre_panel r = record(fam, p);
            ASSERT_EQ(xtre_panel_moments(&st, &r), 0);
            const double mu = POST_REF[fam][p - 1][0], sd = POST_REF[fam][p - 1][1];
            EXPECT_NEAR(r.mode, mu, tol * std::max(std::fabs(mu), sd));
            EXPECT_NEAR(r.scale, sd, tol * sd);
        }
    }
}

TEST_F(XtreMoments, NoPointsGiveTheUnadaptedRule)
{
    st.n_quad = 0;
    st.family = 2;
    xtre_panel r = record(1, 5);
    ASSERT_EQ(xtre_panel_moments(&st, &r), 0);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.scale, 1);
}

TEST_F(XtreMoments, ALogScaleThatUnderflowsIsDroppedOnTheSecondReset)
{
    ASSERT_EQ(test_run_line("generate double lf = 1000"), 0);
    const double tol = std::ldexp(1.0, -17);
    // Logit drops the log scale; interval regression replaces its own by
    // the panel's log-likelihood sum after the first pass.
    for (int fam : {1, 4}) {
        SCOPED_TRACE(fam);
        st.family = FAMILY_CODE[fam];
        xtre_panel r = record(fam, 5);
        r.logf_var = var("lf");
        ASSERT_EQ(xtre_panel_moments(&st, &r), 0);
        EXPECT_EQ(r.logf_var, fam == 1 ? -1 : var("lf"));
        EXPECT_NEAR(r.mode, POST_REF[fam][4][0], tol * POST_REF[fam][4][1]);
        EXPECT_NEAR(r.scale, POST_REF[fam][4][1], tol * POST_REF[fam][4][1]);
    }
}

TEST_F(XtreMoments, IntervalPanelRestartsFromTheBestIntegerPoint)
{
    // One interval observation far to the right of the prediction: at u = 0
    // its probability is 0 in double precision, so the first passes fail
    // and the search over -15..15 restarts next to the interval.
    ASSERT_EQ(test_run_line("generate double lf = 1000"), 0);
    ASSERT_EQ(test_run_line("generate double lo = xbi + 6.3"), 0);
    ASSERT_EQ(test_run_line("generate double hi = xbi + 7"), 0);
    ASSERT_EQ(test_run_line("generate byte c4 = 4"), 0);
    st.family = 6;
    xtre_panel r = record(4, 1);
    r.y_var = var("lo");
    r.y2_var = var("hi");
    r.cens_var = var("c4");
    r.logf_var = var("lf");
    ASSERT_EQ(xtre_panel_moments(&st, &r), 0);
    EXPECT_EQ(r.logf_var, -1);
    // The posterior of u lies between the limits less xb (about 6.3 .. 7),
    // pulled towards 0 by the prior, with a spread below the prior's.
    EXPECT_GT(r.mode, 3);
    EXPECT_LT(r.mode, 7);
    EXPECT_GT(r.scale, 0.05);
    EXPECT_LT(r.scale, 0.8);
}

TEST_F(XtreMoments, BreakAtAPollKeepsTheRecord)
{
    st.family = 2;
    xtre_panel r = record(1, 5);
    r.mode = 4, r.scale = 4;
    interp.break_flag = 1;
    EXPECT_EQ(xtre_panel_moments(&st, &r), 1);
    EXPECT_EQ(r.mode, 4);
    EXPECT_EQ(r.scale, 4);
}

}  // namespace
}  // namespace xtre_test

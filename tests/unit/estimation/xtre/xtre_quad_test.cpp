// The Gauss-Hermite rule of the random-effects commands against numpy's
// hermgauss and against the kernel's other Hermite rule.
#include <cmath>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/interp/core/mem_block.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

const double SQRT_PI = std::sqrt(M_PI);

class XtreGaussHermite : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    xtre_settings st;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        interp.break_flag = 0;
        ASSERT_EQ(test_run_line("set obs 200"), 0);
        ASSERT_EQ(test_run_line("generate double a = 99"), 0);
        ASSERT_EQ(test_run_line("generate double w = 99"), 0);
        st.node_var = var("a");
        st.weight_var = var("w");
        xtre_current = &st;
    }
    void TearDown() override
    {
        interp.break_flag = 0;
        xtre_current = nullptr;
        dataset_clear(1);
        dsa_destroy(s);
    }
    double a(int64_t j) { return expr_cell_number(var("a"), j); }
    double w(int64_t j) { return expr_cell_number(var("w"), j); }
};

TEST_F(XtreGaussHermite, MatchesNumpyForEveryTabledRule)
{
    for (size_t i = 0; i < sizeof GH_Q / sizeof GH_Q[0]; ++i) {
        const int Q = GH_Q[i];
        SCOPED_TRACE(Q);
        st.n_quad = Q;
        ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
        double sum = 0;
        for (int j = 1; j <= Q; ++j) {
            const double xr = GH_NODE[GH_OFFSET[i] + j - 1], wr = GH_WEIGHT[GH_OFFSET[i] + j - 1];
            EXPECT_NEAR(a(j), xr, 1e-13);
            EXPECT_NEAR(w(j), wr, 1e-10 * wr);
            if (j > 1) {
                EXPECT_LT(a(j), a(j - 1));
            }
            EXPECT_EQ(w(j), w(Q + 1 - j));
            // The middle abscissa of an odd rule is its own Newton root.
            if (2 * j != Q + 1) {
                EXPECT_EQ(a(j), -a(Q + 1 - j));
            }
            sum += w(j);
        }
        // Each weight is taken from the derivative before the root's last
        // Newton correction (below 1e-12), so the sum keeps that error:
        // up to about 6e-13 relative among these rules.
        EXPECT_NEAR(sum, SQRT_PI, 1e-12 * SQRT_PI);
        // The cells past the rule are not touched.
        EXPECT_EQ(a(Q + 1), 99);
        ASSERT_EQ(test_run_line("replace a = 99"), 0);
    }
}

TEST_F(XtreGaussHermite, SmallRulesAndTheLargestAbscissas)
{
    st.n_quad = 1;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    EXPECT_NEAR(a(1), 0, 1e-12);
    EXPECT_NEAR(w(1), 1.772453850906, 1e-12);
    st.n_quad = 2;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    EXPECT_NEAR(a(1), 0.707106781187, 1e-12);
    EXPECT_NEAR(a(2), -0.707106781187, 1e-12);
    EXPECT_NEAR(w(1), 0.886226925453, 1e-12);
    st.n_quad = 3;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    const double a3[] = {1.224744871392, 0, -1.224744871392}, w3[] = {0.295408975151, 1.181635900604, 0.295408975151};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(a(j), a3[j - 1], 1e-12);
        EXPECT_NEAR(w(j), w3[j - 1], 1e-12);
    }
    const struct {
        int Q;
        double largest;
    } big[] = {{8, 2.930637420257}, {12, 3.889724897870}, {195, 19.085051378043}};
    for (const auto &b : big) {
        st.n_quad = b.Q;
        ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
        EXPECT_NEAR(a(1), b.largest, 1e-12) << b.Q;
    }
    // No points: nothing stored.
    ASSERT_EQ(test_run_line("replace a = 99"), 0);
    st.n_quad = 0;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    EXPECT_EQ(a(1), 99);
}

TEST_F(XtreGaussHermite, AgreesWithTheAscendingRule)
{
    for (int Q : {1, 2, 5, 8, 12, 20, 31, 60, 100}) {
        SCOPED_TRACE(Q);
        st.n_quad = Q;
        ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
        double *q = quad_gauss_hermite(Q);
        ASSERT_NE(q, nullptr);
        for (int j = 1; j <= Q; ++j) {
            EXPECT_NEAR(a(j), q[Q - j], 1e-13);
            // The weights keep the error of the derivative they come from
            // (see above); the ascending rule's stop is tighter.
            EXPECT_NEAR(w(j), q[Q + Q - j], 1e-10 * w(j));
        }
        mem_free(q);
    }
}

TEST_F(XtreGaussHermite, TheRecurrenceNeedsNoObservations)
{
    // Newton's method on a 100-point rule with a dataset of 3 observations:
    // the Hermite recurrence runs to p_100 without touching the data.
    ASSERT_EQ(test_run_line("keep in 1/3"), 0);
    ASSERT_EQ(test_run_line("replace a = 99"), 0);
    ASSERT_EQ(test_run_line("replace w = 99"), 0);
    const uint32_t vars = dsa_sys.cur->K;
    const size_t i100 = 40;
    ASSERT_EQ(GH_Q[i100], 100);
    double z = 13.4, wt = -1;
    ASSERT_EQ(xtre_hermite_root_newton(100, &z, &wt), 0);
    EXPECT_NEAR(z, GH_NODE[GH_OFFSET[i100]], 1e-12);
    EXPECT_NEAR(wt, GH_WEIGHT[GH_OFFSET[i100]], 1e-9 * GH_WEIGHT[GH_OFFSET[i100]]);
    EXPECT_EQ(dsa_nobs(dsa_sys.cur), 3u);
    EXPECT_EQ(dsa_sys.cur->K, vars);
    for (int64_t j = 1; j <= 3; ++j) {
        EXPECT_EQ(a(j), 99);
        EXPECT_EQ(w(j), 99);
    }
    // A rule as long as the dataset fills every observation and adds none.
    ASSERT_EQ(test_run_line("set obs 100"), 0);
    st.n_quad = 100;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    EXPECT_EQ(dsa_nobs(dsa_sys.cur), 100u);
    EXPECT_EQ(dsa_sys.cur->K, vars);
    EXPECT_NEAR(a(1), GH_NODE[GH_OFFSET[i100]], 1e-12);
    EXPECT_NEAR(a(100), -GH_NODE[GH_OFFSET[i100]], 1e-12);
}

TEST_F(XtreGaussHermite, FloatVariablesGetTheNearestFloat)
{
    ASSERT_EQ(test_run_line("generate float af = ."), 0);
    ASSERT_EQ(test_run_line("generate float wf = ."), 0);
    st.n_quad = 12;
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    std::vector<double> exact;
    for (int j = 1; j <= 12; ++j) exact.push_back(a(j));
    st.node_var = var("af");
    st.weight_var = var("wf");
    ASSERT_EQ(xtre_gauss_hermite_vars(), 0);
    for (int j = 1; j <= 12; ++j) EXPECT_NEAR(expr_cell_number(var("af"), j), static_cast<float>(exact[j - 1]), 1e-6);
}

TEST_F(XtreGaussHermite, NonConvergenceAndBreak)
{
    // A start Newton's method cannot bring in within 20 steps.
    double z = 1e12, wt = -1;
    EXPECT_EQ(xtre_hermite_root_newton(40, &z, &wt), 801);
    EXPECT_EQ(z, 1e12);
    EXPECT_EQ(wt, -1);
    z = NAN;
    EXPECT_EQ(xtre_hermite_root_newton(5, &z, &wt), 801);
    // A converging start gives the root and its weight.
    z = 2.1;
    ASSERT_EQ(xtre_hermite_root_newton(5, &z, &wt), 0);
    EXPECT_NEAR(z, 2.0201828704560856, 1e-13);
    st.n_quad = 12;
    ASSERT_EQ(test_run_line("replace a = 99"), 0);
    interp.break_flag = 1;
    EXPECT_EQ(xtre_gauss_hermite_vars(), 1);
    EXPECT_EQ(a(1), 99);
}

}  // namespace
}  // namespace xtre_test

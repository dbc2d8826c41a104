// The ordered-outcome evaluator, scores and probability table: the
// derivatives of each position against difference quotients, which
// parameters an observation touches, the guarded exponentials at the edges,
// the completely-determined threshold, cut points out of order, the scores'
// far tails, and the table of a single value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/estimation/ologit/ologit.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

constexpr double MISS = 0x1p1023;

struct Ordered : ::testing::Test {
    mlk_context c{};
    ologit_cat_table tab{};
    ologit_model model{};
    // k regressors, K values 1 .. K, the link.
    void setup(int k, int K, bool probit)
    {
        c = mlk_context{};
        tab = ologit_cat_table{};
        c.k_x = k;
        c.k = k + K - 1;
        c.model = probit ? OLOGIT_KIND_PROBIT : OLOGIT_KIND_LOGIT;
        tab.count = K;
        for (int j = 0; j < K; ++j) tab.value[j] = j + 1, tab.proportion[j] = 1.0 / K;
        model.tab = &tab;
        c.model_data = &model;
    }
    // One observation's f, g and H (row stride n).
    double obs(double y, const std::vector<double> &x, double w, const std::vector<double> &b, std::vector<double> *g,
               std::vector<double> *H, int64_t *det = nullptr)
    {
        const int n = c.k;
        g->assign(static_cast<size_t>(n), 0.0);
        H->assign(static_cast<size_t>(n * n), 0.0);
        double f = 0;
        int64_t d = 0;
        ologit_lnf_obs(&c, &tab, y, x.data(), 0, w, b.data(), &f, g->data(), H->data(), n, 1, det ? det : &d);
        return f;
    }
    double f_only(double y, const std::vector<double> &x, double w, const std::vector<double> &b)
    {
        std::vector<double> g, H;
        return obs(y, x, w, b, &g, &H);
    }
};

TEST_F(Ordered, DerivativesOfEveryPositionMatchDifferenceQuotients)
{
    // The upper triangle of H is summed; g and H are those of -w ln P.
    const std::vector<double> x = {0.7, -1.3};
    const std::vector<double> b = {0.4, -0.25, -1.1, 0.2, 1.4};
    for (bool probit : {false, true}) {
        setup(2, 4, probit);
        for (double y : {1.0, 2.0, 3.0, 4.0}) {
            std::vector<double> g, H;
            obs(y, x, 1.7, b, &g, &H);
            const int n = c.k;
            const double h = 1e-5;
            for (int p = 0; p < n; ++p) {
                std::vector<double> bp = b, bm = b;
                bp[p] += h, bm[p] -= h;
                const double gnum = (f_only(y, x, 1.7, bp) - f_only(y, x, 1.7, bm)) / (2 * h);
                EXPECT_NEAR(g[p], gnum, 1e-8) << probit << " y " << y << " p " << p;
                std::vector<double> gp, gm, Hs;
                obs(y, x, 1.7, bp, &gp, &Hs);
                obs(y, x, 1.7, bm, &gm, &Hs);
                for (int q = p; q < n; ++q)
                    EXPECT_NEAR(H[p * n + q], (gp[q] - gm[q]) / (2 * h), 1e-7)
                        << probit << " y " << y << " H " << p << "," << q;
            }
        }
    }
}

TEST_F(Ordered, AnObservationTouchesOnlyTheSlopesAndItsNeighbouringCuts)
{
    // Positions: b0 b1, then cut1 at 2, cut2 at 3, cut3 at 4.
    struct {
        double y;
        std::vector<int> cuts;
    } cases[] = {{1, {2}}, {4, {4}}, {2, {2, 3}}, {3, {3, 4}}};
    const std::vector<double> x = {0.5, 2.0}, b = {0.3, -0.2, -1.0, 0.1, 1.2};
    for (bool probit : {false, true}) {
        setup(2, 4, probit);
        for (const auto &cs : cases) {
            std::vector<double> g, H;
            obs(cs.y, x, 1, b, &g, &H);
            for (int p = 2; p < 5; ++p) {
                const bool touched = std::find(cs.cuts.begin(), cs.cuts.end(), p) != cs.cuts.end();
                EXPECT_EQ(g[p] != 0, touched) << "y " << cs.y << " g " << p;
                for (int q = 0; q < 5; ++q) {
                    if (touched) continue;
                    EXPECT_EQ(H[std::min(p, q) * 5 + std::max(p, q)], 0) << "y " << cs.y << " H " << p << "," << q;
                }
            }
            EXPECT_NE(g[0], 0);
            EXPECT_NE(H[0 * 5 + 1], 0);
        }
    }
}

TEST_F(Ordered, ExponentialsBeyondTheirRangeMakeTheValueMissing)
{
    // Logit link, one cut point at 0, no regressors: xb enters as the offset.
    setup(0, 3, false);
    const std::vector<double> b = {0.0, 1.0};
    auto at = [&](double y, double off) {
        double f = 0;
        int64_t d = 0;
        std::vector<double> g(2, 0.0), H(4, 0.0);
        ologit_lnf_obs(&c, &tab, y, nullptr, off, 1, b.data(), &f, g.data(), H.data(), 2, 1, &d);
        return f;
    };
    // The lowest value far above its cut point and the highest far below.
    EXPECT_EQ(at(1, 800), MISS);
    EXPECT_EQ(at(3, 1 - 800), MISS);
    // 700 still has its exact term: -ln(1 / (1 + e^700)) = 700 + ln(1 + e^-700).
    EXPECT_DOUBLE_EQ(at(1, 700), 700);
    EXPECT_DOUBLE_EQ(at(3, 1 - 700), 700);
    // A middle value far outside its interval.
    EXPECT_EQ(at(2, -800), MISS);
    // A missing value stays missing: later observations add nothing.
    double f = MISS;
    int64_t d = 0;
    std::vector<double> g(2, 0.0), H(4, 0.0);
    ologit_lnf_obs(&c, &tab, 2, nullptr, 0.5, 1, b.data(), &f, g.data(), H.data(), 2, 1, &d);
    EXPECT_EQ(f, MISS);
}

TEST_F(Ordered, ProbitMiddleValueFarAboveBothCutsIsMissing)
{
    setup(0, 3, true);
    const std::vector<double> b = {0.0, 1.0};
    double f = 0;
    int64_t d = 0;
    std::vector<double> g(2, 0.0), H(4, 0.0);
    ologit_lnf_obs(&c, &tab, 2, nullptr, 50, 1, b.data(), &f, g.data(), H.data(), 2, 1, &d);
    EXPECT_EQ(f, MISS);
}

TEST_F(Ordered, CompletelyDeterminedAboveTheThreshold)
{
    // Lowest value, logit: P = 1 / (1 + e^z) with z = ln(1/P - 1).
    setup(0, 2, false);
    const std::vector<double> b = {0.0};
    auto count_at = [&](double z) {
        double f = 0;
        int64_t d = 0;
        std::vector<double> g(1, 0.0), H(1, 0.0);
        ologit_lnf_obs(&c, &tab, 1, nullptr, z, 2.5, b.data(), &f, g.data(), H.data(), 1, 0, &d);
        return d;
    };
    auto count = [&](double P) { return count_at(std::log(1 / P - 1)); };
    EXPECT_EQ(count(0.9999995), 1);
    EXPECT_EQ(count(0.5), 0);
    // The threshold itself: the largest z whose probability is at most
    // 0.999999 (found by moving z an ulp at a time) is not counted.
    double z = std::log(1 / 0.999999 - 1);
    while (1 / (1 + std::exp(z)) > 0.999999) z = std::nextafter(z, 0.0);
    EXPECT_NEAR(1 / (1 + std::exp(z)), 0.999999, 1e-15);
    EXPECT_EQ(count_at(z), 0);
}

TEST_F(Ordered, CutPointsOutOfOrderGiveAMissingValueAndZeroDerivatives)
{
    setup(1, 3, false);
    const int64_t ms = ksettings.matsize;
    std::vector<double> g(static_cast<size_t>(ms), 5.0), H(static_cast<size_t>(ms * ms), 5.0);
    for (double k2 : {-0.5, -0.7}) {
        const std::vector<double> b = {0.3, -0.5, k2};
        double f = 0;
        EXPECT_EQ(ologit_lnf(&c, b.data(), &f, g.data(), H.data(), 1), 0);
        EXPECT_EQ(f, MISS);
        for (int i = 0; i < c.k; ++i) {
            EXPECT_EQ(g[i], 0);
            for (int j = i; j < c.k; ++j) EXPECT_EQ(H[i * ms + j], 0);
        }
    }
}

TEST_F(Ordered, ScoresAreTheDerivativesOfTheLogLikelihood)
{
    const std::vector<double> x = {0.7, -1.3};
    const std::vector<double> b = {0.4, -0.25, -1.1, 0.2, 1.4};
    for (bool probit : {false, true}) {
        setup(2, 4, probit);
        for (double y : {1.0, 2.0, 3.0, 4.0}) {
            const double xb = x[0] * b[0] + x[1] * b[1];
            double s[4];
            ologit_scores_at(&c, &tab, y, xb, b.data(), s);
            // d ln P / d xb by moving b0 with x0 = 1; d ln P / d cut_j.
            const double h = 1e-6;
            auto lnP = [&](const std::vector<double> &bb, double xx) {
                return -f_only(y, {xx, 0.0}, 1, bb);
            };
            std::vector<double> bx = b;
            bx[1] = 0;
            bx[0] = xb + h;
            const double up = lnP(bx, 1);
            bx[0] = xb - h;
            EXPECT_NEAR(s[0], (up - lnP(bx, 1)) / (2 * h), 1e-8) << probit << " y " << y;
            for (int j = 1; j < 4; ++j) {
                std::vector<double> bp = b, bm = b;
                bp[1 + j] += h, bm[1 + j] -= h;
                const double d = (-f_only(y, x, 1, bp) + f_only(y, x, 1, bm)) / (2 * h);
                EXPECT_NEAR(s[j], d, 1e-8) << probit << " y " << y << " cut " << j;
            }
        }
    }
}

TEST_F(Ordered, ScoresAtTheFarTails)
{
    struct {
        bool probit;
        int K;
        double y, xb;
        std::vector<double> cuts, want;
    } cases[] = {
        // Logit lowest value, xb - cut1 = 710: e is missing.
        {false, 2, 1, 710, {0}, {-1, 1}},
        // Logit highest value 710 below its cut point.
        {false, 2, 2, -710, {0}, {1, -1}},
        // Probit highest value, xb - cut_m = -40: the asymptotic branch.
        {true, 3, 3, -40, {-1, 0}, {40, 0, -40}},
        // Probit lowest value 40 above its cut point.
        {true, 2, 1, 40, {0}, {-40, 40}},
        // Probit middle value 50 above both cut points (P is 0).
        {true, 3, 2, 50, {-1, 1}, {-49, 0, 49}},
        // ... and 50 below both.
        {true, 3, 2, -50, {-1, 1}, {49, -49, 0}},
    };
    for (const auto &cs : cases) {
        setup(1, cs.K, cs.probit);
        std::vector<double> b = {1.0};
        b.insert(b.end(), cs.cuts.begin(), cs.cuts.end());
        double s[3];
        ologit_scores_at(&c, &tab, cs.y, cs.xb, b.data(), s);
        for (int j = 0; j < cs.K; ++j) EXPECT_DOUBLE_EQ(s[j], cs.want[j]) << cs.probit << " " << cs.xb << " " << j;
    }
    // With K = 3 a middle value sets both cut scores, the lowest only the
    // first.
    setup(1, 3, false);
    const std::vector<double> b = {1.0, -0.5, 0.5};
    double s[3];
    ologit_scores_at(&c, &tab, 2, 0.1, b.data(), s);
    EXPECT_NE(s[1], 0);
    EXPECT_NE(s[2], 0);
    ologit_scores_at(&c, &tab, 1, 0.1, b.data(), s);
    EXPECT_EQ(s[2], 0);
    // Without regressors the xb score is 0.
    setup(0, 3, false);
    ologit_scores_at(&c, &tab, 1, 0.3, b.data() + 1, s);
    EXPECT_EQ(s[0], 0);
    EXPECT_NE(s[1], 0);
}

TEST_F(Ordered, ProbabilityTableOfOneValue)
{
    setup(0, 1, false);
    tab.value[0] = 3;
    tab.proportion[0] = 1;
    std::snprintf(c.depvar, sizeof c.depvar, "%s", "outcome");
    const uint8_t saved_output = interp.output_level, saved_quiet = interp.quiet_level;
    interp.output_level = 0;
    interp.quiet_level = 0;
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    ologit_prob_table(&c, &tab);
    const std::vector<std::string> lines = kmcl_capture_end(&cap);
    interp.output_level = saved_output;
    interp.quiet_level = saved_quiet;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "     outcome |      Probability            Observed");
    EXPECT_EQ(lines[3], "           3 |                1              1.0000");
}

}  // namespace

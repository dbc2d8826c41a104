// Kernels of the multivariate normal probabilities: the integration grid,
// the tridiagonal evaluator, the orthant and rectangle probabilities and
// their analytic derivatives, on plain arrays. The built-ins and the
// comparisons with independent references are in
// tests/scripts/kavu/mvnormal.do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/builtins/mvnormal/mvn_prob.h"

namespace {

constexpr double M = MATH_MISSING;

std::unique_ptr<mvn_grid> grid(int G)
{
    std::unique_ptr<mvn_grid> g(new mvn_grid);
    mvn_grid_build(G, g.get());
    return g;
}

double phi(double x) { return std::exp(-x * x / 2) / std::sqrt(2 * M_PI); }

}  // namespace

TEST(KavuMvnGrid, SpacingOfSmallAndLargeGrids)
{
    auto g12 = grid(12);
    ASSERT_EQ(g12->G, 12);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(g12->X[i], -8 + i * 16.0 / 11, 1e-14);
    auto g13 = grid(13);
    EXPECT_NEAR(g13->X[6], 0, 1e-12);
    EXPECT_DOUBLE_EQ(g13->X[5], -5);
    EXPECT_DOUBLE_EQ(g13->X[7], 5);
    EXPECT_DOUBLE_EQ(g13->X[12], 8);
    auto g3 = grid(3);
    EXPECT_DOUBLE_EQ(g3->X[0], -8);
    EXPECT_DOUBLE_EQ(g3->X[1], 0);
    EXPECT_DOUBLE_EQ(g3->X[2], 8);
    EXPECT_EQ(g3->H[2], 0);
    auto g5000 = grid(5000);
    EXPECT_DOUBLE_EQ(g5000->X[4999], 8);
    for (int i = 0; i + 1 < 5000; ++i) ASSERT_LT(g5000->X[i], g5000->X[i + 1]) << i;
    // The moments about the left end are those of the density: the
    // zeroth sums to the mass on [-8, 8].
    double mass = 0;
    for (int i = 0; i < 127; ++i) mass += grid(128)->MOM[i][0];
    EXPECT_NEAR(mass, 1, 1e-14);
    // Fewer than three points: nothing is written, not even G.
    mvn_grid g;
    g.G = -7;
    mvn_grid_build(2, &g);
    EXPECT_EQ(g.G, -7);
}

TEST(KavuMvnChain, OneVariableProductsAndLimits)
{
    auto g = grid(128);
    for (double u : {-3.0, -0.2, 0.0, 1.7}) {
        const double R[] = {1};
        EXPECT_EQ(mvn_chain_prob(1, &u, R, g.get()), normal_cdf(u));
    }
    // Zero sub-diagonals: the product of the one-dimensional probabilities.
    const double u[] = {0.3, -0.5, 1.2, 0.1};
    std::vector<double> I(16, 0);
    for (int k = 0; k < 4; ++k) I[k * 5] = 1;
    double prod = 1;
    for (double x : u) prod *= normal_cdf(x);
    EXPECT_NEAR(mvn_chain_prob(4, u, I.data(), g.get()), prod, 1e-8);
    const double low[] = {-8.5, 0, 0};
    std::vector<double> R3 = {1, .4, 0, .4, 1, .4, 0, .4, 1};
    EXPECT_EQ(mvn_chain_prob(3, low, R3.data(), g.get()), 0);
    // A bidiagonal factor with a negative radicand has no value: missing,
    // not a plausible probability.
    std::vector<double> bad = {1, .9, 0, .9, 1, .9, 0, .9, 1};
    const double z[] = {0, 0, 0};
    EXPECT_EQ(mvn_chain_prob(3, z, bad.data(), g.get()), M);
}

TEST(KavuMvnProb, PositiveDefinitenessTest)
{
    const struct {
        int d;
        std::vector<double> a;
        int expect;
    } cases[] = {
        {2, {1, .5, .5, 1}, 0},
        {2, {1, 1, 1, 1}, 1},
        {3, {1, -.9, -.9, -.9, 1, -.9, -.9, -.9, 1}, 1},
        {3, {1, .2, .1, .2, 1, .3, .1, .3, 1}, 0},
        {1, {0}, 1},
    };
    for (const auto &c : cases) EXPECT_EQ(mvn_not_posdef(c.a.data(), c.d), c.expect) << c.d;
}

TEST(KavuMvnProb, OrthantInfiniteLimitsAndClosedForms)
{
    auto g = grid(128);
    std::vector<double> R = {1, .3, .2, .1, .3, 1, .25, .15, .2, .25, 1, .35, .1, .15, .35, 1};
    double u1[] = {1000, 2000, 1e300, 1000};
    EXPECT_EQ(mvn_upper_prob(4, u1, R.data(), MVN_BIG, g.get()), 1);
    EXPECT_EQ(u1[1], 1000);  // infinite limits come back as the bound
    EXPECT_EQ(u1[2], 1000);
    double u2[] = {1000, -1000, 1000, 1000};
    EXPECT_EQ(mvn_upper_prob(4, u2, R.data(), MVN_BIG, g.get()), 0);
    // 999.9 is finite: the variable stays in (its probability is 1 to
    // machine precision all the same).
    double u3[] = {999.9, 0.4, 1000, 1000};
    EXPECT_NEAR(mvn_upper_prob(4, u3, R.data(), MVN_BIG, g.get()), normal_cdf(0.4), 1e-12);
    EXPECT_EQ(u3[0], 999.9);
    // Two and three active variables use the closed forms.
    double u4[] = {0.5, 1000, -0.3, 1000};
    EXPECT_DOUBLE_EQ(mvn_upper_prob(4, u4, R.data(), MVN_BIG, g.get()), binormal_cdf(0.5, -0.3, 0.2));
    double u5[] = {0.5, 0.1, -0.3, 1000};
    EXPECT_DOUBLE_EQ(mvn_upper_prob(4, u5, R.data(), MVN_BIG, g.get()),
                     trivariate_normal_prob(0.5, 0.1, -0.3, 0.3, 0.2, 0.25, 128));
    // A pivot whose later correlations are all 0 recurses without
    // branching: block diagonal gives the product of the blocks.
    std::vector<double> B = {1, 0, 0, 0, 0, 1, .4, .3, 0, .4, 1, .2, 0, .3, .2, 1};
    const double v[] = {0.2, 0.1, -0.4, 0.9};
    double w[] = {0.1, -0.4, 0.9};
    const std::vector<double> B3 = {1, .4, .3, .4, 1, .2, .3, .2, 1};
    EXPECT_NEAR(mvn_orthant_reduce(-1, 4, v, B.data(), g.get()),
                normal_cdf(0.2) * mvn_upper_prob(3, w, B3.data(), MVN_BIG, g.get()), 1e-7);
    // All later correlations of the pivot negative: by the reflection of
    // X0, P(X0 <= 0, rest <= 0) = P(rest <= 0) - P(-X0 <= 0, rest <= 0),
    // whose pivot correlations are positive.
    std::vector<double> N = {1, -.3, -.2, -.1, -.3, 1, .25, .15, -.2, .25, 1, .35, -.1, .15, .35, 1};
    std::vector<double> F = {1, .3, .2, .1, .3, 1, .25, .15, .2, .25, 1, .35, .1, .15, .35, 1};
    const std::vector<double> rest = {1, .25, .15, .25, 1, .35, .15, .35, 1};
    const double z[] = {0, 0, 0, 0};
    double z3[] = {0, 0, 0};
    EXPECT_NEAR(mvn_orthant_reduce(-1, 4, z, N.data(), g.get()),
                mvn_upper_prob(3, z3, rest.data(), MVN_BIG, g.get()) - mvn_orthant_reduce(-1, 4, z, F.data(), g.get()),
                1e-7);
}

TEST(KavuMvnProb, RectangleSignsAndBounds)
{
    auto g = grid(128);
    std::vector<double> R = {1, .3, .2, .1, .3, 1, .25, .15, .2, .25, 1, .35, .1, .15, .35, 1};
    const double L0[] = {-1, -0.5, -2, 0.1}, U0[] = {0.5, 1.2, 0.3, 1.5};
    double L[4], U[4];
    const auto box = [&](int swap_mask) {
        for (int k = 0; k < 4; ++k) {
            const bool s = swap_mask >> k & 1;
            L[k] = s ? U0[k] : L0[k];
            U[k] = s ? L0[k] : U0[k];
        }
        return mvn_box_prob(4, L, U, R.data(), MVN_BIG, g.get());
    };
    const double p = box(0);
    EXPECT_GT(p, 0);
    EXPECT_NEAR(box(1), -p, 1e-13);
    EXPECT_NEAR(box(5), p, 1e-13);
    for (int k = 0; k < 4; ++k) {
        L[k] = -1000;
        U[k] = 1000;
    }
    EXPECT_NEAR(mvn_box_prob(4, L, U, R.data(), MVN_BIG, g.get()), 1, 1e-14);
    double La[] = {-1, 1000, -1, -1}, Ua[] = {1, 2000, 1, 1};
    EXPECT_EQ(mvn_box_prob(4, La, Ua, R.data(), MVN_BIG, g.get()), 0);
    // One-sided coordinates (lower limit only) are reflected: P(X0 > 0.2,
    // X1 <= 0.4) = P(X1 <= 0.4) - P(X0 <= 0.2, X1 <= 0.4).
    const std::vector<double> R2 = {1, .3, .3, 1};
    double Lb[] = {0.2, -1000}, Ub[] = {1000, 0.4};
    EXPECT_NEAR(mvn_box_prob(2, Lb, Ub, R2.data(), MVN_BIG, g.get()),
                normal_cdf(0.4) - binormal_cdf(0.2, 0.4, 0.3), 1e-14);
}

TEST(KavuMvnDeriv, ClosedFormsOfOneAndTwoVariables)
{
    auto g = grid(128);
    const double u1[] = {0.7}, R1[] = {1};
    double du[2], dR[3];
    mvn_upper_grad_shared(1, u1, R1, g.get(), MVN_BIG, du, dR);
    EXPECT_DOUBLE_EQ(du[0], phi(0.7));
    EXPECT_EQ(dR[0], 0);
    const double u[] = {0.3, -0.6}, rho = 0.4, R[] = {1, rho, rho, 1};
    mvn_upper_grad_shared(2, u, R, g.get(), MVN_BIG, du, dR);
    const double s = std::sqrt(1 - rho * rho);
    EXPECT_NEAR(du[0], phi(u[0]) * normal_cdf((u[1] - rho * u[0]) / s), 1e-15);
    EXPECT_NEAR(du[1], phi(u[1]) * normal_cdf((u[0] - rho * u[1]) / s), 1e-15);
    const double q = (u[0] * u[0] - 2 * rho * u[0] * u[1] + u[1] * u[1]) / (1 - rho * rho);
    EXPECT_EQ(dR[0], 0);
    EXPECT_NEAR(dR[1], std::exp(-q / 2) / (2 * M_PI * s), 1e-15);
    EXPECT_EQ(dR[2], 0);
    EXPECT_EQ(mvn_upper_dcorr(2, u, R, g.get(), MVN_BIG, 1, 1), 0);
    EXPECT_EQ(mvn_upper_dcorr(1, u1, R1, g.get(), MVN_BIG, 0, 0), M);
    EXPECT_EQ(mvn_upper_dlimit(2, u, R, g.get(), MVN_BIG, 2), M);
}

TEST(KavuMvnDeriv, IdentityProductsAndFarLimits)
{
    auto g = grid(128);
    const int n = 4;
    std::vector<double> I(16, 0);
    for (int k = 0; k < n; ++k) I[k * 5] = 1;
    const double u[] = {0.3, -0.5, 1.2, 0.1};
    double du[4], dR[10];
    mvn_upper_grad_shared(n, u, I.data(), g.get(), MVN_BIG, du, dR);
    for (int k = 0; k < n; ++k) {
        double p = phi(u[k]);
        for (int m = 0; m < n; ++m)
            if (m != k) p *= normal_cdf(u[m]);
        EXPECT_NEAR(du[k], p, 1e-12) << k;
        for (int j = k + 1; j < n; ++j) {
            double q = phi(u[k]) * phi(u[j]);
            for (int m = 0; m < n; ++m)
                if (m != k && m != j) q *= normal_cdf(u[m]);
            EXPECT_NEAR(dR[mvn_vech(n, j, k)], q, 1e-12) << j << k;
        }
    }
    // A limit beyond 37.65: its density underflows; its entries are 0.
    std::vector<double> R = {1, .3, .2, .1, .3, 1, .25, .15, .2, .25, 1, .35, .1, .15, .35, 1};
    const double far[] = {0.3, -40, 1.2, 0.1};
    mvn_upper_grad_shared(n, far, R.data(), g.get(), MVN_BIG, du, dR);
    EXPECT_EQ(du[1], 0);
    for (int k = 0; k < n; ++k)
        if (k != 1) EXPECT_EQ(dR[mvn_vech(n, k > 1 ? k : 1, k > 1 ? 1 : k)], 0) << k;
    // The other limits infinite: du[k] is the density alone.
    const double big[] = {0.3, 1000, 1000, 1000};
    EXPECT_NEAR(mvn_upper_dlimit(n, big, R.data(), g.get(), MVN_BIG, 0), phi(0.3), 1e-15);
}

TEST(KavuMvnDeriv, RectangleAgreesWithOrthantWhenLowerLimitsAreFar)
{
    auto g = grid(128);
    const int n = 4;
    std::vector<double> R = {1, .3, .2, .1, .3, 1, .25, .15, .2, .25, 1, .35, .1, .15, .35, 1};
    const double a[] = {-10000, -10000, -10000, -10000}, b[] = {0.3, -0.2, 0.8, 0.1};
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < j; ++k)
            EXPECT_NEAR(mvn_box_dcorr(n, a, b, R.data(), g.get(), MVN_BIG, j, k),
                        mvn_upper_dcorr(n, b, R.data(), g.get(), MVN_BIG, j, k), 1e-12);
    EXPECT_EQ(mvn_box_dcorr(n, a, b, R.data(), g.get(), MVN_BIG, 2, 2), 0);
    // n = 1 rectangle.
    const double a1[] = {-0.4}, b1[] = {0.9}, R1[] = {1};
    double da, db, dr;
    mvn_box_grad(1, a1, b1, R1, g.get(), g.get(), MVN_BIG, &da, &db, &dr);
    EXPECT_DOUBLE_EQ(db, phi(0.9));
    EXPECT_DOUBLE_EQ(da, -phi(-0.4));
    EXPECT_EQ(dr, 0);
}

TEST(KavuMvnDeriv, MeanCovarianceOneVariableAndUnusableVariances)
{
    auto g = grid(128);
    const double sd = 2, z = 0.6;
    const double L[] = {1 - 1000 * sd}, U[] = {1 + sd * z}, Mu[] = {1}, V[] = {sd * sd};
    double dL, dU, dM, dV;
    mvn_cv_grad(1, L, U, Mu, V, g.get(), g.get(), MVN_BIG, &dL, &dU, &dM, &dV);
    EXPECT_NEAR(dU, phi(z) / sd, 1e-15);
    EXPECT_EQ(dL, 0);
    EXPECT_NEAR(dM, -phi(z) / sd, 1e-15);
    EXPECT_NEAR(dV, -0.5 * z * phi(z) / (sd * sd), 1e-15);
    // A variance that is 0 or negative cannot be standardised: every
    // output of the row is missing, as for a matrix not positive definite.
    for (double v00 : {0.0, -1.0}) {
        const double L2[] = {-1, -1}, U2[] = {1, 1}, M2[] = {0, 0}, V2[] = {v00, 0.1, 1};
        double o[4][3];
        mvn_cv_grad(2, L2, U2, M2, V2, g.get(), g.get(), MVN_BIG, o[0], o[1], o[2], o[3]);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(o[0][k], M);
            EXPECT_EQ(o[1][k], M);
            EXPECT_EQ(o[2][k], M);
        }
        for (int k = 0; k < 3; ++k) EXPECT_EQ(o[3][k], M);
    }
}

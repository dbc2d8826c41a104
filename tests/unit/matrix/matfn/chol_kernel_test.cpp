// The shared Cholesky kernel under each caller's rule: the factor of
// positive definite matrices checked by multiplying L L' back, the solves by
// the residual of A x = b, the refusals of matrices that are not positive
// definite, the regression's dropped variables and its Break poll.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/matfn/chol_kernel.h"

namespace {

using rows_t = std::vector<std::vector<double>>;

constexpr int64_t LD = 9;          // leading dimension wider than any case
constexpr double SENTINEL = -77.0;  // fills the array outside the matrix

struct named_rule {
    const char *name;
    const chol_rule *rule;
};

const named_rule RULES[] = {
    {"regress", &chol_rule_regress}, {"matexpr", &chol_rule_matexpr}, {"density", &chol_rule_density}};

std::vector<double> padded(const rows_t &a)
{
    std::vector<double> A(static_cast<size_t>(LD * LD), SENTINEL);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < a.size(); ++j) A[i * LD + j] = a[i][j];
    return A;
}

double max_abs(const rows_t &a)
{
    double m = 0;
    for (const auto &r : a)
        for (double v : r) m = std::fmax(m, std::fabs(v));
    return m;
}

rows_t hilbert(int n)
{
    rows_t h(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) h[i][j] = 1.0 / (i + j + 1);
    return h;
}

// Positive definite cases: every rule factors them.
const struct {
    const char *name;
    rows_t a;
} POSITIVE[] = {
    {"1x1", {{4}}},
    {"3x3", {{10, 3, 1}, {3, 8, 2}, {1, 2, 6}}},
    {"scales", {{1e8, 2e3, 1}, {2e3, 1, 1e-4}, {1, 1e-4, 1e-6}}},
    {"hilbert6", hilbert(6)},
};

TEST(CholKernel, FactorReproducesTheMatrixAndSolvesIt)
{
    for (const auto &c : POSITIVE)
        for (const auto &r : RULES) {
            SCOPED_TRACE(std::string(c.name) + " / " + r.name);
            const int32_t n = static_cast<int32_t>(c.a.size());
            std::vector<double> L = padded(c.a);
            ASSERT_EQ(chol_factor(L.data(), LD, n, *r.rule), 0);
            const double tol = 1e-14 * max_abs(c.a);
            for (int i = 0; i < n; ++i) {
                EXPECT_GT(L[i * LD + i], 0);
                for (int j = 0; j < n; ++j) {
                    if (j > i) {
                        EXPECT_EQ(L[i * LD + j], 0) << i << "," << j;
                    }
                    double s = 0;
                    for (int k = 0; k <= std::min(i, j); ++k) s += L[i * LD + k] * L[j * LD + k];
                    EXPECT_NEAR(s, c.a[i][j], tol) << i << "," << j;
                }
                for (int j = n; j < LD; ++j) EXPECT_EQ(L[i * LD + j], SENTINEL);
            }
            // ln det from the factor against the product of the pivots.
            double det = 1;
            for (int i = 0; i < n; ++i) det *= L[i * LD + i] * L[i * LD + i];
            EXPECT_NEAR(chol_log_det(L.data(), LD, n), std::log(det), 1e-12);
            // A x = b through the forward and back substitutions, in place.
            std::vector<double> b(static_cast<size_t>(n)), x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) b[i] = x[i] = 1.0 + i;
            ASSERT_EQ(chol_forward(x.data(), x.data(), L.data(), LD, n, *r.rule), 0);
            ASSERT_EQ(chol_back(x.data(), x.data(), L.data(), LD, n, *r.rule), 0);
            // Relative residual; the Hilbert matrix's condition (1.5e7) allows
            // a loss of about seven digits in x but not in A x.
            for (int i = 0; i < n; ++i) {
                double s = 0, m = 0;
                for (int j = 0; j < n; ++j) {
                    s += c.a[i][j] * x[j];
                    m = std::fmax(m, std::fabs(c.a[i][j] * x[j]));
                }
                EXPECT_NEAR(s, b[i], 1e-13 * std::fmax(m, 1.0)) << i;
            }
        }
}

TEST(CholKernel, RefusesMatricesThatAreNotPositiveDefinite)
{
    // Expected codes under the regress, matexpr and density rules.
    const struct {
        const char *name;
        rows_t a;
        int rc[3];
    } cases[] = {
        {"indefinite", {{1, 2}, {2, 1}}, {506, 506, 506}},
        {"negative diagonal", {{4, 1}, {1, -3}}, {506, 506, 506}},
        {"singular", {{1, 1}, {1, 1}}, {506, 506, 506}},
        // Exactly zero diagonal: a dropped variable in the regression.
        {"zero diagonal", {{0, 0}, {0, 2}}, {0, 506, 506}},
        {"infinite diagonal", {{INFINITY, 0}, {0, 1}}, {506, 506, 506}},
        {"missing", {{NAN, 0}, {0, 1}}, {506, 506, 506}},
    };
    for (const auto &c : cases)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(c.name) + " / " + RULES[k].name);
            std::vector<double> A = padded(c.a);
            EXPECT_EQ(chol_factor(A.data(), LD, static_cast<int32_t>(c.a.size()), *RULES[k].rule), c.rc[k]);
        }
}

TEST(CholKernel, PivotToleranceSeparatesTheRules)
{
    // A pivot of 2^-52 relative to its diagonal: below the scaled
    // tolerances of the regression and cholesky(), accepted by the
    // densities' positive-pivot test.
    const double e = std::ldexp(1.0, -52);
    const rows_t a = {{1, 1}, {1, 1 + e}};
    const int expected[3] = {506, 506, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(RULES[k].name);
        std::vector<double> A = padded(a);
        EXPECT_EQ(chol_factor(A.data(), LD, 2, *RULES[k].rule), expected[k]);
    }
}

TEST(CholKernel, RegressionSkipsDroppedVariables)
{
    // Variable 1 dropped: the others factor and solve as the 2 x 2 system
    // {{4, 2}, {2, 5}}, and the dropped one's solution is 0.
    const rows_t a = {{4, 0, 2}, {0, 0, 0}, {2, 0, 5}};
    std::vector<double> L = padded(a);
    ASSERT_EQ(chol_factor(L.data(), LD, 3, chol_rule_regress), 0);
    EXPECT_EQ(L[0], 2);
    EXPECT_EQ(L[2 * LD + 0], 1);
    EXPECT_EQ(L[2 * LD + 2], 2);
    std::vector<double> z(3), x(3);
    const std::vector<double> b = {8, 99, 9};
    ASSERT_EQ(chol_forward(z.data(), b.data(), L.data(), LD, 3, chol_rule_regress), 0);
    ASSERT_EQ(chol_back(x.data(), z.data(), L.data(), LD, 3, chol_rule_regress), 0);
    EXPECT_DOUBLE_EQ(4 * x[0] + 2 * x[2], 8);
    EXPECT_DOUBLE_EQ(2 * x[0] + 5 * x[2], 9);
    EXPECT_EQ(x[1], 0);
}

TEST(CholKernel, BreakStopsOnlyThePollingRule)
{
    const rows_t a = {{10, 3, 1}, {3, 8, 2}, {1, 2, 6}};
    interp.break_flag = 1;
    std::vector<double> A = padded(a), B = padded(a), z(3);
    const std::vector<double> b = {1, 2, 3};
    const int factored = chol_factor(A.data(), LD, 3, chol_rule_regress);
    const int solved = chol_forward(z.data(), b.data(), B.data(), LD, 3, chol_rule_regress);
    const int plain = chol_factor(B.data(), LD, 3, chol_rule_matexpr);
    interp.break_flag = 0;
    EXPECT_EQ(factored, 1);
    EXPECT_EQ(solved, 1);
    EXPECT_EQ(plain, 0);
}

}  // namespace

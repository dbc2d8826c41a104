// The linear-regression kernels: the ANOVA table's line printers at their
// edges, the scaled Cholesky factorisation, the model Wald test, the
// coefficient-table line against its length limit, the rounding of H L,
// the maximum-likelihood e() scalars and the evaluator helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/estimation/regress/reg_display.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/regress/reg_solve.h"
#include "kernel/estimation/regress/reg_sweep.h"
#include "kernel/estimation/regress/regress_cmd.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The numeric missing value, 2 to the power 1023. It is an ordinary finite double, so the tests
// can compare it with ==, which a NaN would not allow.
constexpr double MISS = 0x1p1023;

std::string shown(void (*fn)())
{
    err_capture cap;
    fn();
    return cap.text();
}

// A k x k matrix in a matsize-stride array from rows.
std::vector<double> square(const std::vector<std::vector<double>> &rows)
{
    // The kernels find element (i, j) at i * matsize + j whatever k is, so a small matrix has to
    // be spread out over the full stride.
    const size_t ms = static_cast<size_t>(ksettings.matsize);
    std::vector<double> A(ms * ms, 0.0);
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) A[i * ms + j] = rows[i][j];
    return A;
}

void store_vce(const std::vector<double> &A, int k)
{
    // The class stays set after the call, so a later mat_store without a class of its own also
    // goes to the estimation matrices.
    matst.matrix_class = MAT_CLASS_EST;
    ASSERT_NE(mat_store("VCE", MAT_SYMMETRIC, A.data(), ksettings.matsize, 0, k - 1, 0, k - 1), nullptr);
}

reg_results record(double N, double F)
{
    // The figures agree with one another for N = 5 and F = 4.5: mss + rss = tss, r2 = 3.6 / 6, mse
    // = 2.4 / 3, F = 3.6 / .8, and the adjusted R2 is 1 - .8 / 1.5. For another N the degrees of
    // freedom follow it and the rest stays as it is.
    reg_results r{};
    r.N = N;
    r.mss = 3.6;
    r.rss = 2.4;
    r.tss = 6;
    r.mse = 0.8;
    r.r2 = 0.6;
    r.r2_a = 0.4666666667;
    r.F = F;
    r.df_m = 1;
    // The cast cuts off a fraction: N = 12.7 gives 12 - 2 = 10.
    r.df_r = static_cast<int64_t>(N) - 2;
    r.df_t = static_cast<int64_t>(N) - 1;
    r.stepwise = -1;
    return r;
}

}  // namespace

TEST(RegressDisplay, FLineAtItsEdges)
{
    struct row {
        int df_m;
        int64_t df_r;
        double F;
        const char *link;
        bool compact;
        const char *want;
    } rows[] = {
        {1, 3, 4.5, nullptr, true, "F(1, 3)         =      4.50\n"},
        {1, 3, 123456.7, nullptr, true, "F(1, 3)         >  99999.00\n"},
        {1, 3, 4.5, nullptr, false, "F(1, 3)           =       4.50\n"},
        {1, 3, 123456.7, nullptr, false, "F(1, 3)           >   99999.00\n"},
        // Twelve characters of numbers: no blank after the comma, no padding.
        {123456, 123456, 2, nullptr, true, "F(123456,123456) =      2.00\n"},
        {1, 3, MISS, "{help j_robustsingular:", false, "F(1, 3)           =          .\n"},
    };
    // An F too large for its column is shown as > 99999.00, so the line keeps its width. The row
    // with a missing F passes a link, and the captured text still shows the plain label and a
    // period.
    for (const row &r : rows) {
        err_capture cap;
        reg_f_line(r.df_m, r.df_r, r.F, r.link, r.compact);
        EXPECT_EQ(cap.text(), r.want);
    }
}

TEST(RegressDisplay, SourceRowsAndCounts)
{
    {
        err_capture cap;
        // With no degrees of freedom the mean square is a period, not the result of a division by
        // zero.
        reg_source_row("Residual", 2.4, 0, false);
        EXPECT_EQ(cap.text(), "    Residual |         2.4         0           .   ");
    }
    {
        err_capture cap;
        // The mean square is 3.6 / 1234567 = 2.9160e-06.
        reg_source_row("Model", 3.6, 1234567, false);
        EXPECT_EQ(cap.text(), "       Model |         3.6 1,234,567  2.9160e-06   ");
    }
    // Separators while they fit, plain digits when they do not; N past
    // 9999999 plainly.
    EXPECT_EQ(reg_count_text(12345678, 9, false), " 12345678");
    EXPECT_EQ(reg_count_text(1234567, 10, true), " 1,234,567");
    // With separators this would be 12,345,678, exactly ten characters, so it is the bound of
    // 9999999 and not the width that makes it plain.
    EXPECT_EQ(reg_count_text(12345678, 10, true), "  12345678");
}

TEST(RegressDisplay, WideTableAndTitleBlock)
{
    // Two billion observations give ten-digit degrees of freedom, which need the wide layout; the
    // mean square is 2.4 / 1999999998.
    const reg_results big = record(2e9, 4.5);
    err_capture cap;
    reg_anova_table(&big, true, false, false);
    reg_header_side(&big, true, false);
    const std::string t = cap.text();
    EXPECT_NE(t.find("      Source |       SS             df       MS      \n"), std::string::npos) << t;
    EXPECT_NE(t.find("    Residual |         2.4  1999999998  1.2000e-09   \n"), std::string::npos) << t;
    EXPECT_NE(t.find("Linear regression                               Number of obs     = 2000000000\n"),
              std::string::npos)
        << t;
    // Twelve characters of numbers: no blank after the comma.
    EXPECT_NE(t.find("F(1,1999999998)   =       4.50\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("Adj R-squared"), std::string::npos) << t;
    // A missing F in the title block opens the link around its label.
    const reg_results miss = record(5, MISS);
    err_capture cap2;
    reg_header_side(&miss, false, true);
    const std::string u = cap2.text();
    EXPECT_NE(u.find("Instrumental variables (2SLS) regression, absorbing indicators"), std::string::npos) << u;
    EXPECT_NE(u.find("Adj R-squared     ="), std::string::npos) << u;
}

TEST(RegressSolve, CholeskySkipsDroppedColumnsAndRefusesIndefinite)
{
    const int64_t ms = ksettings.matsize;
    // Column 1 dropped (zero diagonal): the others factor as if it were not there.
    auto A = square({{4, 0, 2}, {0, 0, 0}, {2, 0, 5}});
    // The second argument is the index of the last column, not the order: 2 for three columns. The
    // factor is the lower triangle: sqrt(4) = 2, then 2 / 2 = 1, then sqrt(5 - 1 * 1) = 2. The
    // upper triangle is left at zero.
    ASSERT_EQ(reg_cholesky(A.data(), 2), 0);
    EXPECT_DOUBLE_EQ(A[0], 2);
    EXPECT_DOUBLE_EQ(A[1 * ms + 1], 0);
    EXPECT_DOUBLE_EQ(A[2 * ms + 0], 1);
    EXPECT_DOUBLE_EQ(A[2 * ms + 2], 2);
    EXPECT_DOUBLE_EQ(A[0 * ms + 2], 0);
    auto B = square({{1, 2}, {2, 1}});
    err_capture cap;
    // The first pivot is 1, the second would be 1 - 2 * 2 = -3, which has no real root.
    EXPECT_EQ(reg_cholesky(B.data(), 1), 506);
    EXPECT_NE(cap.text().find("matrix not positive definite"), std::string::npos);
}

TEST(RegressSolve, CholeskyAndInverseSolvesAgree)
{
    const int64_t ms = ksettings.matsize;
    auto A = square({{10, 3, 1}, {3, 8, 2}, {1, 2, 6}});
    const std::vector<double> rhs0 = {1, 2, 3};
    matst.matrix_class = MAT_CLASS_EST;
    // The right-hand side is a 1 x 3 matrix that both solvers look up by name; rhs, z and s give
    // them room to work in.
    ASSERT_NE(mat_store("xTy", MAT_FULL, rhs0.data(), 3, 0, 0, 0, 2), nullptr);
    store_vce(A, 3);
    std::vector<double> b(ms), rhs(ms), z(ms), s(ms);
    ASSERT_EQ(reg_solve_chol(b.data(), 3, A.data(), rhs.data(), z.data(), s.data()), 0);
    // A x = rhs by hand.
    for (int i = 0; i < 3; ++i) {
        // The matrix is written out again because A went to the solver as writable storage and
        // need not hold these values any more.
        const double M[3][3] = {{10, 3, 1}, {3, 8, 2}, {1, 2, 6}};
        double r = 0;
        for (int j = 0; j < 3; ++j) r += M[i][j] * b[j];
        EXPECT_NEAR(r, rhs0[i], 1e-14);
    }
    // The inverse solve multiplies "VCE" by "xTy".
    std::vector<double> b2(ms), V(ms * ms);
    ASSERT_EQ(reg_solve_inverse(b2.data(), 3, V.data(), rhs.data()), 0);
    // This form takes "VCE" to be inverted already and just multiplies. The matrix stored above is
    // not an inverse, which makes the product easy to follow: 10 + 6 + 3 = 19. The value also
    // shows that the Cholesky solve left "VCE" unchanged.
    EXPECT_DOUBLE_EQ(b2[0], 10 * 1 + 3 * 2 + 1 * 3);
}

TEST(RegressWald, RanksAndMissingStatistics)
{
    const int64_t ms = ksettings.matsize;
    struct row {
        std::vector<std::vector<double>> V;
        std::vector<double> b;
        // With -1 the rank must equal the number of coefficients tested: 0 of 0 passes in the
        // first row, while 1 of 2 fails in the third.
        int required;
        int exclude_last;
        int rank;
        double chi2;
    } rows[] = {
        // Only the excluded constant: rank 0 and an empty sum.
        {{{2}}, {3}, -1, 1, 0, 0},
        // A diagonal variance: the sum of b^2 / v over the slopes.
        {{{4, 0, 0}, {0, 1, 0}, {0, 0, 9}}, {2, 3, 7}, 2, 1, 2, 2.0 * 2 / 4 + 9},
        // A collinear slope not excluded, no required rank: missing.
        {{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, {1, 1, 1}, -1, 1, 1, MISS},
        // A required rank above the rank found: missing.
        {{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, {1, 1, 1}, 3, 0, 2, MISS},
    };
    for (const row &r : rows) {
        const int k = static_cast<int>(r.b.size());
        auto V = square(r.V);
        store_vce(V, k);
        std::vector<double> b(ms, 0.0);
        for (int i = 0; i < k; ++i) b[i] = r.b[i];
        // Both outputs start at values no row expects, so a result that is never written fails the
        // comparison.
        int rank = -1;
        double chi2 = -1;
        // In the second row the constant 7 is left out and the sum is 4 / 4 + 9 / 1 = 10.
        est_wald_chi2_nocons(&rank, &chi2, r.required, k, r.exclude_last, b.data(), V.data());
        EXPECT_EQ(rank, r.rank);
        if (r.chi2 == MISS) EXPECT_EQ(chi2, MISS);
        else EXPECT_NEAR(chi2, r.chi2, 1e-13);
    }
}

TEST(RegressLegacy, SlotsFromTheRecord)
{
    reg_results r = record(12.7, 4.5);
    // A negative mean square has no root, so slot 9 has to be the missing value and not a NaN.
    r.mse = -1;
    reg_results_to_legacy(&r);
    // N = 12.7 is cut to 12, not rounded to 13.
    EXPECT_EQ(legacy_result(1), 12);
    EXPECT_EQ(legacy_result(2), 3.6);
    EXPECT_EQ(legacy_result(5), 10);
    EXPECT_EQ(legacy_result(9), MISS);
}

TEST(RegressTableLine, PiecesInOrderAndTheLengthLimit)
{
    reg_table_opts o;
    std::string line;
    ASSERT_EQ(reg_table_cmd(o, 4096, &line), 0);
    EXPECT_EQ(line, "_ereturn_display, level(95.00) fvwrap(1)");
    o.level = 90;
    o.eform = "Odds";
    o.plus = 1;
    o.baselevels = 0;
    o.omitted = 1;
    o.fvlabel = 0;
    o.fvwrapon = 0;
    // The line shows one more than the setting, so 2 is printed as fvwrap(3). The pieces come in a
    // fixed order, not in the order the options are set.
    o.fvwrap = 2;
    ASSERT_EQ(reg_table_cmd(o, 4096, &line), 0);
    EXPECT_EQ(line,
              "_ereturn_display, level(90.00) nobaselevels omitted nofvlabel fvwrapon(word) fvwrap(3) plus "
              "eform(Odds)");
    // The line may not reach the limit: one byte short of it is refused.
    const int64_t len = static_cast<int64_t>(line.size());
    // The limit has to exceed the length by at least one: len + 1 is accepted, and len itself
    // gives error 1000.
    std::string out;
    EXPECT_EQ(reg_table_cmd(o, len + 1, &out), 0);
    EXPECT_EQ(reg_table_cmd(o, len, &out), 1000);
}

TEST(RegressSweep, SnappingOfHL)
{
    // A value within a tiny distance of a whole number becomes that number exactly, hence
    // EXPECT_EQ. One half stays, and so does the last case, which is 1e-6 away from 32000.
    EXPECT_EQ(lh_snap(1 + 1e-9), 1);
    EXPECT_EQ(lh_snap(-2 - 1e-8), -2);
    EXPECT_EQ(lh_snap(3e-9), 0);
    EXPECT_EQ(lh_snap(0.5), 0.5);
    EXPECT_EQ(lh_snap(32000.000001), 32000.000001);
}

class RegressPosting : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        eret_clear(0);
    }
    void TearDown() override
    {
        // MaximumLikelihoodScalars lowers the version to 1100. Setting it here also covers a test
        // that an assertion ends early.
        interp.version = 1510;
        eret_clear(0);
        dataset_clear(1);
        dsa_destroy(s);
    }
    // The value -99 stands for a result that is absent or not numeric, so the tests can check that
    // a scalar was not posted.
    static double e(const char *name) { return eret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -99; }
    static std::string m(const char *name)
    {
        if (eret_lookup(name) != RESULT_STRING) return "<none>";
        char buf[64];
        result_found_text(buf, sizeof buf);
        return buf;
    }
};

TEST_F(RegressPosting, MaximumLikelihoodScalars)
{
    // A missing ll_0: no ll_0, no r2_p and, without the Wald flag, no chi2.
    est_post_ml_scalars(0, 50, MISS, -20, 2, -1, MISS, 0, 1);
    EXPECT_EQ(e("ll_0"), -99);
    EXPECT_EQ(e("r2_p"), -99);
    EXPECT_EQ(e("chi2"), -99);
    // The type of the statistic is posted even when the statistic itself is not.
    EXPECT_EQ(m("chi2type"), "LR");
    EXPECT_EQ(e("converged"), 1);
    eret_clear(0);
    // The LR statistic and pseudo R2; status 3 is not converged.
    est_post_ml_scalars(0, 50, -30, -20, 2, -1, MISS, 0, 3);
    // The statistic is 2 * (-20 - -30) = 20.
    EXPECT_EQ(e("chi2"), 20);
    EXPECT_NEAR(e("r2_p"), 1 - 20.0 / 30, 1e-15);
    EXPECT_EQ(e("converged"), 0);
    eret_clear(0);
    // ll_0 of 0: no r2_p. With df_r the statistic is e(F), never e(chi2).
    est_post_ml_scalars(1, 50, 0, -20, 2, 47, 3.5, 0, 1);
    // The pseudo R2 divides by ll_0, so with 0 there is nothing to post.
    EXPECT_EQ(e("r2_p"), -99);
    EXPECT_EQ(e("F"), 3.5);
    EXPECT_EQ(e("chi2"), -99);
    EXPECT_EQ(m("chi2type"), "Wald");
    est_results_to_legacy();
    EXPECT_EQ(legacy_result(6), 3.5);
    EXPECT_EQ(legacy_result(5), 47);
    eret_clear(0);
    // Under version 11 no e(converged).
    interp.version = 1100;
    est_post_ml_scalars(1, 50, -30, -20, 2, -1, 7, 0, 1);
    EXPECT_EQ(e("chi2"), 7);
    EXPECT_EQ(e("converged"), -99);
    // No clear comes before this call, so it has to replace the df_m of 2 and the chi2 of 7 that
    // are already posted.
    ASSERT_EQ(est_post_wald(3, 9), 0);
    EXPECT_EQ(e("df_m"), 3);
    EXPECT_EQ(e("chi2"), 9);
}

TEST_F(RegressPosting, EvaluatorHelpers)
{
    const int64_t ms = ksettings.matsize;
    mlk_context c{};
    c.k = 3;
    // Two regressors and the constant make up k = 3.
    c.k_x = 2;
    c.has_cons = 1;
    c.weighted = 1;
    for (int i = 0; i < 6; ++i) {
        c.est_values[i] = 1;
        c.est_counts[i] = 1;
    }
    // The arrays start at ones, so an element that is not cleared can be told from one that is.
    std::vector<double> g(ms, 1.0), H(ms * ms, 1.0);
    double lnf = 5;
    mlk_zero_derivs(&c, &lnf, g.data(), H.data(), 1);
    EXPECT_EQ(lnf, 0);
    EXPECT_EQ(c.est_values[5], 0);
    EXPECT_EQ(c.est_counts[0], 0);
    EXPECT_EQ(g[2], 0);
    EXPECT_EQ(H[0 * ms + 2], 0);
    EXPECT_EQ(H[2 * ms + 0], 1);  // order 1: the upper triangle only
    H[0 * ms + 2] = 7;
    // The upper triangle is the source: the 7 put at row 0, column 2 must appear at row 2, column
    // 0.
    EXPECT_EQ(mlk_symmetrize(&c, H.data(), 1), 0);
    EXPECT_EQ(H[2 * ms + 0], 7);
}

TEST_F(RegressPosting, PerfectFitSetsR2AndTheRecord)
{
    ASSERT_EQ(test_run_line("set obs 6"), 0);
    ASSERT_EQ(test_run_line("generate double x = _n"), 0);
    ASSERT_EQ(test_run_line("generate double y = 3 * x + 1"), 0);
    ASSERT_EQ(test_run_line("_regress y x, notable"), 0);
    // The fit is exact, so the tests ask for exactly 1 and 0, with no rounding remainder in the
    // residual sum.
    EXPECT_EQ(e("r2"), 1);
    EXPECT_EQ(e("rss"), 0);
    EXPECT_EQ(e("rmse"), 0);
    reg_results r{};
    ASSERT_TRUE(reg_results_get(&r));
    EXPECT_EQ(r.mse, 0);
    EXPECT_EQ(reg_variance_multiplier(), 0);
    // A regression on the constant alone.
    ASSERT_EQ(test_run_line("_regress y, notable"), 0);
    EXPECT_EQ(e("df_m"), 0);
    EXPECT_EQ(e("F"), 0);
    EXPECT_EQ(e("mss"), 0);
    // The squares of 1 to 6 about their mean add up to 17.5, and the slope of 3 multiplies that by
    // 9, which gives 157.5. With no slopes, F is posted as 0 and not as missing.
    EXPECT_NEAR(e("rss"), 17.5 * 9, 1e-12);
}

// factor_cmd8 through the dispatcher on 40 observations of six variables
// with two factors, against numpy and factanal (tests/ref/factor_ref.py):
// the matrices each method leaves, the legacy result slots, the ipf pass
// count, and the step control and evaluator of the likelihood on the
// points where they used to divide by zero or leave stale derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/factor/factor_ml.h"
#include "kernel/estimation/factor/factor_record.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/factor/factor_ref.inc"

namespace {

constexpr int P = 6;
constexpr double MISSING = 0x1p1023;

std::vector<double> est_matrix(const char *name, int *rows = nullptr, int *cols = nullptr)
{
    // The lookup searches the class set here, and the setting stays changed afterwards. An absent
    // matrix returns an empty vector and leaves rows and cols untouched, so the size check in
    // expect_near_all reports it.
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    std::vector<double> v;
    if (!mat_lookup(name, &h)) return v;
    for (int i = 0; i < h.rows; ++i)
        for (int j = 0; j < h.cols; ++j) v.push_back(mat_el(&h, i, j));
    if (rows) *rows = h.rows;
    if (cols) *cols = h.cols;
    return v;
}

double r_scalar(const char *name)
{
    // -1e300 marks a result that is absent or not numeric; it is far from the expected values, so
    // the comparison in the test fails.
    if (result_lookup_class(RESULT_CLASS_R, name) != RESULT_NUMERIC) return -1e300;
    return result_found_value();
}

void expect_near_all(const std::vector<double> &got, const std::vector<double> &want, double tol, const char *what)
{
    // A failed ASSERT leaves only this function, and the calling test goes on to its next
    // statement. With tol 0 the loop demands equal values.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " element " << i;
}

// The data come from mod() formulas instead of random draws, so each run fits the same 40
// observations and the reference constants apply. x1 to x3 lean mainly on f1 and x4 to x6 on f2.
// Tests run the command through fit, then read what it left in the matrix store, the results and
// the factor record.
class FactorFit : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        // For n = 1, f1 = 7 - 5 = 2 and f2 = 5 - 6 = -1, so x1 = 2 + (3 - 3) / 2 = 2 and x2 = 2 -
        // 0.25 + (1 - 2) = 0.75. The order matters because the x variables read f1 and f2.
        const char *lines[] = {"set obs 40",
                               "generate double n = _n",
                               "generate double f1 = mod(n * 7, 11) - 5",
                               "generate double f2 = mod(n * 5, 13) - 6",
                               "generate double x1 = f1 + (mod(n * 3, 7) - 3) / 2",
                               "generate double x2 = f1 + f2 / 4 + (mod(n * 11, 5) - 2)",
                               "generate double x3 = f1 / 2 + (mod(n * 13, 9) - 4) / 2",
                               "generate double x4 = f2 + (mod(n * 17, 7) - 3)",
                               "generate double x5 = f2 + f1 / 4 + (mod(n * 19, 11) - 5) / 2",
                               "generate double x6 = f2 / 2 + (mod(n * 23, 5) - 2)"};
        for (const char *l : lines) ASSERT_EQ(test_run_line(l), 0) << l;
    }
    // est is global, so the estimation state is cleared to keep a later test from finding this
    // fit.
    void TearDown() override { est.est_state = 0; }
    int fit(const std::string &opts) { return test_run_line("quietly factor_cmd8 x1-x6" + opts); }
};

TEST_F(FactorFit, PrincipalComponentsAndTheLegacySlots)
{
    ASSERT_EQ(fit(", pc"), 0);
    EXPECT_EQ(est.est_state, EST_STATE_FACTOR);
    int r = 0, c = 0;
    expect_near_all(est_matrix("Ev"), FREF_PC_EV, 1e-12, "Ev");
    const std::vector<double> ld = est_matrix("Ld", &r, &c);
    EXPECT_EQ(r, P);
    EXPECT_EQ(c, P);
    expect_near_all(ld, FREF_PC_VEC, 1e-10, "eigenvectors");
    expect_near_all(est_matrix("Co"), FREF_R, 1e-14, "Co");
    // Slots 1 N, 2 k_f, 3 to 6 the ML tests (none here), 7 on the
    // eigenvalues, the rest missing.
    const std::vector<double> ev = FREF_PC_EV;
    EXPECT_EQ(legacy_result(1), 40);
    EXPECT_EQ(legacy_result(2), P);
    for (int slot = 3; slot <= 6; ++slot) EXPECT_EQ(legacy_result(slot), MISSING) << slot;
    // The thirteen slots are 7 to 19: the six eigenvalues fill 7 to 12, and 13 to 19 are missing.
    for (int i = 0; i < 13; ++i)
        if (i < P) EXPECT_NEAR(legacy_result(7 + i), ev[i], 1e-12) << i;
        else EXPECT_EQ(legacy_result(7 + i), MISSING) << i;
    EXPECT_EQ(r_scalar("N"), 40);
    EXPECT_EQ(r_scalar("k_f"), P);
}

TEST_F(FactorFit, PrincipalFactorMethodsAgreeWithNumpy)
{
    struct row {
        const char *opts;
        int m;
        std::vector<double> L, psi;
        double tol;
    };
    // factors(0) expects the same values as no option at all, and mineigen(0) the same as plain
    // pcf: here a 0 acts as if the option had not been given.
    const row cases[] = {
        {"", FREF_PF_M, FREF_PF_L, FREF_PF_PSI, 1e-10},
        {", pf factors(2)", 2, FREF_PF2_L, FREF_PF2_PSI, 1e-10},
        {", pcf", FREF_PCF_M, FREF_PCF_L, FREF_PCF_PSI, 1e-10},
        {", pcf mineigen(0)", FREF_PCF_M, FREF_PCF_L, FREF_PCF_PSI, 1e-10},
        {", factors(0)", FREF_PF_M, FREF_PF_L, FREF_PF_PSI, 1e-10},
    };
    for (const row &c : cases) {
        SCOPED_TRACE(c.opts);
        ASSERT_EQ(fit(c.opts), 0);
        int rr = 0, cc = 0;
        const std::vector<double> L = est_matrix("Ld", &rr, &cc);
        EXPECT_EQ(cc, c.m);
        expect_near_all(L, c.L, c.tol, "loadings");
        expect_near_all(est_matrix("Psi"), c.psi, c.tol, "uniquenesses");
        EXPECT_EQ(legacy_result(2), c.m);
        factor_results rec;
        ASSERT_TRUE(factor_results_read(&rec));
        EXPECT_EQ(rec.k_f, c.m);
        EXPECT_EQ(rec.k_f_kept, c.m);
    }
    // The starting values are the squared-multiple-correlation
    // uniquenesses.
    ASSERT_EQ(fit(""), 0);
    expect_near_all(est_matrix("Psibest"), FREF_SMC_PSI, 1e-12, "Psibest");
    expect_near_all(est_matrix("Ev"), FREF_PF_EV, 1e-12, "Ev");
}

TEST_F(FactorFit, IteratedPrincipalFactorsPassCount)
{
    ASSERT_EQ(fit(", ipf factors(2)"), 0);
    const std::vector<double> conv = est_matrix("Psi");
    expect_near_all(conv, FREF_IPF_PSI, 1e-8, "converged");
    expect_near_all(est_matrix("Ev"), FREF_IPF_EV, 1e-8, "eigenvalues");
    // citerate(n) runs n + 1 passes: the converged fit took the reference's
    // number of passes, one fewer gives other values.
    ASSERT_EQ(fit(", ipf factors(2) citerate(" + std::to_string(FREF_IPF_PASSES - 1) + ")"), 0);
    // Tolerance 0, because the same passes on the same data do the same arithmetic.
    expect_near_all(est_matrix("Psi"), conv, 0, "same passes");
    ASSERT_EQ(fit(", ipf factors(2) citerate(" + std::to_string(FREF_IPF_PASSES - 2) + ")"), 0);
    const std::vector<double> fewer = est_matrix("Psi");
    double diff = 0;
    for (int j = 0; j < P; ++j) diff = std::max(diff, std::fabs(fewer[j] - conv[j]));
    // The last pass must still have moved a uniqueness; otherwise the reference count would be
    // only an upper limit, not the exact number.
    EXPECT_GT(diff, 1e-9);
    ASSERT_EQ(fit(", ipf factors(2) citerate(0)"), 0);
    expect_near_all(est_matrix("Psi"), FREF_IPF0_PSI, 1e-10, "citerate(0)");
    ASSERT_EQ(fit(", ipf factors(2) citerate(1)"), 0);
    expect_near_all(est_matrix("Psi"), FREF_IPF1_PSI, 1e-10, "citerate(1)");
}

// With three factors the uniquenesses of x1 and x4 are driven below 0: each
// pass starts them again from 0 and they come back to the same negative
// values, so only the change of the raised uniquenesses can vanish. The
// fit ends after the reference's passes with the negative values shown.
TEST_F(FactorFit, IteratedPrincipalFactorsEndInAHeywoodCase)
{
    ASSERT_EQ(fit(", ipf factors(3)"), 0);
    const std::vector<double> conv = est_matrix("Psi");
    expect_near_all(conv, FREF_IPF3_PSI, 1e-8, "converged");
    expect_near_all(est_matrix("Ev"), FREF_IPF3_EV, 1e-8, "eigenvalues");
    EXPECT_LT(conv[0], 0);
    EXPECT_LT(conv[3], 0);
    ASSERT_EQ(fit(", ipf factors(3) citerate(" + std::to_string(FREF_IPF3_PASSES - 1) + ")"), 0);
    expect_near_all(est_matrix("Psi"), conv, 0, "same passes");
}

TEST_F(FactorFit, MaximumLikelihoodAgreesWithFactanal)
{
    ASSERT_EQ(fit(", ml factors(2)"), 0);
    // Both sides come from iterative maximisers that stop near the maximum, not exactly at it, so
    // the tolerance is wider than the 1e-10 of the direct methods.
    expect_near_all(est_matrix("Psi"), FREF_ML_PSI, 1e-5, "uniquenesses");
    expect_near_all(est_matrix("Ld"), FREF_ML_L, 1e-4, "loadings");
    std::vector<double> ev = est_matrix("Ev");
    ASSERT_EQ(ev.size(), static_cast<size_t>(P));
    const std::vector<double> want = FREF_ML_EV;
    // Under ml only the two fitted factors have eigenvalues; the other four elements are missing.
    for (int k = 0; k < P; ++k)
        if (k < 2) EXPECT_NEAR(ev[k], want[k], 1e-4);
        else EXPECT_EQ(ev[k], MISSING);
    // Near the maximum the likelihood is flat: a small error in the uniquenesses enters it only
    // squared, so it agrees more closely than they do.
    EXPECT_NEAR(r_scalar("ll"), FREF_ML_LL, 1e-7);
    EXPECT_NEAR(r_scalar("ll_0"), FREF_ML_LL0, 1e-9);
    EXPECT_NEAR(legacy_result(3), 2 * (FREF_ML_LL - FREF_ML_LL0), 1e-6);
    // pm - m(m-1)/2 free parameters: 6 x 2 - 1.
    EXPECT_EQ(legacy_result(4), 11);
    // Six variables have 15 correlations; less the 11 free parameters this leaves 4 degrees of
    // freedom for the test against the saturated model.
    EXPECT_EQ(legacy_result(6), 4);
    factor_results rec;
    ASSERT_TRUE(factor_results_read(&rec));
    EXPECT_EQ(rec.method, FACTOR_ML);
    EXPECT_EQ(rec.k_f, 2);
    EXPECT_EQ(rec.work, nullptr);
}

TEST_F(FactorFit, OnlyThirteenEigenvaluesBecomeResults)
{
    std::string list;
    for (int j = 7; j <= 15; ++j) {
        // Each new variable takes half of the one six places before it, so they must be generated
        // in order: x7 = mod(n * 31, 11) + x1 / 2 has to exist before x13 = mod(n * 37, 17) + x7 /
        // 2.
        const std::string g = "generate double x" + std::to_string(j) + " = mod(n * " + std::to_string(j + 24) +
                              ", " + std::to_string(j + 4) + ") + x" + std::to_string(j - 6) + " / 2";
        ASSERT_EQ(test_run_line(g), 0) << g;
    }
    ASSERT_EQ(test_run_line("quietly factor_cmd8 x1-x15, pc"), 0);
    const std::vector<double> ev = est_matrix("Ev");
    ASSERT_EQ(ev.size(), 15u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(r_scalar(("lambda" + std::to_string(i + 1)).c_str()), ev[i]);
        EXPECT_EQ(legacy_result(7 + i), ev[i]);
    }
    EXPECT_EQ(result_lookup_class(RESULT_CLASS_R, "lambda14"), RESULT_NONE);
}

// A model for the evaluator and the step control alone.
struct ml_fixture {
    factor_results st{};
    factor_ml_model md;
    mlk_context ctx{};
    std::vector<double> work;
    ml_fixture(int p, int m, const std::vector<double> &R)
    {
        st.nvars = p;
        st.k_f = m;
        st.N = 40;
        work.assign(p, 0.0);
        st.work = work.data();
        // The parts point at each other: the context to the model, the model to the record, the
        // record to work. A copied fixture would still point into the original, so it has to stay
        // where it was built.
        md.st = &st;
        md.R = R;
        ctx.k = p;
        ctx.model_data = &md;
    }
};

TEST(FactorMl, AZeroGradientGivesAZeroStepWithoutNaN)
{
    ml_fixture fx(2, 0, {1, 0.5, 0.5, 1});
    const int64_t ms = ksettings.matsize;
    std::vector<double> H(static_cast<size_t>(ms) * ms, 0.0), g(2, 0.0);
    const double psi[2] = {0.5, 0.5};
    // H is stored with a stride of matsize, whatever the size of the model, so element (1, 0) is
    // H[ms] and the 2 x 2 matrix takes the first two entries of the first two rows.
    H[0] = 2, H[1] = 0.5, H[ms] = 0.5, H[ms + 1] = 3;
    // No direction at pass 1 (the product with g is 0) sends the control to
    // steepest descent, whose length g'Ag / g'g is 0/0 here.
    ASSERT_EQ(factor_ml_step_guard(&fx.ctx, psi, g.data(), H.data()), 0);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(g[j], 0);
        for (int k = 0; k < 2; ++k) EXPECT_FALSE(std::isnan(H[j * ms + k])) << j << " " << k;
    }
    EXPECT_EQ(H[0], 2);
    EXPECT_EQ(H[ms + 1], 3);
}

TEST(FactorMl, AnUndefinedPointZeroesTheDerivatives)
{
    const std::vector<double> R = FREF_R;
    ml_fixture fx(P, 2, R);
    const int64_t ms = ksettings.matsize;
    std::vector<double> H(static_cast<size_t>(ms) * ms, 7.0), g(P, 7.0);
    std::vector<double> psi = FREF_ML_PSI;
    double f = 0;
    ASSERT_EQ(factor_ml_lnf(&fx.ctx, psi.data(), &f, g.data(), H.data(), 1), 0);
    // The first call, at a valid point, sets best_crit, and the undefined points below are
    // measured against it. f is the log likelihood with its sign turned.
    const double best = fx.st.best_crit;
    EXPECT_NEAR(-f, FREF_ML_LL, 1e-6);
    EXPECT_EQ(best, f);
    struct row {
        int j;
        double v;
    };
    // The uniqueness of a standardised variable belongs between 0 and 1; one row lies above that
    // range and one below.
    for (const row &c : {row{0, 1.5}, row{3, -0.25}}) {
        SCOPED_TRACE(c.v);
        // The fill of 7 makes any element that the evaluator leaves unwritten show up as a stale
        // derivative.
        std::fill(g.begin(), g.end(), 7.0);
        std::fill(H.begin(), H.end(), 7.0);
        std::vector<double> bad = psi;
        bad[c.j] = c.v;
        ASSERT_EQ(factor_ml_lnf(&fx.ctx, bad.data(), &f, g.data(), H.data(), 1), 0);
        // best was read before the loop, so the second row also shows that the first bad point did
        // not replace the best value.
        EXPECT_EQ(f, 2 * best);
        for (int j = 0; j < P; ++j) {
            EXPECT_EQ(g[j], 0);
            for (int k = 0; k < P; ++k) EXPECT_EQ(H[j * ms + k], 0);
        }
    }
}

TEST(FactorMl, RandomStartsStayAwayFromZero)
{
    dsa_store *s = test_dataset_start(0);
    ASSERT_NE(s, nullptr);
    // 20,000 uniform draws include some below the floor (about ten on
    // average); they come out raised to it, the others unchanged.
    kiss32_seed(12345);
    const int n = 20000;
    std::vector<double> raw(n), got(n);
    for (double &u : raw) u = kiss32_uniform();
    // Seeding again replays the stream, so got[i] can be compared with raw[i]; this relies on one
    // draw per element, taken in order.
    kiss32_seed(12345);
    ASSERT_EQ(factor_random_psi("Psitry", got.data(), n), 0);
    int raised = 0;
    for (int i = 0; i < n; ++i) {
        if (raw[i] < FACTOR_ML_PSI_FLOOR) {
            ++raised;
            EXPECT_EQ(got[i], FACTOR_ML_PSI_FLOOR);
        } else {
            EXPECT_EQ(got[i], raw[i]);
        }
    }
    // Without a draw below the floor the first branch would never run, and the test would show
    // nothing about raising.
    EXPECT_GT(raised, 0);
    // The same seed gives the same starting values.
    std::vector<double> again(n);
    kiss32_seed(12345);
    ASSERT_EQ(factor_random_psi("Psitry", again.data(), n), 0);
    EXPECT_EQ(again, got);
}

}  // namespace

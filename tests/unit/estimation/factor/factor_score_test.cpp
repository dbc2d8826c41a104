// rotate_cmd8 and score_cmd8 on factor results built by hand: the checks of
// the results they need, the fewer-factors note, principal-component
// scoring coefficients that equal the eigenvectors, the notes on too many
// and too few new variables, Bartlett scoring only for the factor methods,
// missing and raw (covariance) scores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/factor/factor_record.h"
#include "kernel/estimation/factor/rotate.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Runs rotate_cmd8 and score_cmd8 as command lines on a twelve-observation dataset and compares
// return codes, messages, matrices and new variables with values worked out in the test. The
// fixture stores the matrices and names for the commands but no record: a test calls set_record
// when it needs one, which also cuts Ld to the retained factors. Results come back through get for
// matrices and value for variables. Matrix access depends on the shared matst.matrix_class, so put
// and get set it first.
constexpr int P = 4, NOBS = 12;

// V stays in the fixture as the expected answer. It is row-major, with variable i in row i and
// eigenvector j in column j, so V[i * P + j] holds whatever number of factors a test retains.
class FactorResults : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    std::vector<double> Co, V, lam;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        ASSERT_EQ(test_run_line("set obs 12"), 0);
        // The values depend on _n alone, so each run sees the same data. Later variables build on
        // earlier ones, which fixes the order of the lines. Observation 1 gives x1 = 7/4 = 1.75,
        // x2 = 1.75 + 5/8 = 2.375, x3 = 1.5 - 0.4375 = 1.0625 and x4 = 1.375 + 0.53125 = 1.90625.
        const char *gens[] = {"generate double x1 = mod(_n * 7, 11) / 4",
                              "generate double x2 = x1 + mod(_n * 5, 7) / 8",
                              "generate double x3 = mod(_n * 3, 13) / 2 - x1 / 4",
                              "generate double x4 = mod(_n * 11, 17) / 8 + x3 / 2"};
        for (const char *g : gens) ASSERT_EQ(test_run_line(g), 0);
        // The correlation matrix of x1..x4 and its eigen decomposition.
        std::vector<std::vector<double>> x(P, std::vector<double>(NOBS));
        std::vector<double> mean(P, 0), sd(P, 0);
        for (int j = 0; j < P; ++j) {
            const int v = varname_find_exact(("x" + std::to_string(j + 1)).c_str());
            for (int i = 0; i < NOBS; ++i) x[j][i] = expr_cell_number(v, i + 1), mean[j] += x[j][i] / NOBS;
        }
        Co.assign(P * P, 0);
        for (int a = 0; a < P; ++a)
            for (int b = 0; b < P; ++b) {
                double c = 0;
                for (int i = 0; i < NOBS; ++i) c += (x[a][i] - mean[a]) * (x[b][i] - mean[b]);
                Co[a * P + b] = c / (NOBS - 1);
            }
        // The standard deviations must be taken before the scaling below, which turns the diagonal
        // into ones.
        for (int j = 0; j < P; ++j) sd[j] = std::sqrt(Co[j * P + j]);
        for (int a = 0; a < P; ++a)
            for (int b = 0; b < P; ++b) Co[a * P + b] /= sd[a] * sd[b];
        // The decomposition overwrites its input with the eigenvectors, so it works on a copy and
        // Co stays the correlation matrix.
        V = Co;
        lam.assign(P, 0);
        ASSERT_EQ(mat_symeigen_stride(P, V.data(), P, lam.data()), 0);
        put("Co", Co, P, P, MAT_SYMMETRIC);
        put("Mean", mean, 1, P);
        put("SD", sd, 1, P);
        put("Ev", lam, 1, P);
        put("Ld", V, P, P);
        put("Psi", {0.2, 0.3, 0.4, 0.5}, 1, P);
        std::vector<char> names(P * FACTOR_NAME_BYTES, 0);
        for (int j = 0; j < P; ++j) std::snprintf(&names[j * FACTOR_NAME_BYTES], FACTOR_NAME_BYTES, "x%d", j + 1);
        ASSERT_NE(nobj_alloc_copy("Nam", MAT_CLASS_EST, 0, names.data(), names.size()), nullptr);
        est.est_state = EST_STATE_FACTOR;
    }
    void TearDown() override
    {
        est.est_state = 0;
        for (const char *n : {"factor", "Nam"})
            if (void *p = nobj_find_payload(n, MAT_CLASS_EST)) nobj_free(p);
        dataset_clear(1);
        dsa_destroy(s);
    }
    // Takes v by value so that callers can pass a braced list. The bounds are inclusive and c is
    // the stride: Mean, with r = 1 and c = 4, covers rows 0 to 0 and columns 0 to 3.
    static void put(const char *name, std::vector<double> v, int r, int c, uint32_t storage = MAT_FULL)
    {
        matst.matrix_class = MAT_CLASS_EST;
        ASSERT_NE(mat_store(name, storage, v.data(), c, 0, r - 1, 0, c - 1), nullptr);
    }
    // Returns the elements row by row. An unknown name gives an empty vector and leaves rows and
    // cols untouched, so callers start them at 0.
    static std::vector<double> get(const char *name, int *rows = nullptr, int *cols = nullptr)
    {
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle h;
        std::vector<double> v;
        if (!mat_lookup(name, &h)) return v;
        if (rows) *rows = h.rows;
        if (cols) *cols = h.cols;
        for (int i = 0; i < h.rows; ++i)
            for (int j = 0; j < h.cols; ++j) v.push_back(mat_el(&h, i, j));
        return v;
    }
    // Writes a fresh record, so changes made by an earlier command do not carry over, and replaces
    // Ld with the first retained columns of V. With retained = 2, row 1 of Ld is V[4], V[5].
    void set_record(int method, int retained)
    {
        factor_results rec;
        rec.nvars = P;
        rec.k_f = rec.nrotate = retained;
        rec.method = method;
        ASSERT_EQ(factor_results_write(rec), 0);
        std::vector<double> ld(P * retained);
        for (int i = 0; i < P; ++i)
            for (int j = 0; j < retained; ++j) ld[i * retained + j] = V[i * P + j];
        put("Ld", ld, P, retained);
    }
    static int run(const std::string &line, std::string *out)
    {
        return test_run_line(line, out);
    }
    double value(const char *var, int64_t obs)
    {
        return expr_cell_number(varname_find_exact(var), obs);
    }
};

// The checks are met in order: no estimation state, a state without a record, and a record of the
// principal-component method all give 301. Only with FACTOR_PF does the command get as far as its
// options, where a bad value or an unknown option gives 198.
TEST_F(FactorResults, RotationNeedsFactorResults)
{
    std::string out;
    est.est_state = 0;
    EXPECT_EQ(run("rotate_cmd8", &out), 301);
    EXPECT_EQ(run("score_cmd8", &out), 301);
    est.est_state = EST_STATE_FACTOR;
    EXPECT_EQ(run("rotate_cmd8", &out), 301);  // no record
    set_record(FACTOR_PC, 2);
    EXPECT_EQ(run("rotate_cmd8", &out), 301);
    EXPECT_NE(out.find("-factor, pc- means principal"), std::string::npos) << out;
    set_record(FACTOR_PF, 2);
    EXPECT_EQ(run("rotate_cmd8, factors(0)", &out), 198);
    EXPECT_NE(out.find("factors() must be greater than 0"), std::string::npos) << out;
    EXPECT_EQ(run("rotate_cmd8, factors(1.5)", &out), 198);
    EXPECT_EQ(run("rotate_cmd8, bogus", &out), 198);
}

TEST_F(FactorResults, RotateUpdatesTheResultsAndRetriesWithFewerFactors)
{
    set_record(FACTOR_PF, 3);
    std::string out;
    // Ten exceeds the three retained factors; the command still succeeds, and nrotate below shows
    // that it rotated 3.
    ASSERT_EQ(run("rotate_cmd8, factors(10)", &out), 0);
    EXPECT_NE(out.find("(varimax rotation)"), std::string::npos) << out;
    EXPECT_NE(out.find("Rotated Factor Loadings"), std::string::npos) << out;
    EXPECT_NE(out.find("Uniqueness"), std::string::npos) << out;
    factor_results rec;
    ASSERT_TRUE(factor_results_read(&rec));
    EXPECT_EQ(rec.rotated, 1);
    EXPECT_EQ(rec.nrotate, 3);
    int r = 0, c = 0;
    EXPECT_EQ(get("L", &r, &c).size(), 12u);
    // Ld is left as it was.
    std::vector<double> ld = get("Ld");
    for (int i = 0; i < P; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(ld[i * 3 + j], V[i * P + j]);
    // A factor without loadings makes the gradient singular: one factor
    // fewer is rotated, with a note.
    std::vector<double> z = ld;
    for (int i = 0; i < P; ++i) z[i * 3 + 2] = 0;
    // Only the matrix changes. The record still says three factors, so the first attempt includes
    // the zero column.
    put("Ld", z, P, 3);
    ASSERT_EQ(run("rotate_cmd8, promax", &out), 0);
    EXPECT_NE(out.find("cannot rotate; attempting fewer factors"), std::string::npos) << out;
    EXPECT_NE(out.find("(promax rotation)"), std::string::npos) << out;
    ASSERT_TRUE(factor_results_read(&rec));
    EXPECT_EQ(rec.nrotate, 2);
    EXPECT_EQ(rec.rotation, ROTATE_PROMAX);
    EXPECT_EQ(get("M2").size(), 4u);
}

TEST_F(FactorResults, PrincipalComponentCoefficientsAreTheEigenvectors)
{
    set_record(FACTOR_PC, 2);
    std::string out;
    ASSERT_EQ(run("score_cmd8 s1 s2", &out), 0);
    EXPECT_NE(out.find("(based on unrotated principal components)"), std::string::npos) << out;
    EXPECT_NE(out.find("Scoring Coefficients"), std::string::npos) << out;
    std::vector<double> B = get("B");
    ASSERT_EQ(B.size(), static_cast<size_t>(P * 2));
    for (int i = 0; i < P; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(B[i * 2 + j], V[i * P + j], 1e-10);
    // Scores are the standardised values times the coefficients.
    std::vector<double> mean = get("Mean"), sd = get("SD");
    for (int64_t obs : {1, 7, 12}) {
        double want = 0;
        for (int j = 0; j < P; ++j) {
            const std::string var = "x" + std::to_string(j + 1);
            // V[j * P] is column 0, the first eigenvector, which belongs to s1.
            want += (value(var.c_str(), obs) - mean[j]) / sd[j] * V[j * P];
        }
        EXPECT_NEAR(value("s1", obs), want, 1e-6);  // s1 is a float
    }
    factor_results rec;
    ASSERT_TRUE(factor_results_read(&rec));
    EXPECT_EQ(rec.coinverted, 1);
    // Later scorings reuse the inverse: the same coefficients.
    ASSERT_EQ(run("score_cmd8", &out), 0);
    B = get("B");
    for (int i = 0; i < P; ++i) EXPECT_NEAR(B[i * 2], V[i * P], 1e-10);
}

TEST_F(FactorResults, TooManyAndTooFewNewVariables)
{
    set_record(FACTOR_PF, 2);
    std::string out;
    ASSERT_EQ(run("score_cmd8 a1 a2 a3", &out), 0);
    EXPECT_NE(out.find("(excess variables dropped)"), std::string::npos) << out;
    EXPECT_GT(varname_find_exact("a2"), 0);
    EXPECT_EQ(varname_find_exact("a3"), 0);
    set_record(FACTOR_PF, 3);
    ASSERT_EQ(run("score_cmd8 b1", &out), 0);
    // Three factors less one new variable leaves 2 unused, and B then keeps a single column.
    EXPECT_NE(out.find("(2 scorings not used)"), std::string::npos) << out;
    int r = 0, c = 0;
    get("B", &r, &c);
    EXPECT_EQ(c, 1);
    // scov's diagonal goes to the legacy results from slot 3.
    std::vector<double> scov = get("scov");
    ASSERT_EQ(scov.size(), 1u);
    EXPECT_EQ(legacy_result(3), scov[0]);
}

TEST_F(FactorResults, BartlettOnlyForTheFactorMethods)
{
    std::string out;
    set_record(FACTOR_PCF, 2);
    EXPECT_EQ(run("score_cmd8, bartlett", &out), 198);
    set_record(FACTOR_PF, 2);
    ASSERT_EQ(run("score_cmd8, bartlett", &out), 0);
    // B = Psi^-1 L (L' Psi^-1 L)^-1, so L' B = I.
    std::vector<double> B = get("B"), psi = get("Psi");
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            double s = 0;
            for (int i = 0; i < P; ++i) s += V[i * P + a] * B[i * 2 + b];
            EXPECT_NEAR(s, a == b ? 1 : 0, 1e-10);
        }
}

TEST_F(FactorResults, MissingAndRawScores)
{
    ASSERT_EQ(test_run_line("replace x3 = . in 5"), 0);
    set_record(FACTOR_PC, 2);
    factor_results rec;
    ASSERT_TRUE(factor_results_read(&rec));
    // Changing one field of the record just read keeps the rest of what set_record wrote. With
    // covariance set, scores are raw values times coefficients, without Mean or SD.
    rec.covariance = 1;
    ASSERT_EQ(factor_results_write(rec), 0);
    std::string out;
    ASSERT_EQ(run("score_cmd8 double c1 double c2 in 2/11", &out), 0);
    // Observation 5 lies inside 2/11 but has a missing x3, which makes both scores missing; 1 and
    // 12 are missing because they lie outside the range.
    EXPECT_TRUE(double_is_missing(value("c1", 5)));
    EXPECT_TRUE(double_is_missing(value("c2", 5)));
    EXPECT_TRUE(double_is_missing(value("c1", 1)));
    EXPECT_TRUE(double_is_missing(value("c1", 12)));
    std::vector<double> B = get("B");
    for (int64_t obs : {2, 6, 11}) {
        double want = 0;
        for (int j = 0; j < P; ++j) want += value(("x" + std::to_string(j + 1)).c_str(), obs) * B[j * 2 + 1];
        // c2 is a double, so the tolerance can be far tighter than the 1e-6 used for the float s1.
        EXPECT_NEAR(value("c2", obs), want, 1e-12);
    }
}

}  // namespace

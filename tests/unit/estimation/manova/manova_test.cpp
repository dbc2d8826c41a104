// The multivariate test statistics against R's summary.manova routines
// (tests/ref/manova_ref.py), their exactness flags and degenerate cases,
// the stored and labelled statistics matrices, and the dense factor,
// triangular inverse and whitening steps on random positive definite
// matrices and on a one-way fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/estimation/manova/manova_constraints.h"
#include "kernel/estimation/manova/manova_factor.h"
#include "kernel/estimation/manova/manova_fit_kernels.h"
#include "kernel/estimation/manova/manova_hyp.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/manova/manova_post.h"
#include "kernel/estimation/manova/manova_stats.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

#include "tests/unit/estimation/manova/manova_ref.inc"

namespace {

// One reference case: the arguments of manova_stats_compute and the four result rows expected for
// them. The expected rows hold five columns, while the computed rows hold six; the sixth, the
// exactness flag, is tested separately.
struct stats_case {
    int p, nu_h, nu_e;
    std::vector<double> eig;
    std::vector<std::vector<double>> rows; // statistic, F, df1, df2, p-value
};

// The table is built on the first call from the row macro and lives until the program ends, so
// tests can keep references to its entries. The first entry also serves the stored-matrix test.
const std::vector<stats_case> &ref_cases()
{
    static const std::vector<stats_case> cases = {MANOVA_STATS_REF_ROWS};
    return cases;
}

// The tolerance is relative to b for large values and absolute for small ones. With rel = 1e-10 a
// reference of 200 allows 2e-8, while 0.05 allows 1e-10. b must be the reference value, since it
// alone scales the tolerance; a NaN on either side compares false and so fails the test.
bool close(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::fmax(1.0, std::fabs(b)); }

// Base fixture for the tests that touch the matrix store. The store, the current matrix class and
// the break flag are globals, so they are reset both before and after a test; otherwise a matrix
// left under a common name such as "L" or "H" would be found by the next one.
class ManovaStats : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // Matrices and their stripes are stored under separate kinds, so freeing the three matrix
        // classes is not enough. 28 and 29 are the kinds under which the hypothesis tests look up
        // the stripes of a matrix in e().
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_CLASS_R, (int)MAT_CLASS_E, 23, 24, 28, 29}) nobj_free_kind(k);
        // Lookups and stores by name work on the class set here, so a test that reads r() or e()
        // has to switch it first and switch it back before storing constraints.
        matst.matrix_class = MAT_CLASS_EST;
        interp.break_flag = 0;
    }
    // Runs one case and returns the 4 x 6 statistics matrix by rows, so that row r, column j is
    // s[r * 6 + j]. The return code goes out through rc because the function's value is the
    // matrix. count, the number of eigenvalues used, is separate from the number of dependent
    // variables c.p.
    static std::vector<double> compute(const stats_case &c, int count, double aux[3], int *rc)
    {
        // Four statistics by six columns.
        std::vector<double> s(24);
        *rc = manova_stats_compute(c.nu_h, c.eig.data(), count, c.p, c.nu_e, s.data(), aux);
        return s;
    }
};

TEST_F(ManovaStats, AgreeWithR)
{
    for (const stats_case &c : ref_cases()) {
        // The trace names the case, since the loop runs through the whole reference table and a
        // bare row and column would not tell which case failed.
        SCOPED_TRACE("p " + std::to_string(c.p) + " nu_h " + std::to_string(c.nu_h));
        double aux[3];
        // -1 is not the success code, so the assertion below cannot pass on a value that was never
        // written.
        int rc = -1;
        std::vector<double> s = compute(c, (int)c.eig.size(), aux, &rc);
        ASSERT_EQ(rc, 0);
        for (int r = 0; r < 4; ++r)
            for (int j = 0; j < 5; ++j) {
                SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(j));
                EXPECT_TRUE(close(s[r * 6 + j], c.rows[r][j], 1e-10)) << s[r * 6 + j] << " vs " << c.rows[r][j];
            }
    }
}

// Exactness and the parameters s, m, n.
TEST_F(ManovaStats, ExactnessAndParameters)
{
    // The expected parameters are s = min(p, nu_h), m = (|p - nu_h| - 1) / 2 and n = (nu_e - p -
    // 1) / 2. For p = 4, nu_h = 1, nu_e = 20 this gives 1, (3 - 1) / 2 = 1 and 15 / 2 = 7.5. The
    // flags follow s: with s = 1 all four F values are exact, with s = 2 the Wilks one alone, and
    // in the row with s = 3 none.
    struct row {
        int p, nu_h, nu_e;
        double s, m, n;
        double exact[4];
    } rows[] = {
        {4, 1, 20, 1, 1, 7.5, {1, 1, 1, 1}},
        {1, 4, 20, 1, 1, 9, {1, 1, 1, 1}},
        {2, 3, 20, 2, 0, 8.5, {1, 0, 0, 0}},
        {3, 3, 30, 3, -0.5, 13, {0, 0, 0, 0}},
        {2, 2, 9, 2, -0.5, 3, {1, 0, 0, 0}},
        {1, 1, 10, 1, -0.5, 4, {1, 1, 1, 1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("p " + std::to_string(r.p) + " nu_h " + std::to_string(r.nu_h));
        std::vector<double> eig((size_t)r.p, 0.0);
        // The first eigenvalue has to be positive, or the call returns 9327. The others may be
        // zero; the parameters and flags tested here depend on the dimensions and not on these
        // values.
        eig[0] = 0.7;
        double aux[3], s[24];
        ASSERT_EQ(manova_stats_compute(r.nu_h, eig.data(), r.p, r.p, r.nu_e, s, aux), 0);
        // Exact comparison is right here: the expected values are whole or half numbers, which a
        // double holds without rounding.
        EXPECT_EQ(aux[0], r.s);
        EXPECT_EQ(aux[1], r.m);
        EXPECT_EQ(aux[2], r.n);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s[k * 6 + MANOVA_EXACT], r.exact[k]) << "row " << k;
    }
    // p = 2, nu_h = 3: Rao's t is 2 and the Wilks df (6, 38).
    double eig[2] = {2.5, 0.4}, aux[3], s[24];
    // Rao's t is sqrt((4 * 9 - 4) / (4 + 9 - 5)) = sqrt(32 / 8) = 2. The first df is 2 * 3 = 6,
    // and the second is (20 + 3 - 6 / 2) * 2 - (6 - 2) / 2 = 40 - 2 = 38.
    ASSERT_EQ(manova_stats_compute(3, eig, 2, 2, 20, s, aux), 0);
    EXPECT_EQ(s[MANOVA_DF1], 6.0);
    EXPECT_EQ(s[MANOVA_DF2], 38.0);
    // Roy's F takes the larger of p and nu_h as its first df, here 3, and nu_e - 3 + nu_h = 20 - 3
    // + 3 = 20 as its second.
    EXPECT_EQ(s[MANOVA_ROY * 6 + MANOVA_DF1], 3.0);
    EXPECT_EQ(s[MANOVA_ROY * 6 + MANOVA_DF2], 20.0);
}

TEST_F(ManovaStats, NoEigenvaluesUsedAndNonPositiveFirst)
{
    double eig[2] = {1.5, 0.5}, aux[3], s[24];
    // The count is 0 although two eigenvalues are passed. Wilks is then an empty product, 1, and
    // the Pillai and Lawley sums are empty, 0.
    ASSERT_EQ(manova_stats_compute(2, eig, 0, 2, 12, s, aux), 0);
    EXPECT_EQ(s[MANOVA_WILKS * 6 + MANOVA_STAT], 1.0);
    EXPECT_EQ(s[MANOVA_PILLAI * 6 + MANOVA_STAT], 0.0);
    EXPECT_EQ(s[MANOVA_LAWLEY * 6 + MANOVA_STAT], 0.0);
    for (int r : {MANOVA_WILKS, MANOVA_PILLAI, MANOVA_LAWLEY}) {
        EXPECT_EQ(s[r * 6 + MANOVA_F], 0.0);
        // With nothing used there is no evidence against the hypothesis, so F is 0 and the p-value
        // 1, not a NaN from a division by zero.
        EXPECT_EQ(s[r * 6 + MANOVA_P], 1.0);
    }
    // Roy's row ignores the count: it reads the first eigenvalue directly, so it reports 1.5 even
    // when no eigenvalue is used. The statistic stored is the eigenvalue itself and not 1.5 / (1 +
    // 1.5) = 0.6.
    EXPECT_EQ(s[MANOVA_ROY * 6 + MANOVA_STAT], 1.5);
    EXPECT_GT(s[MANOVA_ROY * 6 + MANOVA_F], 0.0);

    // A first eigenvalue of zero or below: 9327 and matrices made before stay.
    ASSERT_EQ(manova_tests("stat", "aux", MAT_CLASS_R, 2, eig, 2, 2, 12), 0);
    // Zero and a small negative value are both tried, because rounding can leave an eigenvalue
    // that should be zero on either side of it.
    for (double first : {0.0, -1e-3}) {
        double bad[2] = {first, 0.0};
        EXPECT_EQ(manova_stats_compute(2, bad, 2, 2, 12, s, aux), 9327);
        EXPECT_EQ(manova_tests("stat", "aux", MAT_CLASS_R, 2, bad, 2, 2, 12), 9327);
    }
    matrix_handle h;
    // The matrices were stored in r(), so the lookup has to run with that class current.
    matst.matrix_class = MAT_CLASS_R;
    ASSERT_NE(mat_lookup("stat", &h), nullptr);
    // 1.5 is the first eigenvalue of the successful call, which shows that the two failed calls
    // neither replaced nor removed "stat".
    EXPECT_EQ(mat_el(&h, MANOVA_ROY, MANOVA_STAT), 1.5);
}

// The stored matrices in r() and e(): shapes, values, labels.
TEST_F(ManovaStats, StoredLabelledMatrices)
{
    // The literals below belong to the first reference row: 2, -0.5 and 3 are the parameters for p
    // = 2, nu_h = 2 and nu_e = 9. Putting another case first would break them.
    const stats_case &c = ref_cases()[0];
    for (int cls : {(int)MAT_CLASS_R, (int)MAT_CLASS_E}) {
        SCOPED_TRACE("class " + std::to_string(cls));
        // The call stores into cls while another class is current, and the check after it shows
        // that the current class is put back.
        matst.matrix_class = MAT_CLASS_EST;
        ASSERT_EQ(manova_tests("stat_1", "aux_1", cls, c.nu_h, c.eig.data(), 2, c.p, c.nu_e), 0);
        EXPECT_EQ(matst.matrix_class, MAT_CLASS_EST);
        matst.matrix_class = cls;
        matrix_handle s, a;
        ASSERT_NE(mat_lookup("stat_1", &s), nullptr);
        ASSERT_NE(mat_lookup("aux_1", &a), nullptr);
        // One row for each statistic by six columns; the second matrix is a column of the three
        // parameters s, m and n.
        EXPECT_EQ(s.rows, 4);
        EXPECT_EQ(s.cols, 6);
        EXPECT_EQ(a.rows, 3);
        EXPECT_EQ(a.cols, 1);
        EXPECT_TRUE(close(mat_el(&s, 0, 0), c.rows[0][0], 1e-10));
        // With s = 2 the Wilks F is exact and Roy's is not.
        EXPECT_EQ(mat_el(&s, 0, MANOVA_EXACT), 1.0);
        EXPECT_EQ(mat_el(&s, MANOVA_ROY, MANOVA_EXACT), 0.0);
        EXPECT_EQ(mat_el(&a, 0, 0), 2.0);
        EXPECT_EQ(mat_el(&a, 1, 0), -0.5);
        EXPECT_EQ(mat_el(&a, 2, 0), 3.0);
        // The stripe kinds depend on the class, so the row and column labels are looked up under
        // the kinds that belong to cls.
        EXPECT_NE(ms_find_stripe("stat_1", mat_row_stripe_kind(cls)), nullptr);
        EXPECT_NE(ms_find_stripe("stat_1", mat_col_stripe_kind(cls)), nullptr);
        EXPECT_NE(ms_find_stripe("aux_1", mat_row_stripe_kind(cls)), nullptr);
        EXPECT_NE(ms_find_stripe("aux_1", mat_col_stripe_kind(cls)), nullptr);
        // A second call replaces the matrices.
        matst.matrix_class = MAT_CLASS_EST;
        // A new eigenvalue makes the replacement visible: Roy's statistic has to change to 0.5.
        // The dimensions also change, to p = 1 and nu_h = 1, but the matrix keeps its shape.
        double eig[1] = {0.5};
        ASSERT_EQ(manova_tests("stat_1", "aux_1", cls, 1, eig, 1, 1, 10), 0);
        matst.matrix_class = cls;
        ASSERT_NE(mat_lookup("stat_1", &s), nullptr);
        EXPECT_EQ(mat_el(&s, MANOVA_ROY, MANOVA_STAT), 0.5);
    }
}

// --- dense steps ---------------------------------------------------------

constexpr int LDA = 12;

// Returns X X' for an n x (n + 3) matrix X of normal draws. With more columns than rows the
// product is positive definite apart from cases of probability zero. The result lies in the top
// left of an LDA x LDA array with stride LDA, so n may be at most 12; the rest stays zero.
std::vector<double> random_spd(std::mt19937 &rng, int n)
{
    std::normal_distribution<double> z;
    std::vector<double> X((size_t)n * (n + 3));
    for (double &x : X) x = z(rng);
    std::vector<double> A((size_t)LDA * LDA, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int t = 0; t < n + 3; ++t) s += X[(size_t)i * (n + 3) + t] * X[(size_t)j * (n + 3) + t];
            A[(size_t)i * LDA + j] = s;
        }
    return A;
}

// Adds nothing to ManovaStats but gives the factor tests their own suite name, with the same reset
// of the matrix store round each test.
class ManovaFactor : public ManovaStats {};

TEST_F(ManovaFactor, CholeskyInverseAndWhitenOnRandomMatrices)
{
    // A fixed seed gives the same matrices on each run, so a failure can be repeated. Adding a
    // size or a draw changes the matrices that come after it.
    std::mt19937 rng(20261228);
    // 1 is the scalar case, and 12 equals LDA, so the matrix fills its array and leaves no padding
    // at the row ends.
    for (int n : {1, 2, 3, 5, 8, 12}) {
        SCOPED_TRACE("n " + std::to_string(n));
        std::vector<double> E = random_spd(rng, n), Hm = random_spd(rng, n);
        // The factor overwrites its argument, so E is kept for the comparison with C C'.
        std::vector<double> C = E;
        // The last two arguments are the first and last index, both inclusive, so the whole matrix
        // is 0 to n - 1.
        ASSERT_EQ(manova_cholesky(C.data(), LDA, 0, n - 1), 0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (j > i) {
                    // The upper triangle has to be exactly zero and not merely ignored: the
                    // product sums here run over full rows and would pick up leftovers of E.
                    EXPECT_EQ(C[(size_t)i * LDA + j], 0.0);
                }
                double s = 0.0;
                for (int t = 0; t < n; ++t) s += C[(size_t)i * LDA + t] * C[(size_t)j * LDA + t];
                // The tolerance grows with the entry, and the added 1 keeps it usable for entries
                // near zero.
                EXPECT_NEAR(s, E[(size_t)i * LDA + j], 1e-11 * (1.0 + std::fabs(E[(size_t)i * LDA + j])));
            }
        std::vector<double> Ci = C;
        // Works in place as well, and C is still needed to check that Ci C is the identity.
        ASSERT_EQ(manova_tri_inverse(Ci.data(), LDA, n), 0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double s = 0.0;
                for (int t = 0; t < n; ++t) s += Ci[(size_t)i * LDA + t] * C[(size_t)t * LDA + j];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-10);
            }
        // W = Ci H Ci' by plain products.
        matst.matrix_class = MAT_CLASS_EST;
        // The whitening step reads H through a matrix handle, so it has to be stored first. The
        // bounds are inclusive again, and LDA is the stride of the source array.
        ASSERT_NE(mat_store("Hw", MAT_SYMMETRIC, Hm.data(), LDA, 0, n - 1, 0, n - 1), nullptr);
        matrix_handle hh;
        ASSERT_NE(mat_lookup("Hw", &hh), nullptr);
        // W goes in holding the inverse factor and comes out holding the whitened matrix, so a
        // copy is passed and Ci stays available for the reference product.
        std::vector<double> W = Ci, diag((size_t)n);
        ASSERT_EQ(manova_whiten(W.data(), LDA, &hh, n, diag.data()), 0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // The reference is the plain fourfold sum. All n x n entries are compared, so the
                // step has to fill both triangles of W.
                double s = 0.0;
                for (int a = 0; a < n; ++a)
                    for (int b = 0; b < n; ++b)
                        s += Ci[(size_t)i * LDA + a] * Hm[(size_t)a * LDA + b] * Ci[(size_t)j * LDA + b];
                EXPECT_NEAR(W[(size_t)i * LDA + j], s, 1e-9 * (1.0 + std::fabs(s)));
            }
    }
}

TEST_F(ManovaFactor, SingularPivotAndZeroDiagonal)
{
    // Second row a multiple of the first: the pivot test fails with 506.
    std::vector<double> A((size_t)LDA * LDA, 0.0);
    // The matrix is {4, 8; 8, 16}. The first pivot gives 2 and the entry below it 8 / 2 = 4, which
    // leaves 16 - 4 * 4 = 0 for the second pivot.
    A[0] = 4.0;
    A[1] = A[LDA] = 8.0;
    A[LDA + 1] = 16.0;
    // The capture has to exist before the failing call, because it collects what is printed during
    // its lifetime.
    err_capture cap;
    EXPECT_EQ(manova_cholesky(A.data(), LDA, 0, 1), 506);
    EXPECT_NE(cap.text().find("matrix not positive definite"), std::string::npos);
    // A zero diagonal passes the factor, then stops the inverse.
    std::vector<double> B((size_t)LDA * LDA, 0.0);
    B[0] = 4.0;
    // The second diagonal entry is zero from the start, not cancelled to zero as above, and the
    // factor accepts it. A return of 0 therefore does not promise an invertible factor: a caller
    // has to check the inverse's return code too.
    EXPECT_EQ(manova_cholesky(B.data(), LDA, 0, 1), 0);
    EXPECT_EQ(B[0], 2.0);
    EXPECT_EQ(manova_tri_inverse(B.data(), LDA, 2), 506);
}

// The dense steps on R's one-way fit give the eigenvalues of E^-1 H, and
// the statistics of those eigenvalues are R's.
TEST_F(ManovaFactor, OneWayFitEigenvaluesAndStatistics)
{
    // The matrices are 2 x 2 and packed with stride 2, so E is copied to stride LDA below, while H
    // is stored straight from its packed form.
    const double E[4] = MANOVA_ONEWAY_E, H[4] = MANOVA_ONEWAY_H, eig[2] = MANOVA_ONEWAY_EIG;
    const double want[4][5] = MANOVA_ONEWAY_STATS;
    std::vector<double> A((size_t)LDA * LDA, 0.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) A[(size_t)i * LDA + j] = E[i * 2 + j];
    matst.matrix_class = MAT_CLASS_EST;
    ASSERT_NE(mat_store("Hw", MAT_FULL, H, 2, 0, 1, 0, 1), nullptr);
    matrix_handle hh;
    ASSERT_NE(mat_lookup("Hw", &hh), nullptr);
    double diag[2], values[2];
    // The order matters: E = C C' is factored, C is inverted in place, and whitening turns that
    // inverse into Ci H Ci'. This matrix is symmetric and has the eigenvalues of E^-1 H, which
    // itself is not symmetric in general, so a symmetric eigenvalue routine can be used.
    ASSERT_EQ(manova_cholesky(A.data(), LDA, 0, 1), 0);
    ASSERT_EQ(manova_tri_inverse(A.data(), LDA, 2), 0);
    ASSERT_EQ(manova_whiten(A.data(), LDA, &hh, 2, diag), 0);
    const int saved = ksettings.matsize;
    ksettings.matsize = LDA;
    ASSERT_EQ(mat_symeigen_stride(2, A.data(), LDA, values), 0);
    ksettings.matsize = saved;
    // The first eigenvalue is compared relative to its size, the second with an absolute
    // tolerance.
    EXPECT_NEAR(values[0], eig[0], 1e-11 * eig[0]);
    EXPECT_NEAR(values[1], eig[1], 1e-11);
    double s[24], aux[3];
    // Twelve observations in three groups give nu_h = 3 - 1 = 2 and nu_e = 12 - 3 = 9.
    ASSERT_EQ(manova_stats_compute(2, values, 2, 2, 9, s, aux), 0);
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 5; ++j) EXPECT_TRUE(close(s[r * 6 + j], want[r][j], 1e-9)) << r << " " << j;
}

} // namespace

// --- hypothesis build ------------------------------------------------------

namespace {

// e(B), e(E) and e(xpxinv) of the one-way fit with the design 2.g 3.g _cons,
// by plain normal equations.
class ManovaHyp : public ManovaStats {
protected:
    // Stride of the work array and length of the eigenvalue array; it is passed to each build as
    // their size.
    static constexpr int MS = 20;
    std::vector<double> eig = std::vector<double>(MS), work = std::vector<double>((size_t)MS * MS);
    // Names of the dependent variables handed to the builds. The transformation test passes a
    // single name instead, since its H has one row.
    const std::vector<std::string> deps = {"y1", "y2"};

    // Inverse of a 3 x 3 matrix stored by rows: the transposed cofactors divided by the
    // determinant. The matrix must not be singular, since the determinant is used as a divisor
    // without a test. It shares no code with the routines under test, so an error there cannot
    // hide in the reference.
    static void inv3(const double a[9], double out[9])
    {
        const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                           a[2] * (a[3] * a[7] - a[4] * a[6]);
        out[0] = (a[4] * a[8] - a[5] * a[7]) / det;
        out[1] = (a[2] * a[7] - a[1] * a[8]) / det;
        out[2] = (a[1] * a[5] - a[2] * a[4]) / det;
        out[3] = (a[5] * a[6] - a[3] * a[8]) / det;
        out[4] = (a[0] * a[8] - a[2] * a[6]) / det;
        out[5] = (a[2] * a[3] - a[0] * a[5]) / det;
        out[6] = (a[3] * a[7] - a[4] * a[6]) / det;
        out[7] = (a[1] * a[6] - a[0] * a[7]) / det;
        out[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    }
    // Stores what a fit would leave in e(). It returns void because the ASSERT macros need that,
    // and a failed assertion inside ends this function, not the calling test.
    static void post_fit(const std::vector<double> &y1, const std::vector<double> &y2)
    {
        const double g[12] = MANOVA_ONEWAY_G;
        double xtx[9] = {0}, xty[6] = {0}, yty[4] = {0};
        for (int i = 0; i < 12; ++i) {
            // Group 1 is the base: its rows are {0, 0, 1}, so the first two coefficients are
            // differences from group 1 and the last is its mean.
            const double x[3] = {g[i] == 2 ? 1.0 : 0.0, g[i] == 3 ? 1.0 : 0.0, 1.0};
            const double y[2] = {y1[(size_t)i], y2[(size_t)i]};
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) xtx[a * 3 + b] += x[a] * x[b];
                for (int c = 0; c < 2; ++c) xty[a * 2 + c] += x[a] * y[c];
            }
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) yty[a * 2 + b] += y[a] * y[b];
        }
        double X[9], B[6] = {0}, E[4];
        // The coefficients are B = (X'X)^-1 X'Y, 3 x 2 by rows, and the error matrix is Y'Y -
        // (X'Y)'B, 2 x 2.
        inv3(xtx, X);
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < 3; ++j) B[a * 2 + c] += X[a * 3 + j] * xty[j * 2 + c];
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                double s = yty[a * 2 + b];
                for (int j = 0; j < 3; ++j) s -= xty[j * 2 + a] * B[j * 2 + b];
                E[a * 2 + b] = s;
            }
        // The builds read B, E and xpxinv from e(). The constraint matrices are stored in the
        // estimation class, which is why the class is set back at the end.
        matst.matrix_class = MAT_CLASS_E;
        ASSERT_NE(mat_store("B", MAT_FULL, B, 2, 0, 2, 0, 1), nullptr);
        ASSERT_NE(mat_store("E", MAT_SYMMETRIC, E, 2, 0, 1, 0, 1), nullptr);
        ASSERT_NE(mat_store("xpxinv", MAT_FULL, X, 3, 0, 2, 0, 2), nullptr);
        matst.matrix_class = MAT_CLASS_EST;
    }
    // Stores a constraint matrix from values listed by rows; v must hold rows * cols numbers. One
    // row is one constraint and one column one design column, so with this fixture's fit cols is
    // normally 3. An earlier matrix of the same name is replaced.
    static void constraints(const char *name, const std::vector<double> &v, int rows, int cols)
    {
        matst.matrix_class = MAT_CLASS_EST;
        ASSERT_NE(mat_store(name, MAT_FULL, v.data(), cols, 0, rows - 1, 0, cols - 1), nullptr);
    }
    static std::vector<double> oneway(const double (&v)[12])
    {
        return std::vector<double>(v, v + 12);
    }
};

// The two rows of L set the coefficients of 2.g and 3.g to zero, which is the hypothesis of equal
// group means. H and the eigenvalues must then be R's one-way values.
TEST_F(ManovaHyp, GroupTermAgainstResidualIsR)
{
    const double y1[12] = MANOVA_ONEWAY_Y1, y2[12] = MANOVA_ONEWAY_Y2, H[4] = MANOVA_ONEWAY_H,
                 want[2] = MANOVA_ONEWAY_EIG;
    post_fit(oneway(y1), oneway(y2));
    // Duplicate rows are dropped with a note and give the same hypothesis.
    for (bool dup : {false, true}) {
        SCOPED_TRACE(dup ? "duplicate row" : "plain");
        if (dup)
            constraints("L", {1, 0, 0, 1, 0, 0, 0, 1, 0}, 3, 3);
        else
            constraints("L", {1, 0, 0, 0, 1, 0}, 2, 3);
        // The outputs start at -1, a value the build does not return for them, so an output that
        // was left alone shows up.
        int32_t nu_h = -1, count = -1, rank = -1;
        err_capture cap;
        ASSERT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "H_1", MAT_CLASS_E, true, true,
                                   deps),
                  0);
        // Constraints are numbered from 1 in the note. Rows 1 and 2 are equal here, and the later
        // one is dropped; without a duplicate nothing is printed.
        EXPECT_EQ(cap.text(), dup ? " Constraint 2 dropped\n" : "");
        // The duplicate must not count: three rows of rank two still give nu_h = 2.
        EXPECT_EQ(nu_h, 2);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(rank, 2);
        EXPECT_NEAR(eig[0], want[0], 1e-10 * want[0]);
        EXPECT_NEAR(eig[1], want[1], 1e-10);
        matst.matrix_class = MAT_CLASS_E;
        matrix_handle h;
        ASSERT_NE(mat_lookup("H_1", &h), nullptr);
        matst.matrix_class = MAT_CLASS_EST;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(mat_el(&h, i, j), H[i * 2 + j], 1e-10 * std::fabs(H[0]));
        EXPECT_NE(ms_find_stripe("H_1", 28), nullptr);
        EXPECT_NE(ms_find_stripe("H_1", 29), nullptr);
    }
}

// The version-10 builds read "mH" and "mH2" and keep the hypothesis under
// the caller's name in the estimation class; on the same constraints they
// give the same bits as the current ones.
TEST_F(ManovaHyp, Version10BuildsMatchTheCurrentOnes)
{
    const double y1[12] = MANOVA_ONEWAY_Y1, y2[12] = MANOVA_ONEWAY_Y2;
    post_fit(oneway(y1), oneway(y2));
    // The rows of L2v, {0,0,1}, {1,1,0} and {0,1,1}, are linearly independent, so the error term
    // has three degrees of freedom.
    const std::vector<double> Lv = {1, 0, 0, 0, 1, 0}, L2v = {0, 0, 1, 1, 1, 0, 0, 1, 1};
    constraints("L", Lv, 2, 3);
    constraints("mH", Lv, 2, 3);
    constraints("L2", L2v, 3, 3);
    constraints("mH2", L2v, 3, 3);
    // Finds a matrix in a given class and sets the estimation class again, so that lookups in
    // several classes can be mixed without disturbing the builds in between.
    auto handle = [](const char *name, int cls) {
        matrix_handle h;
        matst.matrix_class = cls;
        mat_lookup(name, &h);
        matst.matrix_class = MAT_CLASS_EST;
        return h;
    };
    // Compares with EXPECT_EQ and no tolerance, because both builds should do the same arithmetic
    // in the same order. The payload checks come first, since the element loop needs two matrices
    // that exist.
    auto same = [&](const char *a, const char *b) {
        const matrix_handle x = handle(a, MAT_CLASS_R), y = handle(b, MAT_CLASS_R);
        ASSERT_NE(x.payload, nullptr);
        ASSERT_NE(y.payload, nullptr);
        ASSERT_EQ(x.rows, y.rows);
        for (int32_t i = 0; i < x.rows; ++i)
            for (int32_t j = 0; j < x.cols; ++j) EXPECT_EQ(mat_el(&x, i, j), mat_el(&y, i, j)) << a;
    };
    // Element 0 belongs to the current build and element 1 to the version-10 one: hypothesis df,
    // count, rank and error df.
    int32_t d[2] = {}, c[2] = {}, r[2] = {}, e[2] = {};
    std::vector<double> eig10(MS);
    ASSERT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &d[0], &c[0], &r[0], "Hc", MAT_CLASS_R, true, false, deps), 0);
    ASSERT_EQ(manova10_hyp_build(eig10.data(), work.data(), MS, &d[1], &c[1], &r[1], "Hv", MAT_CLASS_R, true, false,
                                 deps),
              0);
    EXPECT_EQ(d[0], d[1]);
    EXPECT_EQ(c[0], c[1]);
    EXPECT_EQ(r[0], r[1]);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(eig[(size_t)i], eig10[(size_t)i]);
    same("Hc", "Hv");
    // The version-10 build leaves a copy of the hypothesis in the estimation class besides the one
    // in r(); the current build does not.
    EXPECT_NE(handle("Hv", MAT_CLASS_EST).payload, nullptr);
    EXPECT_EQ(handle("Hc", MAT_CLASS_EST).payload, nullptr);
    ASSERT_EQ(manova_hyp_build_errterm(eig.data(), work.data(), MS, &d[0], &e[0], &c[0], &r[0], "Hce", "Ece",
                                       MAT_CLASS_R, deps),
              0);
    ASSERT_EQ(manova10_hyp_build_errterm(eig10.data(), work.data(), MS, &d[1], &e[1], &c[1], &r[1], "Hve", "Eve",
                                         MAT_CLASS_R, deps),
              0);
    EXPECT_EQ(d[0], d[1]);
    EXPECT_EQ(e[0], e[1]);
    EXPECT_EQ(e[0], 3);
    EXPECT_EQ(c[0], c[1]);
    // The loop runs over the eigenvalues the build reported, as entries past the count are not
    // part of its result.
    for (int i = 0; i < c[0]; ++i) EXPECT_EQ(eig[(size_t)i], eig10[(size_t)i]);
    same("Hce", "Hve");
    same("Ece", "Eve");
}

TEST_F(ManovaHyp, ZeroConstraintsAndShapes)
{
    const double y1[12] = MANOVA_ONEWAY_Y1, y2[12] = MANOVA_ONEWAY_Y2;
    post_fit(oneway(y1), oneway(y2));
    int32_t nu_h = -1, count = -1, rank = -1;
    // A hypothesis without any non-zero row is no error: the call returns 0 with all three counts
    // at zero, and no H matrix is stored. A caller has to look at nu_h before it looks up H.
    constraints("L", {0, 0, 0, 0, 0, 0}, 2, 3);
    EXPECT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "H_z", MAT_CLASS_E, true, false,
                               deps),
              0);
    EXPECT_EQ(nu_h, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(nobj_find_payload("H_z", MAT_CLASS_E), nullptr);
    // L of the wrong width: 9322.
    constraints("L", {1, 0, 0, 0}, 1, 4);
    EXPECT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "H_z", MAT_CLASS_E, true, false,
                               deps),
              9322);
    // Test flag 0: nu_h and H only.
    constraints("L", {1, 0, 0, 0, 1, 0}, 2, 3);
    // -7 marks the array. It must still be there afterwards, which shows that no eigenvalues are
    // computed when the test flag is off.
    eig.assign(MS, -7.0);
    ASSERT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "H_2", MAT_CLASS_E, false, false,
                               deps),
              0);
    EXPECT_EQ(nu_h, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(eig[0], -7.0);
    EXPECT_NE(nobj_find_payload("H_2", MAT_CLASS_E), nullptr);
}

// The difference y1 - y2 as a transformation: one eigenvalue, which times
// nu_e / nu_h is the one-way F of the difference.
TEST_F(ManovaHyp, TransformationToTheDifference)
{
    const double y1[12] = MANOVA_ONEWAY_Y1, y2[12] = MANOVA_ONEWAY_Y2, g[12] = MANOVA_ONEWAY_G;
    post_fit(oneway(y1), oneway(y2));
    constraints("L", {1, 0, 0, 0, 1, 0}, 2, 3);
    // A transformation is picked up by its name, "ytransform": one row for each new variable and
    // one column for each dependent variable. {1, -1} turns the pair into y1 - y2.
    constraints("ytransform", {1, -1}, 1, 2);
    int32_t nu_h = -1, count = -1, rank = -1;
    ASSERT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "H", MAT_CLASS_R, true, false,
                               {"y1 - y2"}),
              0);
    EXPECT_EQ(nu_h, 2);
    // The number of eigenvalues is limited by the smaller of the one transformed variable and the
    // two hypothesis df, so it is 1.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rank, 1);
    // One-way F of d = y1 - y2 by group means.
    double mean[4] = {0}, grand = 0.0;
    for (int i = 0; i < 12; ++i) {
        mean[(int)g[i]] += (y1[i] - y2[i]) / 4.0;
        grand += (y1[i] - y2[i]) / 12.0;
    }
    double between = 0.0, within = 0.0;
    for (int i = 0; i < 12; ++i) {
        const double d = y1[i] - y2[i];
        // Summing over observations and not over groups weights each squared group deviation by
        // its four members.
        between += (mean[(int)g[i]] - grand) * (mean[(int)g[i]] - grand);
        within += (d - mean[(int)g[i]]) * (d - mean[(int)g[i]]);
    }
    const double F = (between / 2.0) / (within / 9.0);
    // With one variable E^-1 H is between / within, and F is that ratio times 9 / 2.
    EXPECT_NEAR(eig[0] * 9.0 / 2.0, F, 1e-10 * F);
    matst.matrix_class = MAT_CLASS_R;
    matrix_handle h;
    ASSERT_NE(mat_lookup("H", &h), nullptr);
    EXPECT_EQ(h.rows, 1);
    // H is then 1 x 1 and equals the sum of squares between the groups.
    EXPECT_NEAR(h.data[0], between, 1e-10 * between);
    matst.matrix_class = MAT_CLASS_EST;
}

// y2 a multiple of y1: E is singular and the factor's pivot test refuses it.
TEST_F(ManovaHyp, SingularErrorMatrix)
{
    const double y1[12] = MANOVA_ONEWAY_Y1;
    std::vector<double> a = oneway(y1), b(12);
    // Doubling y1 makes E = {e, 2e; 2e, 4e}, whose second pivot is 4e - (2e)^2 / e = 0.
    for (int i = 0; i < 12; ++i) b[(size_t)i] = 2.0 * a[(size_t)i];
    post_fit(a, b);
    constraints("L", {1, 0, 0, 0, 1, 0}, 2, 3);
    int32_t nu_h = -1, count = -1, rank = -1;
    err_capture cap;
    EXPECT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "H_1", MAT_CLASS_E, true, false,
                               deps),
              506);
    // The rank is written even though the call fails, so it can explain the failure.
    EXPECT_LT(rank, 2);
    EXPECT_NE(cap.text().find("matrix not positive definite"), std::string::npos);
}

} // namespace

namespace {

// The eigenvalues of E^-1 H for 2 x 2 matrices, from the trace and the
// determinant of E^-1 H.
void eig2(const double E[4], const double H[4], double out[2])
{
    // E must be invertible. E^-1 H is not symmetric, so its eigenvalues come from the trace and
    // determinant as tr / 2 +- sqrt(tr^2 / 4 - dt): a trace of 5 and a determinant of 4 give 2.5
    // +- 1.5, that is 4 and 1.
    const double det = E[0] * E[3] - E[1] * E[2];
    const double Ei[4] = {E[3] / det, -E[1] / det, -E[2] / det, E[0] / det};
    const double M[4] = {Ei[0] * H[0] + Ei[1] * H[2], Ei[0] * H[1] + Ei[1] * H[3], Ei[2] * H[0] + Ei[3] * H[2],
                         Ei[2] * H[1] + Ei[3] * H[3]};
    const double tr = M[0] + M[3], dt = M[0] * M[3] - M[1] * M[2];
    // When the eigenvalues are equal, rounding can push the difference just below zero; the clamp
    // keeps the root from becoming a NaN. The larger eigenvalue goes to out[0].
    const double d = std::sqrt(std::fmax(tr * tr / 4.0 - dt, 0.0));
    out[0] = tr / 2.0 + d;
    out[1] = tr / 2.0 - d;
}

// The constant tested against the group term as its error term.
TEST_F(ManovaHyp, ErrorTermBuild)
{
    const double y1[12] = MANOVA_ONEWAY_Y1, y2[12] = MANOVA_ONEWAY_Y2, Hg[4] = MANOVA_ONEWAY_H;
    post_fit(oneway(y1), oneway(y2));
    // H of the constant alone, against the residual, for the reference.
    constraints("L", {0, 0, 1}, 1, 3);
    int32_t nu_h = -1, nu_e = -1, count = -1, rank = -1;
    // The test flag is off: H is all that is needed here, as the residual is not the error term of
    // this test.
    ASSERT_EQ(manova_hyp_build(eig.data(), work.data(), MS, &nu_h, &count, &rank, "Hc", MAT_CLASS_E, false, false,
                               deps),
              0);
    matrix_handle h;
    matst.matrix_class = MAT_CLASS_E;
    ASSERT_NE(mat_lookup("Hc", &h), nullptr);
    // The values are copied out because the handle is used again for E_1 and H_1 below.
    const double Hc[4] = {mat_el(&h, 0, 0), mat_el(&h, 0, 1), mat_el(&h, 1, 0), mat_el(&h, 1, 1)};
    matst.matrix_class = MAT_CLASS_EST;
    double want[2];
    // The group term's H takes the place of E. Hc comes from one constraint and has rank one, so
    // the second eigenvalue is zero and just the first is compared.
    eig2(Hg, Hc, want);

    // The second case adds the row {1, 1, 0}, the sum of the first two. It must not raise nu_e,
    // which stays at 2, and the error matrix must stay the same.
    struct row {
        std::vector<double> L2;
        int rows;
        int nu_e;
    } rows[] = {{{1, 0, 0, 0, 1, 0}, 2, 2}, {{1, 0, 0, 0, 1, 0, 1, 1, 0}, 3, 2}};
    for (const row &c : rows) {
        SCOPED_TRACE("error rows " + std::to_string(c.rows));
        constraints("L2", c.L2, c.rows, 3);
        ASSERT_EQ(manova_hyp_build_errterm(eig.data(), work.data(), MS, &nu_h, &nu_e, &count, &rank, "H_1", "E_1",
                                           MAT_CLASS_R, deps),
                  0);
        EXPECT_EQ(nu_h, 1);
        EXPECT_EQ(nu_e, c.nu_e);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(rank, 2);
        EXPECT_NEAR(eig[0], want[0], 1e-10 * std::fabs(want[0]));
        matst.matrix_class = MAT_CLASS_R;
        ASSERT_NE(mat_lookup("E_1", &h), nullptr);
        EXPECT_EQ(h.rows, 2);
        // The error matrix stored as E_1 has to be the group term's hypothesis matrix from R.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(mat_el(&h, i, j), Hg[i * 2 + j], 1e-10 * Hg[0]);
        ASSERT_NE(mat_lookup("H_1", &h), nullptr);
        EXPECT_NEAR(mat_el(&h, 1, 1), Hc[3], 1e-10 * std::fabs(Hc[3]));
        matst.matrix_class = MAT_CLASS_EST;
    }
    // Fewer error constraints than dependent variables.
    constraints("L2", {1, 0, 0}, 1, 3);
    err_capture cap;
    EXPECT_EQ(manova_hyp_build_errterm(eig.data(), work.data(), MS, &nu_h, &nu_e, &count, &rank, "H_1", nullptr,
                                       MAT_CLASS_R, deps),
              506);
    EXPECT_NE(cap.text().find("matrix not positive definite"), std::string::npos);
    // Both df are reset to zero on this failure; the values 2 and 1 from the loop above do not
    // remain.
    EXPECT_EQ(nu_e, 0);
    EXPECT_EQ(nu_h, 0);
}

// The overall constraints are the non-zero rows of the estimable-function
// matrix, in order.
// The version-10 overall constraints: "mH" from "mL", "L" untouched.
TEST_F(ManovaHyp, Version10OverallConstraints)
{
    // The middle row, {3, 0, 1}, is the one that is not zero, so "mH" gets a single row, copied
    // without scaling.
    constraints("mL", {0, 0, 0, 3, 0, 1, 0, 0, 0}, 3, 3);
    // A 1 x 1 marker: if the version-10 call wrote to "L", the 9 would be gone at the end of the
    // test.
    constraints("L", {9}, 1, 1);
    std::vector<int32_t> idx(MS);
    ASSERT_EQ(manova10_overall_constraints(work.data(), MS, idx.data(), false), 0);
    matrix_handle h;
    ASSERT_NE(mat_lookup("mH", &h), nullptr);
    ASSERT_EQ(h.rows, 1);
    EXPECT_EQ(mat_el(&h, 0, 0), 3.0);
    EXPECT_EQ(mat_el(&h, 0, 2), 1.0);
    ASSERT_NE(mat_lookup("L", &h), nullptr);
    EXPECT_EQ(mat_el(&h, 0, 0), 9.0);
}

TEST_F(ManovaHyp, OverallConstraintsSkipZeroRows)
{
    // The middle row is zero, so rows 1 and 3 become rows 1 and 2 of "L" with their values
    // unchanged.
    constraints("H", {1, 0, 0.5, 0, 0, 0, 0, 1, 2}, 3, 3);
    std::vector<int32_t> idx(MS);
    ASSERT_EQ(manova_overall_constraints(work.data(), MS, idx.data(), false), 0);
    matrix_handle h;
    ASSERT_NE(mat_lookup("L", &h), nullptr);
    ASSERT_EQ(h.rows, 2);
    ASSERT_EQ(h.cols, 3);
    EXPECT_EQ(mat_el(&h, 0, 2), 0.5);
    EXPECT_EQ(mat_el(&h, 1, 1), 1.0);
    EXPECT_EQ(mat_el(&h, 1, 2), 2.0);
    // All rows zero: no "L".
    constraints("H", {0, 0, 0, 0}, 2, 2);
    ASSERT_EQ(manova_overall_constraints(work.data(), MS, idx.data(), false), 0);
    // "L" was stored by the first call, so finding none here shows that the old matrix is removed
    // and cannot be taken for the constraints of the new model.
    EXPECT_EQ(mat_lookup("L", &h), nullptr);
}

// With a constant its own row, the one with an entry in its column (the
// last; the first for a version-10 fit), is no constraint of the model
// test.
TEST_F(ManovaHyp, OverallConstraintsLeaveOutTheConstant)
{
    // The constant is the last column. The third row, {1, 0, 1}, has an entry there and is left
    // out, although it also has one in the first column.
    constraints("H", {1, 0, 0, 0, 1, 0, 1, 0, 1}, 3, 3);
    std::vector<int32_t> idx(MS);
    ASSERT_EQ(manova_overall_constraints(work.data(), MS, idx.data(), true), 0);
    matrix_handle h;
    ASSERT_NE(mat_lookup("L", &h), nullptr);
    ASSERT_EQ(h.rows, 2);
    EXPECT_EQ(mat_el(&h, 0, 0), 1.0);
    EXPECT_EQ(mat_el(&h, 1, 1), 1.0);
    EXPECT_EQ(mat_el(&h, 1, 2), 0.0);
    // For a version-10 fit the constant comes first. Row {1, 1, 0} has an entry in that column and
    // goes, which leaves {0, 1, 0} and {0, 0, 1}.
    constraints("mL", {1, 1, 0, 0, 1, 0, 0, 0, 1}, 3, 3);
    ASSERT_EQ(manova10_overall_constraints(work.data(), MS, idx.data(), true), 0);
    ASSERT_NE(mat_lookup("mH", &h), nullptr);
    ASSERT_EQ(h.rows, 2);
    EXPECT_EQ(mat_el(&h, 0, 1), 1.0);
    EXPECT_EQ(mat_el(&h, 1, 2), 1.0);
}

} // namespace

// --- model record ----------------------------------------------------------

namespace {

// Fixture for the model record tests. It lowers matsize to 40, which makes the column limit easy
// to reach, and sets it to 400 afterwards, since the setting is global. The base SetUp runs first
// so that no earlier "zmanova" record is found.
class ManovaRecord : public ManovaStats {
protected:
    void SetUp() override
    {
        ManovaStats::SetUp();
        ksettings.matsize = 40;
    }
    void TearDown() override
    {
        ManovaStats::TearDown();
        ksettings.matsize = 400;
    }
};

// a, b and a#b of two-level factors (dataset variables 3 and 4) with three
// dependent variables: the stored form carries the columns as ndeps +
// design column and loads back to the in-memory ones.
TEST_F(ManovaRecord, StoreAndLoadRoundTrip)
{
    manova_model *m = manova_model_new(nullptr);
    ASSERT_NE(m, nullptr);
    m->ndeps = 3;
    for (int i = 0; i < 3; ++i) {
        m->depvars[(size_t)i] = i + 1;
        // The three values are 1.5, 3 and 4.5; the last one is checked after loading.
        m->ybar[(size_t)i] = 1.5 * (i + 1);
    }
    m->nobs = 12;
    const int32_t va[1] = {3}, vb[1] = {4}, vab[2] = {3, 4};
    // The operator entry after a variable joins it to the next one, so the last entry of a term is
    // 0: {1, 0} joins the two variables of a#b.
    const uint8_t op0[1] = {0}, k0[1] = {0}, op1[2] = {1, 0}, k00[2] = {0, 0};
    ASSERT_EQ(manova_add_term(m, 1, va, op0, k0, false), 0);
    ASSERT_EQ(manova_add_term(m, 1, vb, op0, k0, false), 0);
    ASSERT_EQ(manova_add_term(m, 2, vab, op1, k00, false), 0);
    // Columns are numbered from 1 across all terms in the order the cells are added: a takes 1 and
    // 2, b takes 3 and 4, and a#b takes 5 to 8.
    int32_t expect_col = 1;
    for (int t = 0; t < 2; ++t)
        for (float l : {1.f, 2.f}) EXPECT_EQ(manova_add_cell(m, anova_term_at(&m->am, t), &l), expect_col++);
    for (float a : {1.f, 2.f})
        for (float b : {1.f, 2.f}) {
            const float v[2] = {a, b};
            EXPECT_EQ(manova_add_cell(m, anova_term_at(&m->am, 2), v), expect_col++);
        }
    // Eight cell columns and the constant make 9, the number that the stored record has to carry
    // as its attribute.
    m->kept = 9;
    void *p = manova_model_store(m, m->am.ncols + m->am.constant);
    ASSERT_NE(p, nullptr);
    int32_t attr = -1;
    ASSERT_EQ(nobj_find("zmanova", MAT_CLASS_EST, &attr), p);
    EXPECT_EQ(attr, 9);
    EXPECT_EQ(nobj_record(p)->short1, 19);
    const int32_t used = anova_used_bytes(&m->am);
    // The length is a fixed part of 108 bytes, the term area, 5 bytes for each variable and 12 for
    // each dependent variable. Here that is 108 + used + 10 + 36.
    EXPECT_EQ(nobj_record(p)->length, (uint64_t)(108 + used + 5 * m->am.nvars + 12 * 3));
    // The first cell of the first term is stored with column ndeps + 0.
    const uint8_t *area = static_cast<const uint8_t *>(p) + MANOVA_STORED_HEAD + 5 * m->am.nvars;
    // In memory this cell has column 1. The stored number counts from zero after the dependent
    // variables: 3 + (1 - 1) = 3.
    EXPECT_EQ(anova_rd32(area + ANOVA_REC_HEAD + 6), 3);

    manova_model *l = manova_model_load(nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ndeps, 3);
    EXPECT_EQ(l->kept, 9);
    EXPECT_EQ(l->nobs, 12.0);
    EXPECT_EQ(l->am.nterms, 3);
    EXPECT_EQ(l->am.ncols, 8);
    EXPECT_EQ(l->am.nvars, 2);
    EXPECT_EQ(l->am.matsize, 40);
    EXPECT_EQ(l->ybar[2], 4.5);
    EXPECT_EQ(l->depvars[1], 2);
    // The bytes in memory must be equal again, so loading has to undo the shift of the columns,
    // and storing must not have changed the model it was given.
    EXPECT_EQ(std::memcmp(l->am.terms.data(), m->am.terms.data(), (size_t)used), 0);
    // The fourth cell of a#b, index 3, is the last design column.
    EXPECT_EQ(anova_cell_col(&l->am, anova_term_at(&l->am, 2), 3), 8);
    manova_model_free(l);
    manova_model_free(m);
    nobj_free(p);
    // With the record freed there is nothing to load, and the result is null, so a caller has to
    // test for it.
    EXPECT_EQ(manova_model_load(nullptr), nullptr);
}

// ndeps + design columns may not reach matsize.
TEST_F(ManovaRecord, DesignColumnsLimitedByDependentVariables)
{
    manova_model *m = manova_model_new(nullptr);
    ASSERT_NE(m, nullptr);
    m->ndeps = 5;
    const int32_t va[1] = {3};
    const uint8_t op0[1] = {0}, k0[1] = {0};
    ASSERT_EQ(manova_add_term(m, 1, va, op0, k0, false), 0);
    const int32_t t = anova_term_at(&m->am, 0);
    // With five dependent variables the 35th cell gets stored column 5 + 34 = 39, the last one
    // below matsize 40. A 36th would get 40.
    for (int j = 0; j < 35; ++j) {
        const float v = (float)(j + 1);
        ASSERT_EQ(manova_add_cell(m, t, &v), j + 1);
    }
    err_capture cap;
    const float v = 99.f;
    // Successful calls return the column, which is positive, so the error code comes back negated.
    EXPECT_EQ(manova_add_cell(m, t, &v), -146);
    manova_model_free(m);
}

} // namespace

// --- overall and term tests --------------------------------------------------

namespace {

// The one-way fit as the fit leaves it: design 1.g 2.g 3.g _cons with 1.g
// dropped (a zero row and column of the generalized inverse and of "H").
class ManovaPost : public EstDataset {
protected:
    manova_model *m = nullptr;
    // Sized for the matsize of 400 set below: manova_post_tests is given neither a length nor a
    // stride for these arrays.
    std::vector<double> eig = std::vector<double>(400), work = std::vector<double>(400 * 400);

    void SetUp() override
    {
        EstDataset::SetUp();
        for (int kind : {(int)MAT_CLASS_EST, (int)MAT_CLASS_E, (int)MAT_EST_STRIPE_KIND, 28, 29}) nobj_free_kind(kind);
        matst.matrix_class = MAT_CLASS_EST;
        ksettings.matsize = 400;
        // The order of the generate commands fixes the variable numbers: y1 is 1, y2 is 2 and g is
        // 3, as used for depvars and for the term below. One observation is enough, because the
        // test statistics come from the matrices of post_fit and not from the data.
        run("set obs 1");
        run("generate y1 = 1");
        run("generate y2 = 1");
        run("generate g = 1");
        m = manova_model_new(nullptr);
        ASSERT_NE(m, nullptr);
        m->ndeps = 2;
        m->depvars[0] = 1;
        m->depvars[1] = 2;
        m->nobs = 12;
        // Four design columns less the dropped 1.g.
        m->kept = 3;
        const int32_t v[1] = {3};
        const uint8_t op[1] = {0}, kind[1] = {0};
        ASSERT_EQ(manova_add_term(m, 1, v, op, kind, false), 0);
        for (float l : {1.f, 2.f, 3.f}) ASSERT_GT(manova_add_cell(m, anova_term_at(&m->am, 0), &l), 0);
        // "mvns" names the model variables in order; the term's label "g" is taken from it.
        ms_stripe *ms = ms_create("mvns", MAT_EST_STRIPE_KIND, 1);
        ASSERT_NE(ms, nullptr);
        ASSERT_EQ(ms_append(ms, nullptr, 0, "", "g"), 0);
    }
    void TearDown() override
    {
        manova_model_free(m);
        for (int kind : {(int)MAT_CLASS_EST, (int)MAT_CLASS_E, (int)MAT_EST_STRIPE_KIND, 28, 29}) nobj_free_kind(kind);
        matst.matrix_class = MAT_CLASS_EST;
        EstDataset::TearDown();
    }
    // Builds the fit's matrices with the full set of group columns. The three group columns add up
    // to the constant, so X'X is singular, and a generalized inverse is formed by leaving out 1.g.
    static void post_fit(const std::vector<double> &y1, const std::vector<double> &y2)
    {
        const double g[12] = MANOVA_ONEWAY_G;
        // The fit works on the dependent variables about their means.
        double mean[2] = {0, 0};
        // The means are taken off first, so the coefficients of the constant differ from those of
        // an uncentred fit, while E is the same.
        for (int i = 0; i < 12; ++i) {
            mean[0] += y1[(size_t)i] / 12.0;
            mean[1] += y2[(size_t)i] / 12.0;
        }
        double xtx[16] = {0}, xty[8] = {0}, yty[4] = {0};
        for (int i = 0; i < 12; ++i) {
            const double x[4] = {g[i] == 1 ? 1.0 : 0.0, g[i] == 2 ? 1.0 : 0.0, g[i] == 3 ? 1.0 : 0.0, 1.0};
            const double y[2] = {y1[(size_t)i] - mean[0], y2[(size_t)i] - mean[1]};
            for (int a = 0; a < 4; ++a) {
                for (int b = 0; b < 4; ++b) xtx[a * 4 + b] += x[a] * x[b];
                for (int c = 0; c < 2; ++c) xty[a * 2 + c] += x[a] * y[c];
            }
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) yty[a * 2 + b] += y[a] * y[b];
        }
        // Generalized inverse: 1.g dropped, the rest inverted.
        double sub[9], inv[9], G[16] = {0};
        // The lower right 3 x 3 block of X'X belongs to 2.g, 3.g and _cons and is invertible.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) sub[a * 3 + b] = xtx[(a + 1) * 4 + (b + 1)];
        ManovaHypInv::inv3(sub, inv);
        // The inverse goes back one row and column further on; row and column 0 keep their zeros
        // for the dropped column.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) G[(a + 1) * 4 + (b + 1)] = inv[a * 3 + b];
        double B[8] = {0}, E[4], H[16] = {0};
        for (int a = 0; a < 4; ++a) {
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < 4; ++j) B[a * 2 + c] += G[a * 4 + j] * xty[j * 2 + c];
            // H = G X'X shows which combinations can be estimated. Row 0 is zero, and the others
            // are {-1, 1, 0, 0}, {-1, 0, 1, 0} and {1, 0, 0, 1}.
            for (int b = 0; b < 4; ++b)
                for (int j = 0; j < 4; ++j) H[a * 4 + b] += G[a * 4 + j] * xtx[j * 4 + b];
        }
        // Rounding to twelve decimals turns leftovers such as 1e-16 into exact zeros. The overall
        // constraints are picked by zero rows and by entries in the constant's column, so a
        // leftover there could select the wrong rows.
        for (int a = 0; a < 16; ++a) H[a] = std::round(H[a] * 1e12) / 1e12;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                double s = yty[a * 2 + b];
                for (int j = 0; j < 4; ++j) s -= xty[j * 2 + a] * B[j * 2 + b];
                E[a * 2 + b] = s;
            }
        matst.matrix_class = MAT_CLASS_E;
        ASSERT_NE(mat_store("B", MAT_FULL, B, 2, 0, 3, 0, 1), nullptr);
        ASSERT_NE(mat_store("E", MAT_SYMMETRIC, E, 2, 0, 1, 0, 1), nullptr);
        ASSERT_NE(mat_store("xpxinv", MAT_FULL, G, 4, 0, 3, 0, 3), nullptr);
        matst.matrix_class = MAT_CLASS_EST;
        // Unlike the three matrices above, "H" belongs to the estimation class, where the overall
        // constraints are built from it.
        ASSERT_NE(mat_store("H", MAT_FULL, H, 4, 0, 3, 0, 3), nullptr);
    }
    // inv3 is a protected member of ManovaHyp, and this fixture does not derive from it. The
    // helper makes the function public by a using declaration; no object is created, since the
    // function is static.
    struct ManovaHypInv : ManovaHyp {
        using ManovaHyp::inv3;
    };
};

TEST_F(ManovaPost, OneWayModelAndTermAreR)
{
    const double y1[12] = MANOVA_ONEWAY_Y1, y2[12] = MANOVA_ONEWAY_Y2, want_eig[2] = MANOVA_ONEWAY_EIG;
    const double want[4][5] = MANOVA_ONEWAY_STATS;
    post_fit(std::vector<double>(y1, y1 + 12), std::vector<double>(y2, y2 + 12));
    ASSERT_EQ(manova_post_tests(m, eig.data(), work.data()), 0);
    // The numbers follow from the fit: rank is 3 kept columns times 2 equations, df_m is 3 - 1 and
    // df_r is 12 - 3.
    for (const char *line : {"assert e(N) == 12", "assert e(k) == 3", "assert e(rank) == 6", "assert e(df_m) == 2",
                             "assert e(df_r) == 9", "assert e(k_eq) == 2", "assert e(df_1) == 2",
                             "assert rowsof(e(H_1)) == 2",
                             "assert colsof(e(eigvals_1)) == 2", "assert colsof(e(eigvals_m)) == 2"})
        run(line);
    // The text read next is that of the result found by this lookup, so no other lookup may come
    // between the two calls.
    ASSERT_NE(eret_lookup("term_1"), 0);
    char text[64];
    result_found_text(text, sizeof text);
    EXPECT_STREQ(text, "g");
    matst.matrix_class = MAT_CLASS_E;
    // The model has a single term, so the overall test and the test of term 1 are the same
    // hypothesis and must give the same statistics.
    for (const char *name : {"stat_m", "stat_1"}) {
        SCOPED_TRACE(name);
        matrix_handle h;
        ASSERT_NE(mat_lookup(name, &h), nullptr);
        for (int r = 0; r < 4; ++r)
            for (int j = 0; j < 5; ++j) EXPECT_TRUE(close(mat_el(&h, r, j), want[r][j], 1e-9)) << r << " " << j;
    }
    matrix_handle e;
    ASSERT_NE(mat_lookup("eigvals_1", &e), nullptr);
    EXPECT_NEAR(e.data[0], want_eig[0], 1e-10 * want_eig[0]);
    matst.matrix_class = MAT_CLASS_EST;
}

TEST_F(ManovaPost, FailuresAndTheirParagraphs)
{
    const double y1[12] = MANOVA_ONEWAY_Y1;
    std::vector<double> a(y1, y1 + 12), b(12);
    for (int i = 0; i < 12; ++i) b[(size_t)i] = 2.0 * a[(size_t)i];
    post_fit(a, b);
    {
        // y2 = 2 y1: E is singular and the overall test fails.
        err_capture cap;
        EXPECT_EQ(manova_post_tests(m, eig.data(), work.data()), 506);
        const std::string t = cap.text();
        EXPECT_NE(t.find("matrix not positive definite"), std::string::npos) << t;
        // The 506 comes with two messages: the reason from the factor and a paragraph that says
        // which test failed.
        EXPECT_NE(t.find("failure for overall model"), std::string::npos) << t;
    }
    {
        // Fewer residual degrees of freedom than dependent variables.
        m->nobs = 4;
        err_capture cap;
        EXPECT_EQ(manova_post_tests(m, eig.data(), work.data()), 506);
        EXPECT_NE(cap.text().find("insufficient residual degrees of freedom"), std::string::npos);
    }
    m->am.sstype = 2;
    // nobs is still 4 here, so getting 9325 and not 506 shows that the sum of squares type is
    // refused ahead of the df check.
    EXPECT_EQ(manova_post_tests(m, eig.data(), work.data()), 9325);
}

} // namespace

// --- fit products ------------------------------------------------------------

namespace {

// B = G xTy and E = Sigma - xTy' B on random arrays with zero entries and
// padded strides, against plain sums.
TEST(ManovaFitKernels, CoefficientsAndResidualSSCP)
{
    std::mt19937 rng(68);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    // Seven design columns and three dependent variables in rows of nine, so each row ends in
    // padding that a kernel confusing width and stride would read.
    const int32_t k = 7, p = 3;
    const int64_t ld = 9;
    // B and E start at -1, so a kernel that adds to its output without clearing it gives wrong
    // sums.
    std::vector<double> G((size_t)k * ld), R((size_t)k * ld), S((size_t)p * ld), B((size_t)k * ld, -1.0),
        E((size_t)p * ld, -1.0);
    // The first draw decides whether the entry is zero, about one time in four here and one in
    // five for R; otherwise a second draw gives the value. The zeros exercise any handling of zero
    // factors in the products.
    for (double &x : G) x = u(rng) > 1.0 ? 0.0 : u(rng);
    for (double &x : R) x = u(rng) > 1.2 ? 0.0 : u(rng);
    // S is not symmetric, so computing one triangle of E and mirroring it would fail the
    // comparison of all entries.
    for (double &x : S) x = u(rng);
    ASSERT_EQ(manova_coef_product(G.data(), ld, k, R.data(), ld, p, B.data(), ld), 0);
    for (int i = 0; i < k; ++i)
        for (int c = 0; c < p; ++c) {
            double s = 0.0;
            for (int j = 0; j < k; ++j) s += G[(size_t)i * ld + j] * R[(size_t)j * ld + c];
            EXPECT_NEAR(B[(size_t)i * ld + c], s, 1e-13);
        }
    // Takes the B of the product above, so the two calls have to run in this order.
    ASSERT_EQ(manova_resid_sscp(S.data(), ld, R.data(), ld, B.data(), ld, k, p, E.data(), ld), 0);
    for (int i = 0; i < p; ++i)
        for (int c = 0; c < p; ++c) {
            double s = S[(size_t)i * ld + c];
            // R enters transposed: row l, column i belongs to entry i, c of the result.
            for (int l = 0; l < k; ++l) s -= R[(size_t)l * ld + i] * B[(size_t)l * ld + c];
            EXPECT_NEAR(E[(size_t)i * ld + c], s, 1e-12);
        }
}

} // namespace

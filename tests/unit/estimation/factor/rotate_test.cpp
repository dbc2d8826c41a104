// The rotation engine against numpy (tests/ref/rotate_ref.py): a
// three-factor varimax, raw and with Horst normalisation, and the promax
// pattern; the normalisation of a row of zeros; and _rotate_mat through the
// dispatcher, which leaves the current estimation matrices as they were
// whether it succeeds or a result store fails.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/factor/rotate.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/factor/rotate_ref.inc"

namespace {

// Compares rotate_engine with stored reference solutions, then runs _rotate_mat as a command and
// checks what it leaves behind. The direct tests pass the 7 x 3 loadings PHI and settings from
// record, and match columns with expect_same_columns, since a rotation fixes factors only up to
// order and sign. The command test uses the RotateMat fixture for its dataset and forces failed
// stores through the shared rotst.store_fail_countdown.
const std::vector<double> PHI = ROT_PHI;
constexpr int P = 7, K = 3;

// Fields not set here keep their defaults, which give varimax unless a test sets rotation. The
// tight ltolerance makes the iteration run close to the solution, as the comparisons need.
factor_results record(int p, int k)
{
    factor_results r;
    r.nvars = p;
    r.k_f = r.nrotate = k;
    r.ltolerance = 1e-12;
    return r;
}

// Every reference column matches one column of got up to its sign.
void expect_same_columns(const std::vector<double> &got, const std::vector<double> &want, int p, int k, double tol)
{
    // Marks columns already matched, so two reference columns cannot both claim the same column of
    // got.
    std::vector<bool> used(k, false);
    for (int j = 0; j < k; ++j) {
        int best = -1;
        double best_err = 1e300, sign = 1;
        for (int c = 0; c < k; ++c) {
            if (used[c]) continue;
            // Tries both signs and keeps the one whose largest difference is smaller: -0.8 against
            // a reference of 0.8 is off by 1.6 as it stands and by 0 when flipped.
            for (double sg : {1.0, -1.0}) {
                double err = 0;
                for (int i = 0; i < p; ++i) err = std::max(err, std::fabs(sg * got[i * k + c] - want[i * k + j]));
                if (err < best_err) best_err = err, best = c, sign = sg;
            }
        }
        ASSERT_GE(best, 0);
        used[best] = true;
        EXPECT_LT(best_err, tol) << "reference column " << j << " (sign " << sign << ")";
    }
}

TEST(Rotate, VarimaxAgreesWithNumpy)
{
    struct row {
        bool horst;
        std::vector<double> L;
        double crit;
    };
    const row cases[] = {{false, ROT_VARIMAX_L, ROT_VARIMAX_CRIT}, {true, ROT_HORST_L, ROT_HORST_CRIT}};
    for (const row &c : cases) {
        SCOPED_TRACE(c.horst ? "horst" : "raw");
        factor_results rec = record(P, K);
        rec.horst = c.horst;
        rotation_out out;
        ASSERT_EQ(rotate_engine(rec, PHI.data(), false, &out), 0);
        ASSERT_EQ(out.k, K);
        if (!c.horst) EXPECT_NEAR(out.criterion / c.crit, 1, 1e-8);
        expect_same_columns(out.L, c.L, P, K, 1e-4);
        // T is orthogonal and L = Phi T.
        for (int i = 0; i < K; ++i)
            for (int j = 0; j < K; ++j) {
                double s = 0;
                for (int t = 0; t < K; ++t) s += out.T[t * K + i] * out.T[t * K + j];
                EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12);
            }
        if (!c.horst)
            for (int i = 0; i < P; ++i)
                for (int j = 0; j < K; ++j) {
                    double s = 0;
                    for (int t = 0; t < K; ++t) s += PHI[i * K + t] * out.T[t * K + j];
                    EXPECT_NEAR(out.L[i * K + j], s, 1e-12);
                }
    }
}

TEST(Rotate, PromaxAgreesWithNumpy)
{
    factor_results rec = record(P, K);
    rec.rotation = ROTATE_PROMAX;
    rec.power = 3;
    rotation_out out;
    ASSERT_EQ(rotate_engine(rec, PHI.data(), false, &out), 0);
    expect_same_columns(out.L, ROT_PROMAX3_L, P, K, 1e-4);
    ASSERT_EQ(out.M2.size(), static_cast<size_t>(K * K));
}

TEST(Rotate, AZeroRowIsLeftUnnormalised)
{
    std::vector<double> phi = PHI;
    // Offset 3 * K = 9 puts the zeros in row 3 and moves the old rows 3 to 6 down to 4 to 7, hence
    // P + 1 variables.
    phi.insert(phi.begin() + 3 * K, {0.0, 0.0, 0.0});  // a fourth variable with no loadings
    factor_results rec = record(P + 1, K);
    // Horst normalisation divides a row by its length, which for the zero row would be 0/0; the
    // NaN check below would show it.
    rec.horst = 1;
    rotation_out out;
    ASSERT_EQ(rotate_engine(rec, phi.data(), false, &out), 0);
    for (int j = 0; j < K; ++j) EXPECT_EQ(out.L[3 * K + j], 0.0);
    for (double v : out.L) ASSERT_FALSE(std::isnan(v));
    expect_same_columns(out.L, ROT_HORST_ZERO_L, P + 1, K, 1e-4);
}

class RotateMat : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override
    {
        // Cleared here because a failed assertion can end a test with the countdown still set,
        // which would carry into later tests.
        rotst.store_fail_countdown = 0;
        dataset_clear(1);
        dsa_destroy(s);
    }
    static void put_est(const char *name, std::vector<double> v, int r, int c)
    {
        matst.matrix_class = MAT_CLASS_EST;
        ASSERT_NE(mat_store(name, MAT_FULL, v.data(), c, 0, r - 1, 0, c - 1), nullptr);
    }
    static std::vector<double> get(const char *name, int cls)
    {
        matst.matrix_class = cls;
        matrix_handle h;
        std::vector<double> v;
        if (!mat_lookup(name, &h)) return v;
        for (int i = 0; i < h.rows; ++i)
            for (int j = 0; j < h.cols; ++j) v.push_back(mat_el(&h, i, j));
        return v;
    }
};

TEST_F(RotateMat, LeavesTheEstimationMatricesAlone)
{
    const char *names[] = {"Ld", "L", "V", "M", "M2", "A", "B"};
    for (int i = 0; i < 7; ++i) put_est(names[i], {1.0 + i, 2.0, 3.0, 4.0 * i}, 2, 2);
    // put_est leaves the class at MAT_CLASS_EST, so it must change before Phi is stored as a
    // global matrix.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    ASSERT_NE(mat_store("Phi", MAT_FULL, PHI.data(), K, 0, P - 1, 0, K - 1), nullptr);
    // 0 lets the command succeed; 1 and 2 make a store fail. The success comes first, so Lr and Tr
    // exist when the first failing run starts, and the size 0 expected below means that a failure
    // leaves not even the earlier results.
    for (int fail : {0, 1, 2}) {
        SCOPED_TRACE(fail);
        rotst.store_fail_countdown = fail;
        const int rc = test_run_line("_rotate_mat Phi Lr Tr");
        EXPECT_EQ(rc, fail ? 950 : 0);
        for (int i = 0; i < 7; ++i) {
            const std::vector<double> want = {1.0 + i, 2.0, 3.0, 4.0 * i};
            EXPECT_EQ(get(names[i], MAT_CLASS_EST), want) << names[i];
        }
        EXPECT_EQ(get("Lr", MAT_CLASS_GLOBAL).size(), fail ? 0u : static_cast<size_t>(P * K));
        EXPECT_EQ(get("Tr", MAT_CLASS_GLOBAL).size(), fail ? 0u : static_cast<size_t>(K * K));
    }
}

}  // namespace

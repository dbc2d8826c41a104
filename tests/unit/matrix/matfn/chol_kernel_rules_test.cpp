// The Cholesky kernel under the multivariate tests' rule and the
// multivariate GARCH rule, bit for bit against the factorisations those
// callers had of their own before they shared the kernel (kept here,
// written out plainly, as the reference): random positive definite,
// semi-definite and indefinite matrices at tiny, ordinary and huge scales,
// with zero diagonals, infinities and NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/estimation/manova/manova_factor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/matfn/chol_kernel.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// ---- the references ---------------------------------------------------------------------

// Rows and columns first..last of A: products summed with their rounding
// errors carried, the difference from the element compensated, a pivot
// that must exceed (i - first + 1) * a_ii * 1.176836507e-16, zero
// diagonals skipped.
int reference_manova(double *A, int64_t lda, int32_t first, int32_t last)
{
    auto two_sum_err = [](double a, double b, double t) {
        return std::fabs(a) >= std::fabs(b) ? (a - t) + b : (b - t) + a;
    };
    auto a = [A, lda](int32_t i, int32_t j) -> double & { return A[(int64_t)i * lda + j]; };
    for (int32_t i = first; i <= last; ++i) {
        const double dii = a(i, i);
        if (dii == 0.0) continue;
        for (int32_t j = i; j <= last; ++j) {
            if (a(j, j) == 0.0) continue;
            double sum = 0.0, err = 0.0;
            for (int32_t k = first; k < i; ++k) {
                const double prod = a(i, k) * a(j, k);
                const double t = sum + prod;
                err += two_sum_err(sum, prod, t);
                sum = t;
            }
            const double t = a(j, i) - sum;
            const double s = t + (two_sum_err(a(j, i), -sum, t) - err);
            if (j == i) {
                if (!(s > (double)(i - first + 1) * dii * 1.176836507e-16)) return 506;
                a(i, i) = std::sqrt(s);
            } else {
                a(j, i) = s / a(i, i);
            }
        }
        for (int32_t j = i + 1; j <= last; ++j) a(i, j) = 0.0;
    }
    return 0;
}

// The n x n R (row stride n): running differences, a pivot that is not
// positive zeroing its column, the upper triangle cleared at the end.
void reference_mgarch(int64_t n, double *R)
{
    for (int64_t j = 0; j < n; ++j) {
        double p = R[j * n + j];
        for (int64_t l = 0; l < j; ++l) p -= R[j * n + l] * R[j * n + l];
        if (!(p > 0)) {
            for (int64_t i = j; i < n; ++i) R[i * n + j] = 0;
            continue;
        }
        const double d = std::sqrt(p);
        R[j * n + j] = d;
        for (int64_t i = j + 1; i < n; ++i) {
            double s = R[i * n + j];
            for (int64_t l = 0; l < j; ++l) s -= R[i * n + l] * R[j * n + l];
            R[i * n + j] = s / d;
        }
    }
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) R[i * n + j] = 0;
}

// ---- the cases --------------------------------------------------------------------------

enum class shape { definite, semi_definite, indefinite, correlation };

struct gen_case {
    shape kind;
    int n;
    double scale;     // every element multiplied by it
    int zero_rows;    // rows and columns set to 0
    int specials;     // elements set to an infinity or a NaN
};

std::string describe(const gen_case &c, int trial)
{
    static const char *const kinds[] = {"definite", "semi-definite", "indefinite", "correlation"};
    return std::string(kinds[static_cast<int>(c.kind)]) + " n " + std::to_string(c.n) + " scale " +
           std::to_string(std::log10(c.scale)) + " zero rows " + std::to_string(c.zero_rows) + " specials " +
           std::to_string(c.specials) + " trial " + std::to_string(trial);
}

// A symmetric n x n matrix (row-major, stride n), the upper triangle
// holding values the factorisations must not read.
std::vector<double> make_matrix(const gen_case &c, std::mt19937_64 &rng)
{
    std::normal_distribution<double> normal;
    const int n = c.n;
    const int rank = c.kind == shape::semi_definite ? std::max(1, n / 2) : n + 2;
    std::vector<double> X(static_cast<size_t>(n * rank)), A(static_cast<size_t>(n * n));
    for (double &x : X) x = normal(rng);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0;
            for (int t = 0; t < rank; ++t) s += X[i * rank + t] * X[j * rank + t];
            A[i * n + j] = s;
        }
    if (c.kind == shape::indefinite)
        for (int i = 0; i < n; ++i) A[i * n + i] -= 1.5 * rank * std::fabs(normal(rng));
    if (c.kind == shape::correlation) {
        std::vector<double> d(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) d[i] = std::sqrt(A[i * n + i]);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) A[i * n + j] /= d[i] * d[j];
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) A[i * n + j] *= c.scale;
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int z = 0; z < c.zero_rows; ++z) {
        const int r = pick(rng);
        for (int k = 0; k < n; ++k) A[std::max(r, k) * n + std::min(r, k)] = 0;
    }
    const double specials[] = {INFINITY, -INFINITY, NAN};
    for (int k = 0; k < c.specials; ++k) {
        const int i = pick(rng), j = pick(rng);
        A[std::max(i, j) * n + std::min(i, j)] = specials[k % 3];
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) A[i * n + j] = -99.25 - i - j;
    return A;
}

std::vector<gen_case> all_cases()
{
    std::vector<gen_case> out;
    const double scales[] = {1e-300, 1e-160, 1e-20, 1.0, 1e20, 1e160, 1e300};
    for (shape kind : {shape::definite, shape::semi_definite, shape::indefinite, shape::correlation})
        for (int n : {1, 2, 3, 4, 6, 9})
            for (double scale : scales)
                for (int zero_rows : {0, 1, 2})
                    for (int specials : {0, 1, 3}) out.push_back({kind, n, scale, zero_rows, specials});
    return out;
}

constexpr int TRIALS = 6;

bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// ---- the comparisons --------------------------------------------------------------------

TEST(CholKernelRules, ManovaRuleMatchesTheReferenceBitForBit)
{
    // The matrix sits at rows and columns 2.. of a wider array, as a block
    // first..last of the caller's work area.
    constexpr int64_t LD = 13;
    constexpr int OFF = 2;
    std::mt19937_64 rng(20261230);
    int refused = 0, factored = 0;
    for (const gen_case &c : all_cases())
        for (int trial = 0; trial < TRIALS; ++trial) {
            const std::vector<double> a = make_matrix(c, rng);
            std::vector<double> ref(static_cast<size_t>(LD * LD), 7.5);
            for (int i = 0; i < c.n; ++i)
                for (int j = 0; j < c.n; ++j) ref[(i + OFF) * LD + j + OFF] = a[i * c.n + j];
            std::vector<double> got = ref;
            const int want = reference_manova(ref.data(), LD, OFF, OFF + c.n - 1);
            const int rc = chol_factor(got.data() + OFF * LD + OFF, LD, c.n, chol_rule_manova);
            ASSERT_EQ(rc, want) << describe(c, trial);
            ASSERT_TRUE(same_bits(got, ref)) << describe(c, trial);
            ++(want ? refused : factored);
        }
    // Both outcomes were met, so the comparison covered the pivot test too.
    EXPECT_GT(refused, 0);
    EXPECT_GT(factored, 0);
}

TEST(CholKernelRules, MgarchRuleMatchesTheReferenceBitForBit)
{
    std::mt19937_64 rng(20261231);
    int zero_columns = 0;
    for (const gen_case &c : all_cases())
        for (int trial = 0; trial < TRIALS; ++trial) {
            std::vector<double> ref = make_matrix(c, rng), got = ref;
            reference_mgarch(c.n, ref.data());
            ASSERT_EQ(chol_factor(got.data(), c.n, c.n, chol_rule_mgarch), 0) << describe(c, trial);
            ASSERT_TRUE(same_bits(got, ref)) << describe(c, trial);
            for (int i = 0; i < c.n; ++i) zero_columns += ref[i * c.n + i] == 0;
        }
    EXPECT_GT(zero_columns, 0);
}

// The caller's form: the block first..last, 506 reported, the Break code.
TEST(CholKernelRules, ManovaFactorReportsRefusalAndBreak)
{
    constexpr int64_t LD = 4;
    // Rows 1..2 hold a singular block; row 0 is outside it and stays.
    std::vector<double> A = {9, -1, -1, -1, 3, 4, -1, -1, 3, 8, 16, -1, 0, 0, 0, 1};
    const std::vector<double> before = A;
    err_capture cap;
    EXPECT_EQ(manova_cholesky(A.data(), LD, 1, 2), 506);
    EXPECT_NE(cap.text().find("matrix not positive definite"), std::string::npos);
    EXPECT_EQ(A[0], before[0]);
    EXPECT_EQ(A[3 * LD + 3], before[3 * LD + 3]);
    // The block made definite factors in place: 4 = 2 * 2, 8 = 2 * 4, 25 = 4 * 4 + 3 * 3.
    A = before;
    A[2 * LD + 2] = 25;
    ASSERT_EQ(manova_cholesky(A.data(), LD, 1, 2), 0);
    EXPECT_EQ(A[1 * LD + 1], 2);
    EXPECT_EQ(A[2 * LD + 1], 4);
    EXPECT_EQ(A[2 * LD + 2], 3);
    EXPECT_EQ(A[1 * LD + 2], 0);
    EXPECT_EQ(A[0], 9);
    // A pending Break stops it with the Break code.
    A = before;
    A[2 * LD + 2] = 25;
    interp.break_flag = 1;
    const int rc = manova_cholesky(A.data(), LD, 1, 2);
    interp.break_flag = 0;
    EXPECT_EQ(rc, 1);
}

}  // namespace

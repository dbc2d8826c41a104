// Kernels of Kavu's decompositions and densities that other kernels call
// directly: kv_cholesky (its failure flag and error word), the density
// kernels on plain arrays, kv_lnmvgamma, and the Householder routines on
// values the caller owns.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

KavuValue *real_matrix(int64_t r, int64_t c, std::initializer_list<double> x)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    double *d = kv_real(v);
    for (double e : x) *d++ = e;
    return v;
}

constexpr double M = MATH_MISSING;

}  // namespace

TEST(KavuLinalg, CholeskyFlagAndErrorWordTellFailureFromError)
{
    const struct {
        int64_t r, c;
        std::initializer_list<double> a;
        int32_t flag;
        int32_t error;
    } cases[] = {
        {2, 2, {4, 99, 2, 3}, 0, 0},   // factored; upper triangle not read
        {2, 2, {1, 2, 2, 1}, 1, 0},    // not positive definite
        {2, 2, {4, 0, M, 3}, 1, 0},    // missing: flag, no error
        {2, 3, {1, 2, 3, 4, 5, 6}, 0, 3205},
        {0, 0, {}, 0, 0},
    };
    for (const auto &c : cases) {
        kv_vm.error_word = 0;
        KavuValue *A = real_matrix(c.r, c.c, c.a);
        int32_t flag = -1;
        kv_cholesky(A, &flag);
        EXPECT_EQ(flag, c.flag) << c.r << "x" << c.c;
        EXPECT_EQ(kv_vm.error_word, c.error);
        if (c.r == 2 && c.c == 2 && c.flag == 0) {
            const double *d = kv_real(A);
            EXPECT_DOUBLE_EQ(d[0], 2);
            EXPECT_DOUBLE_EQ(d[1], 0);
            EXPECT_DOUBLE_EQ(d[2], 1);
            EXPECT_DOUBLE_EQ(d[3], std::sqrt(2.0));
        }
        if (c.a.size() == 4 && kv_real(A)[2] >= M) EXPECT_EQ(kv_real(A)[3], 3);  // left unchanged
        kv_free_value(A);
    }
    kv_vm.error_word = 0;
    KavuValue *s = kv_new_matrix(KV_STRING, 1, 1);
    int32_t flag = -1;
    kv_cholesky(s, &flag);
    EXPECT_EQ(kv_vm.error_word, 3251);
    EXPECT_EQ(flag, 0);
    kv_free_value(s);
    kv_vm.error_word = 0;
}

TEST(KavuLinalg, DensityKernelsOnArrays)
{
    kv_vm.error_word = 0;
    double mu[] = {0}, v[] = {1}, x[] = {0};
    EXPECT_DOUBLE_EQ(kv_lnmvnormalden(1, mu, v, x), -0.9189385332046727);
    // Not positive definite, and a huge element: missing, no error.
    double mu2[] = {1, 2}, x2[] = {0, 0}, v2[] = {1, 2, 2, 1};
    EXPECT_EQ(kv_lnmvnormalden(2, mu2, v2, x2), M);
    double v3[] = {1, 0, 0, 1}, x3[] = {0, 1e308};
    EXPECT_EQ(kv_lnmvnormalden(2, mu2, v3, x3), M);
    EXPECT_EQ(kv_vm.error_word, 0);
    // ln Gamma_n(a) by its recursion: ln Gamma_1(a) = ln Gamma(a), and
    // Gamma_2(a) = sqrt(pi) Gamma(a) Gamma(a - 1/2).
    EXPECT_NEAR(kv_lnmvgamma(1, 3.5), std::lgamma(3.5), 1e-14);
    EXPECT_NEAR(kv_lnmvgamma(2, 3.5), 0.5 * std::log(M_PI) + std::lgamma(3.5) + std::lgamma(3.0), 1e-13);
    EXPECT_EQ(kv_lnmvgamma(1, 1), 0);
    EXPECT_EQ(kv_lnmvgamma(2, M), M);
    // Wishart at n = 1 is the gamma density with shape df/2 and scale 2V.
    KavuValue *held = real_matrix(1, 1, {2.5});
    double V[] = {1}, X[] = {2.5};
    const double chi2 = (7 / 2.0 - 1) * std::log(2.5) - 2.5 / 2 - 3.5 * std::log(2.0) - std::lgamma(3.5);
    EXPECT_NEAR(kv_lnwishartden(7, 1, held, V, X), chi2, 1e-13);
    double V1[] = {1}, X1[] = {2.5};
    EXPECT_EQ(kv_lnwishartden(0, 1, held, V1, X1), M);  // df <= n - 1
    kv_free_value(held);
    EXPECT_EQ(kv_vm.error_word, 0);
}

TEST(KavuLinalg, HouseholderRoutinesOnCallerValues)
{
    kv_vm.error_word = 0;
    KavuValue *A = real_matrix(4, 2, {1, 2, 3, 4, 5, 6, 7, 9});
    KavuValue *tau = kv_new_real(0), *p = kv_new_real(M);
    kv_hqr_pivoted(A, tau, p);
    ASSERT_EQ(kv_vm.error_word, 0);
    EXPECT_EQ(tau->rows, 1);
    EXPECT_EQ(tau->cols, 2);
    EXPECT_EQ(kv_real(p)[0] + kv_real(p)[1], 3);
    // Q' then Q restores X; the flag comes before X.
    KavuValue *X = real_matrix(4, 1, {1, -2, 3, 0.5});
    KavuValue *t1 = kv_new_real(1), *t0 = kv_new_real(0);
    kv_hqr_mult(A, tau, t1, X);
    ASSERT_EQ(kv_vm.error_word, 0);
    // |Q'x| = |x| = sqrt(14.25).
    double ss = 0;
    for (int k = 0; k < 4; ++k) ss += kv_real(X)[k] * kv_real(X)[k];
    EXPECT_NEAR(ss, 14.25, 1e-12);
    kv_hqr_mult(A, tau, t0, X);
    const double x0[] = {1, -2, 3, 0.5};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(kv_real(X)[k], x0[k], 1e-13);
    // A tau shorter than the reflectors is refused.
    KavuValue *short_tau = real_matrix(1, 1, {0.5});
    kv_hqr_mult(A, short_tau, t0, X);
    EXPECT_EQ(kv_vm.error_word, 3200);
    kv_vm.error_word = 0;
    EXPECT_EQ(kv_hqr_q1(A, tau, true), 0);
    double dot = 0;
    for (int k = 0; k < 4; ++k) dot += kv_real(A)[2 * k] * kv_real(A)[2 * k + 1];
    EXPECT_NEAR(dot, 0, 1e-14);
    for (KavuValue *v : {A, tau, p, X, t1, t0, short_tau}) kv_free_value(v);
    kv_vm.error_word = 0;
}

TEST(KavuLinalg, BreakSeenAfterTheLapackCallEndsWithErrorOne)
{
    // LAPACK does not poll; a Break pending when the call returns ends the
    // routine as a jump back would: error 1 and the outputs as documented.
    kv_vm.error_word = 0;
    interp.break_flag = 1;
    KavuValue *A = real_matrix(2, 2, {4, 2, 2, 3});
    int32_t flag = 0;
    kv_cholesky(A, &flag);
    EXPECT_EQ(kv_vm.error_word, 1);
    EXPECT_EQ(flag, 1);
    kv_vm.error_word = 0;
    KavuValue *H = real_matrix(3, 2, {1, 2, 3, 4, 5, 7});
    KavuValue *tau = kv_new_real(0), *p = kv_new_real(M);
    kv_hqr_pivoted(H, tau, p);
    EXPECT_EQ(kv_vm.error_word, 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(kv_real(H)[k], M);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(kv_real(p)[k], M);
    interp.break_flag = 0;
    for (KavuValue *v : {A, H, tau, p}) kv_free_value(v);
    kv_vm.error_word = 0;
}

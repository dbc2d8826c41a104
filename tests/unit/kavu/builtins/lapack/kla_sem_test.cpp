// The linear SEM second-derivative blocks on a K = 3 fixture against
// numpy (kla_sem_ref.inc, tests/ref/kbi_lapack_ref.py): the cut-off f,
// the optional Q, Break and the missing-value error.
#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/lapack/kla_sem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/kavu/builtins/lapack/kla_sem_ref.inc"

namespace {

constexpr int64_t K = 3, PS = 6;

// A new r x c real matrix filled with x.
KavuValue *sem_matrix(int64_t r, int64_t c, double x)
{
    KavuValue *h = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    for (int64_t k = 0; k < r * c; ++k) kv_real(h)[k] = x;
    return h;
}

}  // namespace

TEST(KavuSemBlocks, CovarianceBlockAgainstNumpy)
{
    const struct {
        const double *q;
        int64_t f;
        const double *want;
    } cases[] = {{nullptr, 3, sem_dS2_f3}, {sem_Q, 3, sem_dS2_q_f3}, {nullptr, 1, sem_dS2_f1}};
    for (const auto &c : cases) {
        KavuValue *h = sem_matrix(PS, PS, 0);
        kv_vm.error_word = 0;
        sem_d2L_dS2_block(h, sem_A, c.q, 2.5, c.f, K, 0);
        EXPECT_EQ(kv_vm.error_word, 0);
        for (int64_t k = 0; k < PS * PS; ++k) EXPECT_NEAR(kv_real(h)[k], c.want[k], 1e-14) << c.f << " " << k;
        kv_free_value(h);
    }
}

TEST(KavuSemBlocks, CrossBlockAtItsOffset)
{
    for (const auto &c : {std::pair<int64_t, const double *>{3, sem_dth2_f3}, {1, sem_dth2_f1}}) {
        // The caller's (K + K(K+1)/2) square matrix; the cross block sits at
        // rows 0..K-1, columns K.. and its mirror.
        KavuValue *h = sem_matrix(K + PS, K + PS, 7);
        kv_vm.error_word = 0;
        sem_d2L_dth2_block(h, sem_v, sem_A, 2.5, c.first, K, K);
        EXPECT_EQ(kv_vm.error_word, 0);
        const double *d = kv_real(h);
        for (int64_t l = 0; l < K; ++l)
            for (int64_t p = 0; p < PS; ++p) {
                EXPECT_NEAR(d[l * (K + PS) + K + p], c.second[l * PS + p], 1e-14);
                EXPECT_EQ(d[(K + p) * (K + PS) + l], d[l * (K + PS) + K + p]);
            }
        EXPECT_EQ(d[0], 7);                        // the leading block is the caller's
        EXPECT_EQ(d[(K + 1) * (K + PS) + K + 1], 7);  // and so is the covariance block
        kv_free_value(h);
    }
}

TEST(KavuSemBlocks, BreakAndMissingStopTheBlock)
{
    KavuValue *h = sem_matrix(PS, PS, 7);
    kv_vm.error_word = 0;
    interp.break_flag = 1;
    sem_d2L_dS2_block(h, sem_A, nullptr, 2.5, 3, K, 0);
    EXPECT_EQ(kv_vm.error_word, 1);
    kv_vm.error_word = 0;
    sem_d2L_dth2_block(h, sem_v, sem_A, 2.5, 3, K, 0);
    EXPECT_EQ(kv_vm.error_word, 1);
    interp.break_flag = 0;
    for (int64_t k = 0; k < PS * PS; ++k) EXPECT_EQ(kv_real(h)[k], 7);
    // A missing A[0,0] times -A[0,1] = 2 comes out above ".": 3351 at the
    // pair ((0,0), (0,1)); the later pairs keep what the caller gave them.
    double a[9];
    for (int k = 0; k < 9; ++k) a[k] = sem_A[k];
    a[0] = MATH_MISSING;
    a[1] = -2;
    kv_vm.error_word = 0;
    sem_d2L_dS2_block(h, a, nullptr, 2.5, 3, K, 0);
    EXPECT_EQ(kv_vm.error_word, 3351);
    EXPECT_EQ(kv_real(h)[PS * PS - 1], 7);
    kv_vm.error_word = 0;
    kv_free_value(h);
}

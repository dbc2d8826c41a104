// The triangular and small dense kernels behind the state-space code: the
// rank tolerance rule of backward substitution, the log-diagonal sum, the
// rank-revealing Cholesky factor on a block of a larger array, and the
// strided helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/builtins/lapack/kla_kernels.h"

TEST(KavuDenseKernels, BacksolveRankRule)
{
    // U = diag(1, 1e-20): h = 1e-13 / 2 * (1 + 1e-20) = 5e-14 rejects the
    // second pivot; an absolute threshold of 1e-30 accepts both.
    const double u[] = {1, 0, 0, 1e-20};
    const double b[] = {3, 4};
    struct Case {
        double t;
        int64_t rank;
        double x1;
    } cases[] = {{0, 1, 0}, {2, 1, 0}, {-1e-30, 2, 4e20}};
    for (const Case &c : cases) {
        double x[2] = {9, 9};
        EXPECT_EQ(kv_backsolve_upper(2, 1, u, 2, b, 1, x, 1, c.t), c.rank) << c.t;
        EXPECT_DOUBLE_EQ(x[0], 3) << c.t;
        EXPECT_DOUBLE_EQ(x[1], c.x1) << c.t;
    }
    // A full upper triangle, solved in place, two right-hand sides.
    const double v[] = {2, 1, -1, 0, 4, 2, 0, 0, 0.5};
    std::vector<double> bx = {1, 2, 6, 0, 1, 1};  // 3 x 2
    ASSERT_EQ(kv_backsolve_upper(3, 2, v, 3, bx.data(), 2, bx.data(), 2, 0), 3);
    // Back substitution by hand: x3 = (2, 2); x2 = (6 - 4, 0 - 4) / 4; x1.
    EXPECT_DOUBLE_EQ(bx[4], 2);
    EXPECT_DOUBLE_EQ(bx[2], 0.5);
    EXPECT_DOUBLE_EQ(bx[3], -1);
    EXPECT_DOUBLE_EQ(bx[0], (1 - 0.5 + 2) / 2.0);
    EXPECT_DOUBLE_EQ(bx[1], (2 + 1 + 2) / 2.0);
}

TEST(KavuDenseKernels, LogDiagonalAndTrace)
{
    const double a[] = {2, 0, 0, 1e-310};
    EXPECT_DOUBLE_EQ(kv_sum_log_diag(2, a, 2), std::log(2.0));
    const double m[] = {-3, 5, 7, 0.5};
    EXPECT_DOUBLE_EQ(kv_sum_log_diag(2, m, 2), std::log(3.0) + std::log(0.5));
    const double miss[] = {MATH_MISSING, 0, 0, 1};
    EXPECT_FALSE(kv_sum_log_diag(2, miss, 2) < MATH_MISSING);
    EXPECT_DOUBLE_EQ(kv_trace(2, m, 2), -2.5);
    const double inf[] = {INFINITY, 0, 0, 1};
    EXPECT_FALSE(kv_trace(2, inf, 2) < MATH_MISSING);
}

TEST(KavuDenseKernels, CholeskyRankOnABlock)
{
    // The 2 x 2 block (4, 2 \ 2, 3) at the top left of a 2 x 3 array; the
    // third column is outside the block and stays.
    double a[] = {4, 7, 9, 2, 3, 9};
    EXPECT_EQ(kv_chol_rank(2, a, 3, -1), 2);
    EXPECT_DOUBLE_EQ(a[0], 2);
    EXPECT_DOUBLE_EQ(a[1], 0);
    EXPECT_DOUBLE_EQ(a[3], 1);
    EXPECT_DOUBLE_EQ(a[4], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(a[2], 9);
    EXPECT_DOUBLE_EQ(a[5], 9);
    // A zero first pivot zeroes the whole first column.
    double z[] = {0, 0, 1, 2};
    EXPECT_EQ(kv_chol_rank(2, z, 2, -1), 1);
    EXPECT_DOUBLE_EQ(z[2], 0);
    EXPECT_DOUBLE_EQ(z[3], std::sqrt(2.0));
}

TEST(KavuDenseKernels, StridedHelpers)
{
    double a[] = {1, 2, 0, 4, 6, 0};  // 2 x 2 block, stride 3
    kv_symmetrize(2, a, 3);
    EXPECT_DOUBLE_EQ(a[1], 3);
    EXPECT_DOUBLE_EQ(a[3], 3);
    double q[6] = {0};
    const double p[] = {1, 2, 3, 4, 5, 6};  // 2 x 3
    kv_transpose_copy(2, 3, p, 3, q, 2);
    const double want[] = {1, 4, 2, 5, 3, 6};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(q[k], want[k]);
    double d[4] = {0};
    kv_copy_rows(2, 2, p, 3, d, 2);
    EXPECT_DOUBLE_EQ(d[2], 4);
    EXPECT_DOUBLE_EQ(d[3], 5);
    // The complex inverse of diag(2i): -i/2, through the two planes.
    double re[] = {0}, im[] = {2};
    EXPECT_EQ(kv_invert_lower(1, re, im, 1, 0, false, 0, 0), 1);
    EXPECT_DOUBLE_EQ(re[0], 0);
    EXPECT_DOUBLE_EQ(im[0], -0.5);
}

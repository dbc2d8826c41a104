// The dense real kernels: product flags and zero rows, outer products, the
// transposed sum, compensated log sums and the triangular kernels with
// dropped pivots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_kernels.h"

namespace {

using vec = std::vector<double>;

TEST(KvKernels, ProductFlagsAndZeroRows)
{
    // A 2 x 3 (stride 4, row 1 zero), B 3 x 2 (stride 3).
    const double A[] = {1, 2, 3, 99, 0, 0, 0, 99};
    const double B[] = {1, 2, 99, 3, 4, 99, 5, 6, 99};
    struct Case {
        int32_t flags;
        vec start, want;  // C, 2 x 2 with stride 2
    } cases[] = {
        {0, {7, 7, 7, 7}, {22, 28, 0, 0}},
        {KV_KERN_ADD, {1, 1, 1, 1}, {23, 29, 1, 1}},
        {KV_KERN_ADD | KV_KERN_NEGATE, {100, 100, 5, 5}, {78, 72, 5, 5}},
        {KV_KERN_NEGATE, {7, 7, 7, 7}, {-22, -28, 0, 0}},
    };
    for (const Case &c : cases) {
        vec C = c.start;
        kv_kern_mult_axpy(c.flags, 2, 3, A, 4, 2, B, 3, C.data(), 2);
        EXPECT_EQ(C, c.want) << "flags " << c.flags;
        // The same product as A' B with A' held 3 x 2.
        const double At[] = {1, 0, 2, 0, 3, 0};
        vec D = c.start;
        kv_kern_mult_axpy2(c.flags, 3, 2, At, 2, 2, B, 3, D.data(), 2);
        EXPECT_EQ(D, c.want) << "flags " << c.flags;
    }
}

TEST(KvKernels, OuterProductsAndSums)
{
    const double V[] = {1, 2, 0, 3, 4, 5};  // 3 x 2
    vec C(4);
    kv_kern_outer(3, 2, V, C.data());
    EXPECT_EQ(C, (vec{1 + 0 + 16, 2 + 0 + 20, 2 + 0 + 20, 4 + 9 + 25}));
    vec W(9);
    kv_kern_outer_strided(3, 2, V, 2, W.data(), 3);  // V V'
    EXPECT_EQ(W, (vec{5, 6, 14, 6, 9, 15, 14, 15, 41}));
    const double X[] = {1, 0, 0, 2};  // 2 x 2
    const double Y[] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    vec O(6);
    kv_kern_outer2(2, 2, 3, X, Y, O.data());  // X Y'
    EXPECT_EQ(O, (vec{1, 3, 5, 4, 8, 12}));
    const double A[] = {1, 2, 3, 4};
    vec S(4, 1);
    kv_kern_add_transpose(0, 2, A, 2, A, 2, S.data(), 2);
    EXPECT_EQ(S, (vec{2, 5, 5, 8}));
    kv_kern_add_transpose(3, 2, A, 2, A, 2, S.data(), 2);
    EXPECT_EQ(S, (vec{0, 0, 0, 0}));
    kv_kern_add(2, 2, A, 2, A, 2, S.data(), 2);
    EXPECT_EQ(S, (vec{2, 4, 6, 8}));
    kv_kern_scale(0.5, 2, 2, S.data(), 2, S.data(), 2);
    EXPECT_EQ(S, (vec{1, 2, 3, 4}));
    const double e = std::exp(1.0);
    const double logs[] = {1, 99, e, 99, e * e};
    EXPECT_NEAR(kv_kern_sum_log(3, logs, 2), 3, 1e-15);
    const double zero[] = {1, 0};
    EXPECT_EQ(kv_kern_sum_log(2, zero, 1), MATH_MISSING);
}

TEST(KvKernels, TriangularPivots)
{
    const double L[] = {2, 0, 0, 1, 4, 0, 3, 5, 8};
    const double I[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    vec X(9);
    EXPECT_EQ(kv_kern_solve_lower(3, 3, L, 3, I, 3, X.data(), 3, 0), 3);
    // X is the inverse: L X = I.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += L[i * 3 + k] * X[k * 3 + j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-15);
        }
    vec Li(L, L + 9);
    EXPECT_EQ(kv_invlower(3, Li.data(), 1), 3);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(Li[k], X[k], 1e-15);
    // A zero pivot in row 2: the count drops, row 2 of X is 0.
    const double Z[] = {2, 0, 0, 1, 0, 0, 3, 5, 8};
    EXPECT_EQ(kv_kern_solve_lower(3, 3, Z, 3, I, 3, X.data(), 3, 0), 2);
    EXPECT_EQ((vec{X[3], X[4], X[5]}), (vec{0, 0, 0}));
    // A negative tolerance is the threshold itself: |0.5| is dropped.
    vec T = {0.5, 0, 0, 1, 2, 0, 1, 1, 0.4};
    EXPECT_EQ(kv_invlower(3, T.data(), -0.5), 1);
    EXPECT_EQ(T[0], 0.5);  // dropped pivot left as it was
    EXPECT_EQ(T[3], -0.25);  // row 1 kept its pivot: L(1, 0) becomes -(1 * 0.5) / 2
    EXPECT_EQ(T[4], 0.5);
    EXPECT_EQ((vec{T[6], T[7], T[8]}), (vec{0, 0, 0.4}));
}

}  // namespace

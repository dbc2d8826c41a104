// Kernels of the Kavu matrix utilities that other code calls directly.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/expr/math_elem.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

// Calls the matrix utility kernels directly, without compiling a statement. The checking kernels
// return true on failure and leave the code in kv_vm.error_word, so the tests clear that word
// before a case and again at the end, to keep an error from leaking into the next test. Whole
// counts are accepted from 1 to 2^40 - 1, and the symmetry tests work on matrices built and freed
// here.
TEST(KavuMatutil, WholeCountOfTheWishartDraws)
{
    const struct {
        double x;
        bool ok;
        int64_t n;
    } cases[] = {
        {3, true, 3},          {1, true, 1},          {1099511627775.0, true, 1099511627775},
        {0, false, 0},         {2.5, false, 0},       {-1, false, 0},
        {MATH_MISSING, false, 0}, {1099511627776.0, false, 0}, {1e300, false, 0},
    };
    for (const auto &c : cases) {
        kv_vm.error_word = 0;
        int64_t n = -7;
        const bool failed = kv_count_arg_whole(c.x, &n);
        EXPECT_EQ(failed, !c.ok) << c.x;
        if (c.ok) {
            EXPECT_EQ(n, c.n) << c.x;
            EXPECT_EQ(kv_vm.error_word, 0);
        } else {
            EXPECT_EQ(kv_vm.error_word, 3300) << c.x;
        }
    }
    kv_vm.error_word = 0;
}

TEST(KavuMatutil, RowsTimesColsLimit)
{
    int64_t n = 0;
    kv_vm.error_word = 0;
    // 46341 * 46340 = 2147441940 still fits; 46341 * 46341 = 2147488281 does not. The largest
    // accepted product is 2147483646.
    EXPECT_FALSE(kv_rows_times_cols(46341, 46340, &n));
    EXPECT_EQ(n, 46341LL * 46340);
    EXPECT_FALSE(kv_rows_times_cols(2147483646, 1, &n));
    for (auto [r, c] : {std::pair<int64_t, int64_t>{2147483647, 1}, {1, 2147483647}, {46341, 46341}, {-1, 2}}) {
        kv_vm.error_word = 0;
        EXPECT_TRUE(kv_rows_times_cols(r, c, &n)) << r << " x " << c;
        EXPECT_EQ(kv_vm.error_word, 3300);
    }
    kv_vm.error_word = 0;
}

TEST(KavuMatutil, SymmetryTestsOnValues)
{
    KavuValue *h = kv_new_matrix(KV_COMPLEX, 2, 2);
    double *d = kv_real(h);
    // (1, 2+3i \ 2-3i, 5): Hermitian, not symmetric without conjugation.
    const double re[] = {1, 2, 2, 5}, im[] = {0, 3, -3, 0};
    // The four real parts come first, then the four imaginary parts in the same order.
    for (int k = 0; k < 4; ++k) d[k] = re[k], d[4 + k] = im[k];
    EXPECT_TRUE(kv_issymmetric(h));
    EXPECT_FALSE(kv_issymmetriconly(h));
    // A missing real part leaves the imaginary parts uncompared.
    d[1] = d[2] = MATH_MISSING;
    // d[5] and d[6] are the imaginary parts of the off-diagonal pair. 7 against -3 is no longer
    // conjugate, yet the test passes.
    d[5] = 7;
    EXPECT_TRUE(kv_issymmetric(h));
    kv_free_value(h);
    KavuValue *r = kv_new_matrix(KV_REAL, 2, 3);
    EXPECT_FALSE(kv_issymmetric(r));
    EXPECT_FALSE(kv_issymmetriconly(r));
    kv_free_value(r);
    // An empty matrix counts as symmetric, even one of strings.
    KavuValue *e = kv_new_matrix(KV_STRING, 0, 0);
    EXPECT_TRUE(kv_issymmetric(e));
    EXPECT_TRUE(kv_issymmetriconly(e));
    kv_free_value(e);
}

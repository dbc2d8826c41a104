// Kernels of the Kavu matrix utilities that other code calls directly.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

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
    for (int k = 0; k < 4; ++k) d[k] = re[k], d[4 + k] = im[k];
    EXPECT_TRUE(kv_issymmetric(h));
    EXPECT_FALSE(kv_issymmetriconly(h));
    // A missing real part leaves the imaginary parts uncompared.
    d[1] = d[2] = MATH_MISSING;
    d[5] = 7;
    EXPECT_TRUE(kv_issymmetric(h));
    kv_free_value(h);
    KavuValue *r = kv_new_matrix(KV_REAL, 2, 3);
    EXPECT_FALSE(kv_issymmetric(r));
    EXPECT_FALSE(kv_issymmetriconly(r));
    kv_free_value(r);
    KavuValue *e = kv_new_matrix(KV_STRING, 0, 0);
    EXPECT_TRUE(kv_issymmetric(e));
    EXPECT_TRUE(kv_issymmetriconly(e));
    kv_free_value(e);
}

// kr_select() of a dataset view makes a view of the same cells (the
// observations are never copied) that reads what select() copies.
TEST(KavuMatutil, SelectionOfAViewIsAView)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(5);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "a", "%9.0g"), 0);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "b", "%9.0g"), 0);
    for (uint64_t o = 1; o <= 5; ++o) {
        dsa_put_double(store, 1, o, static_cast<double>(o));
        dsa_put_double(store, 2, o, static_cast<double>(10 * o));
    }
    // V shows observations 2..5 of a and b (a kind-1 view).
    KavuValue *v = kv_new_view(KV_REAL, 1, 4, 2);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    e[0] = 1, e[1] = 2, e[2] = 2;
    kv_set_name(v, "kvV");
    v->level = -1;
    v->refcount = 1;
    struct Case {
        const char *sel;
        int kind;
        int64_t rows, cols;
    } cases[] = {{"(1 \\ 0 \\ 1 \\ 0)", 2, 2, 2}, {"(0, 1)", 1, 4, 1}, {"(1, 1)", 1, 4, 2}};
    for (const Case &c : cases) {
        ASSERT_EQ(kv_test_run(std::string("kvZ = J(0, 0, .)")).rc, 0);
        ASSERT_EQ(kv_test_run(std::string("kr_select(kvZ, kvV, ") + c.sel + ")").rc, 0) << c.sel;
        KavuValue *z = kv_find_global("kvZ");
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->view, c.kind) << c.sel;
        EXPECT_EQ(z->rows, c.rows) << c.sel;
        EXPECT_EQ(z->cols, c.cols) << c.sel;
        EXPECT_EQ(kv_test_run(std::string("kvZ == select(kvV, ") + c.sel + ")").shown, "  1\n") << c.sel;
    }
    // A view of selected rows changes with the dataset: it reads the cells.
    dsa_put_double(store, 1, 4, 99);
    ASSERT_EQ(kv_test_run("kr_select(kvZ, kvV, (1 \\ 0 \\ 1 \\ 0))").rc, 0);
    EXPECT_EQ(kv_test_run("rowsum(kvZ) == (22 \\ 139)").shown, "  1\n");
    dsa_destroy(store);
}

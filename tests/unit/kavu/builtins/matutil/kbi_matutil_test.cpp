// Kernels of the Kavu matrix utilities that other code calls directly.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_number_put.h"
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

// The sums over a dataset view (read a block of rows at a time, in place
// or through the block read) give, bit for bit, the sums over an array
// copy of the view, which the element loops take one element at a time:
// views of adjacent and scattered double columns, of other storage types,
// of a row list and of a range, over more observations than one segment
// holds, with and without the missing flag.
TEST(KavuMatutil, ViewSumsEqualTheSumsOfTheirArrays)
{
    ASSERT_TRUE(kv_stack_init());
    // Segments of 1 MB: the views' rows run over many of them.
    const uint64_t N = 100000;
    dsa_store *store = test_dataset_start(0);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_set_segment_size(uint64_t{1} << 20), 0);
    ASSERT_EQ(dsa_add_obs(store, static_cast<int64_t>(N), 1), 0);
    const struct {
        const char *name;
        storage_type type;
    } vars[] = {{"a", ST_DOUBLE}, {"b", ST_FLOAT}, {"c", ST_LONG}, {"d", ST_DOUBLE}, {"e", ST_DOUBLE}};
    for (const auto &v : vars) ASSERT_EQ(dsa_add_var(store, v.type, v.name, "%9.0g"), 0);
    ASSERT_GT(N, 3 * store->n_per_S);
    uint64_t z = 88172645463325252ULL;
    const auto next = [&] {
        z ^= z << 13, z ^= z >> 7, z ^= z << 17;
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    };
    for (uint64_t o = 1; o <= N; ++o) {
        const double u = next();
        dsa_put_double(store, 1, o, o == 60000 ? MATH_MISSING : (u - 0.5) * 1e3);
        dsa_put_number(store, 2, o, ST_FLOAT, o % 977 == 0 ? MATH_MISSING : next() * 100);
        dsa_put_number(store, 3, o, ST_LONG, std::floor(next() * 1e6) - 5e5);
        dsa_put_double(store, 4, o, (next() - 0.5) * std::exp((next() - 0.5) * 60));
        dsa_put_double(store, 5, o, next() < 1e-3 ? MATH_MISSING : (next() - 0.5) * 1e-3);
    }
    const struct {
        const char *rows, *vars;
    } views[] = {
        {".", "1"},
        {".", "(4, 5)"},
        {".", "(1, 4, 5)"},
        {".", "(5, 4)"},
        {".", "(2, 3)"},
        {"(1::50000) :* 2", "(5, 1)"},
        {"(5, 99990)", "(4, 5)"},
        {"(40000, 70000)", "1"},
    };
    // Each sum, and whether its values are also compared printed in full
    // (the row sums, one a row, only by equality).
    const struct {
        const char *name;
        bool printed;
    } sums[] = {{"sum", true},     {"quadsum", true}, {"colsum", true},
                {"quadcolsum", true}, {"rowsum", false}, {"quadrowsum", false}};
    for (const auto &v : views) {
        ASSERT_EQ(kv_test_run("kvV = .").rc, 0);
        ASSERT_EQ(kv_test_run(std::string("kr_view(kvV, ") + v.rows + ", " + v.vars + ")").rc, 0) << v.vars;
        ASSERT_EQ(kv_test_run("kvA = kvV").rc, 0);
        ASSERT_EQ(kv_test_run("isview(kvV) & !isview(kvA)").shown, "  1\n");
        for (const auto &sm : sums)
            for (const char *m : {"0", "1"}) {
                const char *f = sm.name;
                const std::string call = std::string(f) + "(kvV, " + m + ")";
                const std::string same = std::string(f) + "(kvA, " + m + ")";
                ASSERT_EQ(kv_test_run("kvX = " + call).rc, 0) << call;
                ASSERT_EQ(kv_test_run("kvY = " + same).rc, 0) << same;
                EXPECT_EQ(kv_test_run("kvX == kvY").shown, "  1\n") << call << " over rows " << v.rows << " of variables " << v.vars;
                // The whole sums bit for bit, missing codes included.
                if (sm.printed) {
                    const std::string shown = "for (kvI = 1; kvI <= length(kvX); kvI++) printf(\"%21x\\n\", kvX[kvI])";
                    const std::string again = "for (kvI = 1; kvI <= length(kvY); kvI++) printf(\"%21x\\n\", kvY[kvI])";
                    EXPECT_EQ(kv_test_run(shown).shown, kv_test_run(again).shown) << call;
                }
            }
    }
    dsa_destroy(store);
}

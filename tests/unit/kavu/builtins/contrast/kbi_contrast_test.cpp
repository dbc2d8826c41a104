// Contrast matrix builders and contrastmat(): numpy's matrices
// (tests/ref/kavu_contrast_ref.py), the small exact tables, the builders'
// omit and skip rules, their messages and the built-in's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/builtins/contrast/contrast_mat.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Compared with == further down, which a NaN would never satisfy, so the code relies on the
// missing value being an ordinary double with one value.
constexpr double M = MATH_MISSING;

struct CmCase {
    const char *call;
    int rows, cols;
    std::vector<double> values;
};

#include "tests/unit/kavu/builtins/contrast/kbi_contrast_ref.inc"

// A matrix copied out of the interpreter, elements row by row: row r, column c is e[r * cols + c].
// Rows of -1 mean that there was no matrix to copy, which a matrix with no rows does not give.
struct Shape {
    int64_t rows = -1, cols = -1;
    std::vector<double> e;
};

// A name that is absent or not real gives rows of -1, so the caller's check of the dimensions
// fails instead of the data being read as doubles.
Shape global(const char *name)
{
    Shape s;
    KavuValue *g = kv_find_global(name);
    if (!g || g->eltype != KV_REAL) return s;
    s.rows = g->rows;
    s.cols = g->cols;
    for (int64_t k = 0; k < g->rows * g->cols; ++k) s.e.push_back(kv_real(g)[k]);
    return s;
}

Shape run_matrix(const std::string &call)
{
    // Goes through a whole statement and reads the result back from the global it assigned. EXPECT
    // is used because ASSERT returns without a value and cannot stand in a function that returns a
    // Shape.
    const kv_outcome o = kv_test_run("cmR = " + call);
    EXPECT_EQ(o.rc, 0) << call << "\n" << o.shown;
    return global("cmR");
}

void expect_near(const Shape &s, int rows, int cols, const std::vector<double> &v, double tol, const std::string &what)
{
    // The two ASSERTs leave this helper before any element is indexed when the shape is wrong.
    // They end only the helper, so a caller's loop goes on to its next case.
    ASSERT_EQ(s.rows, rows) << what;
    ASSERT_EQ(s.cols, cols) << what;
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(s.e[i], v[i], tol) << what << " [" << i << "]";
}

// A builder's matrix, freed after reading.
Shape take(KavuValue *v)
{
    Shape s;
    // A null matrix gives rows of -1. Otherwise the elements are copied before the free, and the
    // caller's pointer must not be used again.
    if (!v) return s;
    s.rows = v->rows;
    s.cols = v->cols;
    for (int64_t k = 0; k < v->rows * v->cols; ++k) s.e.push_back(kv_real(v)[k]);
    kv_free_value(v);
    return s;
}

}  // namespace

TEST(KavuContrast, MatchesNumpy)
{
    for (const CmCase &c : cm_ref_cases) expect_near(run_matrix(c.call), c.rows, c.cols, c.values, 1e-13, c.call);
}

TEST(KavuContrast, SmallExactTables)
{
    const double t = 1.0 / 3;
    // The number of columns is not stored but worked out as values.size() / rows, so values has to
    // hold whole rows: 6 values in 2 rows are 3 columns.
    struct Exact {
        const char *call;
        int rows;
        std::vector<double> values;
    };
    // For "g" with weights (1, 2, 1) the shares are 0.25, 0.5, 0.25, and each row is one level
    // less the weighted mean: level 2 gives -0.25, 1 - 0.5, -0.25. The base is a level value where
    // values are given, so 20 in (10, 20, 30) is the second level, and an index without them.
    // Omitting level 2 of 4 under "a" makes level 1 meet level 3 and leaves row 2 as zeros.
    const Exact table[] = {
        {"contrastmat(\"r\", 3)", 2, {-1, 1, 0, -1, 0, 1}},
        {"contrastmat(\"R\", 3, ., ., 3)", 2, {1, 0, -1, 0, 1, -1}},
        {"contrastmat(\"a\", 3)", 2, {1, -1, 0, 0, 1, -1}},
        {"contrastmat(\"ar\", 3)", 2, {-1, 1, 0, 0, -1, 1}},
        {"contrastmat(\"g\", 3)", 2, {-t, 2 * t, -t, -t, -t, 2 * t}},
        {"contrastmat(\"g\", 3, ., ., 2)", 2, {2 * t, -t, -t, -t, -t, 2 * t}},
        {"contrastmat(\"g\", 3, ., (1, 2, 1))", 2, {-0.25, 0.5, -0.25, -0.25, -0.5, 0.75}},
        {"contrastmat(\"gw\", 3, ., (1, 2, 1))", 2, {-0.25, 0.5, -0.25, -0.25, -0.5, 0.75}},
        {"contrastmat(\"gw\", 3)", 2, {-t, 2 * t, -t, -t, -t, 2 * t}},
        {"contrastmat(\"g\", 3, ., .)", 2, {-t, 2 * t, -t, -t, -t, 2 * t}},
        {"contrastmat(\"h\", 3)", 2, {1, -0.5, -0.5, 0, 1, -1}},
        {"contrastmat(\"j\", 3)", 2, {-1, 1, 0, -0.5, -0.5, 1}},
        {"contrastmat(\"r\", 3, (10, 20, 30), ., 20)", 2, {1, -1, 0, 0, -1, 1}},
        {"contrastmat(\"a\", 4, ., ., ., (0, 1, 0, 0))", 3, {1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 1, -1}},
        {"contrastmat(\"a\", 3, J(1, 0, 0), (5, 1, 1), ., J(0, 1, 0))", 2, {1, -1, 0, 0, 1, -1}},
        // polynomials to six decimals
        {"contrastmat(\"p\", 3)", 2, {-0.408248, 0, 0.408248, 0.235702, -0.471405, 0.235702}},
        {"contrastmat(\"q\", 3, ., (1, 2, 1))", 2, {-0.353553, 0, 0.353553, 0.25, -0.5, 0.25}},
    };
    for (const Exact &x : table) {
        const Shape s = run_matrix(x.call);
        // The tolerance is half a unit in the sixth decimal, as far as the polynomial rows are
        // written out; the other rows are held to the same one.
        expect_near(s, x.rows, static_cast<int>(x.values.size()) / x.rows, x.values, 5e-7, x.call);
    }
    // "q" equals "p" without level values and "p" with 1, 2, 3; 1, 2, 4
    // differ.
    const Shape q = run_matrix("contrastmat(\"q\", 3)");
    for (const char *same : {"contrastmat(\"p\", 3)", "contrastmat(\"p\", 3, (1, 2, 3))", "contrastmat(\"P\", 3, (1 \\ 2 \\ 3))"})
        expect_near(run_matrix(same), 2, 3, q.e, 1e-15, same);
    const Shape other = run_matrix("contrastmat(\"p\", 3, (1, 2, 4))");
    // The first element is about -0.356 for 1, 2, 4 and -0.408 for 1, 2, 3, so 0.01 tells uneven
    // spacing from rounding.
    EXPECT_GT(std::fabs(other.e[0] - q.e[0]), 0.01);
    // Repeated level values leave no second-degree polynomial: every
    // element is ".".
    const Shape rep = run_matrix("contrastmat(\"p\", 3, (1, 1, 2))");
    ASSERT_EQ(rep.e.size(), 6u);
    for (double e : rep.e) EXPECT_EQ(e, M);
}

TEST(KavuContrast, Refusals)
{
    struct Bad {
        const char *call;
        int rc;
    };
    // The built-in is stricter about weights than the builders: (1, 0, 1) is refused here, though
    // contrast_weights_unusable() accepts zeros beside a positive weight. In omit, 256 would wrap
    // to 0 in the uint8_t mask the builders take, so only the value before narrowing can show that
    // it is wrong.
    const Bad table[] = {
        {"contrastmat(\"r\", 1)", 3300},
        {"contrastmat(\"r\", 2.5)", 3300},
        {"contrastmat(\"r\", .)", 3300},
        {"contrastmat(\"x\", 3)", 3300},
        {"contrastmat(\"rw\", 3)", 3300},
        {"contrastmat(\"ab\", 3)", 3300},
        {"contrastmat(\"\", 3)", 3300},
        {"contrastmat(\"aw\", 3)", 3300},
        {"contrastmat(\"p\", 3, (1, 2.5, 4))", 3300},
        {"contrastmat(\"g\", 3, ., (1, 0, 1))", 3300},
        {"contrastmat(\"a\", 3, ., (1, ., 1))", 3300},
        {"contrastmat(\"g\", 3, ., (1, 2, 1, 1))", 3200},
        {"contrastmat(\"g\", 3, (1, 2 \\ 3, 4))", 3201},
        {"contrastmat(\"g\", \"3\")", 3253},
        {"contrastmat(3, 3)", 3254},
        {"contrastmat((\"r\", \"a\"), 3)", 3204},
        {"contrastmat(\"r\", 3, ., ., 4)", 3300},
        {"contrastmat(\"r\", 3, ., ., 1.5)", 3300},
        {"contrastmat(\"r\", 3, ., ., (1, 2))", 3204},
        // a base that no level value equals names no level
        {"contrastmat(\"g\", 3, (1, 2.5, 4), ., 3)", 3300},
        {"contrastmat(\"r\", 3, (10, 20, 30), ., 2)", 3300},
        {"contrastmat(\"a\", 4, ., ., ., (0, 256, 0, 0))", 3300},
        {"contrastmat(\"a\", 4, ., ., ., (0, -1, 0, 0))", 3300},
        {"contrastmat(\"a\", 4, ., ., ., (0, 0.5, 0, 0))", 3300},
        {"contrastmat(\"a\", 4, ., ., ., (0, 1, 0))", 3200},
        {"contrastmat(\"a\", 4, ., ., ., (\"0\", \"1\", \"0\", \"0\"))", 3253},
        // checked from the last argument back: omit's 3201 before op's 3254
        {"contrastmat(3, 4, ., ., ., (0, 1 \\ 0, 0))", 3201},
        {"contrastmat(\"a\")", 3001},
        {"contrastmat(\"a\", 3, ., ., ., ., .)", 3001},
    };
    for (const Bad &b : table) EXPECT_EQ(kv_test_run("cmR = " + std::string(b.call)).rc, b.rc) << b.call;
    // A function record where an optional vector belongs: 3102, the
    // arguments left on the stack.
    ASSERT_TRUE(kv_stack_init());
    KavuValue *f = kv_new_function(nullptr, "cm_fn", nullptr, 8);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(kv_test_run("cmS = \"g\"").rc, 0);
    ASSERT_EQ(kv_test_run("cmK = 3").rc, 0);
    const int32_t id = kvc_builtin_table[kvc_find_builtin("contrastmat", 1500)].id;
    // Here at is both the number of arguments and the position of the function record. For at = 5
    // the stack gets cmS, cmK, cmK, cmK, f. Arguments are checked from the last back, so f is met
    // before the scalars that fill the optional places in front of it.
    for (int at = 3; at <= 6; ++at) {
        // The depth before the pushes. It shows afterwards that all the arguments are still there,
        // and tells the loop below where to stop popping.
        KavuValue **base = kv_vm.top;
        ASSERT_TRUE(kv_push(kv_find_global("cmS")));
        ASSERT_TRUE(kv_push(kv_find_global("cmK")));
        for (int k = 3; k <= at; ++k) ASSERT_TRUE(kv_push(k == at ? f : kv_find_global("cmK")));
        kv_vm.error_word = 0;
        kv_builtin_for(id)(at, id);
        EXPECT_EQ(kv_vm.error_word, 3102) << at;
        EXPECT_EQ(kv_vm.top, base + at);
        while (kv_vm.top > base) kv_pop_release();
        // The built-in was called directly and not through a statement, so the state is reset by
        // hand before the next round and the tests after it.
        kv_vm.error_word = 0;
        kv_vm.running_builtin = nullptr;
    }
}

TEST(KavuContrast, RowCountsAndMessages)
{
    struct Count {
        int32_t k;
        std::vector<uint8_t> omit;
        int32_t base;
        bool drop;
        int expect;
        const char *message;
    };
    // Rows are the levels less the omitted ones, less the base if drop is set. A base that is
    // itself omitted is not taken off twice: 4 levels with the first omitted and base 0 leave 3,
    // with the second omitted 2. Base -1 means no base, so nothing more is dropped, yet a single
    // level is refused even then.
    const Count table[] = {
        {3, {}, 0, false, 3, ""},
        {3, {}, 0, true, 2, ""},
        {4, {1, 0, 0, 0}, 0, true, 3, ""},
        {4, {0, 1, 0, 0}, 0, true, 2, ""},
        {4, {0, 1, 0, 0}, -1, true, 3, ""},
        {1, {0}, -1, true, -322, "invalid contrast;\nfactor with only one level not allowed\n"},
        {1, {}, 0, true, -322, "invalid contrast;\nfactor with only one level not allowed\n"},
        {2, {1, 1}, -1, false, -322, "invalid contrast;\nfactor with only one level not allowed\n"},
        {-1, {}, 0, false, -9999, "internal coding error: invalid dimension\n"},
        {3, {}, -2, false, -9999, "internal coding error: base < -1\n"},
        {3, {}, 3, false, -9999, "internal coding error: base index too big\n"},
    };
    for (const Count &c : table) {
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        // An empty vector stands for "no omit mask" and is turned into a null pointer explicitly,
        // since data() of an empty vector need not be null.
        const int n = contrast_count_rows(c.k, c.omit.empty() ? nullptr : c.omit.data(), c.base, c.drop);
        std::string shown;
        for (const std::string &l : kmcl_capture_end(&cap)) shown += l + "\n";
        EXPECT_EQ(n, c.expect) << c.k << " " << c.base;
        EXPECT_EQ(shown, c.message) << c.k << " " << c.base;
    }
    // The builders pass a refusal on as a positive code and make nothing.
    KavuValue *v = nullptr;
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    // The sign changes on the way: the count reports -322 and -9999, the builders return 322 and
    // 9999. Base 3 is the first index past three levels.
    EXPECT_EQ(contrast_mat_1(&v, 1, nullptr, nullptr), 322);
    EXPECT_EQ(contrast_mat_13(&v, 3, nullptr, 3, nullptr), 9999);
    kmcl_capture_end(&cap);
    EXPECT_EQ(v, nullptr);
    EXPECT_FALSE(contrast_weights_unusable(nullptr, 3));
    // Weights are unusable when they sum to zero or hold a missing value; one positive weight
    // among zeros is enough. Null is accepted and stands for no weights, while zero levels are
    // refused even with good weights.
    const double zeros[] = {0, 0, 0}, holes[] = {1, M, 1}, fine[] = {0, 2, 0};
    EXPECT_TRUE(contrast_weights_unusable(zeros, 3));
    EXPECT_TRUE(contrast_weights_unusable(holes, 3));
    EXPECT_FALSE(contrast_weights_unusable(fine, 3));
    EXPECT_TRUE(contrast_weights_unusable(fine, 0));
}

TEST(KavuContrast, BuildersOmitAndSkip)
{
    const double t = 1.0 / 3;
    // The first mask is passed as omit, the other as skip. Omit only takes the level's row out:
    // its column stays, and it still counts in the weighted mean. Skip keeps the row count and
    // fills with zeros, the neighbours being compared across the skipped level.
    const uint8_t first[] = {1, 0, 0}, second4[] = {0, 1, 0, 0};
    const double w121[] = {1, 2, 1}, holes[] = {1, M, 1}, zeros[] = {0, 0, 0};
    KavuValue *v = nullptr;
    struct Built {
        const char *what;
        int rc;
        int64_t rows;
        std::vector<double> values;
    };
    std::vector<Built> got;
    // The builder call is an argument, so it has already set v when this body runs. Each matrix is
    // freed by take() and v goes back to null, so the next builder never starts from a freed
    // pointer.
    auto keep = [&](const char *what, int rc) {
        const Shape s = take(rc == 0 ? v : nullptr);
        got.push_back({what, rc, s.rows, s.e});
        v = nullptr;
    };
    keep("13 base 0", contrast_mat_13(&v, 3, nullptr, 0, nullptr));
    // Without a base there is nothing to compare with: the result is still two rows, all zeros,
    // and not a refusal.
    keep("13 base -1", contrast_mat_13(&v, 3, nullptr, -1, nullptr));
    keep("1", contrast_mat_1(&v, 3, nullptr, nullptr));
    keep("2", contrast_mat_2(&v, 3, nullptr, nullptr));
    keep("weighted", contrast_mat_weighted(&v, 3, nullptr, nullptr, -1, nullptr));
    keep("weighted first omitted", contrast_mat_weighted(&v, 3, first, nullptr, -1, nullptr));
    keep("weighted (1, 2, 1) first omitted", contrast_mat_weighted(&v, 3, first, w121, -1, nullptr));
    // Unusable weights are no error at this level: the code is 0 and all nine elements are
    // missing.
    keep("weighted (1, ., 1)", contrast_mat_weighted(&v, 3, nullptr, holes, -1, nullptr));
    keep("weighted (0, 0, 0)", contrast_mat_weighted(&v, 3, nullptr, zeros, -1, nullptr));
    keep("5", contrast_mat_5(&v, 3, nullptr, nullptr, nullptr));
    keep("7", contrast_mat_7(&v, 3, nullptr, nullptr, nullptr));
    keep("1 skip level 1", contrast_mat_1(&v, 4, nullptr, second4));
    keep("levels first omitted", contrast_mat_levels(&v, 3, first, 0));
    keep("1 first omitted", contrast_mat_1(&v, 3, first, nullptr));
    keep("poly (1, 2, 1)", contrast_mat_poly(&v, 3, nullptr, nullptr, w121, nullptr));
    // Matched with the results by position, so the entries must keep the order of the keep()
    // calls; the label only names the case in a failure.
    const Built expect[] = {
        {"13 base 0", 0, 2, {-1, 1, 0, -1, 0, 1}},
        {"13 base -1", 0, 2, {0, 0, 0, 0, 0, 0}},
        {"1", 0, 2, {1, -1, 0, 0, 1, -1}},
        {"2", 0, 2, {-1, 1, 0, 0, -1, 1}},
        {"weighted", 0, 3, {2 * t, -t, -t, -t, 2 * t, -t, -t, -t, 2 * t}},
        {"weighted first omitted", 0, 2, {-t, 2 * t, -t, -t, -t, 2 * t}},
        {"weighted (1, 2, 1) first omitted", 0, 2, {-0.25, 0.5, -0.25, -0.25, -0.5, 0.75}},
        {"weighted (1, ., 1)", 0, 3, std::vector<double>(9, M)},
        {"weighted (0, 0, 0)", 0, 3, std::vector<double>(9, M)},
        {"5", 0, 2, {1, -0.5, -0.5, 0, 1, -1}},
        {"7", 0, 2, {-1, 1, 0, -0.5, -0.5, 1}},
        {"1 skip level 1", 0, 3, {1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 1, -1}},
        {"levels first omitted", 0, 2, {0, 1, 0, 0, 0, 1}},
        {"1 first omitted", 0, 1, {0, 1, -1}},
        {"poly (1, 2, 1)", 0, 2, {-0.3535533905932738, 0, 0.3535533905932738, 0.25, -0.5, 0.25}},
    };
    ASSERT_EQ(got.size(), std::size(expect));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expect[i].what);
        EXPECT_EQ(got[i].rc, expect[i].rc);
        EXPECT_EQ(got[i].rows, expect[i].rows);
        ASSERT_EQ(got[i].values.size(), expect[i].values.size());
        for (size_t e = 0; e < got[i].values.size(); ++e) {
            // A missing element must match exactly, so the tolerance applies to ordinary numbers
            // only.
            if (expect[i].values[e] == M)
                EXPECT_EQ(got[i].values[e], M);
            else
                EXPECT_NEAR(got[i].values[e], expect[i].values[e], 1e-15);
        }
    }
    // Four levels with the second skipped: the second column and the third
    // row are zeros, the polynomials are those of the other three levels.
    v = nullptr;
    ASSERT_EQ(contrast_mat_poly(&v, 4, nullptr, nullptr, nullptr, second4), 0);
    const Shape s = take(v);
    ASSERT_EQ(s.e.size(), 12u);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(s.e[static_cast<size_t>(r * 4 + 1)], 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(s.e[static_cast<size_t>(8 + c)], 0);
    // The linear row of three evenly spaced levels is -0.408, 0, 0.408, or 1/sqrt(6) at the ends.
    // The levels left are columns 0, 2 and 3, so the ends are elements 0 and 3; the gap at the
    // skipped level does not count as extra distance.
    const double three[] = {-0.408248290463863, 0.408248290463863};
    EXPECT_NEAR(s.e[0], three[0], 1e-14);
    EXPECT_NEAR(s.e[3], three[1], 1e-14);
}

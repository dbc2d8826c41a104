// Whole-matrix services with their stripes: moves and copies, product and
// placeholder names, submatrices by number and by name, the mat_put_rr
// work matrix, and the hand-off of unknown matrix subcommands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/estimation/results/return_hold.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/store/mat_submatrix.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/mat_test_util.h"

namespace {

// Runs the whole-matrix services on small labelled matrices and compares return codes, captured
// error text, row and column names and selected cells. A test usually goes through make, which
// stores a global matrix and has label build its two stripes, then calls a service with
// class-prefixed names such as mA or rR, and reads the names back through names. Everything lives
// in process-wide state: the named-object store, matst.matrix_class, the interp versions and
// ksettings.matsize. The fixture empties its object kinds before and after each test, but it does
// not reset matsize, so tests that lower it must put it back.
class MatOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        clear();
    }
    void TearDown() override
    {
        clear();
        if (store_) dsa_destroy(store_);
        store_ = nullptr;
    }
    void start_dataset()
    {
        store_ = test_dataset_start(1);
        ASSERT_NE(store_, nullptr);
    }
    dsa_store *store_ = nullptr;
    static void clear()
    {
        // Stripes and their companion objects are stored apart from the matrix payload, so freeing
        // kind 9 alone would leave old row and column names behind for the next test to find.
        for (int k : {5, 9, 10, 11, 50, 51, 15, 22, 23, 24, 52, 53, 49, 56})
            nobj_free_kind(k);
        interp.version = 1510;
        interp.user_version = 1510;
        matst.matrix_class = MAT_CLASS_EST;
    }
    // A global matrix of the given shape with 1, 2, 3 ... and the given
    // row and column labels.
    static void make(const char *name, int r, int c, const std::vector<const char *> &rows,
                     const std::vector<const char *> &cols)
    {
        // Cells are numbered in row order, so cell (i, j), counted from 0, holds i * c + j + 1. In
        // a 3 x 3 matrix cell (1, 1) is 5 and cell (2, 0) is 7.
        std::vector<double> v(static_cast<size_t>(r * c));
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i + 1);
        matst.matrix_class = MAT_CLASS_GLOBAL;
        // A fatal assertion here leaves make alone, not the test that called it, so a failed store
        // also shows up as later failures in that test.
        ASSERT_NE(mat_store(name, MAT_FULL, v.data(), c, 0, r - 1, 0, c - 1), nullptr);
        label(name, 10, rows);
        label(name, 11, cols);
    }
    static void label(const char *name, int kind, const std::vector<const char *> &texts)
    {
        // The old stripe goes first so that the names below are appended to an empty one. The
        // number of texts is not compared with the matrix shape, which lets a test give a matrix
        // too few names.
        ms_drop(name, kind, 0);
        ms_stripe *ms = ms_create(name, kind, static_cast<int>(texts.size()));
        ASSERT_NE(ms, nullptr);
        // One descriptor serves the whole loop: each parse fills it, the append adds that name to
        // the stripe, and it is freed once at the end.
        ms_eldesc *w = ms_desc_new();
        parse_ctx ctx{};
        for (const char *t : texts) {
            ASSERT_EQ(ms_desc_parse(&ctx, w, t, 1510, 1, 0, 1), 0) << t;
            ASSERT_EQ(ms_append_desc(ms, w), 0);
        }
        ms_desc_free(w);
    }
    static std::string names(const char *name, int kind) { return test_mat_names(name, kind); }
};

TEST_F(MatOps, MoveNeedsTheWholeSourceAndChangesNothingOtherwise)
{
    make("A", 2, 2, {"a", "b"}, {"x", "y"});
    make("B", 1, 1, {"r1"}, {"c1"});
    EXPECT_EQ(mat_move("mA", "mA", 1), 0);
    // Without its column stripe the source is refused before anything goes.
    ms_drop("A", 11, 0);
    // Both replace modes must fail the same way. With replace set to 1, dropping B before checking
    // A would lose B for nothing, so B's payload and row name are checked after each refusal.
    for (int replace : {0, 1}) {
        err_capture cap;
        EXPECT_EQ(mat_move("mB", "mA", replace), 111);
        EXPECT_EQ(cap.text(), "matrix A not found\n");
        EXPECT_NE(nobj_find_payload("A", 9), nullptr);
        EXPECT_NE(nobj_find_payload("B", 9), nullptr);
        EXPECT_EQ(names("B", 10), "r1");
    }
    // With the column stripe back, A is a complete source again, so the next refusal can come from
    // the existing target B alone.
    label("A", 11, {"x", "y"});
    {
        err_capture cap;
        EXPECT_EQ(mat_move("mB", "mA", 0), 110);
        EXPECT_EQ(cap.text(), "matrix B already defined\n");
    }
    // The move crosses classes: the global kinds 9 and 10 must be empty for A, while R gets its
    // row names under kind 23 and its column names under kind 24.
    ASSERT_EQ(mat_move("rR", "mA", 1), 0);
    EXPECT_EQ(nobj_find_payload("A", 9), nullptr);
    EXPECT_EQ(ms_find_stripe("A", 10), nullptr);
    EXPECT_EQ(names("R", 23), "a b");
    EXPECT_EQ(names("R", 24), "x y");
    EXPECT_NE(nobj_find_payload("R", 52), nullptr);
    // A matrix replaces the same-named scalar of its class.
    ASSERT_NE(nobj_alloc("B", 15, 0, 8), nullptr);
    ASSERT_EQ(mat_copy("mB", "rR", 1), 0);
    EXPECT_EQ(nobj_find_payload("B", 15), nullptr);
    EXPECT_EQ(names("B", 11), "x y");
    err_capture cap;
    // Permission to replace does not excuse an absent source: the answer is still 111.
    EXPECT_EQ(mat_copy("mC", "mnosuch", 1), 111);
}

TEST_F(MatOps, HeldResultsKeepTheirNames)
{
    start_dataset();
    make("A", 2, 2, {"y:a", "y:b"}, {"x", "1b.g"});
    ASSERT_EQ(mat_move("rB", "mA", 1), 0);
    ASSERT_EQ(ret_hold("h1"), 0);
    // Holding takes the stripes out of the r() class, so their absence here shows that the restore
    // below really brings them back.
    EXPECT_EQ(ms_find_stripe("B", 23), nullptr);
    ASSERT_EQ(ret_restore("h1", false), 0);
    EXPECT_EQ(names("B", 23), "y:a y:b");
    EXPECT_EQ(names("B", 24), "x 1b.g");
    // The restored stripes work in their class again: renamed with their records.
    ASSERT_EQ(mat_move("mC", "rB", 1), 0);
    EXPECT_EQ(names("C", 11), "x 1b.g");
    // Kinds 53 and 51 are objects kept beside the stripes. One left under B, or missing under C,
    // would mean that the move renamed the names without their companions.
    EXPECT_EQ(nobj_find_payload("B", 53), nullptr);
    EXPECT_NE(nobj_find_payload("C", 51), nullptr);
}

TEST_F(MatOps, ProductAndTransposedNames)
{
    make("O", 2, 1, {"a", "b"}, {"c1"});
    make("I", 2, 1, {"x", "y"}, {"c1"});
    // The stripe is created for 2 x 2 = 4 names. The inner names run fastest and the outer name
    // becomes the equation, giving a:x and a:y before b:x.
    ms_stripe *out = ms_create("K", 10, 4);
    ASSERT_EQ(ms_product_stripe(out, "mO", 1, "mI", 1), 0);
    EXPECT_EQ(names("K", 10), "a:x a:y b:x b:y");
    // An outer stripe shorter than its matrix gives default equation names.
    ms_drop("O", 10, 0);
    label("O", 10, {"a"});
    out = ms_create("L", 10, 4);
    {
        err_capture cap;
        ASSERT_EQ(ms_product_stripe(out, "mO", 1, "mI", 1), 0);
        EXPECT_EQ(cap.text(), "matrix stripe index out of range\n");
    }
    EXPECT_EQ(names("L", 10), "a:x a:y r2:x r2:y");
    make("T", 1, 2, {"r"}, {"u", "v"});
    // Source and target are the same matrix, so both stripes have to be read before either is
    // replaced. Otherwise one of the two name lists would be lost.
    ASSERT_EQ(ms_copy_transposed("mT", "mT"), 0);
    EXPECT_EQ(names("T", 10), "u v");
    EXPECT_EQ(names("T", 11), "r");
}

TEST_F(MatOps, PlaceholdersAreNamedByPosition)
{
    make("P", 3, 2, {"|", "x", "|"}, {"|", "|"});
    ms_eldesc *w = ms_desc_new();
    // The number is the position in the stripe, not a count of placeholders: the second
    // placeholder among the rows stands third and becomes r3. The descriptor is scratch space
    // owned by the caller, shared by both calls.
    ASSERT_EQ(ms_name_placeholders("P", 10, 'r', w), 0);
    ASSERT_EQ(ms_name_placeholders("P", 11, 'c', w), 0);
    ms_desc_free(w);
    EXPECT_EQ(names("P", 10), "r1 x r3");
    EXPECT_EQ(names("P", 11), "c1 c2");
}

TEST_F(MatOps, SubmatricesByNumberAndByName)
{
    make("M", 3, 3, {"eq1:a", "eq1:b", "eq2:c"}, {"x", "y", "z"});
    double first = 0, last = 0;
    // An equation name with nothing after the colon selects a span. Rows 1 and 2 belong to eq1,
    // and positions count from 1.
    ASSERT_EQ(mat_stripe_index(&first, &last, "mM", 1, "eq1:"), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    ASSERT_EQ(mat_stripe_index(&first, nullptr, "mM", 2, "y"), 0);
    EXPECT_EQ(first, 2);
    {
        err_capture cap;
        // Without a place for the last position the caller asks for a single row, so a name that
        // covers a whole equation is refused with 198.
        EXPECT_EQ(mat_stripe_index(&first, nullptr, "mM", 1, "eq1:"), 198);
        EXPECT_EQ(mat_stripe_index(&first, nullptr, "mM", 2, "nope"), 111);
        EXPECT_EQ(cap.text(), "invalid syntax\nnope not found\n");
        EXPECT_EQ(mat_stripe_index(&first, nullptr, "rM", 2, "y"), 503);
    }
    // A missing upper bound runs to the last column, so this takes rows 1 to 2 and columns 2 to 3
    // of M: 2, 3 and 5, 6. The cell read below at (1, 1) is therefore 6.
    ASSERT_EQ(mat_subscript_bounds("mS", "mM", 1, 2, 2, missing_double(0)), 0);
    EXPECT_EQ(names("S", 10), "eq1:a eq1:b");
    EXPECT_EQ(names("S", 11), "y z");
    // mat_lookup is given no class and searches the one in matst.matrix_class, so the class is set
    // before S is read back.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    ASSERT_NE(mat_lookup("S", &h), nullptr);
    EXPECT_EQ(h.rows, 2);
    EXPECT_EQ(h.cols, 2);
    EXPECT_EQ(mat_el(&h, 1, 1), 6);
    // M[1.5, 1] is row 2; both bounds missing is every row.
    ASSERT_EQ(mat_subscript_bounds("mS", "mM", 1.5, 1.5, missing_double(0), missing_double(0)), 0);
    mat_lookup("S", &h);
    EXPECT_EQ(h.rows, 1);
    EXPECT_EQ(mat_el(&h, 0, 0), 4);
    EXPECT_EQ(names("S", 10), "eq1:b");
    err_capture cap;
    // Three bad row ranges give 503: a missing lower bound with a given upper one, a lower bound
    // above the upper, and a position below 1.
    EXPECT_EQ(mat_subscript_bounds("mS", "mM", missing_double(0), 2, 1, 1), 503);
    EXPECT_EQ(mat_subscript_bounds("mS", "mM", 3, 2, 1, 1), 503);
    EXPECT_EQ(mat_subscript_bounds("mS", "mM", 0, 1, 1, 1), 503);
    // The block in place of its own source keeps the right names.
    ASSERT_EQ(mat_subscript_bounds("mM", "mM", 2, 3, 1, 1), 0);
    EXPECT_EQ(names("M", 10), "eq1:b eq2:c");
    EXPECT_EQ(names("M", 11), "x");
    // The limit is shared by the whole process and clear leaves it alone, so the old value is
    // saved here and written back after the check.
    const int32_t saved = ksettings.matsize;
    ksettings.matsize = 10;
    make("Big", 11, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, {"c"});
    EXPECT_EQ(mat_subscript_bounds("mS", "mBig", 1, 11, 1, 1), 908);
    ksettings.matsize = saved;
}

TEST_F(MatOps, PutRrChecksResultsShapeAndMatsize)
{
    make("R", 1, 3, {"r1"}, {"a", "b", "c"});
    {
        err_capture cap;
        EXPECT_EQ(mat_put_rr("R"), 301);
        EXPECT_EQ(cap.text(), "last estimates not found\n");
    }
    const double b[2] = {1, 2};
    // make left the class at global, and _b has to be stored among the estimation matrices for
    // mat_put_rr to find it.
    matst.matrix_class = MAT_CLASS_EST;
    ASSERT_NE(mat_store("_b", MAT_FULL, b, 2, 0, 0, 0, 1), nullptr);
    // With two coefficients in _b, the three columns of R are accepted. W below has two columns
    // and gets 503.
    ASSERT_EQ(mat_put_rr("R"), 0);
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    ASSERT_NE(mat_lookup("Rr", &h), nullptr);
    EXPECT_EQ(h.cols, 3);
    make("W", 1, 2, {"r1"}, {"a", "b"});
    {
        err_capture cap;
        EXPECT_EQ(mat_put_rr("W"), 503);
    }
    // A source larger than matsize is refused before it is copied.
    const int32_t saved = ksettings.matsize;
    ksettings.matsize = 10;
    std::vector<double> big(11 * 3, 1.0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // G has the three columns that fit _b, so its 11 rows against a matsize of 10 are the reason
    // for the 908.
    ASSERT_NE(mat_store("G", MAT_FULL, big.data(), 3, 0, 10, 0, 2), nullptr);
    ASSERT_EQ(ms_set_default_both("G", MAT_CLASS_GLOBAL), 0);
    {
        err_capture cap;
        EXPECT_EQ(mat_put_rr("G"), 908);
    }
    ksettings.matsize = saved;
}

TEST_F(MatOps, UnknownWordsReachTheProgramWithTheWholeLine)
{
    start_dataset();
    // A line as long as the command line itself: the hand-off text is
    // sized from its parts, and _matrix_cmds refuses the word.
    std::string line = "nosuchword " + std::string(mac_capacity() - 20, 'x');
    // The parser is given a writable, null-terminated buffer. It must stay alive until the
    // dispatch returns, because interp.parse has been pointed at it.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    parse_ctx_point(&interp.parse, buf.data());
    err_capture cap;
    EXPECT_EQ(mat_subcmd_dispatch(), 198);
    EXPECT_NE(cap.text().find("unknown matrix subcommand nosuchword"), std::string::npos);
}

}  // namespace

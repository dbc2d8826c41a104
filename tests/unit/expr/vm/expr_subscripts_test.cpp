// Matrix subscripts in expressions: folding of constant elements, the
// run-time element with its missing value outside the matrix, ranges and
// names that only matrix expressions allow, and the plain-number test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_subscripts.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/expr/expr_test_record.h"

namespace {

// Compiles subscript expressions from text and checks the emitted words, the flags on the record
// and the value a run yields. compile turns the text into a program inside a record and returns
// the compiler's code, with the captured message on request; run then executes that record at
// observation 1. The ExprSubscripts fixture supplies the global matrix A that the texts refer to,
// so its elements must exist before a constant subscript is compiled. The last test takes the
// plain-number reader on its own, without a matrix.
int compile(record &r, const std::string &text, int expected, std::string *shown = nullptr)
{
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    parse_ctx ctx{};
    parse_ctx_point(&ctx, buf.data());
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    int rc = expr_compile(&ctx, r.get(), expected, 0, 0, "", 0);
    std::string out;
    // The capture is ended whether or not the caller wants the text. Lines of blanks are dropped
    // and the rest joined, so a message compares as one string.
    for (const std::string &l : kmcl_capture_end(&cap))
        if (l.find_first_not_of(' ') != std::string::npos) out += l;
    if (shown) *shown = out;
    return rc;
}

// Sets both observation windows to 1..1 before the run, since no data are involved and the
// expression is evaluated once.
double run(record &r)
{
    double x = 0;
    r->group_first = r->range_first = 1;
    r->group_last = r->range_last = 1;
    expr_run(r.get(), 1, &x, nullptr);
    return x;
}

// Compares the bytes, so two missing values are equal here when their codes are the same, and 0
// differs from -0.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Holds a 3 by 3 global matrix A whose element in row i, column j is 10 * i + j, so an expected
// value spells its own position: A[2,3] is 23.
class ExprSubscripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_capacity_ensure();
        saved_class = matst.matrix_class;
        // The class is switched to global just for creating A and put back at once, so the tests
        // compile under the class that was set before. TearDown has to switch again to drop the
        // matrix.
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        ASSERT_EQ(mat_create_global(&h, "A", MAT_FULL, 3, 3), 0);
        // mat_put_el counts rows and columns from 0 while subscripts in expressions count from 1,
        // hence the + 1 in the value.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mat_put_el(&h, i, j, 10.0 * (i + 1) + (j + 1));
        matst.matrix_class = saved_class;
    }
    void TearDown() override
    {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        mat_drop_global("A");
        matst.matrix_class = saved_class;
    }
    int32_t saved_class = 0;
};

// Constant positions inside the matrix are read while compiling.
TEST_F(ExprSubscripts, ConstantElementsFoldToLiterals)
{
    // Constant positions are truncated, so 2.9 and 3.2 read row 2 and column 3, and 3d0 is a
    // number with a d exponent.
    for (const char *text : {"A[2,3]", "A[ 2 , 3 ]", "A[2.9,3.2]", "A[2,3d0]"}) {
        record r;
        ASSERT_EQ(compile(r, text, EXPR_EXPECT_NUMERIC), 0) << text;
        // Nothing but a push of literal 0 is left. The matrix is not touched at run time, which is
        // why the program stays marked for parallel runs.
        ASSERT_EQ(r.code(), (std::vector<int32_t>{EOP_PUSH_NUM, 0})) << text;
        EXPECT_EQ(r->numlits[0], 23.0) << text;
        EXPECT_EQ(r->parallel_safe, 1) << text;
    }
}

// Outside the matrix, or with a computed position, the element is read
// when the expression runs: columns first, each index duplicated into a
// range of one, the matrix name, then the element instruction.
TEST_F(ExprSubscripts, RunTimeElements)
{
    record r;
    // A has three rows, so row 4 cannot be folded. That is no compile error: the run gives ".".
    // The nine words are two pushes of two words, two duplicates, the name with its operand and
    // the element instruction.
    ASSERT_EQ(compile(r, "A[4,1]", EXPR_EXPECT_NUMERIC), 0);
    std::vector<int32_t> c = r.code();
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0], EOP_PUSH_NUM);
    EXPECT_EQ(c[2], EOP_DUP);
    EXPECT_EQ(c[3], EOP_PUSH_NUM);
    EXPECT_EQ(c[5], EOP_DUP);
    EXPECT_EQ(c[6], EOP_MNAME);
    EXPECT_EQ(c[8], EOP_MEL);
    EXPECT_EQ(r->parallel_safe, 0);
    EXPECT_EQ(r->one_pass_safe, 0);
    EXPECT_TRUE(same(run(r), missing_double(0)));

    struct row {
        const char *text;
        double value;
    };
    // Computed positions follow the same truncation: 1+2.5 is 3.5 and reads row 3, giving 31. A
    // missing position gives ".". Subscripts nest: A[1,1] is 11, less 10 is row 1, so the last row
    // reads A[1,2], which is 12.
    const row rows[] = {
        {"A[1+1, 4-1]", 23}, {"A[3, 1]*2", 62}, {"A[1+2.5, 1]", 31}, {"A[0+0, 1]", missing_double(0)},
        {"A[1, 0+4]", missing_double(0)}, {"A[.+1, 1]", missing_double(0)}, {"A[A[1,1]-10, 2]", 12},
    };
    for (const row &x : rows) {
        record q;
        ASSERT_EQ(compile(q, x.text, EXPR_EXPECT_NUMERIC), 0) << x.text;
        EXPECT_TRUE(same(run(q), x.value)) << x.text << " gave " << run(q);
    }
    // The value is the matrix's at run time.
    record later;
    // Writing 1+0 instead of 1 keeps the element from being folded, so the -5 stored after
    // compiling is what the run returns.
    ASSERT_EQ(compile(later, "A[1+0, 1]", EXPR_EXPECT_NUMERIC), 0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    ASSERT_NE(mat_lookup("A", &h), nullptr);
    mat_put_el(&h, 0, 0, -5);
    matst.matrix_class = saved_class;
    EXPECT_EQ(run(later), -5);
}

// Ranges and names make a submatrix, which only matrix expressions allow.
TEST_F(ExprSubscripts, RangesAndNamesNeedMatrixMode)
{
    std::string shown;
    record r1;
    EXPECT_EQ(compile(r1, "A[1..2, 1]", EXPR_EXPECT_NUMERIC, &shown), 509);
    EXPECT_EQ(shown, "matrix operators that return matrices not allowed in this context");

    record r2;
    ASSERT_EQ(compile(r2, "A[1..2, 1]", EXPR_EXPECT_MATRIX), 0);
    std::vector<int32_t> c = r2.code();
    EXPECT_EQ(c.back(), EOP_MSUB);
    EXPECT_EQ(r2->needs_matrix_work, 1);
    EXPECT_EQ(r2->result_kind, EXPR_RESULT_MATRIX);

    record r3;
    ASSERT_EQ(compile(r3, "A[\"r1\",\"c2\"]", EXPR_EXPECT_MATRIX), 0);
    c = r3.code();
    int ranges = 0;
    // The word after a range instruction tells which dimension it serves: 2 for columns, 1 for
    // rows.
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == EOP_MSTRIPE_RANGE) {
            ++ranges;
            EXPECT_EQ(c[i + 1], ranges == 1 ? 2 : 1);  // columns first, then rows
        }
    EXPECT_EQ(ranges, 2);
    EXPECT_EQ(c.back(), EOP_MSUB);

    // A range end given by name becomes one index.
    record r4;
    ASSERT_EQ(compile(r4, "A[\"r1\"..3, 2]", EXPR_EXPECT_MATRIX), 0);
    c = r4.code();
    int idx = 0;
    for (int32_t w : c) idx += w == EOP_MSTRIPE_IDX;
    EXPECT_EQ(idx, 1);

    record r5;
    // A name counts as a range even when the other subscript is a number, so this text is refused
    // with the same 509 as A[1..2, 1].
    EXPECT_EQ(compile(r5, "A[\"r1\", 1]", EXPR_EXPECT_NUMERIC, &shown), 509);
    record r6;
    // A whole matrix cannot serve as a subscript. Matrix mode does not lift this, and the code
    // differs from the 509 above.
    EXPECT_EQ(compile(r6, "A[A, 1]", EXPR_EXPECT_MATRIX), 109);
}

TEST(ExprReadNumber, PlainNumbersOnly)
{
    struct row {
        const char *text;
        bool not_number;
        double value;
    };
    // A true third column means the text was refused. Blanks around a number are accepted but
    // blanks alone are not, and "." is refused although it is a value elsewhere. In the X form the
    // exponent is a power of two: 1.0 times 2^1 is 2.
    const row rows[] = {
        {"3", false, 3},      {" 2.5 ", false, 2.5}, {"1e2", false, 100}, {"1d2", false, 100},
        {"1D2", false, 100},  {"-4", false, -4},     {"", true, 0},       {"  ", true, 0},
        {"1+1", true, 0},     {"x", true, 0},        {".", true, 0},      {"1 2", true, 0},
        {"+1.0000000000000X+001", false, 2},
    };
    for (const row &r : rows) {
        double v = -99;
        std::string t = r.text;
        EXPECT_EQ(expr_read_number(t.c_str(), t.c_str() + t.size(), &v), r.not_number) << r.text;
        // The output is compared just for accepted texts; what it holds after a refusal is left
        // open.
        if (!r.not_number) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
}

}  // namespace

// Kavu's subscripts, ranges and the operators * / ^ # & | ! - ' and
// (pointer) run in statements; matrix products, Kronecker products and
// symmetric inverses against numpy (tests/ref/kavu_ops_ref.py); results
// that must not depend on the number of processors; storage order
// conversions and in-place transposes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/vm/kv_arith.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_order.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Evaluates Kavu expressions through the compiler and the stack machine and compares the resulting
// globals element by element, with some kernels called directly on values built in C++. Most tests
// go through result(), which stores an expression in the global R and hands back its record. The
// fixture guards shared state: it notes the number of globals and the processor count before a
// test, and afterwards drops the names the tests use and checks that nothing is left in use and
// that the stack is empty. A test that creates a global under another name must drop it itself or
// add the name to TearDown().
constexpr double M = MATH_MISSING;

// One expression with its expected shape and elements, row by row. For a complex result, values
// holds all real parts and then all imaginary parts, the layout of the matrix data itself, so it
// has 2 * rows * cols entries.
struct ref_case {
    const char *expr;
    int rows, cols, complex;
    std::vector<double> values;
};
const ref_case REF[] = {
#include "tests/unit/kavu/vm/kv_ops_ref.inc"
};

// Counts the globals by walking their chain; passing null starts at the first one.
int in_use()
{
    int n = 0;
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) ++n;
    return n;
}

void drop_global(const char *name)
{
    // An absent name is passed over, because TearDown() goes through its whole list whichever
    // globals a test created.
    if (KavuValue *g = kv_find_global(name)) kv_release(g);
}

class KvArith : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        before_ = in_use();
        procs_ = par_processors();
    }
    // The names are dropped before the count is compared, as otherwise the globals a test created
    // on purpose would be taken for leaks. The processor count is put back first because it
    // outlives the test.
    void TearDown() override
    {
        par_set_processors(procs_);
        for (const char *n : {"R", "A", "B", "C", "x", "z", "s", "p", "o", "t"}) drop_global(n);
        EXPECT_EQ(in_use(), before_) << "values left in use";
        EXPECT_EQ(kv_vm.top, kv_vm.stack) << "the stack was not left as found";
    }
    // Runs "R = expr" and returns the value of R (null when it failed).
    static KavuValue *result(const std::string &expr, int *rc)
    {
        *rc = kv_test_run("R = " + expr).rc;
        // The record belongs to the global R, so callers read it but do not free it; TearDown()
        // drops it.
        return *rc ? nullptr : kv_find_global("R");
    }
    int before_ = 0;
    int procs_ = 1;
};

// A real matrix global of the given size, element (i, j) = f(i, j).
template <typename F>
KavuValue *make_global(const char *name, int64_t r, int64_t c, F f, int16_t type = KV_REAL)
{
    KavuValue *v = kv_new_named(name, type, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    v->level = -1;
    // This is the reference that drop_global() gives up later.
    v->refcount = 1;
    const int64_t n = r * c;
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            kv_real(v)[i * c + j] = f(i, j);
            // Imaginary parts follow all n real parts. Using f(j, i) / 3 makes them differ from
            // the real parts, so a kernel that mixed up the two halves would give other numbers.
            if (type == KV_COMPLEX) kv_real(v)[n + i * c + j] = f(j, i) / 3;
        }
    return v;
}

// Covers subscripts, ranges, operators and invsym with exact expected values. Some rules the table
// fixes: a fractional list subscript is truncated, so A[1.9, 1] reads row 1; a lone missing
// subscript selects everything, but one inside a list is refused; a range keeps stepping by 1
// while it stays within the end, so 1.5..4 stops at 3.5; overflow gives a missing value, as in
// 1e200 * 1e200; and a missing value counts as true, so . & 1 is 1.
TEST_F(KvArith, RealResults)
{
    // A and x stay in place for the whole table, whose expressions only read them.
    kv_test_run("A = (1, 2, 3 \\ 4, 5, 6 \\ 7, 8, 9)");
    kv_test_run("x = (5, 6, 7, 8)");
    struct Case {
        const char *expr;
        int rc;
        int rows, cols;
        std::vector<double> values;
    } cases[] = {
        // list subscripts
        {"A[2, 3]", 0, 1, 1, {6}},
        {"A[1.9, 1]", 0, 1, 1, {1}},
        {"A[0, 1]", 3301, 0, 0, {}},
        {"A[4, 1]", 3301, 0, 0, {}},
        {"A[., 2]", 0, 3, 1, {2, 5, 8}},
        {"A[2, .]", 0, 1, 3, {4, 5, 6}},
        {"A[., .]", 0, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"A[(1, 1, 2), 1]", 0, 3, 1, {1, 1, 4}},
        {"A[(1, .), 1]", 3301, 0, 0, {}},
        {"A[(3, 1), (2 \\ 2)]", 0, 2, 2, {8, 8, 2, 2}},
        {"A[(1, 2 \\ 3, 4), 1]", 3301, 0, 0, {}},
        {"A[2]", 3201, 0, 0, {}},
        {"x[2]", 0, 1, 1, {6}},
        {"x[(3, 1)]", 0, 1, 2, {7, 5}},
        {"x'[(3, 1)]", 0, 2, 1, {7, 5}},
        {"x[.]", 0, 1, 4, {5, 6, 7, 8}},
        {"x[5]", 3301, 0, 0, {}},
        // range subscripts
        {"A[|1, 2 \\ 2, 3|]", 0, 2, 2, {2, 3, 5, 6}},
        {"A[|2, 2|]", 0, 1, 1, {5}},
        {"A[|., 2 \\ ., .|]", 0, 3, 2, {2, 3, 5, 6, 8, 9}},
        {"x[|2 \\ 3|]", 0, 1, 2, {6, 7}},
        {"x[|3|]", 0, 1, 1, {7}},
        {"A[|2|]", 3301, 0, 0, {}},
        {"A[|2, 2 \\ 1, 1|]", 3301, 0, 0, {}},
        {"A[|0, 1|]", 3301, 0, 0, {}},
        {"A[|0.5, 1|]", 3301, 0, 0, {}},
        {"A[|1, 1, 1|]", 3301, 0, 0, {}},
        // range vectors
        {"1..3", 0, 1, 3, {1, 2, 3}},
        {"1::3", 0, 3, 1, {1, 2, 3}},
        {"3..1", 0, 1, 3, {3, 2, 1}},
        {"1.5..4", 0, 1, 3, {1.5, 2.5, 3.5}},
        {"2..2", 0, 1, 1, {2}},
        {". .. 3", 0, 1, 1, {M}},
        {"(1, 2)..3", 3204, 0, 0, {}},
        {"1..2^61", 3900, 0, 0, {}},
        {"1..2^63", 3300, 0, 0, {}},
        {"-2^63..0", 3300, 0, 0, {}},
        // * / ^ #
        {"(1, 2 \\ 3, 4) * (5 \\ 6)", 0, 2, 1, {17, 39}},
        {"(1, . \\ 3, 4) * (0, 1 \\ 0, 1)", 0, 2, 2, {M, M, 0, 7}},
        {"(1, 2 \\ 3, 4) * (0, . \\ 0, 1)", 0, 2, 2, {0, M, 0, M}},
        {"(1, 2, 3) * (4 \\ 5 \\ 6)", 0, 1, 1, {32}},
        {"(1e200, 1) * (1e200 \\ 1)", 0, 1, 1, {M}},
        {"(1, 2 \\ 3, 4) * (1, 2)", 3200, 0, 0, {}},
        {"2 * (1, 2 \\ 3, .)", 0, 2, 2, {2, 4, 6, M}},
        {"(1, 2 \\ 3, .) * 2", 0, 2, 2, {2, 4, 6, M}},
        {". * (1, 2)", 0, 1, 2, {M, M}},
        {"2 * 3", 0, 1, 1, {6}},
        {"2 * .", 0, 1, 1, {M}},
        {"1e200 * 1e200", 0, 1, 1, {M}},
        {"1 / 0", 0, 1, 1, {M}},
        {"7 / 2", 0, 1, 1, {3.5}},
        {"(2, 4 \\ 6, .) / 2", 0, 2, 2, {1, 2, 3, M}},
        {"2 / (1, 2 \\ 3, 4)", 3204, 0, 0, {}},
        {"2 ^ 10", 0, 1, 1, {1024}},
        {"(1, 2 \\ 3, 4) ^ 2", 3204, 0, 0, {}},
        {"(1, 2) # (1 \\ 1)", 0, 2, 2, {1, 2, 1, 2}},
        {"(1, .) # (2, 3)", 0, 1, 4, {2, 3, M, M}},
        {"\"a\" # 2", 3000, 0, 0, {}},  // refused by the compiler's type check
        // & | ! -
        {"2 & 0", 0, 1, 1, {0}},
        {"2 | 0", 0, 1, 1, {1}},
        {". & 1", 0, 1, 1, {1}},
        {"0 | 0", 0, 1, 1, {0}},
        {"(1, 1) & 1", 3204, 0, 0, {}},
        {"!(0, 3, .)", 0, 1, 3, {1, 0, 0}},
        {"-(1, .a)", 0, 1, 2, {-1, M}},
        {"-A[1, .]", 0, 1, 3, {-1, -2, -3}},
        // transpose
        {"(1, 2, 3 \\ 4, 5, 6)'", 0, 3, 2, {1, 4, 2, 5, 3, 6}},
        {"A'", 0, 3, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
        {"(A * 1)'", 0, 3, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
        {"(pointer) 1", 3000, 0, 0, {}},  // refused by the compiler's type check
        // invsym
        {"invsym((1, 1 \\ 1, 1))", 0, 2, 2, {1, 0, 0, 0}},
        {"invsym((1, 1 \\ 1, 1), 2)", 0, 2, 2, {0, 0, 0, 1}},
        {"invsym((1, 1 \\ 1, 1), (2 \\ 1))", 0, 2, 2, {0, 0, 0, 1}},  // column 2 swept, then 1 dropped
        {"invsym((-1, 0 \\ 0, 2))", 0, 2, 2, {0, 0, 0, 0.5}},
        {"invsym((4, . \\ 2, 3))", 0, 2, 2, {M, M, M, M}},
        {"invsym((1, 1 \\ 1, 1), 0)", 3300, 0, 0, {}},
        {"invsym((1, 1 \\ 1, 1), 3)", 3300, 0, 0, {}},
        {"invsym((1, 1 \\ 1, 1), (1, 1))", 3300, 0, 0, {}},
        {"invsym((1, 1 \\ 1, 1), (1, 2, 1))", 3300, 0, 0, {}},
        {"invsym((1, 1 \\ 1, 1), (1, 2 \\ 1, 2))", 3201, 0, 0, {}},
        {"invsym((1, 2))", 3205, 0, 0, {}},
        {"invsym(\"a\")", 3253, 0, 0, {}},
        {"invsym((1, 2), 1, 1)", 3001, 0, 0, {}},
    };
    for (const Case &c : cases) {
        int rc;
        KavuValue *r = result(c.expr, &rc);
        EXPECT_EQ(rc, c.rc) << c.expr;
        // A refused expression has no R to examine, and an unexpected failure has already been
        // reported by the check above.
        if (c.rc || !r) continue;
        ASSERT_EQ(r->eltype, KV_REAL) << c.expr;
        EXPECT_EQ(r->rows, c.rows) << c.expr;
        EXPECT_EQ(r->cols, c.cols) << c.expr;
        // The shape checks have reported any mismatch by now; moving on keeps the loop from
        // reading past the end of the result.
        if (r->rows * r->cols != static_cast<int64_t>(c.values.size())) continue;
        for (size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(kv_real(r)[k], c.values[k]) << c.expr << " [" << k << "]";
    }
}

// Checks both the code of a store and the whole of A afterwards, so a refused store must leave
// every element as it was.
TEST_F(KvArith, StoresIntoSubscripts)
{
    // Values go to the listed positions in list order: A[(4, 1)] = (0, 9) puts 0 in element 4 and
    // 9 in element 1. For that list, the same two values as a column give 3200 and three values
    // give 3301. The two stores of A into its own only element check that a source which is also
    // the target keeps its value.
    struct Case {
        const char *setup;
        const char *store;
        int rc;
        std::vector<double> values;  // of A afterwards
    } cases[] = {
        {"A = (1, 2 \\ 3, 4)", "A[2, 1] = 9", 0, {1, 2, 9, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[., 2] = (7 \\ 8)", 0, {1, 7, 3, 8}},
        {"A = (1, 2 \\ 3, 4)", "A[1, .] = (7, 8)", 0, {7, 8, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[., .] = (5, 6 \\ 7, 8)", 0, {5, 6, 7, 8}},
        {"A = (1, 2 \\ 3, 4)", "A[1, .] = (1, 2 \\ 3, 4)", 3200, {1, 2, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[1, 1] = (1, 2)", 3200, {1, 2, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[(1, 2), (1, 2)] = (1, 2, 3 \\ 4, 5, 6)", 3301, {1, 2, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[(2, 1), 2] = (5 \\ 6)", 0, {1, 6, 3, 5}},
        {"A = (1, 2 \\ 3, 4)", "A[1, 1] = \"s\"", 3253, {1, 2, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[3, 1] = 0", 3301, {1, 2, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[|1, 1 \\ 2, 1|] = (0 \\ 0)", 0, {0, 2, 0, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[|1, 1 \\ 2, 2|] = (1, 2, 3)", 3301, {1, 2, 3, 4}},
        {"A = (1, 2 \\ 3, 4)", "A[|2, 2|] = 0", 0, {1, 2, 3, 0}},
        {"A = (1, 2, 3, 4)", "A[(4, 1)] = (0, 9)", 0, {9, 2, 3, 0}},
        {"A = (1, 2, 3, 4)", "A[(4, 1)] = (0 \\ 9)", 3200, {1, 2, 3, 4}},
        {"A = (1, 2, 3, 4)", "A[(4, 1)] = (0, 9, 9)", 3301, {1, 2, 3, 4}},
        {"A = (1, 2, 3, 4)", "A[3] = 0", 0, {1, 2, 0, 4}},
        {"A = (1, 2, 3, 4)", "A[.] = (4, 3, 2, 1)", 0, {4, 3, 2, 1}},
        {"A = (1, 2 \\ 3, 4)", "A[2] = 0", 3201, {1, 2, 3, 4}},
        {"A = 5", "A[1, 1] = A", 0, {5}},
        {"A = 5", "A[|1, 1|] = A", 0, {5}},
    };
    for (const Case &c : cases) {
        // A is rebuilt before each store, so no case depends on the one before it.
        ASSERT_EQ(kv_test_run(c.setup).rc, 0) << c.setup;
        EXPECT_EQ(kv_test_run(c.store).rc, c.rc) << c.store;
        KavuValue *A = kv_find_global("A");
        ASSERT_NE(A, nullptr);
        // Must stop the test on a mismatch, because the loop below reads as many elements as the
        // case lists.
        ASSERT_EQ(A->rows * A->cols, static_cast<int64_t>(c.values.size())) << c.store;
        for (size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(kv_real(A)[k], c.values[k]) << c.store << " [" << k << "]";
    }
    // A real stored into a complex element gets the imaginary part 0; a
    // missing real its missing value in both parts.
    ASSERT_EQ(kv_test_run("C = (1+1i, 2+2i)").rc, 0);
    ASSERT_EQ(kv_test_run("C[1, 2] = 7").rc, 0);
    ASSERT_EQ(kv_test_run("C[1] = .").rc, 0);
    KavuValue *C = kv_find_global("C");
    ASSERT_EQ(C->eltype, KV_COMPLEX);
    // C is 1 x 2, so its data are the real parts at 0 and 1 and the imaginary parts at 2 and 3.
    // The store of 7 went to positions 1 and 3, the missing value to 0 and 2.
    EXPECT_EQ(kv_real(C)[1], 7);
    EXPECT_EQ(kv_real(C)[3], 0);
    EXPECT_EQ(kv_real(C)[0], M);
    EXPECT_EQ(kv_real(C)[2], M);
    // A string stored into a complex matrix gives 3250, where a real one gives 3253.
    ASSERT_EQ(kv_test_run("C[1, 1] = \"a\"").rc, 3250);
}

// Looks at what a statement prints, including the traceback line that names the failing operator.
// String repetition truncates its count, so "ab" * 2.9 is abab, and a negative or missing count
// gives an empty string. Complex transposes conjugate: 1 + 2i is shown as 1 - 2i. The quotient is
// (1 + 2i)(3 - 4i) / 25 = (11 + 2i) / 25 = .44 + .08i.
TEST_F(KvArith, StringsComplexAndTracebacks)
{
    struct Case {
        const char *line;
        int rc;
        const char *shown;
    } cases[] = {
        {"\"ab\" * 3", 0, "  ababab\n"},
        {"\"ab\" * 2.9", 0, "  abab\n"},
        {"2 * (\"a\", \"bc\")", 0, "aa   bcbc"},
        {"\"ab\" * -1", 0, "  \n"},
        {"\"ab\" * .", 0, "  \n"},
        {"\"ab\" * \"c\"", 3000, ""},  // refused by the compiler's type check
        {"(1+2i, 3)'", 0, "1 - 2i"},
        {"(1+1i) # 2", 0, "  2 + 2i\n"},
        {"(1+1i, 0) * (1 \\ 0)", 0, "  1 + 1i\n"},
        {"-(1+2i)", 0, "  -1 - 2i\n"},
        {"(1+2i) / (3+4i)", 0, "  .44 + .08i\n"},
        {"(1+1i) ^ 2", 0, "  2i\n"},
        {"(1, 2) * (3, 4)", 3200, "                       *:  3200  conformability error\n"},
        {"(1, 2) & 1", 3204, "                       &:  3204"},
        {"(1, 2)..3", 3204, "                      ..:  3204"},
        {"(\"a\" \\ \"bc\")'", 0, "a   bc"},
    };
    for (const Case &c : cases) {
        const kv_outcome o = kv_test_run(c.line);
        EXPECT_EQ(o.rc, c.rc) << c.line << "\n" << o.shown;
        // Looks for the text anywhere in the output, so a case need not spell out the lines and
        // spacing around it.
        EXPECT_NE(o.shown.find(c.shown), std::string::npos) << c.line << "\n" << o.shown;
    }
}

TEST_F(KvArith, AgreesWithNumpy)
{
    for (const ref_case &c : REF) {
        int rc;
        KavuValue *r = result(c.expr, &rc);
        ASSERT_EQ(rc, 0) << c.expr;
        ASSERT_EQ(r->eltype, c.complex ? KV_COMPLEX : KV_REAL) << c.expr;
        ASSERT_EQ(r->rows, c.rows) << c.expr;
        ASSERT_EQ(r->cols, c.cols) << c.expr;
        // The shape is settled before any element is read; a complex result holds two doubles per
        // element.
        ASSERT_EQ(static_cast<size_t>(r->rows * r->cols * (c.complex ? 2 : 1)), c.values.size());
        // The tolerance is relative for large values and absolute near zero: about 1e-12 for a
        // value near 0 and about 1e-9 for one near 1000.
        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_NEAR(kv_real(r)[k], c.values[k], 1e-12 * (1 + std::fabs(c.values[k]))) << c.expr << " [" << k << "]";
    }
}

// Splitting work among threads must not change a single bit of a result. Each expression runs with
// one processor, which sets the reference, and then with eight.
TEST_F(KvArith, SameResultsWithOneAndEightProcessors)
{
    make_global("A", 200, 31, [](int64_t i, int64_t j) { return std::sin(0.3 * i + j) * 10; });
    // The zeros fall in column 2 at rows 3, 10, 17 and 24, counted from 0, so the product also
    // meets zero factors.
    make_global("B", 31, 17, [](int64_t i, int64_t j) { return (i % 7 == 3 && j == 2) ? 0.0 : std::cos(i - 0.7 * j); });
    // Every fifth element is missing, starting with the first.
    make_global("z", 1, 20000, [](int64_t, int64_t j) { return j % 5 == 0 ? M : j * 0.25 - 100; });
    make_global("C", 150, 12, [](int64_t i, int64_t j) { return 0.5 * i - j; }, KV_COMPLEX);
    const char *exprs[] = {"A * B", "C * B[|1, 1 \\ 12, 17|]", "-z", "2 * z", "!z", "z / 4", "z'"};
    for (const char *e : exprs) {
        std::vector<double> first;
        for (int p : {1, 8}) {
            par_set_processors(p);
            int rc;
            KavuValue *r = result(e, &rc);
            ASSERT_EQ(rc, 0) << e;
            const int64_t n = r->rows * r->cols * (r->eltype == KV_COMPLEX ? 2 : 1);
            // The elements are copied out because the next pass assigns R again.
            std::vector<double> now(kv_real(r), kv_real(r) + n);
            if (p == 1) {
                first = now;
                continue;
            }
            // Compares bytes, not values, so a difference in the last bit or in the sign of a zero
            // also fails.
            EXPECT_EQ(0, std::memcmp(first.data(), now.data(), first.size() * 8)) << e;
        }
    }
    // An inner size of 0 gives zeros.
    drop_global("A");
    drop_global("B");
    make_global("A", 2, 0, [](int64_t, int64_t) { return 1.0; });
    make_global("B", 0, 3, [](int64_t, int64_t) { return 1.0; });
    {
        int rc0;
        KavuValue *z0 = result("A * B", &rc0);
        ASSERT_EQ(rc0, 0);
        EXPECT_EQ(z0->rows, 2);
        EXPECT_EQ(z0->cols, 3);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(kv_real(z0)[k], 0);
    }
    drop_global("A");
    drop_global("B");
    make_global("A", 200, 31, [](int64_t i, int64_t j) { return std::sin(0.3 * i + j) * 10; });
    make_global("B", 31, 17, [](int64_t i, int64_t j) { return (i % 7 == 3 && j == 2) ? 0.0 : std::cos(i - 0.7 * j); });
    // A product against a hand loop with the missing-value rules.
    par_set_processors(8);
    int rc;
    KavuValue *r = result("A * B", &rc);
    ASSERT_EQ(rc, 0);
    KavuValue *A = kv_find_global("A"), *B = kv_find_global("B");
    // Samples every 37th row, 0 to 185, across all 17 columns.
    for (int64_t i = 0; i < 200; i += 37)
        for (int64_t j = 0; j < 17; ++j) {
            double s = 0;
            for (int64_t k = 0; k < 31; ++k) s += kv_real(A)[i * 31 + k] * kv_real(B)[k * 17 + j];
            // A tolerance is needed here because the kernel may add the 31 terms in another order
            // than this loop.
            EXPECT_NEAR(kv_real(r)[i * 17 + j], s, 1e-10) << i << "," << j;
        }
}

// kv_flopin() turns row-by-row storage into column-by-column storage in place and kv_flopout()
// turns it back; both return true on failure. Each shape runs under both values of the kavufavor
// setting, and the results must not differ.
TEST_F(KvArith, StorageOrderRoundTrips)
{
    // The setting is shared by the whole program, so it is saved here and put back after the loop.
    const uint8_t favor = perm_settings.kavufavor;
    for (uint8_t speed : {0, 1}) {
        perm_settings.kavufavor = speed;
        KavuValue *v = kv_new_matrix(KV_REAL, 2, 3);
        for (int k = 0; k < 6; ++k) kv_real(v)[k] = k + 1;
        ASSERT_FALSE(kv_flopin(v));
        const double want[] = {1, 4, 2, 5, 3, 6};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(kv_real(v)[k], want[k]) << "favor " << int(speed);
        ASSERT_FALSE(kv_flopout(v));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(kv_real(v)[k], k + 1);
        kv_free_value(v);
        // Complex: interleaved pairs, column by column.
        KavuValue *c = kv_new_matrix(KV_COMPLEX, 2, 1);
        // The elements are 1 + 2i and 3 + 4i: real parts 1, 3, then imaginary parts 2, 4.
        // Interleaved they read 1, 2, 3, 4.
        const double planar[] = {1, 3, 2, 4};
        std::memcpy(c->data, planar, sizeof planar);
        ASSERT_FALSE(kv_flopin(c));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(kv_real(c)[k], k + 1);
        ASSERT_FALSE(kv_flopout(c));
        EXPECT_EQ(0, std::memcmp(c->data, planar, sizeof planar));
        kv_free_value(c);
        // Larger shapes come back exactly.
        for (auto [r, cc] : {std::pair<int, int>{7, 5}, {40, 51}, {64, 64}, {3, 900}}) {
            for (int16_t t : {KV_REAL, KV_COMPLEX}) {
                KavuValue *m = kv_new_matrix(t, static_cast<uint64_t>(r), static_cast<uint64_t>(cc));
                const int64_t n = int64_t{r} * cc * (t == KV_COMPLEX ? 2 : 1);
                for (int64_t k = 0; k < n; ++k) kv_real(m)[k] = static_cast<double>(k) * 1.5 - 7;
                ASSERT_FALSE(kv_flopin(m));
                // Element (i, j) of a real matrix now sits at i + r j.
                if (t == KV_REAL) {
                    // Element (1, 2), counted from 0, is a spot check. In the 7 x 5 matrix it was
                    // number 1 * 5 + 2 = 7, with the value 7 * 1.5 - 7 = 3.5, and it now sits at 1
                    // + 7 * 2 = 15.
                    EXPECT_EQ(kv_real(m)[1 + r * 2], (1 * cc + 2) * 1.5 - 7);
                }
                ASSERT_FALSE(kv_flopout(m));
                // Exact equality is right here, since the conversions move numbers and do no
                // arithmetic on them.
                for (int64_t k = 0; k < n; ++k) ASSERT_EQ(kv_real(m)[k], static_cast<double>(k) * 1.5 - 7);
                kv_free_value(m);
            }
        }
    }
    perm_settings.kavufavor = favor;
    // Refusals leave the data alone.
    KavuValue *s = kv_new_matrix(KV_STRING, 2, 2);
    // Cleared first so that 3251 can only come from this call, and cleared again below so that
    // later tests do not inherit it.
    kv_vm.error_word = 0;
    EXPECT_TRUE(kv_flopin(s));
    EXPECT_EQ(kv_vm.error_word, 3251);
    kv_vm.error_word = 0;
    kv_free_value(s);
}

TEST_F(KvArith, InPlaceTransposes)
{
    // 40 x 51 = 2,040 elements: the permutation bitmap is allocated.
    for (auto [r, c] : {std::pair<int64_t, int64_t>{40, 51}, {3, 5}, {1, 9}, {6, 6}}) {
        KavuValue *m = kv_new_matrix(KV_COMPLEX, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
        const int64_t n = r * c;
        for (int64_t k = 0; k < n; ++k) {
            // Every element gets its own number in both halves, so one that lands in the wrong
            // place shows up.
            kv_real(m)[k] = static_cast<double>(k);
            kv_real(m)[n + k] = -static_cast<double>(k) - 0.5;
        }
        ASSERT_FALSE(kv_transpose_inplace(m));
        for (int64_t i = 0; i < c; ++i)
            for (int64_t j = 0; j < r; ++j) {
                // The matrix is now c x r, and its element (i, j) was (j, i) before. For 3 x 5,
                // new element (1, 2) at index 1 * 3 + 2 = 5 must hold the old number 2 * 5 + 1 =
                // 11.
                ASSERT_EQ(kv_real(m)[i * r + j], static_cast<double>(j * c + i)) << r << "x" << c;
                // The sign is unchanged: this kernel transposes without conjugating.
                ASSERT_EQ(kv_real(m)[n + i * r + j], -static_cast<double>(j * c + i) - 0.5);
            }
        kv_free_value(m);
    }
    struct Case {
        const char *line;
        int rc;
        std::vector<double> values;  // of x afterwards
    } cases[] = {
        {"_transposeonly(x)", 0, {1, 4, 2, 5, 3, 6}},
        {"_transpose(x)", 0, {1, 4, 2, 5, 3, 6}},
        {"_conj(x)", 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case &c : cases) {
        // The built-ins change x itself, so it is set again for each case.
        ASSERT_EQ(kv_test_run("x = (1, 2, 3 \\ 4, 5, 6)").rc, 0);
        EXPECT_EQ(kv_test_run(c.line).rc, c.rc) << c.line;
        KavuValue *x = kv_find_global("x");
        // The second character tells the two transposes from _conj, which leaves the shape at 2 x
        // 3.
        if (c.line[1] == 't') {
            EXPECT_EQ(x->rows, 3);
            EXPECT_EQ(x->cols, 2);
        }
        for (size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(kv_real(x)[k], c.values[k]) << c.line;
    }
    // A temporary row vector is transposed in its own record.
    KavuValue *row = kv_new_matrix(KV_COMPLEX, 1, 3);
    // Real parts 1, 2, 3 and imaginary parts 4, 5, 6.
    for (int k = 0; k < 6; ++k) kv_real(row)[k] = k + 1;
    ASSERT_TRUE(kv_push(row));
    kv_op_transpose();
    // The same record must still be on top of the stack, now 3 x 1, with its first imaginary part
    // negated from 4 to -4 because the operator conjugates.
    EXPECT_EQ(*kv_vm.top, row);
    EXPECT_EQ(row->rows, 3);
    EXPECT_EQ(row->cols, 1);
    EXPECT_EQ(kv_real(row)[3], -4);
    // Gives up the record that was pushed; without it the stack check in TearDown() would fail.
    kv_pop_release();
    ASSERT_EQ(kv_test_run("z = (1+2i, .)").rc, 0);
    ASSERT_EQ(kv_test_run("_transpose(z)").rc, 0);
    KavuValue *z = kv_find_global("z");
    EXPECT_EQ(z->rows, 2);
    // Index 2 is the first imaginary part. _transpose conjugates, turning 2 into -2, and _conj
    // below turns it back.
    EXPECT_EQ(kv_real(z)[2], -2);
    ASSERT_EQ(kv_test_run("_conj(z)").rc, 0);
    EXPECT_EQ(kv_real(z)[2], 2);
    ASSERT_EQ(kv_test_run("s = \"a\"").rc, 0);
    EXPECT_EQ(kv_test_run("_transposeonly(s)").rc, 3251);
    EXPECT_EQ(kv_test_run("_conj(s)").rc, 3251);
    // _invsym() replaces its argument; invsym() leaves it.
    ASSERT_EQ(kv_test_run("A = (4, 2 \\ 2, 3)").rc, 0);
    ASSERT_EQ(kv_test_run("B = invsym(A)").rc, 0);
    EXPECT_EQ(kv_real(kv_find_global("A"))[0], 4);
    ASSERT_EQ(kv_test_run("_invsym(A)").rc, 0);
    const double inv[] = {0.375, -0.25, -0.25, 0.5};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(kv_real(kv_find_global("A"))[k], inv[k]);
}

}  // namespace

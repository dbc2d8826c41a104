// Kavu statements compiled and run: the machine's loop, lookups, the
// operators and the display of results, and what a statement leaves in
// memory.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_ops.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

using outcome = kv_outcome;

outcome run(const std::string &line, int width = 79) { return kv_test_run(line, width); }

int in_use()
{
    int n = 0;
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) ++n;
    return n;
}

void drop_global(const char *name)
{
    if (KavuValue *g = kv_find_global(name)) kv_release(g);
}

class KvRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        before_ = in_use();
    }
    void TearDown() override
    {
        for (const char *n : {"x", "y", "z", "s", "i", "p", "a", "b", "m", "t"}) drop_global(n);
        EXPECT_EQ(in_use(), before_) << "values left in use";
        EXPECT_EQ(kv_vm.top, kv_vm.stack) << "the stack was not left as found";
    }
    int before_ = 0;
};

TEST_F(KvRun, DisplaysAndAssignments)
{
    struct Case {
        const char *line;
        int rc;
        const char *shown;
    } cases[] = {
        {"x = 4", 0, ""},
        {"x", 0, "  4\n"},
        {"\"abc\"", 0, "  abc\n"},
        {"(1+2i)", 0, "  1 + 2i\n"},
        {"(1-2i)", 0, "  1 - 2i\n"},
        {"(0+2i)", 0, "  2i\n"},
        {"(3+0i)", 0, "  3\n"},
        {"(. + 0i) :* 1", 0, "  .\n"},
        {"NULL", 0, "  0x0\n"},
        {"(1, 2, 3 \\ 4, 5, 6)", 0,
         "       1   2   3\n    +-------------+\n  1 |  1   2   3  |\n  2 |  4   5   6  |\n    +-------------+\n"},
        {"(1, 2 \\ 2, 3)", 0, "[symmetric]\n       1   2\n    +---------+\n  1 |  1      |\n  2 |  2   3  |\n    +---------+\n"},
        {"J = (1, 2) \\ (3, 4)", 0, ""},
        {"(1, 2) , (3, 4)", 0, "       1   2   3   4\n    +-----------------+\n  1 |  1   2   3   4  |\n    +-----------------+\n"},
        {"(1, 2) :== (1, 3)", 0, "       1   2\n    +---------+\n  1 |  1   0  |\n    +---------+\n"},
        {"\"a\" + char9", 3499, "                 <istmt>:  3499  char9 not found\n"},
    };
    for (const Case &c : cases) {
        const outcome o = run(c.line);
        EXPECT_EQ(o.rc, c.rc) << c.line;
        EXPECT_EQ(o.shown, c.shown) << c.line;
    }
    drop_global("J");
}

TEST_F(KvRun, ElementModeAndEscapes)
{
    // A line too narrow for one column lists every element on its own line.
    const outcome narrow = run("(1, 22 \\ 3, 4)", 9);
    EXPECT_EQ(narrow.shown, "  [1, 1] = 1\n  [1, 2] = 22\n  [2, 1] = 3\n  [2, 2] = 4\n");
    // A string scalar with a tab shows it escaped.
    ASSERT_EQ(run("s = \"a\" + \"\tb\"").rc, 0);
    EXPECT_EQ(run("s").shown, "  a\\x09b\n");
    // A matrix element wider than 1000 columns is cut to 998 and "..".
    ASSERT_EQ(run("s = (\"abcdefghij\" :* 120), \"x\"").rc, 0);
    std::string wide = run("s", 2100).shown;
    // The capture wraps long lines with "> " continuations: join them.
    for (size_t k; (k = wide.find("\n> ")) != std::string::npos;) wide.erase(k, 3);
    const size_t at = wide.find("abcdefghij");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(wide.substr(at + 990, 10), "abcdefgh..");
}

TEST_F(KvRun, GlobalsPersistAndTemporariesGo)
{
    ASSERT_EQ(run("x = 1; y = x + 1").rc, 0);  // only the first statement runs here
    EXPECT_EQ(run("y").rc, 3499);
    ASSERT_EQ(run("y = x + 1").rc, 0);
    KavuValue *y = kv_find_global("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(kv_real(y)[0], 2);
    EXPECT_EQ(y->refcount, 1);
    // A failing statement leaves the globals it made and sweeps its temporaries.
    const int used = in_use();
    EXPECT_EQ(run("z = (1, 2, 3); (1, 2) + z").rc, 0);
    EXPECT_EQ(run("(1, 2) + z").rc, 3200);
    EXPECT_EQ(in_use(), used + 1);
}

TEST_F(KvRun, PointersAndIncrements)
{
    ASSERT_EQ(run("x = 5").rc, 0);
    ASSERT_EQ(run("p = &x").rc, 0);
    EXPECT_EQ(run("*p").shown, "  5\n");
    ASSERT_EQ(run("*p = 2").rc, 0);
    EXPECT_EQ(kv_real(kv_find_global("x"))[0], 2);
    EXPECT_EQ(run("p == NULL").shown, "  0\n");
    EXPECT_EQ(run("*(NULL)").rc, 3010);
    ASSERT_EQ(run("i = 5").rc, 0);
    EXPECT_EQ(run("i++").shown, "");
    EXPECT_EQ(kv_real(kv_find_global("i"))[0], 6);
    EXPECT_EQ(run("s = 0").rc, 0);
    EXPECT_EQ(run("for (i = 1; i <= 100; i++) s = s + i").rc, 0);
    EXPECT_EQ(kv_real(kv_find_global("s"))[0], 5050);
    EXPECT_EQ(run("3 = x").rc, 3000);
}

// Statements whose code words are written by hand: the filler before the
// double literals does nothing when run, while 139 and the class-definition
// marker 155 are not instructions.
TEST_F(KvRun, FillerAndUnassignedOpcodes)
{
    struct Case {
        int32_t op;
        int rc;
    } cases[] = {{82, 0}, {139, 3997}, {155, 3997}};
    for (const Case &c : cases) {
        // Header words, then: op; push 1; return it.
        const int32_t words[] = {1510, 1510, c.op, 80, 3};
        KavuValue *f = kv_new_function(nullptr, "<istmt1>", nullptr, sizeof words);
        ASSERT_NE(f, nullptr);
        std::memcpy(f->data, words, sizeof words);
        f->rows = static_cast<int64_t>(sizeof words / sizeof words[0]);
        kv_stmt_level = 1;
        kmcl_capture cap;
        kmcl_capture_begin(&cap, 200);
        const int rc = kv_run_statement();
        const std::vector<std::string> shown = kmcl_capture_end(&cap);
        kv_stmt_level = 0;
        EXPECT_EQ(rc, c.rc) << c.op;
        if (c.rc != 0) {
            ASSERT_FALSE(shown.empty()) << c.op;
            EXPECT_NE(shown[0].find("unimplemented opcode"), std::string::npos) << c.op;
        }
        EXPECT_EQ(kv_find_function(nullptr, "<istmt1>", nullptr), nullptr) << "the statement is dropped";
    }
}

// Freed records and blocks stay in the pools while a statement runs and go
// back to the store when Kavu is cleared between statements (kavu clear:
// everything goes, as in the tests of the compiler that start empty).
TEST(KvClear, GivesThePoolsBackBetweenStatements)
{
    ASSERT_TRUE(kv_stack_init());
    ASSERT_EQ(run("t = 0; for (i = 1; i <= 50; i++) t = t + i * 2").rc, 0);
    ASSERT_GT(kv_pool.headers_n + kv_pool.scalars_n, 0);
    kv_stmt_level = 1;
    const int headers = kv_pool.headers_n, scalars = kv_pool.scalars_n;
    kv_clear_all();
    // (the globals freed meanwhile add their records)
    EXPECT_GE(kv_pool.headers_n, headers) << "nothing is given back while a statement runs";
    EXPECT_GE(kv_pool.scalars_n, scalars);
    kv_stmt_level = 0;
    kv_clear_all();
    EXPECT_EQ(kv_pool.headers_n, 0);
    EXPECT_EQ(kv_pool.scalars_n, 0);
}

// The colon operators give the same result whatever the thread count.
TEST_F(KvRun, OperatorsAgreeAcrossThreadCounts)
{
    const int64_t n = 100000;
    KavuValue *x = kv_new_named("x", KV_REAL, 1, n);
    KavuValue *y = kv_new_named("y", KV_REAL, 1, n);
    for (int64_t k = 0; k < n; ++k) {
        kv_real(x)[k] = k % 7 == 0 ? MATH_MISSING : k * 0.5;
        kv_real(y)[k] = k % 11 == 0 ? 0 : 3.0 - k;
    }
    const int32_t procs = par_processors();
    std::vector<std::vector<double>> results;
    for (int p : {1, 8}) {
        par_set_processors(p);
        std::vector<double> all;
        for (const char *stmt : {"z = x :+ y", "z = x :* 2", "z = x :/ y", "z = x :< y", "z = x - y"}) {
            ASSERT_EQ(run(stmt).rc, 0) << stmt;
            KavuValue *z = kv_find_global("z");
            all.insert(all.end(), kv_real(z), kv_real(z) + n);
        }
        results.push_back(all);
    }
    par_set_processors(procs);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0][0], MATH_MISSING);           // . :+ 0
    EXPECT_EQ(results[0][1], 0.5 + 2.0);              // 0.5 + (3 - 1)
    EXPECT_EQ(results[0][3 * n + 1], 0.5 < 2.0 ? 1 : 0);
    EXPECT_EQ(results[0][2 * n + 11], MATH_MISSING);  // division by 0
}

TEST_F(KvRun, ColonOperatorsWithAComplexOperandGiveComplex)
{
    ASSERT_EQ(run("z = (1, 2) :+ 0i").rc, 0);
    EXPECT_EQ(kv_find_global("z")->eltype, KV_COMPLEX);
    EXPECT_EQ(run("z = (1, 2) + 0i").rc, 3200);
    ASSERT_EQ(run("z = (1, 2) :* 1").rc, 0);
    EXPECT_EQ(kv_find_global("z")->eltype, KV_REAL);
}

TEST_F(KvRun, AssigningAGlobalCopiesIt)
{
    ASSERT_EQ(run("x = (1, 2, 3)").rc, 0);
    ASSERT_EQ(run("y = x :+ 2").rc, 0);
    EXPECT_EQ(kv_real(kv_find_global("y"))[2], 5);
    ASSERT_EQ(run("y = x").rc, 0);  // a global is copied, not moved
    EXPECT_NE(kv_find_global("y")->data, kv_find_global("x")->data);
    EXPECT_EQ(kv_real(kv_find_global("x"))[2], 3);
}

long minor_faults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// A statement that replaces a large value, run again and again, writes
// each result into the value's own block: from the second run on it takes
// no fresh pages (a fresh 8 MB block faults in 2,048 pages; huge pages are
// off for the test, so that the count is exact and the same on every
// machine), and each result is the operator's.
TEST_F(KvRun, ReplacingALargeValueTakesNoFreshPages)
{
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    ASSERT_EQ(run("x = runiform(1000, 1000)").rc, 0);
    ASSERT_EQ(run("y = runiform(1000, 1000) :- .5").rc, 0);
    const double *x = kv_real(kv_find_global("x")), *y = kv_real(kv_find_global("y"));
    struct form {
        const char *stmt;
        double (*want)(double, double);
    };
    const form forms[] = {
        {"z = x :+ y", [](double a, double b) { return a + b; }},
        {"z = x :- y", [](double a, double b) { return a - b; }},
        {"z = x :* y", [](double a, double b) { return a * b; }},
        {"z = 2 :/ x", [](double a, double) { return 2 / a; }},
        {"z = y :> 0", [](double, double b) { return b > 0 ? 1.0 : 0.0; }},
        {"z = x + y", [](double a, double b) { return a + b; }},
        {"z = x - y", [](double a, double b) { return a - b; }},
    };
    for (const form &f : forms) {
        SCOPED_TRACE(f.stmt);
        drop_global("z");
        long faults[4];
        for (long &n : faults) {
            const long before = minor_faults();
            ASSERT_EQ(run(f.stmt).rc, 0);
            n = minor_faults() - before;
        }
        for (int k = 1; k < 4; ++k) EXPECT_LT(faults[k], 256) << "run " << k + 1;
        const double *z = kv_real(kv_find_global("z"));
        for (int64_t k : {0, 1, 999, 500500, 999999}) EXPECT_EQ(z[k], f.want(x[k], y[k])) << k;
    }
    // Written into the name, the result is what every reference to it sees;
    // a name that is also an operand gets the right elements.
    ASSERT_EQ(run("p = &z").rc, 0);
    ASSERT_EQ(run("z = x :+ y").rc, 0);
    ASSERT_EQ(run("z = z :* y").rc, 0);
    ASSERT_EQ(run("t = *p").rc, 0);
    const double *t = kv_real(kv_find_global("t"));
    for (int64_t k : {0, 77, 999999}) EXPECT_EQ(t[k], (x[k] + y[k]) * y[k]) << k;
    // A refused operation leaves the name as it was.
    EXPECT_EQ(run("z = x :+ \"a\"").rc, 3253);
    EXPECT_EQ(kv_real(kv_find_global("z"))[77], t[77]);
    // A function's local and its arguments, passed by reference.
    ASSERT_EQ(run("real matrix bigsteps(real matrix a, real matrix b) "
                  "{ real matrix w; w = a :+ b; w = a :* b; w = w :+ a; b = a :- w; return(w) }")
                  .rc,
              0);
    ASSERT_EQ(run("m = y").rc, 0);
    ASSERT_EQ(run("t = bigsteps(x, m)").rc, 0);
    t = kv_real(kv_find_global("t"));
    const double *m = kv_real(kv_find_global("m"));
    for (int64_t k : {0, 77, 999999}) {
        EXPECT_EQ(t[k], x[k] * y[k] + x[k]) << k;
        EXPECT_EQ(m[k], x[k] - t[k]) << k;
    }
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0), 0);
}

}  // namespace

namespace {

// The stack helpers of the operators: the result takes the place of the
// two operands, whichever of them it is.
TEST(KvStack, PopTwoKeepsOrPushesTheResult)
{
    ASSERT_TRUE(kv_stack_init());
    KavuValue **base = kv_vm.top;
    struct Case {
        int which;  // 0 a new value, 1 the second operand, 2 the top
    } cases[] = {{0}, {1}, {2}};
    for (const Case &c : cases) {
        KavuValue *a = kv_new_real(1), *b = kv_new_real(2);
        ASSERT_TRUE(kv_push(a));
        ASSERT_TRUE(kv_push(b));
        KavuValue *result = c.which == 1 ? a : c.which == 2 ? b : kv_new_real(3);
        const double want = *kv_real(result);
        EXPECT_EQ(kv_pop2_keep(result), nullptr);  // both operands were temporaries
        EXPECT_EQ(kv_vm.top, base + 1) << c.which;
        EXPECT_EQ(*kv_vm.top, result);
        EXPECT_EQ(result->refcount, 1);
        EXPECT_EQ(*kv_real(*kv_vm.top), want);
        kv_pop_release();
    }
    // A global operand stays alive and is handed back.
    KavuValue *g = kv_new_named("kept", KV_REAL, 1, 1);
    ASSERT_TRUE(kv_push(g));
    ASSERT_TRUE(kv_push(kv_new_real(5)));
    EXPECT_EQ(kv_pop2_push(kv_new_real(6)), g);
    EXPECT_EQ(g->refcount, 1);
    kv_pop_release();
    kv_release(g);
    EXPECT_EQ(kv_vm.top, base);
}

}  // namespace

namespace {

// Loops and assignments over scalars take the machine's short instruction
// runs; these give what the single instructions give, and values that are
// not real scalars take the general path with its results and errors.
TEST_F(KvRun, ScalarRunsMatchTheGeneralPath)
{
    // Statements run one after another; the last one's code and output
    // are checked.
    struct Case {
        std::vector<const char *> lines;
        int rc;
        const char *shown;
    } cases[] = {
        {{"s = 0", "for (i = 1; i <= 100; i++) s = s + i", "s"}, 0, "  5050\n"},
        {{"s = 0", "for (i = 10; i > 0; i--) s = s - i", "s"}, 0, "  -55\n"},
        {{"i"}, 0, "  0\n"},
        {{"s = 0", "for (i = 1; i < 5; i++) s = s + i", "s"}, 0, "  10\n"},
        {{"s = 0", "for (i = 5; i >= 1; i--) s = s + i", "s"}, 0, "  15\n"},
        {{"s = 0", "a = 3", "for (i = 1; i <= a; i++) s = s + s + 1", "s"}, 0, "  7\n"},
        {{"s = 0", "a = .", "for (i = a; i <= 5; i++) s = s + 1", "s"}, 0, "  0\n"},
        {{"s = 0", "a = .", "i = 0", "i < a"}, 0, "  1\n"},
        {{"s = 1e308", "s = s + s", "s"}, 0, "  .\n"},
        {{"s = .", "a = 1", "s = s - a", "s"}, 0, "  .\n"},
        {{"s = 1", "a = 2", "s = a - s", "s"}, 0, "  1\n"},
        {{"a = 5", "a - 1"}, 0, "  4\n"},
        {{"a = 5", "a + 2.5"}, 0, "  7.5\n"},
        {{"a = 5", "a + 1 + a"}, 0, "  11\n"},
        {{"a = .", "a - 1"}, 0, "  .\n"},
        {{"a = 1e308", "a + 1.7e308"}, 0, "  .\n"},
        {{"a = (1, 2)", "a - 1"}, 3200, "                 <istmt>:  3200  conformability error\n"},
        {{"a = (1, 2)", "a :- 1"}, 0, "       1   2\n    +---------+\n  1 |  0   1  |\n    +---------+\n"},
        {{"s = (1, 2)", "a = 1", "s = s + s", "s"}, 0,
         "       1   2\n    +---------+\n  1 |  2   4  |\n    +---------+\n"},
        {{"s = \"a\"", "a = \"b\"", "s = s + a", "s"}, 0, "  ab\n"},
        {{"s = \"a\"", "s++"}, 3253, "                 <istmt>:  3253  nonreal found where real required\n"},
        {{"s = (1, 2)", "for (i = 1; i <= s; i++) a = i"}, 3200, "                 <istmt>:  3200  conformability error\n"},
        {{"s = (1, 2)", "while (s) a = 1"}, 3204, "                 <istmt>:  3204  matrix found where scalar required\n"},
    };
    for (const Case &c : cases) {
        outcome o{0, ""};
        for (const char *l : c.lines) o = run(l);
        EXPECT_EQ(o.rc, c.rc) << c.lines.back();
        EXPECT_EQ(o.shown, c.shown) << c.lines.back();
    }
}

}  // namespace

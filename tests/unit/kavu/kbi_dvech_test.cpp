// The in-place block built-ins of the diagonal-vech estimator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/expr/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Runs the block built-ins as Kavu statements and checks the global matrices they write into. The
// built-ins hand their result back through an argument, so a test first creates the target global,
// then runs the call, then reads the target with global(). run_ok() is for calls that must
// succeed, while refused calls go straight to kv_test_run() so that their return code can be
// compared. After many refusals the target is read again to show that it kept its earlier
// contents. Globals outlive a statement and are not dropped here, so each test sets its own
// targets before use.
constexpr double M = MATH_MISSING;

// The elements of a global, row by row.
std::vector<double> global(const char *name)
{
    std::vector<double> e;
    KavuValue *g = kv_find_global(name);
    // An absent or non-real global yields an empty vector, so a comparison with expected elements
    // fails instead of reading through a null pointer. Callers that index the result directly need
    // a real, non-empty global.
    if (g && g->eltype == KV_REAL)
        for (int64_t k = 0; k < g->rows * g->cols; ++k) e.push_back(kv_real(g)[k]);
    return e;
}

void run_ok(const std::string &s)
{
    const kv_outcome o = kv_test_run(s);
    // ASSERT_EQ leaves only this helper: the failure is recorded, but the calling test goes on
    // with its next statement.
    ASSERT_EQ(o.rc, 0) << s << "\n" << o.shown;
}

}  // namespace

TEST(KavuDvech, DeterminantAndSquaredNorm)
{
    // 7 is none of the results expected below, so a call that left kvD untouched would be noticed.
    run_ok("kvD = 7");
    // Only the diagonal counts: (2 * 3 * 4)^2 = 576, and the 9s above it have no effect.
    run_ok("_dvech_d2p((2, 9, 9 \\ 0, 3, 9 \\ 0, 0, 4), kvD)");
    EXPECT_EQ(global("kvD"), std::vector<double>{576});
    // A 0 x 0 matrix gives the empty product, 1.
    run_ok("_dvech_d2p(J(0, 0, .), kvD)");
    EXPECT_EQ(global("kvD"), std::vector<double>{1});
    // A missing diagonal element makes the result missing. The check below is >= M, so it does not
    // depend on which missing value comes back.
    run_ok("_dvech_d2p((., 0 \\ 0, 2), kvD)");
    EXPECT_GE(global("kvD")[0], M);
    // q = sum over rows of (L x)^2 from the lower triangle: L = (1, 0 \ 2, 3)
    // with junk above the diagonal, x = (4, 5): 4^2 + (8 + 15)^2 = 545.
    run_ok("kvQ = -1");
    run_ok("_dvech_ipsqf((1, 99 \\ 2, 3), (0, 0 \\ 4, 5), 2, kvQ)");
    EXPECT_EQ(global("kvQ"), std::vector<double>{545});
    // The refused calls name row 3 of a two-row matrix, name row 0, and pass a 2 x 3 first matrix
    // that is not square.
    for (const char *bad : {"_dvech_ipsqf((1, 0 \\ 2, 3), (0, 0 \\ 4, 5), 3, kvQ)",
                            "_dvech_ipsqf((1, 0 \\ 2, 3), (0, 0 \\ 4, 5), 0, kvQ)",
                            "_dvech_ipsqf((1, 0, 0 \\ 2, 3, 0), (0, 0 \\ 4, 5), 1, kvQ)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3200) << bad;
        EXPECT_EQ(global("kvQ"), std::vector<double>{545}) << bad;
    }
}

TEST(KavuDvech, SumsFillsAndOuterProducts)
{
    run_ok("kvA = (1, 2 \\ 3, 4)");
    // kvA is both an input and the target, so each element must be read before it is overwritten:
    // 1 + 10 + 100 = 111.
    run_ok("_dvech_ipadd3(kvA, (10, 20 \\ 30, 40), (100, 200 \\ 300, 400), kvA)");
    EXPECT_EQ(global("kvA"), (std::vector<double>{111, 222, 333, 444}));
    EXPECT_EQ(kv_test_run("_dvech_ipadd3(kvA, (1, 2), kvA, kvA)").rc, 3200);
    EXPECT_EQ(global("kvA"), (std::vector<double>{111, 222, 333, 444}));
    run_ok("_dvech_ipput(kvA, -2.5)");
    EXPECT_EQ(global("kvA"), (std::vector<double>{-2.5, -2.5, -2.5, -2.5}));

    run_ok("kvD = J(3, 6, 7)");
    // Row 2 of X is (4, 5, 6). Its 3 x 3 outer product goes into columns 4 to 6 of kvD, the second
    // block of three, and columns 1 to 3 keep their 7s. The first row written is 4 * (4, 5, 6) =
    // 16, 20, 24.
    run_ok("_dvech_vop((1, 2, 3 \\ 4, 5, 6), 2, kvD)");
    EXPECT_EQ(global("kvD"), (std::vector<double>{7, 7, 7, 16, 20, 24, 7, 7, 7, 20, 25, 30, 7, 7, 7, 24, 30, 36}));
    // A row outside X is refused and writes nothing.
    for (const char *bad : {"_dvech_vop((1, 2, 3 \\ 4, 5, 6), 3, kvD)", "_dvech_vop((1, 2, 3 \\ 4, 5, 6), 0, kvD)",
                            "_dvech_vop((1, 2, 3 \\ 4, 5, 6), -4, kvD)", "_dvech_vop((1, 2, 3 \\ 4, 5, 6), ., kvD)",
                            "_dvech_vop((1, 2, 3 \\ 4, 5, 6), 1, J(3, 5, 0))"}) {
        // The last call has a valid row but a target of 5 columns, where two blocks of three need
        // 6.
        EXPECT_EQ(kv_test_run(bad).rc, 3200) << bad;
        EXPECT_EQ(global("kvD")[0], 7) << bad;
    }

    run_ok("kvS = J(3, 3, -1)");
    // The two slices of length 2 start at columns 2 and 4 of row 1, (1, 2) and (2, 3), and the 2 x
    // 2 result has its upper left corner at (2, 2) of kvS. Row 1 and column 1 stay at -1.
    run_ok("_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 2, kvS, 2, 2)");
    EXPECT_EQ(global("kvS"), (std::vector<double>{-1, -1, -1, -1, 4, 7, -1, 7, 12}));
    // Length 0 is accepted and writes nothing.
    run_ok("_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 0, kvS, 1, 1)");
    EXPECT_EQ(global("kvS")[0], -1);
    // Each call moves one index out of range: the row, the first start, the second start (5 with
    // length 2 would need column 6), then the target's row and column.
    for (const char *bad : {"_dvech_svop((9, 1, 2, 2, 3), 2, 2, 4, 2, kvS, 2, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 0, 4, 2, kvS, 2, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 2, 5, 2, kvS, 2, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 2, kvS, 3, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 2, kvS, 2, 3)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3301) << bad;
        EXPECT_EQ(global("kvS")[4], 4) << bad;
    }
}

TEST(KavuDvech, HadamardBlocks)
{
    run_ok("kvC = J(3, 3, 1)");
    // A[1..2, 2..3] :* B at (2, 1) into C at (2, 2).
    run_ok("_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 3, (0, 0 \\ 1, 2 \\ 3, 4), 2, 1, kvC, 2, 2)");
    EXPECT_EQ(global("kvC"), (std::vector<double>{1, 1, 1, 1, 3, 7, 1, 16, 25}));
    run_ok("_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 2, 2, 1, 3, (0, 0), 1, 1, kvC, 1, 1)");  // r2 < r1
    run_ok("_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 3, 2, 2, (0, 0 \\ 0, 0), 1, 1, kvC, 1, 1)");  // c2 < c1
    EXPECT_EQ(global("kvC")[0], 1);
    // In turn: B has no row 3 for a block starting at its row 2, c2 is past the last column of A,
    // r1 is 0, and a two-row block at row 3 runs off kvC.
    for (const char *bad : {"_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 3, (0, 0 \\ 1, 2), 2, 1, kvC, 2, 2)",
                            "_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 4, J(3, 3, 0), 1, 1, kvC, 1, 1)",
                            "_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 0, 2, 2, 3, J(3, 3, 0), 1, 1, kvC, 1, 1)",
                            "_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 3, J(3, 3, 0), 1, 1, kvC, 3, 1)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3200) << bad;
        EXPECT_EQ(global("kvC")[4], 3) << bad;
    }
    // Type checks: A, B, C, then the scalars from the last to the first.
    EXPECT_EQ(kv_test_run("_dvech_iphp(\"a\", \"b\", 1, 1, 1, (1), 1, 1, kvC, 1, 1)").rc, 3253);
    // Two scalars are wrong here. The last one, (1, 2), is reported as 3204; once it is valid, the
    // next call reports the string with 3253.
    EXPECT_EQ(kv_test_run("_dvech_iphp((1), \"b\", 1, 1, 1, (1), 1, 1, kvC, 1, (1, 2))").rc, 3204);
    EXPECT_EQ(kv_test_run("_dvech_iphp((1), \"b\", 1, 1, 1, (1), 1, 1, kvC, 1, 1)").rc, 3253);

    // Square blocks: non-symmetric, every element updated once.
    run_ok("kvK = J(3, 3, 0)");
    run_ok("_dvech_iphpk((1, 2, 3 \\ 4, 5, 6 \\ 7, 8, 9), 2, 2, (1, 2 \\ 3, 4), 1, 1, 2, kvK, 1, 2)");
    EXPECT_EQ(global("kvK"), (std::vector<double>{0, 5, 12, 0, 24, 36, 0, 0, 0}));
    // A block that does not fit gives 3301 here, where _dvech_iphp gives 3200.
    for (const char *bad : {"_dvech_iphpk((1, 2 \\ 3, 4), 2, 1, (1, 2 \\ 3, 4), 1, 1, 2, kvK, 1, 1)",
                            "_dvech_iphpk((1, 2 \\ 3, 4), 1, 1, (1, 2 \\ 3, 4), 1, 0, 2, kvK, 1, 1)",
                            "_dvech_iphpk((1, 2 \\ 3, 4), 1, 1, (1, 2 \\ 3, 4), 1, 1, 2, kvK, 1, 3)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3301) << bad;
        EXPECT_EQ(global("kvK")[1], 5) << bad;
    }
}

TEST(KavuDvech, ProductsAndKronecker)
{
    run_ok("kvP = J(2, 2, 0)");
    run_ok("_dvech_ipmult((1, 2 \\ 3, 4), (5, 6 \\ 7, 8), kvP)");
    EXPECT_EQ(global("kvP"), (std::vector<double>{19, 22, 43, 50}));
    // C the same matrix as A or B: the product of the inputs as they were.
    run_ok("kvP = (1, 2 \\ 3, 4)");
    run_ok("_dvech_ipmult(kvP, kvP, kvP)");
    EXPECT_EQ(global("kvP"), (std::vector<double>{7, 10, 15, 22}));
    run_ok("kvP = (1, 2 \\ 3, 4)");
    run_ok("_dvech_ipmult((0, 1 \\ 1, 0), kvP, kvP)");
    EXPECT_EQ(global("kvP"), (std::vector<double>{3, 4, 1, 2}));
    EXPECT_EQ(kv_test_run("_dvech_ipmult((1, 2), (1, 2), kvP)").rc, 3200);
    // The inner sizes agree, but the 1 x 1 product does not fit the 2 x 2 target.
    EXPECT_EQ(kv_test_run("_dvech_ipmult((1, 2), (1 \\ 2), kvP)").rc, 3200);

    run_ok("kvK = J(4, 4, 9)");
    // A 0 in the first matrix gives 0 even against a missing element, while a missing element
    // there makes its whole block missing. 1 * 1e308 also comes out as M. The 9s that fill kvK
    // beforehand show that every element is written.
    run_ok("_dvech_ipkron((1, 0 \\ ., 2), (3, . \\ 5, 1e308), kvK)");
    const std::vector<double> want = {3, M, 0, 0, 5, M, 0, 0, M, M, 6, M, M, M, 10, M};
    EXPECT_EQ(global("kvK"), want);
    // An extended missing value of A becomes the system missing value.
    run_ok("kvE = J(1, 2, 0)");
    run_ok("_dvech_ipkron((1, .a), (2), kvE)");
    EXPECT_EQ(global("kvE"), (std::vector<double>{2, M}));
    EXPECT_EQ(kv_test_run("_dvech_ipkron((1, 0), (3, 4), kvK)").rc, 3200);
}

TEST(KavuDvech, ArgumentCountsAndTypes)
{
    // A wrong number of arguments gives 3001, a matrix that is not square 3205, a non-scalar 3204
    // and a non-real argument 3253. The last two calls differ only in D, which shows which of two
    // errors is reported first.
    const struct {
        const char *call;
        int rc;
    } cases[] = {
        {"_dvech_d2p((1, 2))", 3001},
        {"_dvech_ipsqf(1, 1, 1)", 3001},
        {"_dvech_ipadd3(1, 1, 1)", 3001},
        {"_dvech_vop(1, 1)", 3001},
        {"_dvech_ipput(1)", 3001},
        {"_dvech_svop(1, 1, 1, 1, 1, 1, 1)", 3001},
        {"_dvech_iphp(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)", 3001},
        {"_dvech_iphpk(1, 1, 1, 1, 1, 1, 1, 1, 1)", 3001},
        {"_dvech_ipmult(1, 1)", 3001},
        {"_dvech_ipkron(1, 1, 1, 1)", 3001},
        {"_dvech_d2p((1, 2), 1)", 3205},
        {"_dvech_d2p(1, (1, 2))", 3204},
        {"_dvech_d2p(1i, 1)", 3253},
        {"_dvech_ipput(\"a\", 1)", 3253},
        {"_dvech_vop((1, 2), \"a\", (1, 2 \\ 3, 4))", 3253},
        {"_dvech_vop((1, 2), (1, 2), \"a\")", 3253},   // D is checked before i
        {"_dvech_vop((1, 2), (1, 2), (1, 2 \\ 3, 4))", 3204},
    };
    for (const auto &c : cases) EXPECT_EQ(kv_test_run(c.call).rc, c.rc) << c.call;
}

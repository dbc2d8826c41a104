// The in-place block built-ins of the diagonal-vech estimator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_values.h"

namespace {

// Calls the _dvech_ block built-ins through interpreter statements and compares the global each
// one writes with small worked numbers or, in the last test, with stored reference values. A check
// sets a global, passes it as the output argument, then reads it back as a flat vector in row
// order. Refused calls are judged by return code, often followed by another look at the global to
// see that the previous result survived, so statement order inside a test matters. Blocks are
// given by the one-based row and column of their top-left element, and the square blocks that act
// as vectors are read column by column.
constexpr double M = MATH_MISSING;

// The elements of a global, row by row.
struct DvCase {
    // Serves as the trace label, so a mismatch in the shared loop can be tied to its case.
    const char *name;
    // Statements run in order. They have to include the built-in call itself, because the loop
    // that uses this struct runs nothing else before it reads the global.
    std::vector<std::string> setup;
    const char *global;
    std::vector<double> values;
};

#include "tests/unit/kavu/builtins/geo/kbi_dvech_deriv_ref.inc"

}  // namespace

TEST(KavuDvech, DeterminantAndSquaredNorm)
{
    kv_test_run_ok("dvD = 7");
    // Only the diagonal counts: (2 * 3 * 4)^2 = 576, and the 9s above it have no effect. The old
    // value 7 is replaced, not multiplied or added to.
    kv_test_run_ok("_dvech_d2p((2, 9, 9 \\ 0, 3, 9 \\ 0, 0, 4), dvD)");
    EXPECT_EQ(kv_test_global("dvD"), std::vector<double>{576});
    // An empty matrix has an empty product, so the result is 1 rather than 0 or an error.
    kv_test_run_ok("_dvech_d2p(J(0, 0, .), dvD)");
    EXPECT_EQ(kv_test_global("dvD"), std::vector<double>{1});
    // One missing diagonal element makes the whole result missing. The check is >= M because
    // missing codes start at M and go upward.
    kv_test_run_ok("_dvech_d2p((., 0 \\ 0, 2), dvD)");
    EXPECT_GE(kv_test_global("dvD")[0], M);
    // q = sum over rows of (L x)^2 from the lower triangle: L = (1, 0 \ 2, 3)
    // with junk above the diagonal, x = (4, 5): 4^2 + (8 + 15)^2 = 545.
    kv_test_run_ok("dvQ = -1");
    kv_test_run_ok("_dvech_ipsqf((1, 99 \\ 2, 3), (0, 0 \\ 4, 5), 2, dvQ)");
    EXPECT_EQ(kv_test_global("dvQ"), std::vector<double>{545});
    // The third argument is the row of x, here 1 or 2, so 3 and 0 are refused; the last call fails
    // because L is not square. The accumulator must still hold 545 after each refusal.
    for (const char *bad : {"_dvech_ipsqf((1, 0 \\ 2, 3), (0, 0 \\ 4, 5), 3, dvQ)",
                            "_dvech_ipsqf((1, 0 \\ 2, 3), (0, 0 \\ 4, 5), 0, dvQ)",
                            "_dvech_ipsqf((1, 0, 0 \\ 2, 3, 0), (0, 0 \\ 4, 5), 1, dvQ)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3200) << bad;
        EXPECT_EQ(kv_test_global("dvQ"), std::vector<double>{545}) << bad;
    }
}

TEST(KavuDvech, SumsFillsAndOuterProducts)
{
    kv_test_run_ok("dvA = (1, 2 \\ 3, 4)");
    // dvA is both an input and the output: 1 + 10 + 100 = 111 shows that each element is read
    // before it is overwritten.
    kv_test_run_ok("_dvech_ipadd3(dvA, (10, 20 \\ 30, 40), (100, 200 \\ 300, 400), dvA)");
    EXPECT_EQ(kv_test_global("dvA"), (std::vector<double>{111, 222, 333, 444}));
    EXPECT_EQ(kv_test_run("_dvech_ipadd3(dvA, (1, 2), dvA, dvA)").rc, 3200);
    EXPECT_EQ(kv_test_global("dvA"), (std::vector<double>{111, 222, 333, 444}));
    kv_test_run_ok("_dvech_ipput(dvA, -2.5)");
    EXPECT_EQ(kv_test_global("dvA"), (std::vector<double>{-2.5, -2.5, -2.5, -2.5}));

    kv_test_run_ok("dvD = J(3, 6, 7)");
    // Row i of a k-column X fills the i-th k x k block of D, which starts at column (i - 1) * k +
    // 1. With i = 2 and k = 3 that is column 4, so (4, 5, 6)'(4, 5, 6) lands in columns 4 to 6 and
    // columns 1 to 3 keep their 7s.
    kv_test_run_ok("_dvech_vop((1, 2, 3 \\ 4, 5, 6), 2, dvD)");
    EXPECT_EQ(kv_test_global("dvD"), (std::vector<double>{7, 7, 7, 16, 20, 24, 7, 7, 7, 20, 25, 30, 7, 7, 7, 24, 30, 36}));
    // A row outside X is refused and writes nothing.
    for (const char *bad : {"_dvech_vop((1, 2, 3 \\ 4, 5, 6), 3, dvD)", "_dvech_vop((1, 2, 3 \\ 4, 5, 6), 0, dvD)",
                            "_dvech_vop((1, 2, 3 \\ 4, 5, 6), -4, dvD)", "_dvech_vop((1, 2, 3 \\ 4, 5, 6), ., dvD)",
                            "_dvech_vop((1, 2, 3 \\ 4, 5, 6), 1, J(3, 5, 0))"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3200) << bad;
        EXPECT_EQ(kv_test_global("dvD")[0], 7) << bad;
    }

    kv_test_run_ok("dvS = J(3, 3, -1)");
    kv_test_run_ok("_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 2, dvS, 2, 2)");
    EXPECT_EQ(kv_test_global("dvS"), (std::vector<double>{-1, -1, -1, -1, 4, 7, -1, 7, 12}));
    // A size of 0 is accepted and does nothing, so the target element at (1, 1) stays -1.
    kv_test_run_ok("_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 0, dvS, 1, 1)");
    EXPECT_EQ(kv_test_global("dvS")[0], -1);
    // One bad position per call: a second row in a one-row source, column 0, a source range
    // running past column 5, then a 2 x 2 target that would need row 4 or column 4 of a 3 x 3
    // matrix. Such range errors return 3301 here, not 3200.
    for (const char *bad : {"_dvech_svop((9, 1, 2, 2, 3), 2, 2, 4, 2, dvS, 2, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 0, 4, 2, dvS, 2, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 2, 5, 2, dvS, 2, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 2, dvS, 3, 2)",
                            "_dvech_svop((9, 1, 2, 2, 3), 1, 2, 4, 2, dvS, 2, 3)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3301) << bad;
        EXPECT_EQ(kv_test_global("dvS")[4], 4) << bad;
    }
}

TEST(KavuDvech, HadamardBlocks)
{
    kv_test_run_ok("dvC = J(3, 3, 1)");
    // A[1..2, 2..3] :* B at (2, 1) into C at (2, 2).
    kv_test_run_ok("_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 3, (0, 0 \\ 1, 2 \\ 3, 4), 2, 1, dvC, 2, 2)");
    EXPECT_EQ(kv_test_global("dvC"), (std::vector<double>{1, 1, 1, 1, 3, 7, 1, 16, 25}));
    // A range that ends before it starts counts as empty: the call succeeds instead of being
    // refused as out of range.
    kv_test_run_ok("_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 2, 2, 1, 3, (0, 0), 1, 1, dvC, 1, 1)");  // r2 < r1
    kv_test_run_ok("_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 3, 2, 2, (0, 0 \\ 0, 0), 1, 1, dvC, 1, 1)");  // c2 < c1
    EXPECT_EQ(kv_test_global("dvC")[0], 1);
    // B has no third row, A has no fourth column, row 0 does not exist, and a two-row block at row
    // 3 of C would need a fourth row. This built-in reports a block that does not fit as 3200,
    // while the square-block variant below uses 3301.
    for (const char *bad : {"_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 3, (0, 0 \\ 1, 2), 2, 1, dvC, 2, 2)",
                            "_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 4, J(3, 3, 0), 1, 1, dvC, 1, 1)",
                            "_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 0, 2, 2, 3, J(3, 3, 0), 1, 1, dvC, 1, 1)",
                            "_dvech_iphp((1, 2, 3 \\ 4, 5, 6), 1, 2, 2, 3, J(3, 3, 0), 1, 1, dvC, 3, 1)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3200) << bad;
        EXPECT_EQ(kv_test_global("dvC")[4], 3) << bad;
    }
    // Type checks: A, B, C, then the scalars from the last to the first.
    EXPECT_EQ(kv_test_run("_dvech_iphp(\"a\", \"b\", 1, 1, 1, (1), 1, 1, dvC, 1, 1)").rc, 3253);
    // Two arguments are bad here. The code is 3204 for the vector in last place, not 3253 for the
    // string near the front, which pins the backward order of the scalar checks.
    EXPECT_EQ(kv_test_run("_dvech_iphp((1), \"b\", 1, 1, 1, (1), 1, 1, dvC, 1, (1, 2))").rc, 3204);
    EXPECT_EQ(kv_test_run("_dvech_iphp((1), \"b\", 1, 1, 1, (1), 1, 1, dvC, 1, 1)").rc, 3253);

    // Square blocks: non-symmetric, every element updated once.
    kv_test_run_ok("dvK = J(3, 3, 0)");
    kv_test_run_ok("_dvech_iphpk((1, 2, 3 \\ 4, 5, 6 \\ 7, 8, 9), 2, 2, (1, 2 \\ 3, 4), 1, 1, 2, dvK, 1, 2)");
    EXPECT_EQ(kv_test_global("dvK"), (std::vector<double>{0, 5, 12, 0, 24, 36, 0, 0, 0}));
    for (const char *bad : {"_dvech_iphpk((1, 2 \\ 3, 4), 2, 1, (1, 2 \\ 3, 4), 1, 1, 2, dvK, 1, 1)",
                            "_dvech_iphpk((1, 2 \\ 3, 4), 1, 1, (1, 2 \\ 3, 4), 1, 0, 2, dvK, 1, 1)",
                            "_dvech_iphpk((1, 2 \\ 3, 4), 1, 1, (1, 2 \\ 3, 4), 1, 1, 2, dvK, 1, 3)"}) {
        EXPECT_EQ(kv_test_run(bad).rc, 3301) << bad;
        EXPECT_EQ(kv_test_global("dvK")[1], 5) << bad;
    }
}

TEST(KavuDvech, ProductsAndKronecker)
{
    kv_test_run_ok("dvP = J(2, 2, 0)");
    kv_test_run_ok("_dvech_ipmult((1, 2 \\ 3, 4), (5, 6 \\ 7, 8), dvP)");
    EXPECT_EQ(kv_test_global("dvP"), (std::vector<double>{19, 22, 43, 50}));
    // C the same matrix as A or B: the product of the inputs as they were.
    kv_test_run_ok("dvP = (1, 2 \\ 3, 4)");
    kv_test_run_ok("_dvech_ipmult(dvP, dvP, dvP)");
    EXPECT_EQ(kv_test_global("dvP"), (std::vector<double>{7, 10, 15, 22}));
    kv_test_run_ok("dvP = (1, 2 \\ 3, 4)");
    kv_test_run_ok("_dvech_ipmult((0, 1 \\ 1, 0), dvP, dvP)");
    EXPECT_EQ(kv_test_global("dvP"), (std::vector<double>{3, 4, 1, 2}));
    // The first call fails on the inner dimensions. In the second they agree, but the product is 1
    // x 1 and dvP is 2 x 2: the output must already have the right size and is not resized.
    EXPECT_EQ(kv_test_run("_dvech_ipmult((1, 2), (1, 2), dvP)").rc, 3200);
    EXPECT_EQ(kv_test_run("_dvech_ipmult((1, 2), (1 \\ 2), dvP)").rc, 3200);

    kv_test_run_ok("dvK = J(4, 4, 9)");
    // Where A's element is 0 the block is 0 even against B's missing value, so the top-right block
    // is all zeros. A missing element in A fills its whole block with M, and 1 * 1e308 also comes
    // out as M.
    kv_test_run_ok("_dvech_ipkron((1, 0 \\ ., 2), (3, . \\ 5, 1e308), dvK)");
    const std::vector<double> want = {3, M, 0, 0, 5, M, 0, 0, M, M, 6, M, M, M, 10, M};
    EXPECT_EQ(kv_test_global("dvK"), want);
    // An extended missing value of A becomes the system missing value.
    kv_test_run_ok("dvE = J(1, 2, 0)");
    kv_test_run_ok("_dvech_ipkron((1, .a), (2), dvE)");
    EXPECT_EQ(kv_test_global("dvE"), (std::vector<double>{2, M}));
    EXPECT_EQ(kv_test_run("_dvech_ipkron((1, 0), (3, 4), dvK)").rc, 3200);
}

TEST(KavuDvech, ArgumentCountsAndTypes)
{
    // The calls of the first group have a wrong number of arguments and return 3001. In the rest,
    // 3205 marks a matrix that is not square, 3204 a non-scalar where a scalar is needed, and 3253
    // a complex or string value where a real one is needed.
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

TEST(KavuDvechProducts, InnerProductsAndQuadraticForms)
{
    kv_test_run_ok("dvS = -1");
    // The shapes differ, 2 x 3 against 3 x 2, but the element counts agree, and elements are
    // paired in row order. B's only 1 is its second element and meets A's 2; pairing by columns
    // would give 5.
    kv_test_run_ok("_dvech_vcprod((1, 2, 3 \\ 4, 5, 6), (0, 1 \\ 0, 0 \\ 0, 0), dvS)");
    EXPECT_EQ(kv_test_global("dvS"), std::vector<double>{2});
    EXPECT_EQ(kv_test_run("_dvech_vcprod((1, 2, 3), (1, 2), dvS)").rc, 3200);
    EXPECT_EQ(kv_test_global("dvS"), std::vector<double>{2});

    kv_test_run_ok("dvC = J(2, 1, 0)");
    // B is unrolled by columns to (1, 100, 10, 1000), so the first row gives 1 + 200 + 30 + 4000 =
    // 4231. Taking B by rows would swap the middle two weights.
    kv_test_run_ok("_dvech_avecb((1, 2, 3, 4 \\ 5, 6, 7, 8), (1, 10 \\ 100, 1000), dvC)");
    EXPECT_EQ(kv_test_global("dvC"), (std::vector<double>{4231, 8675}));
    EXPECT_EQ(kv_test_run("_dvech_avecb((1, 2, 3 \\ 5, 6, 7), (1, 10 \\ 100, 1000), dvC)").rc, 3200);

    // Q with a single 1 at (1, 2): x_1 y_2, the top-left element of the X
    // block with the bottom-left element of the Y block (vec order).
    kv_test_run_ok("dvQ = J(4, 4, 0)");
    kv_test_run_ok("dvQ[1, 2] = 1");
    kv_test_run_ok("dvO = .");
    kv_test_run_ok("_dvech_vqprod((0, 0, 0 \\ 0, 3, 5 \\ 0, 7, 11), 2, 2, dvQ, (2, 13 \\ 17, 19), 1, 1, 2, dvO)");
    EXPECT_EQ(kv_test_global("dvO"), std::vector<double>{3 * 17});
    // A zero x_p keeps an infinite partner out of the result.
    kv_test_run_ok("dvQ = J(4, 4, 1)");
    kv_test_run_ok("dvQ[2, 1] = .");
    // X's vec is (1, 0, 2, 4), so the row of Q holding the missing value has weight 0 and is left
    // out. The remaining weights sum to 7 and each row of ones times y gives 4, hence 28.
    kv_test_run_ok("_dvech_vqprod((1, 2 \\ 0, 4), 1, 1, dvQ, (1, 1 \\ 1, 1), 1, 1, 2, dvO)");
    EXPECT_EQ(kv_test_global("dvO"), std::vector<double>{7 * 4});
    EXPECT_EQ(kv_test_run("_dvech_vqprod((1, 2 \\ 0, 4), 1, 2, dvQ, (1, 1 \\ 1, 1), 1, 1, 2, dvO)").rc, 3301);
    EXPECT_EQ(kv_test_run("_dvech_vqprod((1, 2 \\ 0, 4), 1, 1, J(3, 4, 0), (1, 1 \\ 1, 1), 1, 1, 2, dvO)").rc, 3200);
    // Rows: u = (2, 3), v = (5, 7), Q's top-left block (1, 2 \ 3, 4):
    // u'Qv = 2 (5 + 14) + 3 (15 + 28) = 167.
    kv_test_run_ok("_dvech_qprod((9, 2, 3), 1, 2, (1, 2, 9 \\ 3, 4, 9 \\ 9, 9, 9), (5, 7), 1, 1, 2, dvO)");
    EXPECT_EQ(kv_test_global("dvO"), std::vector<double>{167});
    // Q may be larger than the 2 x 2 part in use, as in the call above, but not smaller. A row
    // outside the vector argument gives 3301, a Q that is too small 3200.
    EXPECT_EQ(kv_test_run("_dvech_qprod((9, 2, 3), 2, 2, (1, 2 \\ 3, 4), (5, 7), 1, 1, 2, dvO)").rc, 3301);
    EXPECT_EQ(kv_test_run("_dvech_qprod((9, 2, 3), 1, 2, (1 \\ 3), (5, 7), 1, 1, 2, dvO)").rc, 3200);
}

TEST(KavuDvechProducts, RowUpdates)
{
    // a = vec(1, 2 \ 3, 4) = (1, 3, 2, 4); B = I(4); w = vec(1, 0 \ 0, 2) =
    // (1, 0, 0, 2): D[1, q] +- a_q w_q.
    kv_test_run_ok("dvD = J(2, 4, 10)");
    // The two scalars before dvD are the row to update and the sign flag. The products a_q w_q are
    // (1, 0, 0, 8), so row 1 goes from 10s to (11, 10, 10, 18) and row 2 is left for the next
    // call.
    kv_test_run_ok("_dvech_vabdvc((1, 2 \\ 3, 4), 1, 1, I(4), (1, 0 \\ 0, 2), 1, 1, 2, 1, 1, dvD)");
    EXPECT_EQ(kv_test_global("dvD"), (std::vector<double>{11, 10, 10, 18, 10, 10, 10, 10}));
    kv_test_run_ok("_dvech_vabdvc((1, 2 \\ 3, 4), 1, 1, I(4), (1, 0 \\ 0, 2), 1, 1, 2, 2, 0.5, dvD)");  // flag 0.5 subtracts
    EXPECT_EQ(kv_test_global("dvD"), (std::vector<double>{11, 10, 10, 18, 9, 10, 10, 2}));
    EXPECT_EQ(kv_test_run("_dvech_vabdvc((1, 2 \\ 3, 4), 1, 1, I(4), (1, 0 \\ 0, 2), 1, 1, 2, 3, 1, dvD)").rc, 3301);
    EXPECT_EQ(kv_test_run("_dvech_vabdvc((1, 2 \\ 3, 4), 1, 1, I(3), (1, 0 \\ 0, 2), 1, 1, 2, 1, 1, dvD)").rc, 3200);
    EXPECT_EQ(kv_test_global("dvD")[0], 11);

    // x'B: (1, 2) (1, 2 \ 3, 4) = (7, 10).
    kv_test_run_ok("dvR = J(2, 3, 1)");
    // Row 2 of dvR is increased by (7, 10). Its third column lies beyond the two columns of the
    // block and keeps its 1.
    kv_test_run_ok("_dvech_vbx((1, 2), (1, 2 \\ 3, 4), 1, 1, 2, 2, dvR)");
    EXPECT_EQ(kv_test_global("dvR"), (std::vector<double>{1, 1, 1, 8, 11, 1}));
    EXPECT_EQ(kv_test_run("_dvech_vbx((1, 2, 3), (1, 2 \\ 3, 4), 1, 1, 2, 2, dvR)").rc, 3301);
    EXPECT_EQ(kv_test_run("_dvech_vbx((1, 2 \\ 3, 4), (1, 2 \\ 3, 4), 1, 1, 2, 2, dvR)").rc, 3201);

    // b = vec(1, 2 \ 3, 4) = (1, 3, 2, 4) times V's row 2.
    kv_test_run_ok("dvE = J(1, 4, 100)");
    // The leading 0 makes this call subtract. The products are (1 * 1, 3 * 2, 2 * 3, 4 * 4) = (1,
    // 6, 6, 16), taken from 100 each.
    kv_test_run_ok("_dvech_vidvbx(0, (0, 0, 0, 0 \\ 1, 2, 3, 4), 2, (1, 2 \\ 3, 4), 1, 1, 2, dvE, 1)");
    EXPECT_EQ(kv_test_global("dvE"), (std::vector<double>{99, 94, 94, 84}));
    // drow is checked before D.
    EXPECT_EQ(kv_test_run("_dvech_vidvbx(0, (1, 2, 3, 4), 1, (1, 2 \\ 3, 4), 1, 1, 2, \"a\", (1, 2))").rc, 3204);
    EXPECT_EQ(kv_test_run("_dvech_vidvbx(0, (1, 2, 3, 4), 2, (1, 2 \\ 3, 4), 1, 1, 2, dvE, 1)").rc, 3301);
}

TEST(KavuDvechProducts, BlockUpdates)
{
    // n = 1: every block is 1 x 1.
    kv_test_run_ok("dvD = (5)");
    // The single x element is 3 and the S element at (2, 2) is 2, so D becomes 5 + 3 * 2 = 11. The
    // 9s around it would show a wrong offset.
    kv_test_run_ok("_dvech_vaxbx((0, 3), 1, 2, (9, 9 \\ 9, 2), 2, 2, 1, dvD)");
    EXPECT_EQ(kv_test_global("dvD"), std::vector<double>{11});
    kv_test_run_ok("dvD = J(4, 4, 1)");
    kv_test_run_ok("_dvech_vaxbx((1, 0 \\ 2, 3), 1, 1, J(4, 4, 2), 1, 1, 2, dvD)");
    // x = vec = (1, 2, 0, 3): rows scaled by 2 x_p, row 3 untouched.
    EXPECT_EQ(kv_test_global("dvD"), (std::vector<double>{3, 3, 3, 3, 5, 5, 5, 5, 1, 1, 1, 1, 7, 7, 7, 7}));
    EXPECT_EQ(kv_test_run("_dvech_vaxbx((1, 0 \\ 2, 3), 1, 1, J(4, 4, 2), 1, 1, 2, J(3, 4, 0))").rc, 3200);
    EXPECT_EQ(kv_test_run("_dvech_vaxbx((1, 0 \\ 2, 3), 1, 1, J(4, 4, 2), 1, 2, 2, dvD)").rc, 3301);

    // The 4 x 4 block at (2, 2) of a 5 x 5 D := S + diag(x); outside it D stays.
    kv_test_run_ok("dvB = J(5, 5, -1)");
    // This one assigns instead of accumulating: the off-diagonal element at (2, 3) becomes 2, not
    // -1 + 2. The flat index used below is (row - 1) * 5 + (column - 1).
    kv_test_run_ok("_dvech_advbxcx((1, 2, 3, 4 \\ 5, 6, 7, 8 \\ 9, 10, 11, 12 \\ 13, 14, 15, 16), (1, 2 \\ 3, 4), 1, 1, 2, dvB, 2, 2)");
    const std::vector<double> b = kv_test_global("dvB");
    EXPECT_EQ(b[0], -1);
    EXPECT_EQ(b[1 * 5 + 1], 1 + 1);    // x_1 = 1
    EXPECT_EQ(b[2 * 5 + 2], 6 + 3);    // x_2 = 3 (vec order)
    EXPECT_EQ(b[1 * 5 + 2], 2);
    EXPECT_EQ(b[2 * 5 + 1], 5);
    EXPECT_EQ(b[4 * 5 + 4], 16 + 4);
    EXPECT_EQ(b[4 * 5 + 0], -1);

    // -= 1/2 x_p S[p, q] y_q with S = J(4, 4, 2), x = vec(1, 0 \ 0, 1) =
    // (1, 0, 0, 1), y = (1, 1, 1, 1): rows 1 and 4 lose 1.
    kv_test_run_ok("dvV = J(4, 4, 0)");
    kv_test_run_ok("_dvech_vaxbvcx((1, 0 \\ 0, 1), 1, 1, J(4, 4, 2), J(2, 2, 1), 1, 1, 2, dvV, 1, 1)");
    EXPECT_EQ(kv_test_global("dvV"), (std::vector<double>{-1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1}));
    // With z and T: also - z_p T[p, q] / 2.
    kv_test_run_ok("dvV = J(4, 4, 0)");
    // Row 2 has x_2 = 0 but z_2 = 2, so it loses only the second term, 2 * 3 / 2 = 3. Rows 1 and 4
    // have z = 0 and lose 1 as before.
    kv_test_run_ok("_dvech_vaxbvcxp((1, 0 \\ 0, 1), 1, 1, J(4, 4, 2), J(2, 2, 1), 1, 1, 2, (0 \\ 2 \\ 0 \\ 0), J(4, 4, 3), 1, 1, dvV, 1, 1)");
    EXPECT_EQ(kv_test_global("dvV"), (std::vector<double>{-1, -1, -1, -1, -3, -3, -3, -3, 0, 0, 0, 0, -1, -1, -1, -1}));
    // z must be a column: a row of the right length gives 3200 and a 2 x 2 matrix 3201.
    EXPECT_EQ(kv_test_run("_dvech_vaxbvcxp((1, 0 \\ 0, 1), 1, 1, J(4, 4, 2), J(2, 2, 1), 1, 1, 2, (0, 2, 0, 0), J(4, 4, 3), 1, 1, dvV, 1, 1)").rc, 3200);
    EXPECT_EQ(kv_test_run("_dvech_vaxbvcxp((1, 0 \\ 0, 1), 1, 1, J(4, 4, 2), J(2, 2, 1), 1, 1, 2, J(2, 2, 0), J(4, 4, 3), 1, 1, dvV, 1, 1)").rc, 3201);
    EXPECT_EQ(kv_test_run("_dvech_vaxbvcx((1, 0 \\ 0, 1), 1, 1, J(4, 4, 2), J(2, 2, 1), 1, 1, 2, dvV, 2, 1)").rc, 3301);
    EXPECT_EQ(kv_test_run("_dvech_vaxbvcx((1, 0 \\ 0, 1), 1, 1, J(3, 4, 2), J(2, 2, 1), 1, 1, 2, dvV, 1, 1)").rc, 3200);
    EXPECT_EQ(kv_test_global("dvV")[4], -3);
}

TEST(KavuDvechProducts, ArgumentCounts)
{
    // Each call is off by one argument: _dvech_qprod and _dvech_advbxcx get one too many, the
    // others one too few. The arguments are plain real scalars, so the count is what gets refused.
    const char *calls[] = {
        "_dvech_vcprod(1, 1)", "_dvech_vqprod(1, 1, 1, 1, 1, 1, 1, 1)", "_dvech_qprod(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)",
        "_dvech_avecb(1, 1)", "_dvech_vabdvc(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)", "_dvech_vbx(1, 1, 1, 1, 1, 1)",
        "_dvech_vidvbx(1, 1, 1, 1, 1, 1, 1, 1)", "_dvech_vaxbx(1, 1, 1, 1, 1, 1, 1)", "_dvech_advbxcx(1, 1, 1, 1, 1, 1, 1, 1, 1)",
        "_dvech_vaxbvcx(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)", "_dvech_vaxbvcxp(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)",
    };
    for (const char *c : calls) EXPECT_EQ(kv_test_run(c).rc, 3001) << c;
}

TEST(KavuDvechProducts, MatchNumpy)
{
    // Every product on blocks away from the corner, n = 2 and 3, against
    // numpy's matrix expressions (tests/ref/kavu_dvech_deriv_ref.py).
    for (const DvCase &c : dv_ref_cases) {
        SCOPED_TRACE(c.name);
        for (const std::string &st : c.setup) kv_test_run_ok(st);
        const std::vector<double> got = kv_test_global(c.global);
        // This check is fatal because the loop below indexes both vectors with the same i. The
        // tolerance there is absolute near zero and relative for large values.
        ASSERT_EQ(got.size(), c.values.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-12 * (1 + std::fabs(c.values[i]))) << i;
    }
}

// The nonparametric-regression kernels against numpy and scipy
// (tests/ref/kavu_npreg_ref.py), their bounds, and their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_values.h"

namespace {

// Exercises the kernel functions through source text: statements run by kv_test_run_ok or
// kv_test_run leave results in named globals, which kv_test_global reads back as flat vectors. The
// first test walks the reference table, the next two work out small cases by hand, and the last
// expects error codes. The globals npP, npX, npf, npD and npK are shared interpreter state, so a
// test sets its inputs and outputs before the calls that use them.
constexpr double M = MATH_MISSING;

// A global to read once the setup has run, with its expected elements as a flat list; count and
// elements are compared, not the shape.
struct NpExpect {
    const char *global;
    std::vector<double> values;
};

// The setup statements run in order and before the first read, so a later one can use globals that
// an earlier one made.
struct NpCase {
    const char *name;
    std::vector<std::string> setup;
    std::vector<NpExpect> expect;
};

#include "tests/unit/kavu/builtins/math/kbi_npreg_ref.inc"

// The single weight of one observation at difference diff with bandwidth h.
double one(int code, const std::string &diff, const std::string &h = "1", const std::string &c = "1")
{
    // The evaluation point is 0, so the data value is itself the difference. The parentheses let a
    // caller pass an expression such as sqrt(5) * 1.0000001, or a lone missing value.
    kv_test_run_ok("npP = _npregkernel((" + diff + "), (" + h + "), (0), " + c + ", 1, " + std::to_string(code) + ")");
    const std::vector<double> v = kv_test_global("npP");
    // No bound below expects -1, so a result that is not a single element fails the comparison
    // instead of being indexed.
    return v.size() == 1 ? v[0] : -1;
}

}  // namespace

TEST(KavuNpreg, MatchesNumpyAndScipy)
{
    for (const NpCase &c : np_ref_cases) {
        SCOPED_TRACE(c.name);
        for (const std::string &s : c.setup) kv_test_run_ok(s);
        for (const NpExpect &e : c.expect) {
            const std::vector<double> got = kv_test_global(e.global);
            // The count must match before the loop indexes e.values; a mismatch ends the whole
            // test, so the cases after it do not run.
            ASSERT_EQ(got.size(), e.values.size()) << e.global;
            // The tolerance is absolute near 0 and relative for large values: an expected 1000
            // allows about 1e-10.
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], e.values[i], 1e-13 * (1 + std::fabs(e.values[i]))) << e.global << "[" << i << "]";
        }
    }
}

TEST(KavuNpreg, KernelBounds)
{
    // Code 12 includes its end points: a difference of exactly 1 still weighs 1, and 1.0000001
    // weighs 0.
    EXPECT_EQ(one(12, "1"), 1);
    EXPECT_EQ(one(12, "-1"), 1);
    EXPECT_EQ(one(12, "1.0000001"), 0);
    EXPECT_EQ(one(6, "1"), 0.5);
    EXPECT_EQ(one(7, "1"), 0);
    // Both sides of 0.5 must come out near 1/3, so a jump between the pieces of the kernel at that
    // point would show.
    EXPECT_NEAR(one(8, "0.5"), 1.0 / 3, 1e-15);
    EXPECT_NEAR(one(8, "0.5000000001"), 1.0 / 3, 1e-9);
    EXPECT_NEAR(one(8, "0.4999999999"), 1.0 / 3, 1e-9);
    // sqrt(5) is rounded, so the weight at the bound may be a tiny residue rather than 0; just
    // past it the weight must be exactly 0.
    EXPECT_NEAR(one(2, "sqrt(5)"), 0, 1e-15);
    EXPECT_EQ(one(2, "sqrt(5) * 1.0000001"), 0);
    // Half the square of 40 is 800, which is past that limit.
    EXPECT_EQ(one(1, "40"), 0);  // beyond the 709 limit
    EXPECT_EQ(one(1, "0", "0"), M);  // 0 / 0
    // The exact match ignores h; the discrete kernels match equal missing
    // values.
    EXPECT_EQ(one(14, "0", "."), 1);
    EXPECT_EQ(one(14, "0.5", "1e-300"), 0);
    // The missing row equals the missing point and gets 1 - 0.25 = 0.75; the row holding 1 differs
    // and gets 0.25 / 4 = 0.0625.
    kv_test_run_ok("npP = _npregkernel((. \\ 1), (0.25), (.), 4, (1 \\ 1), 13)");
    EXPECT_EQ(kv_test_global("npP"), (std::vector<double>{0.75, 0.0625}));
    // With code 3 the same rows give 1 and the bandwidth 0.25 itself; the 4 has no part in the
    // result.
    kv_test_run_ok("npP = _npregkernel((. \\ 1), (0.25), (.), 4, (1 \\ 1), 3)");
    EXPECT_EQ(kv_test_global("npP"), (std::vector<double>{1, 0.25}));
    // One weight for every row; a code given as 12.7 is 12.
    kv_test_run_ok("npP = _npregkernel((0 \\ 0.5 \\ 3), (1), (0), 1, (2), 12.7)");
    EXPECT_EQ(kv_test_global("npP"), (std::vector<double>{2, 2, 0}));
    // 0 x d and n x 0 data give 0 x 0.
    for (const char *empty : {"npP = _npregkernel(J(0, 2, 0), (1, 1), (0, 0), 1, 1, 1)",
                              "npP = _npregkernel(J(3, 0, 0), J(1, 0, 0), J(1, 0, 0), 1, 1, 1)"}) {
        kv_test_run_ok(empty);
        // A flat vector would be empty for 0 x 2 as well as for 0 x 0, so the value itself is
        // looked up to check both dimensions.
        KavuValue *g = kv_find_global("npP");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->rows, 0);
        EXPECT_EQ(g->cols, 0);
    }
}

TEST(KavuNpreg, DensityWeightsAndCodes)
{
    // fw = 1 divides by the sum of the weights: weights of 2 halve the
    // estimates against fw = 0.
    kv_test_run_ok("npX = (0 \\ 0.3 \\ 1.1 \\ 2)");
    // The density call returns nothing here; it fills the third argument, which is created
    // beforehand with one row per observation.
    kv_test_run_ok("npf = J(4, 1, 0)");
    kv_test_run_ok("npg = J(4, 1, 0)");
    kv_test_run_ok("_npregkernelden(npX, J(4, 0, 0), npf, (0.8), J(1, 0, 0), J(4, 1, 2), 1, 1, 1, 0)");
    kv_test_run_ok("_npregkernelden(npX, J(4, 0, 0), npg, (0.8), J(1, 0, 0), J(4, 1, 2), 1, 1, 0, 0)");
    const std::vector<double> f = kv_test_global("npf"), g = kv_test_global("npg");
    ASSERT_EQ(f.size(), 4u);
    // Four weights of 2 sum to 8, against a count of 4, hence the factor of one half in each row.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(f[i], g[i] / 2, 1e-15);
    // Codes 0 and 20 are the exact match (code 14).
    kv_test_run_ok("npXd = (1 \\ 1 \\ 2 \\ 3)");
    for (const char *code : {"0", "20", "14"}) {
        // There are no continuous columns, so the estimate is the share of equal values: 1 occurs
        // in two of four rows (0.5), 2 and 3 in one each (0.25). The bandwidth of 0.5 does not
        // enter.
        kv_test_run_ok(std::string("_npregkernelden(J(4, 0, 0), npXd, npf, J(1, 0, 0), (0.5), J(4, 1, 1), 1, 2, 0, ") + code +
               ")");
        EXPECT_EQ(kv_test_global("npf"), (std::vector<double>{0.5, 0.5, 0.25, 0.25})) << code;
    }
}

TEST(KavuNpreg, Refusals)
{
    kv_test_run_ok("npX = (0, 1 \\ 2, 3 \\ 4, 5)");
    // The outputs start filled with 9, so that a refused call which had already written to them
    // would be noticed.
    kv_test_run_ok("npD = J(3, 3, 9)");
    kv_test_run_ok("npK = J(3, 1, 9)");
    kv_test_run_ok("npf = J(3, 1, 9)");
    struct Bad {
        const char *call;
        int rc;
    };
    // In these rows a string in a numeric place gives 3253, sizes that do not agree 3200, a matrix
    // or vector where less is wanted 3201 or 3204, and a code or index out of range 3300. A kernel
    // code of 12.7 passes as 12 above, but 0.5 is refused.
    const Bad table[] = {
        {"npP = _npregkernel(\"X\", (1, 1), (0, 0), 1, 1, 1)", 3253},
        {"npP = _npregkernel(npX, (1, 1 \\ 1, 1), (0, 0), 1, 1, 1)", 3201},
        {"npP = _npregkernel(npX, (1, 1), (0, 0), (1, 1), 1, 1)", 3204},
        {"npP = _npregkernel(npX, (\"a\", \"b\"), (0, 0), 1, 1, 1)", 3253},
        {"npP = _npregkernel(npX, (1, 1, 1), (0, 0), 1, 1, 1)", 3200},
        {"npP = _npregkernel(npX, (1, 1), (0, 0), 1, (1 \\ 1), 1)", 3200},
        {"npP = _npregkernel(npX, (1, 1), (0, 0), 1, 1, 15)", 3300},
        {"npP = _npregkernel(npX, (1, 1), (0, 0), 1, 1, 0.5)", 3300},
        {"_npregkernelden(npX, J(3, 0, 0), npf, (1, 1), J(1, 0, 0), J(3, 1, 1), 1, 4, 0, 1)", 3300},
        {"_npregkernelden(npX, J(3, 0, 0), npf, (1, 1), J(1, 0, 0), J(2, 1, 1), 1, 1, 0, 1)", 3200},
        {"_npregkernelden(npX, J(2, 1, 0), npf, (1, 1), (1), J(3, 1, 1), 1, 3, 0, 1)", 3200},
        {"_npregkernelden(npX, J(3, 1, 0), npf, (1, 1), (1, 1), J(3, 1, 1), 1, 3, 0, 1)", 3200},
        {"_npregkernelden(npX, J(3, 0, 0), \"f\", (1, 1), J(1, 0, 0), J(3, 1, 1), 1, 1, 0, 1)", 3253},
        {"_npregcvsumhelp1(npX, (1, 1), 1, 1, 4, npD, npK)", 3300},
        {"_npregcvsumhelp1(npX, (1, 1), 1, 1, 0, npD, npK)", 3300},
        {"_npregcvsumhelp1(npX, (1, 1), 1, 0, 1, npD, npK)", 3300},
        {"_npregcvsumhelp1(npX, (1, 1), 1, 1, 1, J(3, 2, 9), npK)", 3200},
        {"_npregcvsumhelp1(npX, (1, 1), 1, 1, 1, npD, J(1, 3, 9))", 3200},
        {"_npregcvsumhelp1(npX, (1, 1), 1, 1, 1, \"D\", npK)", 3253},
        {"_npregcvsumhelp2(npX, J(3, 1, 0), (1, 1), 1, 1, 1, 1, npD, npK, npK, npK)", 3200},
        {"_npregcvsumhelp3(npX, J(2, 0, 0), (1, 1), 1, 1, 1, 1, npD, npK, npK, npK)", 3200},
        {"_npregcvsumhelp3(npX, J(3, 0, 0), (1, 1), 1, 1, 16, 1, npD, npK, npK, npK)", 3300},
        {"_npregcvsumgdhelp1(J(3, 6, 0), npX, (1, 1), 1, 1, 1, npD, npK)", 3200},
        {"_npregcvsumgdhelp2(J(3, 7, 0), npX, J(3, 1, 0), (1, 1, 1), 1, 1, 1, 1, J(3, 4, 0), npK, npK, npK)", 3200},
        {"_npregcvsumgdhelp2(J(3, 7, 0), npX, J(3, 1, 0), (1, 1, 1), 1, 1, 1, (1, 1), npD, npK, npK, npK)", 3204},
    };
    for (const Bad &b : table) {
        EXPECT_EQ(kv_test_run(b.call).rc, b.rc) << b.call;
        // The fills are not renewed between rows, so an element changed by one call also fails the
        // rows after it.
        EXPECT_EQ(kv_test_global("npD"), std::vector<double>(9, 9)) << b.call;
        EXPECT_EQ(kv_test_global("npK"), std::vector<double>(3, 9)) << b.call;
        EXPECT_EQ(kv_test_global("npf"), std::vector<double>(3, 9)) << b.call;
    }
}

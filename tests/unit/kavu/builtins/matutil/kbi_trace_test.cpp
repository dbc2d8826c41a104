// trace_ABBAV(), trace_AVBV(), _DMD_PDmean_u() and _DMD_GETvarsb_u()
// against numpy (tests/ref/kavu_trace_ref.py), their small cases and
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_values.h"

namespace {

// A missing result is tested by plain equality, both in EXPECT_EQ and in b.t == M below, which
// works because this code is not a NaN.
constexpr double M = MATH_MISSING;

// One reference case: the setup statements run in order, then the named global is read back and
// compared with values element by element.
struct TrCase {
    const char *name;
    std::vector<std::string> setup;
    const char *global;
    std::vector<double> values;
};

#include "tests/unit/kavu/builtins/matutil/kbi_trace_ref.inc"

// Assigns the expression to trR and reads that global back. A result that is not exactly one
// element comes back as -12345, a number none of the callers expects, so a wrong shape fails their
// comparison too.
double scalar(const std::string &expr)
{
    const kv_outcome o = kv_test_run("trR = " + expr);
    EXPECT_EQ(o.rc, 0) << expr << "\n" << o.shown;
    const std::vector<double> v = kv_test_global("trR");
    return v.size() == 1 ? v[0] : -12345;
}

}  // namespace

TEST(KavuTrace, MatchesNumpy)
{
    for (const TrCase &c : tr_ref_cases) {
        SCOPED_TRACE(c.name);
        for (const std::string &s : c.setup) kv_test_run_ok(s);
        const std::vector<double> got = kv_test_global(c.global);
        ASSERT_EQ(got.size(), c.values.size());
        // The tolerance is absolute near zero and relative for large values: an expected 999
        // allows 1e-9.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-12 * (1 + std::fabs(c.values[i]))) << i;
    }
}

TEST(KavuTrace, SmallCasesAndMissingValues)
{
    EXPECT_EQ(scalar("trace_ABBAV(I(2), I(2), (1 \\ 2))"), 3);
    EXPECT_EQ(scalar("trace_AVBV(I(2), I(2), (1 \\ 2))"), 0);
    // With two rows the trace is 2 * a21 * b21 * v1 * v2: here 2 * 1 * 1 * 1 * 1 = 2, in the next
    // case 2 * 2 * 3 * 1 * 2 = 24. The identities above have zeros there, hence 0.
    EXPECT_EQ(scalar("trace_AVBV(J(2, 2, 1), J(2, 2, 1), (1 \\ 1))"), 2);
    // Only the strict lower triangles are read.
    EXPECT_EQ(scalar("trace_AVBV((., 7 \\ 2, .), (., . \\ 3, .), (1 \\ 2))"), 24);
    EXPECT_EQ(scalar("trace_ABBAV(J(0, 0, 0), J(0, 0, 0), J(0, 1, 0))"), 0);
    EXPECT_EQ(scalar("trace_ABBAV(I(2), (1, . \\ 0, 1), (1 \\ 2))"), M);
    EXPECT_EQ(scalar("trace_ABBAV((1, 0 \\ ., 1), I(2), (1 \\ 2))"), M);
    // Squaring 1e200 overflows a double, and the trace must then be missing rather than infinite.
    EXPECT_EQ(scalar("trace_ABBAV(1e200 * I(2), I(2), (1 \\ 2))"), M);
    // A missing v_i makes either trace missing.
    EXPECT_EQ(scalar("trace_ABBAV(I(2), I(2), (1 \\ .))"), M);
    EXPECT_EQ(scalar("trace_AVBV(J(2, 2, 1), J(2, 2, 1), (. \\ 1))"), M);

    kv_test_run_ok("trX = (1 \\ 5 \\ 3)");
    kv_test_run_ok("trm = 0");
    // Rows 1 and 3 count, so the mean is (1 + 3) / 2 = 2. It is taken from those two rows only;
    // the uncounted 5 stays.
    kv_test_run_ok("_DMD_PDmean_u((1, 3), trX, (1, 0, 1), trm)");
    EXPECT_EQ(kv_test_global("trX"), (std::vector<double>{-1, 5, 1}));
    EXPECT_EQ(kv_test_global("trm"), std::vector<double>{2});
    // A panel without a counted row: mean ".", its rows unchanged.
    kv_test_run_ok("_DMD_PDmean_u((1, 2 \\ 3, 3), trX, (0, 0, 1), trm)");
    // Row 3 is a panel of its own with mean 1, so it becomes 0. trX is not reset between these
    // calls, so each starts from the last one's result.
    EXPECT_EQ(kv_test_global("trX"), (std::vector<double>{-1, 5, 0}));
    kv_test_run_ok("_DMD_PDmean_u((1, 2), trX, (0, 0, 1), trm)");
    EXPECT_EQ(kv_test_global("trm"), std::vector<double>{M});
    EXPECT_EQ(kv_test_global("trX"), (std::vector<double>{-1, 5, 0}));

    struct Bin {
        double t;
        std::vector<double> z;
    };
    // Two cut-points make three columns, and the 2 lands in the one t falls in: 0 still belongs to
    // the first, and a missing t goes to the last. The starting nines show that the other columns
    // are overwritten with zeros.
    for (const Bin &b : {Bin{5, {0, 2, 0}}, Bin{0, {2, 0, 0}}, Bin{11, {0, 0, 2}}, Bin{M, {0, 0, 2}}}) {
        kv_test_run_ok("trZ = J(1, 3, 9)");
        kv_test_run_ok("trt = " + (b.t == M ? std::string(".") : std::to_string(b.t)));
        kv_test_run_ok("_DMD_GETvarsb_u(2, trt, (0, 10), trZ)");
        EXPECT_EQ(kv_test_global("trZ"), b.z) << b.t;
    }
}

TEST(KavuTrace, Refusals)
{
    struct Bad {
        const char *call;
        int rc;
    };
    // For v, a row vector gives 3203 but a column of the wrong length 3200.
    const Bad table[] = {
        {"trR = trace_ABBAV(I(2), I(2), (1, 2))", 3203},
        {"trR = trace_AVBV(I(2), I(3), (1 \\ 2))", 3200},
        {"trR = trace_AVBV(I(2), J(2, 3, 0), (1 \\ 2))", 3200},
        {"trR = trace_ABBAV(I(2), I(2), (1 \\ 2 \\ 3))", 3200},
        {"trR = trace_ABBAV(\"a\", I(2), (1 \\ 2))", 3253},
        {"trR = trace_AVBV(I(2), I(2), (\"a\" \\ \"b\"))", 3253},
        {"trR = trace_AVBV(I(2), I(2))", 3001},
        // _DMD_PDmean_u: panel rows outside 1..N, first after last, shapes
        {"_DMD_PDmean_u((1, 3 \\ 2, 4), trX, (1, 1, 1), trm)", 3300},
        {"_DMD_PDmean_u((0, 2), trX, (1, 1, 1), trm)", 3300},
        {"_DMD_PDmean_u((3, 2), trX, (1, 1, 1), trm)", 3300},
        {"_DMD_PDmean_u((., 2), trX, (1, 1, 1), trm)", 3300},
        {"_DMD_PDmean_u((1 \\ 3), trX, (1, 1, 1), trm)", 3200},
        {"_DMD_PDmean_u((1, 3), trX, (1, 1), trm)", 3200},
        {"_DMD_PDmean_u((1, 3), trX, (1, 1, 1), (0, 0))", 3200},
        {"_DMD_PDmean_u((1, 3), trX, (1, 1, 1), \"m\")", 3253},
        {"_DMD_PDmean_u((1, 3), \"X\", (1, 1, 1), trm)", 3253},
        // _DMD_GETvarsb_u: x length, q shape, Z too narrow or of other rows
        {"_DMD_GETvarsb_u(trX, (1, 2), (0, 10), J(3, 3, 0))", 3200},
        {"_DMD_GETvarsb_u(trX, (1, 2, 3), (0 \\ 10), J(3, 3, 0))", 3200},
        {"_DMD_GETvarsb_u(trX, (1, 2, 3), (0, 10), J(3, 2, 0))", 3200},
        {"_DMD_GETvarsb_u(trX, (1, 2, 3), (0, 10), J(2, 3, 0))", 3200},
        {"_DMD_GETvarsb_u(trX, (1, 2, 3), (0, 10), \"Z\")", 3253},
    };
    // Inputs are set afresh for each call, so a change made by one cannot spoil the next.
    for (const Bad &b : table) {
        kv_test_run_ok("trX = (1 \\ 5 \\ 3)");
        kv_test_run_ok("trm = 7");
        EXPECT_EQ(kv_test_run(b.call).rc, b.rc) << b.call;
        EXPECT_EQ(kv_test_global("trX"), (std::vector<double>{1, 5, 3})) << b.call;
        EXPECT_EQ(kv_test_global("trm"), std::vector<double>{7}) << b.call;
    }
}

// The multivariate t log-likelihood of the diagonal-vech model, both forms,
// against numpy (tests/ref/kavu_dvech_tdist_ref.py), and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_values.h"

namespace {

constexpr double M = MATH_MISSING;

struct DtExpect {
    const char *global;
    std::vector<double> values;
};

struct DtCase {
    const char *name;
    std::vector<std::string> setup;
    std::vector<DtExpect> expect;
};

#include "tests/unit/kavu/builtins/geo/kbi_dvech_tdist_ref.inc"

void run_all(const std::vector<std::string> &stmts)
{
    for (const std::string &s : stmts) kv_test_run_ok(s);
}

// The statements of reference case `name` with `edit` applied to the
// statement that starts with `prefix` (replacing it whole).
std::vector<std::string> case_with(const char *name, const std::string &prefix = "", const std::string &edit = "")
{
    for (const DtCase &c : dt_ref_cases)
        if (std::string(c.name) == name) {
            std::vector<std::string> s = c.setup;
            if (!prefix.empty())
                for (std::string &x : s)
                    if (x.rfind(prefix, 0) == 0) x = edit;
            return s;
        }
    ADD_FAILURE() << "no case " << name;
    return {};
}

bool all_missing(const std::vector<double> &v)
{
    for (double x : v)
        if (x != M) return false;
    return !v.empty();
}

}  // namespace

TEST(KavuDvechTdist, MatchesNumpy)
{
    for (const DtCase &c : dt_ref_cases) {
        SCOPED_TRACE(c.name);
        run_all(c.setup);
        EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{0});
        for (const DtExpect &e : c.expect) {
            const std::vector<double> got = kv_test_global(e.global);
            ASSERT_EQ(got.size(), e.values.size()) << e.global;
            for (size_t i = 0; i < got.size(); ++i) {
                if (e.values[i] == M) {
                    EXPECT_EQ(got[i], M) << e.global << "[" << i << "]";
                    continue;
                }
                EXPECT_NEAR(got[i], e.values[i], 1e-12 * (1 + std::fabs(e.values[i]))) << e.global << "[" << i << "]";
            }
        }
    }
}

TEST(KavuDvechTdist, UnusableCovarianceFillsEveryContribution)
{
    // A missing residual in row 2 reaches H_3 through the lag: every
    // contribution, the earlier ones too, becomes "." and the result is 0.
    for (const char *name : {"nogaps_k2_all", "gaps_k2_all"}) {
        SCOPED_TRACE(name);
        run_all(case_with(name, "dtE = ", "dtE = (0.3, -0.5 \\ ., 0.2 \\ -0.7, 0.9)"));
        EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{0});
        EXPECT_TRUE(all_missing(kv_test_global("dtll")));
    }
    // Not positive definite: C with a negative eigenvalue and no terms.
    run_all(case_with("nogaps_k2_all", "dtC = ", "dtC = (1, 2 \\ 2, 1)"));
    kv_test_run_ok("dtA = J(2, 2, 0)");
    kv_test_run_ok("dtB = J(2, 2, 0)");
    run_all({case_with("nogaps_k2_all").back()});
    EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{0});
    EXPECT_TRUE(all_missing(kv_test_global("dtll")));
    // k = 0: an empty covariance counts as holding missing values.
    kv_test_run_ok("dtll = J(2, 1, 9)");
    kv_test_run_ok("dtrc = _dvech_nogaps_tdist_u(0, 2, 5, 0, J(0, 0, 0), J(0, 0, 0), 0, J(1, 0, 0), J(0, 0, 0), J(0, 0, 0), "
           "0, J(1, 0, 0), J(0, 0, 0), J(0, 0, 0), J(0, 0, 0), J(0, 0, 0), J(0, 0, 0), J(2, 0, 0), (1 \\ 1), dtll)");
    EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{0});
    EXPECT_EQ(kv_test_global("dtll"), (std::vector<double>{M, M}));
    kv_test_run_ok("dtll = J(2, 1, 9)");
    kv_test_run_ok("dtrc = _dvech_gapsfast_tdist_u(0, 2, 5, 0, J(0, 0, 0), J(0, 0, 0), 0, J(1, 0, 0), 0, J(0, 0, 0), "
           "J(0, 0, 0), 0, J(1, 0, 0), 0, J(0, 0, 0), J(0, 0, 0), J(0, 0, 0), J(0, 0, 0), J(0, 0, 0), J(2, 0, 0), "
           "(1 \\ 1), dtll)");
    EXPECT_EQ(kv_test_global("dtll"), (std::vector<double>{M, M}));
}

TEST(KavuDvechTdist, ZeroDeterminantAndEmptySample)
{
    // det(H) = 1e-400 underflows to 0: that contribution has no logarithm
    // and is "."; an observation outside the sample still gives 0.
    run_all(case_with("nogaps_k2_all", "dtC = ", "dtC = (1e-200, 0 \\ 0, 1e-200)"));
    kv_test_run_ok("dtA = J(2, 2, 0)");
    kv_test_run_ok("dtB = J(2, 2, 0)");
    kv_test_run_ok("dtind = (1 \\ 0 \\ 1)");
    run_all({case_with("nogaps_k2_all").back()});
    EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{0});
    EXPECT_EQ(kv_test_global("dtll"), (std::vector<double>{M, 0, M}));

    // T = 0 writes nothing.
    kv_test_run_ok("dtW1 = J(2, 2, 9)");
    kv_test_run_ok("dtrc = _dvech_nogaps_tdist_u(2, 0, 5, 0, dtW1, dtW1, 1, (1), J(2, 2, 0.1), J(2, 0, 0), 1, (1), "
           "J(2, 2, 0.1), J(2, 0, 0), I(2), J(2, 2, 9), I(2), J(0, 2, 0), J(0, 1, 0), J(0, 1, 0))");
    EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{0});
    EXPECT_EQ(kv_test_global("dtW1"), (std::vector<double>{9, 9, 9, 9}));
}

TEST(KavuDvechTdist, Refusals)
{
    struct Bad {
        const char *name, *prefix, *edit;
        int rc;
    };
    // Each edit of a working case, the code it gives, and nothing written.
    const Bad bad[] = {
        // lags outside their limits
        {"nogaps_k2_all", "dta = ", "dta = (-1)", 3300},
        {"nogaps_k2_all", "dtb = ", "dtb = (.)", 3300},
        {"gaps_k2_all", "dta = ", "dta = (2)", 3300},
        {"gaps_k2_all", "dtb = ", "dtb = (0)", 3300},
        // shapes and types, in argument order
        {"nogaps_k2_all", "dtk = ", "dtk = (2, 2)", 3204},
        {"nogaps_k2_all", "dtnu = ", "dtnu = \"5\"", 3253},
        {"nogaps_k2_all", "dtW1 = ", "dtW1 = J(2, 3, 0)", 3205},
        {"nogaps_k2_all", "dtW1 = ", "dtW1 = J(3, 3, 0)", 3200},
        {"nogaps_k2_all", "dta = ", "dta = (1, 1 \\ 1, 1)", 3201},
        {"nogaps_k2_all", "dta = ", "dta = (1 \\ 1)", 3200},
        {"nogaps_k2_all", "dtA = ", "dtA = J(2, 3, 0)", 3200},
        {"nogaps_k2_all", "dtEE = ", "dtEE = J(2, 4, 0)", 3200},
        {"nogaps_k2_all", "dtE = ", "dtE = J(3, 3, 0)", 3200},
        {"nogaps_k2_all", "dtind = ", "dtind = J(2, 1, 1)", 3200},
        {"nogaps_k2_all", "dtll = ", "dtll = J(3, 2, 9)", 3200},
        {"gaps_k2_all", "dtRA = ", "dtRA = J(2, 4, 0)", 3200},
        {"gaps_k2_all", "dtS0 = ", "dtS0 = J(1, 1, 0)", 3200},
        // the earlier argument's code comes first: W1 not square (5) before E (18)
        {"nogaps_k2_all", "dtE = ", "dtE = J(3, 3, 0); dtW1 = J(2, 3, 0)", 3205},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.edit);
        std::vector<std::string> s = case_with(b.name, b.prefix, b.edit);
        const std::string call = s.back();
        s.pop_back();
        for (const std::string &x : s) {
            // a statement holding two assignments is run as two
            const size_t semi = x.find("; ");
            kv_test_run_ok(x.substr(0, semi));
            if (semi != std::string::npos) kv_test_run_ok(x.substr(semi + 2));
        }
        kv_test_run_ok("dtrc = -7");
        EXPECT_EQ(kv_test_run(call).rc, b.rc);
        EXPECT_EQ(kv_test_global("dtrc"), std::vector<double>{-7});
        const std::vector<double> ll = kv_test_global("dtll"), w1 = kv_test_global("dtW1");
        for (double x : ll) EXPECT_EQ(x, 9);
        for (double x : w1) EXPECT_TRUE(x == 9 || x == 0);
        if (std::string(b.name).rfind("gaps", 0) == 0) {
            for (double x : kv_test_global("dtHw")) EXPECT_EQ(x, 9);
        }
    }
    EXPECT_EQ(kv_test_run("_dvech_nogaps_tdist_u(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19)").rc,
              3001);
    EXPECT_EQ(kv_test_run("_dvech_gapsfast_tdist_u(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, "
                          "20, 21)")
                  .rc,
              3001);
}

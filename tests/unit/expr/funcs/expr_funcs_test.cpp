// Function calls through the compiler: table rows, counts, kinds, the
// names handled one by one, version gates, messages and safety flags; and
// the values the built-ins give when evaluated.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/expr/expr_test_compile.h"

namespace {

// The missing value "." as a double, 2^1023. Rows compare with it exactly, so a function that let
// an overflow through as infinity would fail.
constexpr double DOT = 0x1p1023;


// The compiled constructor does the work: it compiles the text and keeps the return code and the
// captured messages, and nothing here is evaluated. Names match with case, so Abs and EXP are
// unknown although abs and exp compile in SafetyFlags. Six sum() calls fail with 130, one more
// than the five that test accepts.
TEST(FunctionCalls, CompileFailures)
{
    struct row {
        const char *text;
        int rc;
        const char *message;  // first line shown; null: not checked
    };
    const row rows[] = {
        {"Abs(1)", 133, "unknown function Abs()"},
        {"nosuch(1)", 133, "unknown function nosuch()"},
        {"EXP(1)", 133, "unknown function EXP()"},
        {"round()", 198, nullptr},
        {"round(1,2,3)", 198, nullptr},
        {"comb(1)", 198, nullptr},
        {"comb(1,2,3)", 198, nullptr},
        {"abs(\"a\")", 109, "type mismatch"},
        {"length(1)", 109, "type mismatch"},
        {"maxbyte(1)", 198, nullptr},
        {"byteorder(2)", 198, nullptr},
        {"missing(missing(1))", 198, "missing() may not be nested within missing()"},
        {"sum(1)+sum(1)+sum(1)+sum(1)+sum(1)+sum(1)", 130, "too many sum() functions"},
        {"string(1,2)", 109, nullptr},
        {"cond(1,1,\"b\")", 109, nullptr},
        {"uniform0(1)", 198, nullptr},
    };
    for (const row &r : rows) {
        compiled c(r.text);
        EXPECT_EQ(c.rc, r.rc) << r.text;
        if (r.message) {
            // A fatal check, because shown[0] on an empty vector would be undefined.
            ASSERT_FALSE(c.shown.empty()) << r.text;
            EXPECT_EQ(c.shown[0], r.message) << r.text;
        }
    }
}

// Each text has to compile before value() evaluates it at observation 1. Comparison is exact, so a
// new row needs a result that comes out to the last bit.
TEST(FunctionCalls, ValuesOfTheBuiltIns)
{
    struct row {
        const char *text;
        double want;
    };
    // Halves round upward: 2.5 gives 3 but -2.5 gives -2. With a unit, 1234/100 is 12.34, rounds
    // to 12 and scales back to 1200; a unit of 0 leaves the 7 alone. Overflow gives missing and
    // underflow gives 0. exp(709.5) is about 1.36e308, which a double can hold, but it lies above
    // 2^1023 and so is missing.
    const row rows[] = {
        {"0^0", 1},           {"(-8)^(1/3)", DOT},   {"(-2)^3", -8},       {"2^1024", DOT},
        {"10^-400", 0},       {"exp(709.5)", DOT},   {"exp(-709.5)", 0},   {"round(2.5)", 3},
        {"round(-2.5)", -2},  {"round(1234,100)", 1200}, {"round(7,0)", 7}, {"round(7,.)", DOT},
        {"trunc(-3.7)", -3},  {"int(3.7)", 3},       {"float(2e38)", DOT}, {"float(0.5)", 0.5},
        {"comb(5,2)", 10},    {"lnfactorial(0)", 0}, {"lngamma(1)", 0},    {"invnormal(0.5)", 0},
        {"maxbyte()", 100},   {"minint()", -32767},  {"maxlong()", 2147483620}, {"byteorder()", 2},
        {"missing(.a)", 1},   {"missing(1,\"\")", 1}, {"sum(3)", 3},       {"tan(2e18)", DOT},
        {"atanh(1)", DOT},    {"_ibeta_old(2,3,1.5)", 1}, {"length(\"abc\")", 3}, {"bstrlen(\"ab\")", 2},
        {"invnorm(0.5)", 0},
    };
    for (const row &r : rows) {
        compiled c(r.text);
        ASSERT_EQ(c.rc, 0) << r.text;
        EXPECT_EQ(c.value(), r.want) << r.text;
    }
    compiled t("float(0.1)");
    // 0.1 has no exact binary form, so its single-precision value differs from the double 0.1;
    // equality shows that float() really rounds to single.
    EXPECT_EQ(t.value(), static_cast<double>(0.1f));
}

// The compile sets both flags on the expression, so no row is evaluated. They are independent:
// sum(1) clears only the first, a quoted %td format only the second. One unsafe call marks the
// whole expression, as 1+runiformint_mt64s(1,6) shows.
TEST(FunctionCalls, SafetyFlags)
{
    struct row {
        const char *text;
        int parallel_safe, one_pass_safe;
    };
    const row rows[] = {
        {"abs(1)+exp(2)", 1, 1},
        {"sum(1)", 0, 1},
        {"uniform0()", 0, 0},
        {"runiform0()", 0, 0},
        // Every draw changes a generator's state and follows observation order.
        {"runiform()", 0, 0},
        {"1+runiformint_mt64s(1,6)", 0, 0},
        {"rnormal_kiss32(1)", 0, 0},
        {"rweibullph(1,2,3)", 0, 0},
        {"rhypergeometric(10,3,2)", 0, 0},
        {"invokememoryerror()", 0, 1},
        {"length(string(1))", 0, 0},
        // A quoted format renders on any thread; a calendar or leap-second
        // format, or a format computed at run time, keeps to one.
        {"length(string(1,\"%td\"))", 1, 0},
        {"length(string(1,\"%-9.2f\"))", 1, 0},
        {"length(string(1,\"%tbcal\"))", 0, 0},
        {"length(string(1,\"%tCDDmonCCYY\"))", 0, 0},
        {"length(string(1,\"%t\"+\"d\"))", 0, 0},
        // replay() reads the running program's local macro 0 at run time.
        {"replay()", 0, 1},
        {"normal(1)+ibeta(2,3,.5)", 1, 1},
    };
    for (const row &r : rows) {
        compiled c(r.text);
        ASSERT_EQ(c.rc, 0) << r.text;
        EXPECT_EQ(c.e->parallel_safe, r.parallel_safe) << r.text;
        EXPECT_EQ(c.e->one_pass_safe, r.one_pass_safe) << r.text;
    }
    // Five sum() calls use the accumulators 1 to 5.
    compiled five("sum(1)+sum(1)+sum(1)+sum(1)+sum(1)");
    EXPECT_EQ(five.rc, 0);
    // Counted from zero, so five calls leave 4.
    EXPECT_EQ(five.e->sum_last, 4);
}

// Older names compile only under an older interp.version: normd is accepted at 900 and unknown at
// 1000. The version is read during the compile, so it has to be set before the compiled object is
// constructed.
TEST(FunctionCalls, VersionGates)
{
    // interp is shared by the whole test program. Up to the restore only non-fatal EXPECT checks
    // are used, since an ASSERT would return early and leave the changed version to later tests.
    const int16_t saved = interp.version;
    interp.version = 900;
    {
        compiled c("normd(0)");
        EXPECT_EQ(c.rc, 0);
        compiled d("normden(0,2)");
        EXPECT_EQ(d.rc, 0);
    }
    interp.version = 1000;
    {
        compiled c("normd(0)");
        EXPECT_EQ(c.rc, 133);
    }
    interp.version = saved;
    compiled n("normalden(0)");
    ASSERT_EQ(n.rc, 0);
    // The standard normal density at 0 is 1/sqrt(2 pi), about 0.39894.
    EXPECT_NEAR(n.value(), 0.3989422804014327, 1e-15);
}

}  // namespace

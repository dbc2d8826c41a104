// The logistic family in expressions, through the compiler and the
// evaluator: all fifteen forms against scipy.stats.logistic at hard points
// (tests/ref/logistic_ref.py: far tails, |x| near the limits of exp(),
// scales far from 1, probabilities near 0 and 1), the defaults of the
// shorter forms, the missing results outside the domain and the argument
// counts that do not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/unit/expr/expr_test_compile.h"

namespace {

constexpr double DOT = 0x1p1023;

struct ref_row {
    const char *text;
    double want;
};

// The compiler reads an expression without the blanks between its parts
// (the scanner before it removes them).
std::string packed(const char *text)
{
    std::string t;
    for (const char *p = text; *p; ++p)
        if (*p != ' ') t += *p;
    return t;
}

const ref_row REF[] = {
#include "tests/unit/expr/mathfn/logistic_ref.inc"
};

TEST(LogisticFunctions, AgreeWithScipy)
{
    for (const ref_row &r : REF) {
        compiled c(packed(r.text));
        ASSERT_EQ(c.rc, 0) << r.text;
        const double got = c.value();
        EXPECT_LE(std::fabs(got - r.want), 4e-15 * std::fabs(r.want)) << r.text << " = " << got << ", want " << r.want;
    }
}

TEST(LogisticFunctions, ShorterFormsAndDomain)
{
    const ref_row rows[] = {
        // the shorter forms are m = 0, and s = 1 with one argument
        {"logistic(1.5) - logistic(0, 1, 1.5)", 0},
        {"logistic(2, 1.5) - logistic(0, 2, 1.5)", 0},
        {"logisticden(-3) - logisticden(0, 1, -3)", 0},
        {"logistictail(0.5, 4) - logistictail(0, 0.5, 4)", 0},
        {"invlogistic(0.2) - invlogistic(0, 1, 0.2)", 0},
        {"invlogistictail(3, 0.2) - invlogistictail(0, 3, 0.2)", 0},
        // the inverses undo the functions
        {"invlogistic(7, 2, logistic(7, 2, 3)) - 3", 0},
        {"abs(invlogistictail(7, 2, logistictail(7, 2, 9)) - 9) < 1e-14", 1},
        // outside the domain, and missing arguments
        {"logistic(0, 1)", DOT},
        {"logistic(-1, 1)", DOT},
        {"logisticden(0, 0, 1)", DOT},
        {"logistictail(., 1, 1)", DOT},
        {"logistic(1, 1, .a)", DOT},
        {"logistic(8e307, 1, 8e307)", 0.5},
        {"logistic(1e308, 1, 1)", DOT},
        {"invlogistic(0)", DOT},
        {"invlogistic(1)", DOT},
        {"invlogistic(-0.5)", DOT},
        {"invlogistic(1e-310)", DOT},
        {"invlogistictail(2, 1)", DOT},
        {"invlogistic(0, -1, 0.5)", DOT},
    };
    for (const ref_row &r : rows) {
        compiled c(packed(r.text));
        ASSERT_EQ(c.rc, 0) << r.text;
        EXPECT_EQ(c.value(), r.want) << r.text;
    }
}

TEST(LogisticFunctions, ArgumentCounts)
{
    for (const char *text : {"logistic()", "logistic(1, 2, 3, 4)", "logisticden()", "logistictail(1, 2, 3, 4)",
                             "invlogistic()", "invlogistictail(1, 2, 3, 4)"}) {
        compiled c(packed(text));
        EXPECT_EQ(c.rc, 198) << text;
    }
    compiled s("logistic(\"a\")");
    EXPECT_EQ(s.rc, 109);
}

}  // namespace

// The classifier of test and constraint specifications.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/constraint_cmd.h"

namespace {

TEST(TestSpecKind, Table)
{
    struct row {
        const char *text;
        int kind;
        const char *after;   // the text once "==" became "= "
    } rows[] = {
        {"", SPEC_EMPTY, ""},
        {"   ", SPEC_EMPTY, "   "},
        {", accumulate", SPEC_EMPTY, ", accumulate"},
        {"x1 x2", SPEC_TERMS, "x1 x2"},
        {"x1 == x2", SPEC_EQUATION, "x1 =  x2"},
        {"2*x1 + 3 = 5", SPEC_EQUATION, "2*x1 + 3 = 5"},
        {"[y]", SPEC_EQ, "[y]"},
        {"[y], notest", SPEC_EQ, "[y], notest"},
        {"[y]: x1", SPEC_EQ_TERMS, "[y]: x1"},
        {"[y]  :x1 x2", SPEC_EQ_TERMS, "[y]  :x1 x2"},
        {"[y = z]", SPEC_EQ2, "[y = z]"},
        {"[y==z]", SPEC_EQ2, "[y= z]"},
        {"[y = z]: x1", SPEC_EQ2_TERMS, "[y = z]: x1"},
        {"[y]x1", SPEC_TERMS, "[y]x1"},
        {"[y]x1 = [z]x1", SPEC_EQUATION, "[y]x1 = [z]x1"},
        {"[y", SPEC_INVALID, "[y"},
        {"[y = z", SPEC_INVALID, "[y = z"},
    };
    for (const row &r : rows) {
        std::string text = r.text;
        EXPECT_EQ(test_spec_kind(text.data()), r.kind) << r.text;
        EXPECT_EQ(text, r.after) << r.text;
    }
}

}  // namespace

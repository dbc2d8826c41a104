// The classifier of test and constraint hypotheses.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/constraint_cmd.h"

namespace {

// The rows pin what decides the kind: an equals sign inside the brackets gives HYP_EQ2, one
// outside HYP_EQUATION, and only a colon after the bracket turns "[y]" into HYP_EQ_TERMS, since
// "[y]x1" is plain terms.
TEST(HypothesisKind, Table)
{
    struct row {
        const char *text;
        int kind;
        const char *after;   // the text once "==" became "= "
    } rows[] = {
        {"", HYP_EMPTY, ""},
        {"   ", HYP_EMPTY, "   "},
        {", accumulate", HYP_EMPTY, ", accumulate"},
        {"x1 x2", HYP_TERMS, "x1 x2"},
        {"x1 == x2", HYP_EQUATION, "x1 =  x2"},
        {"2*x1 + 3 = 5", HYP_EQUATION, "2*x1 + 3 = 5"},
        {"[y]", HYP_EQ, "[y]"},
        {"[y], notest", HYP_EQ, "[y], notest"},
        {"[y]: x1", HYP_EQ_TERMS, "[y]: x1"},
        {"[y]  :x1 x2", HYP_EQ_TERMS, "[y]  :x1 x2"},
        {"[y = z]", HYP_EQ2, "[y = z]"},
        {"[y==z]", HYP_EQ2, "[y= z]"},
        {"[y = z]: x1", HYP_EQ2_TERMS, "[y = z]: x1"},
        {"[y]x1", HYP_TERMS, "[y]x1"},
        {"[y]x1 = [z]x1", HYP_EQUATION, "[y]x1 = [z]x1"},
        {"[y", HYP_INVALID, "[y"},
        {"[y = z", HYP_INVALID, "[y = z"},
    };
    for (const row &r : rows) {
        // The classifier writes into its argument, so each row gets a writable copy of its
        // literal.
        std::string text = r.text;
        EXPECT_EQ(hypothesis_kind(text.data()), r.kind) << r.text;
        // The rewrite keeps the length: "[y==z]" and "[y= z]" are both six characters.
        EXPECT_EQ(text, r.after) << r.text;
    }
}

}  // namespace

// Range and list parsing of the loop commands, the brace search and the
// brace rule.
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/flow/block_flow.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A forvalues header and the numbers it must yield; first is compared with the range's current
// value.
struct range_case {
    const char *text;
    double first, end, step;
};

TEST(ForvaluesParse, RangeForms)
{
    // In the forms with "to" or ":" the second number is the second value and not the step, so "1
    // 3 to 9" gives 3 - 1 = 2. The form "10/1" keeps its step of +1 and is accepted by the parser
    // even though the end lies below the start.
    const range_case cases[] = {
        {"i=1/3 {", 1, 3, 1},
        {" i = 3(-1)1 {", 3, 1, -1},
        {"i=1 3 to 9 {", 1, 9, 2},
        {"i=1 3:9 {", 1, 9, 2},
        {"x = 0(.5)2  {  ", 0, 2, 0.5},
        {"j=10/1 {", 10, 1, 1},
        {"k=-2(2)4 {", -2, 4, 2},
        {"h=1e1/2e1 {", 10, 20, 1},
        {"w=+1.0000000000000X+000/3 {", 1, 3, 1},
    };
    for (const auto &c : cases) {
        forvalues_range r;
        // Made anew for each case, because text() ends the capture. The failure message asks for
        // the text only when the assertion fails.
        err_capture cap;
        ASSERT_EQ(forvalues_parse(c.text, &r), 0) << c.text << ": " << cap.text();
        // The loop variable is a local macro, and local names are stored with a leading
        // underscore.
        EXPECT_EQ(r.macro[0], '_') << c.text;
        EXPECT_DOUBLE_EQ(r.current, c.first) << c.text;
        EXPECT_DOUBLE_EQ(r.end, c.end) << c.text;
        EXPECT_DOUBLE_EQ(r.step, c.step) << c.text;
    }
}

TEST(ForvaluesParse, Refusals)
{
    // "2 2 to 5" is refused like an explicit (0), since its step is 2 - 2 = 0. A header without
    // its open brace is a syntax error here as well.
    struct bad {
        const char *text;
        const char *message;
    } cases[] = {
        {"i=1(0)3 {", "forvalues:  increment may not be zero\n"},
        {"i=2 2 to 5 {", "forvalues:  increment may not be zero\n"},
        {"i=1/ {", "invalid syntax\n"},
        {"i 1/3 {", "invalid syntax\n"},
        {"i=a/3 {", "invalid syntax\n"},
        {"i=1(1 3 {", "invalid syntax\n"},
        {"i=1 3 till 9 {", "invalid syntax\n"},
        {"i=1/3 x {", "invalid syntax\n"},
        {"i=1/3", "invalid syntax\n"},
        {"a-b=1/3 {", nullptr},  // the name checker's own message
    };
    for (const auto &c : cases) {
        forvalues_range r;
        err_capture cap;
        EXPECT_EQ(forvalues_parse(c.text, &r), 198) << c.text;
        if (c.message)
            EXPECT_EQ(cap.text(), c.message) << c.text;
        else
            EXPECT_NE(cap.text(), "") << c.text;
    }
}

TEST(ForeachNextItem, QuotesAndBlanks)
{
    // The outer quotes are removed but nested ones stay in the item, and the rest starts after the
    // blanks that follow. An unclosed quote takes everything up to the end. Since "" is a valid
    // empty item, an empty result does not by itself mean that the list is finished.
    struct item_case {
        const char *text;
        const char *item;
        const char *rest;
    } cases[] = {
        {"word next", "word", "next"},
        {"\"two words\"   tail", "two words", "tail"},
        {"`\"say \"hi\" now\"' end", "say \"hi\" now", "end"},
        {"`\"outer `\"inner\"' done\"' x", "outer `\"inner\"' done", "x"},
        {"\"unclosed", "unclosed", ""},
        {"last", "last", ""},
        {"\"\" after", "", "after"},
    };
    for (const auto &c : cases) {
        const char *rest = nullptr;
        EXPECT_EQ(foreach_next_item(c.text, &rest), c.item) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

TEST(BlockFindBrace, SkipsQuotesAndGroups)
{
    // Braces inside quotes, parentheses or square brackets do not count: in "(a{b) [c{d] {" those
    // at 2 and 8 are passed over and 12 is returned.
    struct brace_case {
        const char *text;
        int position;  // -1 none
    } cases[] = {
        {"x in a b {", 9},
        {"\"{\" {", 4},
        {"`\"a { \"b\" \"' {", 13},
        {"(a{b) [c{d] {", 12},
        {"no brace here", -1},
        {"\"{ quoted only\"", -1},
    };
    for (const auto &c : cases) {
        err_capture cap;
        // With 0 as the second argument a missing brace is reported only by the null result, and
        // nothing is printed.
        const char *found = block_find_brace(c.text, 0);
        if (c.position < 0)
            EXPECT_EQ(found, nullptr) << c.text;
        else
            EXPECT_EQ(found - c.text, c.position) << c.text;
        EXPECT_EQ(cap.text(), "") << c.text;
    }
    // With 1 the same failure also prints its message, for callers that cannot go on without a
    // brace.
    err_capture cap;
    EXPECT_EQ(block_find_brace("none", 1), nullptr);
    EXPECT_EQ(cap.text(), "{ required\n");
}

TEST(BlockBraceRule, LastCharacterDecides)
{
    // Trailing blanks are ignored. No brace at all gives 100, while a brace followed by more code
    // gives 198, so the two mistakes can be told apart.
    struct rule_case {
        const char *text;
        int rc;
        const char *message;
    } cases[] = {
        {"i=1/3 {", 0, ""},
        {"i=1/3 {   ", 0, ""},
        {"i=1/3", 100, "{ required\n"},
        {"i=1/3 { display `i'", 198, "program error:  code follows on the same line as open brace\n"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(block_brace_rule(c.text), c.rc) << c.text;
        EXPECT_EQ(cap.text(), c.message) << c.text;
    }
}

TEST(ForeachParse, InListIsStoredAndOfMacrosAreWalked)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    {
        std::string text = "x in a \"b c\" {";
        foreach_list fl;
        // The second pointer must be the position of the open brace, which here is the last
        // character of the text. The third argument names the macro that receives an "in" list.
        ASSERT_EQ(foreach_parse(text.c_str(), text.c_str() + text.size() - 1, "!1fe", &fl), 0);
        EXPECT_EQ(fl.macro, "_x");
        EXPECT_EQ(fl.walked, "!1fe");
        // Says that the list was stored in a macro made for this loop, as opposed to an existing
        // macro that is only walked.
        EXPECT_TRUE(fl.made);
        ASSERT_NE(mac_value("!1fe"), nullptr);
        // The blank before the brace separates it from the list and is not
        // part of it (`ferest()' shows the list's rest).
        EXPECT_STREQ(mac_value("!1fe"), "a \"b c\"");
        // Storing an empty string removes the macro. This lets the last check of the test prove
        // that no later parse left a list behind.
        mac_store("!1fe", "");
    }
    // A local list is walked under its underscored name and a global one under its plain name.
    // Three letters of the keyword are enough; the two of "lo" are refused below.
    struct of_case {
        const char *text;
        const char *walked;
    } cases[] = {
        {"v of local mylist {", "_mylist"},
        {"v of loc mylist {", "_mylist"},
        {"v of global G {", "G"},
        {"v of glo G {", "G"},
    };
    for (const auto &c : cases) {
        // Both pointers passed to foreach_parse must point into one live string, so the text is
        // copied once and used for both.
        std::string text = c.text;
        foreach_list fl;
        ASSERT_EQ(foreach_parse(text.c_str(), text.c_str() + text.size() - 1, "!1fe", &fl), 0) << c.text;
        EXPECT_EQ(fl.walked, c.walked) << c.text;
        EXPECT_FALSE(fl.made) << c.text;
    }
    struct bad_case {
        const char *text;
        int rc;
    } bad[] = {
        {"v over a b {", 198},
        {"v of lo mylist {", 198},
        {"v of local a b {", 198},
        {"v of glob bad-name {", 198},
        {"v of nonsense a b {", 198},
        {"a-b in a {", 198},
    };
    for (const auto &c : bad) {
        std::string text = c.text;
        foreach_list fl;
        err_capture cap;
        EXPECT_EQ(foreach_parse(text.c_str(), text.c_str() + text.size() - 1, "!1fe", &fl), c.rc) << c.text;
        EXPECT_NE(cap.text(), "") << c.text;
    }
    EXPECT_EQ(mac_value("!1fe"), nullptr);
}

}  // namespace

// Operator prefixes with number lists, the name wildcard match and
// latent-variable specifications.
#include "kernel/interp/parse/tsop_prefix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Checks how an operator prefix with a number list becomes a series of plain prefixes: tsop_parse
// splits it into head, numbers and tail, and tsop_text writes the k-th text until it returns
// false, which expansions() uses as its end of loop. The remaining tests cover name_wild_match,
// latent-variable specifications and the variables of an operated term. A specification is built
// level by level with lv_spec_check and normalised by lv_spec_parse before lv_list_text shows it
// and lv_level_check judges it.
std::vector<std::string> expansions(const tsop_prefix &p)
{
    std::vector<std::string> out;
    std::string t;
    for (int k = 0; tsop_text(p, k, &t); ++k) out.push_back(t);
    EXPECT_EQ(t, "");   // past the list the text is empty
    return out;
}

TEST(TsopPrefix, SplitsAndExpands)
{
    // Each number is put between head and tail: L(1 4)D has head L, numbers 1 and 4 and tail D,
    // giving L1D and L4D. A prefix without a list gives one text, itself. A falling range counts
    // down, and a second list stays unexpanded in the tail.
    struct {
        const char *prefix;
        std::vector<std::string> texts;
    } cases[] = {
        {"L", {"L"}},
        {"L(1/3)", {"L1", "L2", "L3"}},
        {"L(1 4)D", {"L1D", "L4D"}},
        {"D(2)S(4)", {"D2S(4)"}},          // only the first list is expanded
        {"F(3/1)", {"F3", "F2", "F1"}},
    };
    for (const auto &c : cases) {
        tsop_prefix p;
        err_capture cap;
        ASSERT_EQ(tsop_parse(c.prefix, &p), 0) << c.prefix << ": " << cap.text();
        EXPECT_EQ(expansions(p), c.texts) << c.prefix;
    }
    tsop_prefix p;
    ASSERT_EQ(tsop_parse("L(1/3)", &p), 0);
    EXPECT_STREQ(p.head, "L");
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.tail, "");

    // A missing parenthesis is reported without the prefix, while a bad list shows the prefix on a
    // line above the message. The length limit falls between 239 and 240 characters; the last row
    // reaches 240 with two different letters, 20 + 220, so the limit is on the whole prefix and
    // not on a run of one letter.
    struct {
        std::string prefix;
        int rc;
        std::string msg;
    } bad[] = {
        {"L(1/3", 198, "invalid varlist\n"},
        {"L(a)", 198, "L(a)\nnumlist in operator invalid\n"},
        {"L(1.5)", 198, "L(1.5)\nnumlist in operator invalid\n"},
        {"L(1/101)", 198, "L(1/101)\nnumlist in operator invalid\n"},
        {"LLL", 0, ""},
        {std::string(239, 'L'), 0, ""},
        {std::string(240, 'L'), 1000, "\noperator too long\n"},
        {std::string(20, 'L') + std::string(220, 'D'), 1000, "\noperator too long\n"},
    };
    for (const auto &c : bad) {
        err_capture cap;
        EXPECT_EQ(tsop_parse(c.prefix.c_str(), &p), c.rc) << c.prefix;
        // A long prefix stands on lines of its own before the message.
        const std::string got = cap.text();
        if (c.rc == 1000) EXPECT_EQ(got.substr(got.size() - c.msg.size()), c.msg) << c.prefix;
        else EXPECT_EQ(got, c.msg) << c.prefix;
    }
}

TEST(TsopPrefix, NameWildcards)
{
    // A star may have to give characters back: for "*x" on "xx" it must take the first x and leave
    // the second, and stopping at the first match would fail. The parts between stars must come in
    // order, so a*b*c refuses "acb". The name "(e)" is matched only by its own text, which keeps
    // it out of lists made with wildcards.
    struct {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"inc*", "income", true},
        {"inc*", "inc", true},
        {"inc*", "Income", false},      // case-sensitive
        {"?nc", "inc", true},
        {"?nc", "\xC3\xA9nc", true},    // ? takes a whole two-byte letter
        {"??nc", "\xC3\xA9nc", false},
        {"?nc", "nc", false},
        {"*", "(e)", false},            // the estimation-sample variable
        {"(e)", "(e)", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXXbYc", true},
        {"a*b*c", "abc", true},
        {"a*b*c", "acb", false},
        {"*x", "xx", true},
        {"x?", "x", false},
        {"price", "price", true},
    };
    for (const auto &c : cases) EXPECT_EQ(name_wild_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    // Lengths bound both texts.
    EXPECT_TRUE(name_wild_match("ab*", 2, "abzzz", 2));
}

// The order of the add() calls sets the numbers used in the tables below: levels are given as 1
// and 2, and 3 is the name M1. notes is there to be refused as a string variable.
class LatentSpecs : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        add(ST_DOUBLE, "school");   // 1
        add(ST_DOUBLE, "class");    // 2
        add(ST_DOUBLE, "M1");       // 3
        add(ST_STRL, "notes");      // 4
        dsa_mirror_load(s);
    }
    // A specification written as levels: a variable number, -1 _all, -2 _n,
    // each followed by its separator.
    static lv_spec lv_levels(std::vector<std::pair<int, char>> levels)
    {
        lv_spec sp;
        sp.name = 3;
        for (auto [v, sep] : levels) {
            const uint8_t kind = v == -1 ? LV_LEVEL_ALL : v == -2 ? LV_LEVEL_N : LV_LEVEL_VAR;
            // lv_spec_check appends the level as well as checking it. _all and _n are told apart
            // by kind alone, so their variable number is passed as 0.
            EXPECT_EQ(lv_spec_check(&sp, v > 0 ? v : 0, kind, sep), 0);
        }
        return sp;
    }
};

TEST_F(LatentSpecs, NormaliseCheckAndShow)
{
    // Normalising drops levels joined by # that add nothing: _all beside another level, and
    // another level beside _n. A dropped level takes its own separator with it, while the level
    // before keeps its own. So school# _all becomes [school#], but _all# school>class becomes
    // [school>class].
    struct {
        std::vector<std::pair<int, char>> levels;
        const char *shown;     // after lv_spec_parse
        int rc;                // of lv_level_check
        const char *why;       // the rendered paragraph
    } cases[] = {
        {{{1, '>'}, {2, 0}}, "{bf:M1}{bf:[school>class]}", 0, nullptr},
        {{{-1, '>'}, {1, 0}}, "{bf:M1}{bf:[_all>school]}", 0, nullptr},
        {{{1, '>'}, {-1, 0}}, "{bf:M1}{bf:[school>_all]}", 198,
         "M1[school>_all] is not valid because _all is not the first level variable"},
        {{{-2, '>'}, {1, 0}}, "{bf:M1}{bf:[_n>school]}", 198,
         "M1[_n>school] is not valid because _n is not the last level variable"},
        {{{1, '#'}, {-1, 0}}, "{bf:M1}{bf:[school#]}", 0, nullptr},
        {{{-1, '#'}, {1, '>'}, {2, 0}}, "{bf:M1}{bf:[school>class]}", 0, nullptr},
        {{{1, '#'}, {-2, 0}}, "{bf:M1}{bf:[_n]}", 0, nullptr},
        {{{-2, '#'}, {1, 0}}, "{bf:M1}{bf:[_n#]}", 0, nullptr},
        {{{1, 0}}, "{bf:M1}{bf:[school]}", 0, nullptr},
    };
    for (const auto &c : cases) {
        lv_spec sp = lv_levels(c.levels);
        // The check runs on the normalised levels, so an _all that was dropped after # no longer
        // breaks the rule that _all comes first.
        lv_spec_parse(&sp);
        EXPECT_EQ(lv_list_text(nullptr, sp), c.shown);
        err_capture cap;
        EXPECT_EQ(lv_level_check(nullptr, sp), c.rc) << c.shown;
        // Only failing rows have a paragraph to compare; it repeats the specification without the
        // {bf:} marks.
        if (c.why)
            EXPECT_EQ(cap.text(), std::string("invalid latent variable specification;\n") + c.why + "\n");
    }
    lv_spec bare;
    bare.name = 3;
    EXPECT_EQ(lv_list_text(nullptr, bare), "{bf:M1}");
    // The same index 3 is now looked up among the latent names instead of the dataset's variables,
    // so it no longer finds M1.
    bare.name_is_latent = 1;
    EXPECT_EQ(lv_list_text(nullptr, bare), "{bf:}");   // no latent name of that index
}

TEST_F(LatentSpecs, AtMostEightLevels)
{
    // The eight levels here are all accepted, repeated variables included. The ninth returns 103
    // and leaves n_levels at 8.
    lv_spec sp = lv_levels({{1, '>'}, {2, '>'}, {1, '>'}, {2, '>'}, {1, '>'}, {2, '>'}, {1, '>'}, {2, 0}});
    err_capture cap;
    EXPECT_EQ(lv_spec_check(&sp, 1, LV_LEVEL_VAR, 0), 103);
    EXPECT_EQ(cap.text(), "invalid latent variable specification;\ntoo many level variables specified\n");
    EXPECT_EQ(sp.n_levels, 8);
}

TEST_F(LatentSpecs, TermVariables)
{
    // k counts the variables of a term from 0. The result is a variable number, -1 once k is past
    // the last variable, or the negated return code on failure: -111 for not found, -109 for a
    // string variable. inner receives the operator written inside the parentheses, so D.class
    // gives 2 and "D".
    struct {
        const char *term;
        int k;
        int var;
        const char *inner;
    } cases[] = {
        {"school", 0, 1, ""},
        {"school", 1, -1, ""},
        {"(school D.class)", 1, 2, "D"},
        {"(school D.class)", 2, -1, ""},
        {"cl~", 0, 2, ""},
        {"nosuch", 0, -111, ""},
        {"notes", 0, -109, ""},
    };
    for (const auto &c : cases) {
        std::string inner;
        err_capture cap;
        EXPECT_EQ(tsop_term_var(c.term, c.k, &inner), c.var) << c.term << " " << c.k;
        EXPECT_EQ(inner, c.inner) << c.term;
        if (c.var == -109) EXPECT_EQ(cap.text(), "notes:  may not use time-series operators on string variables\n");
    }
}

}  // namespace

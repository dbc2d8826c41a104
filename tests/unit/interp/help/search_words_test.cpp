// Keyword-search words: splitting with stop words, removed characters and
// hyphen minimums, the prefix rule of matching, and the plain text and
// width of old-style help text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/help/search_words.h"

namespace {

std::string shown(const std::vector<search_word> &words)
{
    std::string out;
    for (const search_word &w : words) out += (out.empty() ? "" : " ") + w.text + "/" + std::to_string(w.min);
    return out;
}

TEST(SearchWords, Splitting)
{
    struct {
        const char *text;
        bool keep_hyphens;
        const char *words;
    } cases[] = {
        {"Logistic-Regression", false, "logistic/8 regression/10"},
        {"the of and", false, ""},
        {"a an and are for into of on the to with", false, ""},
        {"Theory of the Firm", false, "theory/6 firm/4"},
        {"r(mean) R(N)", false, "r(mean)/7 r(n)/4"},
        {"(x+y)/[z]{w}'s", false, "xyzws/5"},
        {"regr-ession", true, "regression/4"},
        {"multi-level-model", true, "multilevelmodel/10"},
        {"-lead", true, "lead/4"},                    // a hyphen in front leaves no minimum
        {"plain", true, "plain/5"},
        {"  spaced   out  ", false, "spaced/6 out/3"},
        {"( ) []", false, ""},                        // words that lose every character
    };
    for (const auto &c : cases) EXPECT_EQ(shown(search_split_words(c.text, c.keep_hyphens)), c.words) << c.text;
}

TEST(SearchWords, ATwentyFirstWordReplacesTheTwentieth)
{
    std::string text;
    for (int i = 1; i <= 22; ++i) text += "w" + std::to_string(i) + " ";
    const auto words = search_split_words(text, false);
    ASSERT_EQ(words.size(), 20u);
    EXPECT_EQ(words[18].text, "w19");
    EXPECT_EQ(words[19].text, "w22");
}

// Which of the search words a line's words match.
std::string matched(const char *query, const char *line, bool keyword, bool exact)
{
    const auto q = search_split_words(query, false);
    std::vector<uint8_t> m(q.size(), 0);
    search_match_words(q, &m, search_line_words(line, keyword, exact));
    std::string out;
    for (size_t i = 0; i < q.size(); ++i) out += m[i] ? '1' : '0';
    return out;
}

TEST(SearchWords, Matching)
{
    struct {
        const char *query, *line;
        bool keyword, exact;
        const char *want;
    } cases[] = {
        {"reg regr regre regression regressions", "regr-ession", true, false, "01110"},
        {"reg regr regre regression", "regr-ession", true, true, "0001"},
        {"regress regression", "regression", true, false, "01"},     // no hyphen: the whole word only
        {"r(mean) mean", "r(mean)", true, false, "10"},
        {"mean", "mean r(mean)", true, false, "1"},
        // Entry and author words match from their first character.
        {"wri w writer", "A. Writer", false, false, "111"},
        {"wri writer", "A. Writer", false, true, "01"},
        {"logit", "@help logit!logit@", false, false, "1"},           // the link's shown text
        {"help", "@help logit!Logit model@", false, false, "0"},
        {"logistic regression", "Logistic-Regression", false, false, "11"},
    };
    for (const auto &c : cases) EXPECT_EQ(matched(c.query, c.line, c.keyword, c.exact), c.want) << c.query;
}

TEST(SearchWords, OldHelpTextAsShown)
{
    struct {
        const char *text, *plain;
        int width;
    } cases[] = {
        {"@help regress!regress@ and ^hi^", "regress and hi", 14},
        {"@browser:a!b!shown@", "shown", 5},                          // after the last "!"
        {"@regress@", "regress", 7},
        {"a@@b^^c", "a@b^c", 5},
        {"lone ^ hat", "lone  hat", 9},
        {"caf\xc3\xa9", "caf\xc3\xa9", 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(search_plain_text(c.text), c.plain) << c.text;
        EXPECT_EQ(search_text_width(c.text), c.width) << c.text;
    }
}

}  // namespace

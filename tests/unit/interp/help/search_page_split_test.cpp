// The search page's text split into its words, their form as given, and
// the options: plain words run to the first comma, one string token (plain
// or compound quotes) gives its text without the quotes, commas and line
// ends among it included, and a token followed by more words is no token.
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/help/search_cmd.h"

namespace {

struct split_case {
    const char *text;
    const char *words;
    const char *head;
    const char *rest;
};

TEST(SearchPageSplit, WordsHeadAndOptions)
{
    const split_case cases[] = {
        {"linear regression", "linear regression", "linear regression", ""},
        {"  logit , local", "logit", "logit", ", local"},
        {"a b, net", "a b", "a b", ", net"},
        {"\"a, b\", local", "a, b", "\"a, b\"", ", local"},
        {"\"a\rb\nc\"", "a\rb\nc", "\"a\rb\nc\"", ""},
        {"`\"say \"hi\" 'x\"', net", "say \"hi\" 'x", "`\"say \"hi\" 'x\"'", ", net"},
        {"`\"in `\"nested\"' too\"'  , local", "in `\"nested\"' too", "`\"in `\"nested\"' too\"'", ", local"},
        {"\"a\" b, local", "\"a\" b", "\"a\" b", ", local"},
        {"\"open, local", "\"open", "\"open", ", local"},
        {"`\"unclosed", "`\"unclosed", "`\"unclosed", ""},
    };
    for (const split_case &c : cases) {
        std::string words, head, rest;
        search_page_split(c.text, &words, &head, &rest);
        EXPECT_EQ(words, c.words) << c.text;
        EXPECT_EQ(head, c.head) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

}  // namespace

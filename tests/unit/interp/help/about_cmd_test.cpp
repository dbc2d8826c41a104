// Digit grouping of integer texts and blank trimming.
#include "kernel/interp/help/about_cmd.h"
#include "kernel/interp/core/text_trim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(NumCommas, GroupsRightAligned)
{
    struct row {
        const char *text;
        int width;
        bool decimal_comma;
        const char *want;
    };
    const row rows[] = {
        {"1234567", 12, false, "   1,234,567"},
        {"1234567", 12, true, "   1.234.567"},
        {"-1234", 6, false, "-1,234"},
        {"-1234", 5, false, "-1234"},            // the separator does not fit
        {"123", 3, false, "123"},
        {"1000", 5, false, "1,000"},
        {"1234567890123", 20, false, "    1234,567,890,123"},   // at most three separators
        {"  42  ", 10, false, "        42"},
        {"", 10, false, ""},
        {"1234", 80, false, "1234"},             // width of 80 or more: unchanged
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + std::to_string(r.width));
        char buf[96];
        std::strcpy(buf, r.text);
        EXPECT_STREQ(num_commas(buf, r.width, r.decimal_comma), r.want);
    }
}

TEST(TextTrimBlanks, BothEnds)
{
    struct row {
        const char *text, *want;
    };
    const row rows[] = {{"  ab c  ", "ab c"}, {"    ", ""}, {"", ""}, {"x", "x"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        char buf[32];
        std::strcpy(buf, r.text);
        char *p = text_trim_blanks(buf);
        EXPECT_STREQ(p, r.want);
        EXPECT_GE(p, buf);   // the text itself is not moved
    }
}

}  // namespace

// The shared end-stripping helpers, with each character set the kernel uses.
#include "kernel/interp/core/text_trim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

struct trim_row {
    std::string text;
    const char *set;
    std::string both, left, right;
};

TEST(TextTrim, EndsByCharacterSet)
{
    const trim_row rows[] = {
        {"", TEXT_BLANKS, "", "", ""},
        {"   ", TEXT_BLANKS, "", "", ""},
        {"x", TEXT_BLANKS, "x", "x", "x"},
        {"  a b  ", TEXT_BLANKS, "a b", "a b  ", "  a b"},
        // Blanks only: tabs and line ends stay.
        {"\t a \t", TEXT_BLANKS, "\t a \t", "\t a \t", "\t a \t"},
        {" \t a \t ", TEXT_BLANKS_TABS, "a", "a \t ", " \t a"},
        {" \t\r\n", TEXT_BLANKS_TABS, "\r\n", "\r\n", " \t\r\n"},
        {"\r\n\t topic \n\r", TEXT_WHITE, "topic", "topic \n\r", "\r\n\t topic"},
        // Bytes past a NUL inside a string count like any other.
        {" a\0b "s, TEXT_BLANKS, "a\0b"s, "a\0b "s, " a\0b"s},
    };
    for (const trim_row &r : rows) {
        SCOPED_TRACE("\"" + r.text + "\" / \"" + r.set + "\"");
        EXPECT_EQ(text_trim(r.text, r.set), r.both);
        EXPECT_EQ(text_trim_view(r.text, r.set), r.both);
        EXPECT_EQ(text_trim_left_view(r.text, r.set), r.left);
        EXPECT_EQ(text_trim_right_view(r.text, r.set), r.right);
        EXPECT_EQ(text_trim_right(r.text, r.set), r.right);
    }
}

TEST(TextTrim, InPlaceUnlessNothingElse)
{
    struct row {
        std::string text;
        const char *set;
        std::string both, right;
    };
    const row rows[] = {
        // A text of the set's characters alone is kept whole.
        {"   ", TEXT_BLANKS, "   ", "   "},
        {" \t ", TEXT_BLANKS_TABS, " \t ", " \t "},
        {"", TEXT_BLANKS, "", ""},
        {"  a b \t ", TEXT_BLANKS, "a b \t", "  a b \t"},
        {"  a b \t ", TEXT_BLANKS_TABS, "a b", "  a b"},
        {"x", TEXT_BLANKS, "x", "x"},
        {"\tpng  ", TEXT_BLANKS, "\tpng", "\tpng"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("\"" + r.text + "\" / \"" + r.set + "\"");
        std::string both = r.text, right = r.text;
        text_trim_unless_all(both, r.set);
        text_trim_right_unless_all(right, r.set);
        EXPECT_EQ(both, r.both);
        EXPECT_EQ(right, r.right);
    }
}

TEST(TextTrim, ViewsPointIntoTheText)
{
    const char buf[] = "  ab  ";
    const std::string_view v = text_trim_view(std::string_view(buf, 6));
    EXPECT_EQ(v.data(), buf + 2);
    EXPECT_EQ(v.size(), 2u);
    // A range that is not NUL-terminated ends where its length says.
    EXPECT_EQ(text_trim_right_view(std::string_view("ab  cd", 4)), "ab");
}

TEST(TextTrim, BlanksInPlace)
{
    struct row {
        const char *text, *want;
        size_t offset;   // of the result from the start of the buffer
    };
    const row rows[] = {{"  ab c  ", "ab c", 2}, {"ab", "ab", 0}, {"", "", 0}, {"\tx ", "\tx", 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        char buf[32];
        std::strcpy(buf, r.text);
        const char *p = text_trim_blanks(buf);
        EXPECT_STREQ(p, r.want);
        EXPECT_EQ(static_cast<size_t>(p - buf), r.offset);
    }
    // A text of blanks alone comes back empty and is left as it was.
    char blanks[] = "   ";
    EXPECT_STREQ(text_trim_blanks(blanks), "");
    EXPECT_STREQ(blanks, "   ");
}

}  // namespace

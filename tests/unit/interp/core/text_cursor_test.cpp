// The word-wrapping text cursor: every line it cuts from a text, for both
// measures of width, with hard and soft breaks, and UTF-8 characters at the
// limit; and the two helpers built on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/text_cursor.h"

namespace {

std::vector<std::string> lines(const char *text, int64_t width, int hard, bool columns)
{
    std::vector<std::string> out;
    text_cursor c = text_cursor_new(text);
    for (int guard = 0; guard < 100; ++guard) {
        const int32_t n = columns ? text_cursor_next_word2(&c, width, hard) : text_cursor_next_word(&c, width, hard);
        EXPECT_EQ(n, c.length);
        if (n == 0) break;
        out.emplace_back(c.start, static_cast<size_t>(n));
    }
    return out;
}

using L = std::vector<std::string>;

struct row {
    const char *text;
    int64_t width;
    int hard;
    bool columns;
    L want;
};

const row ROWS[] = {
    // two short words, one per line
    {"abc def", 4, 1, false, {"abc", "def"}},
    {"abc def", 4, 1, true, {"abc", "def"}},
    // a blank at the limit ends the line there
    {"abc def", 3, 0, false, {"abc", "def"}},
    // a long word: cut at the width with hard breaks, whole without
    {"abcdefgh ij", 4, 1, false, {"abcd", "efgh", "ij"}},
    {"abcdefgh ij", 4, 0, false, {"abcdefgh", "ij"}},
    {"abcdefgh ij", 4, 1, true, {"abcd", "efgh", "ij"}},
    {"abcdefgh ij", 4, 0, true, {"abcdefgh", "ij"}},
    // the break falls on the last blank inside the width
    {"ab cd efgh", 7, 1, false, {"ab cd", "efgh"}},
    // leading blanks skipped, runs of blanks dropped at a break; a rest
    // that fits is the line as it stands
    {"   ab    cd", 4, 1, false, {"ab", "cd"}},
    {"ab   ", 8, 1, false, {"ab   "}},
    // other white space belongs to a word
    {"a\tb c", 3, 1, false, {"a\tb", "c"}},
    // a two-byte character straddling the byte limit moves to the next line
    {"ab\xc3\xa9" "cd", 3, 1, false, {"ab", "\xc3\xa9" "c", "d"}},
    // ... but counts one column
    {"ab\xc3\xa9" "cd", 3, 1, true, {"ab\xc3\xa9", "cd"}},
    // two-column characters (from U+2E80) in columns
    {"\xe4\xb8\xad\xe6\x96\x87 ab", 4, 1, true, {"\xe4\xb8\xad\xe6\x96\x87", "ab"}},
    {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", 5, 1, true, {"\xe4\xb8\xad\xe6\x96\x87", "\xe5\xad\x97"}},
    // a character wider than the width still makes a line of its own
    {"\xc3\xa9 ab", 1, 1, false, {"\xc3\xa9", "a", "b"}},
    {"\xe4\xb8\xad\xe6\x96\x87", 1, 1, true, {"\xe4\xb8\xad", "\xe6\x96\x87"}},
    {"\xe4\xb8\xad\xe6\x96\x87", 1, 0, true, {"\xe4\xb8\xad\xe6\x96\x87"}},
    // an empty text, a text of blanks, and widths below 1
    {"", 5, 1, false, {}},
    {"   ", 5, 1, true, {}},
    {"abc", 0, 1, false, {}},
    {"abc", -3, 0, false, {}},
    {"abc", 0, 1, true, {}},
};

TEST(TextCursor, CutsEveryLineOfTheEdgeCases)
{
    for (const row &r : ROWS)
        EXPECT_EQ(lines(r.text, r.width, r.hard, r.columns), r.want)
            << "text \"" << r.text << "\" width " << r.width << " hard " << r.hard << " columns " << r.columns;
}

TEST(TextCursor, WrapWordsCopiesOneLineAndCountLinesCountsThem)
{
    const char *text = "one two three four";
    char out[64];
    struct {
        int64_t n;
        const char *want;
    } pieces[] = {{1, "one two"}, {2, "three"}, {3, "four"}, {4, ""}, {0, ""}, {-1, ""}};
    for (const auto &p : pieces) {
        text_wrap_words(out, p.n, 8, text, 1);
        EXPECT_STREQ(out, p.want) << "piece " << p.n;
    }
    EXPECT_EQ(text_cursor_count_lines(text, 8), 3);
    EXPECT_EQ(text_cursor_count_lines(text, 100), 1);
    EXPECT_EQ(text_cursor_count_lines("", 8), 1);
    EXPECT_EQ(text_cursor_count_lines("abcdefgh", 3), 3);  // counted with hard breaks
}

}  // namespace

// Display-format parsing: accepted and rejected texts, modes, the parsed
// record, kinds and the export form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/fmt_parse.h"

namespace {

// Feeds display-format texts to fmt_parse and to the helpers that read a number, classify a
// format, rewrite it for export or derive a string format from it. fmt_parse returns true when it
// refuses a text, so EXPECT_FALSE means accepted. Its second argument restricts the kinds of
// format allowed, and its third, which may be null, receives the parsed record. The fixture holds
// no state; it only groups tests.
class FmtParse : public ::testing::Test {};

TEST_F(FmtParse, AcceptsAndRejects)
{
    const char *valid[] = {"%9.0g", "%-12s", "%~20s", "%10.2fc", "%9,2f", "%21x", "%16H",
                           "%8L",   "%td",   "%-td",  "%10.3e",  "%2045s", "%9.0gc", "%1s",
                           "%-21x", "%16L",  "%8H"};
    for (const char *t : valid) EXPECT_FALSE(fmt_parse(t, 0, nullptr)) << t;

    std::string too_long = "%9.0g" + std::string(52, ' ');
    const char *invalid[] = {"%0s",    "%2046s", "%9.9f",  "%10.2ec", "%~9.2f", "%21.0x",
                             "%12H",   "%9.2",   "9.2f",   "%",       "",       "%9.0gcc",
                             "%9.0g ", "%20x",   "%9.f",   "%00009s", "%9.2s",  "%~21x",
                             "%9.2d",  too_long.c_str()};
    // The quotes in the message make trailing blanks and the empty text visible.
    for (const char *t : invalid) EXPECT_TRUE(fmt_parse(t, 0, nullptr)) << "'" << t << "'";
    EXPECT_TRUE(fmt_parse(nullptr, 0, nullptr));
}

// Mode 1 refuses string formats and mode 2 accepts nothing else; dates count as numeric. Modes 0
// and 3 take both kinds. Adding 10 leaves these rules unchanged for the formats tried here.
TEST_F(FmtParse, Modes)
{
    EXPECT_TRUE(fmt_parse("%10s", 1, nullptr));
    EXPECT_FALSE(fmt_parse("%9.0g", 1, nullptr));
    EXPECT_FALSE(fmt_parse("%td", 1, nullptr));
    EXPECT_TRUE(fmt_parse("%9.0g", 2, nullptr));
    EXPECT_TRUE(fmt_parse("%td", 2, nullptr));
    EXPECT_FALSE(fmt_parse("%10s", 2, nullptr));
    for (int mode : {0, 3, 10, 13}) {
        EXPECT_FALSE(fmt_parse("%10s", mode, nullptr)) << mode;
        EXPECT_FALSE(fmt_parse("%9.0g", mode, nullptr)) << mode;
    }
    EXPECT_TRUE(fmt_parse("%10s", 11, nullptr));
    EXPECT_TRUE(fmt_parse("%9.0g", 12, nullptr));
}

TEST_F(FmtParse, RecordFields)
{
    fmt_spec f;
    ASSERT_FALSE(fmt_parse("%-10.2fc", 0, &f));
    EXPECT_EQ(f.justification, -1);
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.decimals, 2);
    EXPECT_EQ(f.fclass, 'f');
    EXPECT_EQ(f.type, 'f');
    EXPECT_EQ(f.comma, 'c');
    EXPECT_EQ(f.decimal_comma, 0);
    EXPECT_EQ(f.date_kind, 0);

    // The record is reused without clearing, so the blank in comma shows that the parse overwrote
    // the 'c' left by the format before.
    ASSERT_FALSE(fmt_parse("%9,2g", 0, &f));
    EXPECT_EQ(f.decimal_comma, 1);
    EXPECT_EQ(f.comma, ' ');
    EXPECT_EQ(f.fclass, 'g');

    ASSERT_FALSE(fmt_parse("%~20s", 0, &f));
    EXPECT_EQ(f.justification, 0);
    EXPECT_EQ(f.fclass, 's');
    EXPECT_EQ(f.decimals, 0);

    // The type keeps the letter of the format, while fclass puts hexadecimal and date formats in
    // the general class 'g'.
    ASSERT_FALSE(fmt_parse("%21x", 0, &f));
    EXPECT_EQ(f.type, 'x');
    EXPECT_EQ(f.fclass, 'g');
    ASSERT_FALSE(fmt_parse("%8L", 0, &f));
    EXPECT_EQ(f.type, 'L');
    EXPECT_EQ(f.width, 8);

    ASSERT_FALSE(fmt_parse("%~td", 0, &f));  // a centred date is recorded right-justified
    EXPECT_EQ(f.justification, 1);
    EXPECT_EQ(f.type, 't');
    EXPECT_EQ(f.fclass, 'g');
    EXPECT_EQ(f.date_kind, 'd');
    EXPECT_EQ(f.width, 9);
    ASSERT_FALSE(fmt_parse("%-tc", 0, &f));
    EXPECT_EQ(f.justification, -1);
    EXPECT_EQ(f.date_kind, 'c');
    ASSERT_FALSE(fmt_parse("%d", 0, &f));
    EXPECT_EQ(f.date_kind, 'd');

    // A failed parse still clears the calendar and the comma fields.
    f.calendar = &f;
    f.comma = 'c';
    f.decimal_comma = 1;
    // The calendar was pointed at the record itself merely to be non-null; a refused text must not
    // leave such a stale pointer behind.
    EXPECT_TRUE(fmt_parse("bad", 0, &f));
    EXPECT_EQ(f.calendar, nullptr);
    EXPECT_EQ(f.comma, ' ');
    EXPECT_EQ(f.decimal_comma, 0);
}

// With mode 1 the date formats pass as numeric and the record takes its width from the date
// parser: 2 + 1 + 2 + 1 + 4 = 10 for DD/NN/CCYY.
TEST(FmtParseDates, RecordOfTheDateParser)
{
    // Widths come from the details; invalid date texts are invalid formats.
    fmt_spec f;
    ASSERT_FALSE(fmt_parse("%tdDD/NN/CCYY", 1, &f));
    EXPECT_EQ(f.width, 10);
    ASSERT_FALSE(fmt_parse("%tc", 1, &f));
    EXPECT_EQ(f.width, 18);
    EXPECT_TRUE(fmt_parse("%tdx", 0, nullptr));
    EXPECT_TRUE(fmt_parse("%-tbcal", 0, nullptr));
    EXPECT_TRUE(fmt_parse("%tb", 0, nullptr));
}

// The return value points at the first character that is not a digit. The value is -1 both when
// there is no digit and when there are five, though the five digits are still skipped.
TEST(FmtNumberPart, Digits)
{
    int v;
    const char *t = "2045s";
    EXPECT_EQ(fmt_number_part(t, &v), t + 4);
    EXPECT_EQ(v, 2045);
    t = "12345s";
    EXPECT_EQ(fmt_number_part(t, &v), t + 5);
    EXPECT_EQ(v, -1);
    t = "s";
    EXPECT_EQ(fmt_number_part(t, &v), t);
    EXPECT_EQ(v, -1);
    t = "0";
    EXPECT_EQ(fmt_number_part(t, &v), t + 1);
    EXPECT_EQ(v, 0);
}

// Kind 0 covers more than invalid texts: %21x and %~td are accepted by fmt_parse but have no kind
// here. Case matters in dates, where %tC is 5 and %tc is 6, and the old %d counts as %td.
TEST(FmtKind, FromText)
{
    struct K {
        const char *text;
        int kind;
    } cases[] = {
        {"%9.0gc", 3}, {"%-9.2f", 2}, {"%10.2fc", 2}, {"%9.0g", 3}, {"%10.3e", 4},
        {"%d", 7},     {"%tC", 5},    {"%tbcal", 13}, {"%~12s", 1}, {"%tz", 0},
        {"%", 0},      {"", 0},       {"%tc", 6},     {"%td", 7},   {"%tw", 8},
        {"%tm", 9},    {"%tq", 10},   {"%th", 11},    {"%ty", 12},  {"%-tdCCYY", 7},
        {"%21x", 0},   {"%9.2ec", 0}, {"9.0g", 0},    {"%~td", 0},
    };
    for (const K &c : cases) EXPECT_EQ(fmt_kind(c.text), c.kind) << c.text;
}

// The export form usually loses the side sign and the comma flag, and a decimal comma becomes a
// point. In %-9,2fc only the decimal comma changes. A text that is no valid format becomes %9.0g.
TEST_F(FmtParse, WidenForExport)
{
    struct W {
        const char *in;
        const char *out;
    } cases[] = {
        {"%-12s", "%12s"},    {"%-td", "%td"},      {"%9,2f", "%9.2f"},   {"%-8.0gc", "%8.0g"},
        {"%10.0g", "%10.0g"}, {"%~td", "%~td"},     {"%~20s", "%20s"},    {"%9.2fc", "%9.2f"},
        {"%-9.3e", "%9.3e"},  {"%-9,2fc", "%-9.2fc"}, {"%21x", "%21x"},  {"%-21x", "%21x"},
        {"%-16H", "%16H"},    {"junk", "%9.0g"},    {"%9,9f", "%9.0g"},
    };
    for (const W &c : cases) {
        char out[FMT_TEXT_MAX + 1];
        fmt_widen(out, c.in);
        EXPECT_STREQ(out, c.out) << c.in;
        // Whatever came in, the text written must itself be a valid format.
        EXPECT_FALSE(fmt_parse(out, 3, nullptr)) << c.in;
    }
}

// Width and left sign carry over, decimals and type do not; a text that cannot be parsed gives
// %9s.
TEST(DfmtStringLike, SameWidthAndSide)
{
    char out[16];
    EXPECT_STREQ(dfmt_string_like("%-8.2f", out, 0), "%-8s");
    EXPECT_STREQ(dfmt_string_like("%12.0g", out, 0), "%12s");
    EXPECT_STREQ(dfmt_string_like("%~20s", out, 0), "%0s");
    EXPECT_STREQ(dfmt_string_like("nonsense", out, 0), "%9s");
}

}  // namespace

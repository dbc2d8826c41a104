// Numbers by display format: general, fixed and exponential notation,
// thousands separators, decimal commas, missing values, byte images, date
// hand-off and format widening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/output/text/numfmt.h"

namespace {

// One table row: the format text, the number, and the exact field expected, with its padding
// blanks counted.
struct Case {
    const char *format;
    double x;
    const char *expect;
};

// The std::string holds its own copy of the text, so later formatting calls cannot change a result
// that a test still holds.
std::string fmt(const char *format, double x) { return dfmt_number(format, x, 0); }

double between_a_and_b()
{
    // Letter codes lie 2^40 apart in the bit pattern, as the %16H image 7fe0010000000000 of
    // missing_double(1) shows. Adding 12345 lands just above .a and well below .b, a value with no
    // code of its own.
    uint64_t bits = 0x7FE0000000000000ull + (1ull << 40) + 12345;
    double v;
    // memcpy carries the bit pattern over unchanged; reading the integer through a double pointer
    // would break the aliasing rules.
    std::memcpy(&v, &bits, 8);
    return v;
}

void check_table(const Case *cases, size_t n)
{
    // All rows share one assertion, so the message has to name the format and value to tell which
    // row failed.
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(fmt(cases[i].format, cases[i].x), cases[i].expect)
            << cases[i].format << " of " << cases[i].x;
}

TEST(NumfmtGeneral, NineZeroG)
{
    // A positive number leaves a blank where a minus sign would go. Thus 123456789 turns
    // exponential at width 9 although its nine digits would just fit, and prints in full at width
    // 12. Negative zero prints without its sign.
    const Case cases[] = {
        {"%9.0g", 1234.5678, " 1234.568"},
        {"%9.0g", 123456789, " 1.23e+08"},
        {"%9.0g", 0.0001234, " .0001234"},
        {"%9.0g", 0.000001234, " 1.23e-06"},
        {"%9.0g", 1, "        1"},
        {"%9.0g", -0.5, "      -.5"},
        {"%9.0g", -0.0, "        0"},
        {"%9.0g", 0, "        0"},
        {"%9.0g", -1234.5678, "-1234.568"},
        {"%9.0g", 1e300, " 1.0e+300"},   // a three-digit exponent takes a decimal
        {"%8.0g", 123456789, " 1.2e+08"},
        {"%12.0g", 123456789, "   123456789"},
        {"%-9.0g", 3, "3        "},
        {"%-9.0g", -3, "-3       "},
    };
    check_table(cases, std::size(cases));
}

TEST(NumfmtGeneral, ThousandsSeparators)
{
    // With separators 1234567 needs nine characters and would leave no leading blank at width 9,
    // so it prints plain. At width 12 the separators return.
    const Case cases[] = {
        {"%9.0gc", 12345.6, " 12,345.6"},
        {"%9.0gc", 1234.5678, " 1,234.57"},  // one digit fewer for the separator
        {"%9.0gc", 1234567, "  1234567"},    // second try without separators
        {"%12.0gc", 1234567, "   1,234,567"},
        {"%20.0gc", 5000, "               5,000"},
    };
    check_table(cases, std::size(cases));
}

TEST(NumfmtGeneral, SignificantDigits)
{
    // The digit count covers significant digits only: the zeros after the point in .000123 are not
    // counted, while trailing zeros are kept in 1.00e-08.
    const Case cases[] = {
        {"%9.3g", 3.14159, "     3.14"},
        {"%9.3g", 1234.5678, "     1235"},  // integer digits are never dropped
        {"%9.3g", 0.000123456, "  .000123"},
        {"%9.3g", 0.5, "       .5"},
        {"%9.3g", 123456789, " 1.23e+08"},
        {"%9.3g", 1e-8, " 1.00e-08"},
        {"%9.3g", -3.14159, "    -3.14"},
        {"%-9.3g", 3.14159, "3.14     "},
        {"%10.3gc", 1234.5678, "     1,235"},
    };
    check_table(cases, std::size(cases));
}

TEST(NumfmtExponential, HalfUpDigitRounding)
{
    // The leading blank outranks the requested decimals. At %6.2e the field grows to 8, and
    // 1.23e+03 would fill it completely, so one decimal goes and 1.2e+03 follows a blank.
    const Case cases[] = {
        // 1234.5 is exact in binary: the digit string rounds half up where a
        // round-half-even conversion would give 1.234e+03.
        {"%10.3e", 1234.5, " 1.235e+03"},
        {"%10.3e", 1e-120, " 1.00e-120"},  // a three-digit exponent takes one decimal
        {"%10.3e", -1234.5, "-1.235e+03"},
        {"%10.3e", 0, " 0.000e+00"},
        {"%10.3e", 9.9996, " 1.000e+01"},  // carry out of the first digit
        {"%-12.3e", 1234.5, "1.235e+03   "},
        {"%6.2e", 1234.5, " 1.2e+03"},     // never narrower than 8
    };
    check_table(cases, std::size(cases));
}

TEST(NumfmtFixed, WideningAndNotation)
{
    // Separators stay only when the whole text fits: 1,234,567.89 has 12 characters, which fills
    // width 12 exactly but not width 10. A comma as the decimal mark in the format also turns the
    // thousands separator into a point.
    const Case cases[] = {
        {"%4.2f", 12.25, "12.25"},           // the field widens
        {"%6.2f", 123456.78, " 1.2e+05"},    // too wide: exponential
        {"%9.2f", 3.14159, "     3.14"},
        {"%9.2f", -3.14159, "    -3.14"},
        {"%-9.2f", 3.14159, "3.14     "},
        {"%09.2f", 3.14159, "000003.14"},
        {"%9.0f", 2.5, "        2"},         // printf-style rounding of the binary value
        {"%12.2fc", 1234567.891, "1,234,567.89"},
        {"%14.2fc", 1234567.891, "  1,234,567.89"},
        {"%-14.2fc", 1234567.891, "1,234,567.89  "},
        {"%10.2fc", 1234567.891, "1234567.89"},  // no room for the separators
        {"%9,2f", 3.14159, "     3,14"},
        {"%12,2fc", 1234567.891, "1.234.567,89"},
    };
    check_table(cases, std::size(cases));
}

TEST(NumfmtWidth, BeyondTwentySix)
{
    // Widths above 26 go through a separate count of extra blanks, which must land on the correct
    // side: in front for right-justified fields, behind for left-justified ones.
    EXPECT_EQ(fmt("%30.0g", 3), std::string(29, ' ') + "3");
    EXPECT_EQ(fmt("%-30.0g", 3), "3" + std::string(29, ' '));
    EXPECT_EQ(fmt("%30.2f", 1.5), std::string(26, ' ') + "1.50");
    EXPECT_EQ(fmt("%-30.2f", 1.5), "1.50" + std::string(26, ' '));
    EXPECT_EQ(fmt("%30.3g", 3.14159), std::string(26, ' ') + "3.14");
    // A width past any format's limit is held to 2045 columns.
    EXPECT_EQ(fmt("%99999999.0g", 1).size(), 2045u);
}

TEST(NumfmtDecimalComma, SettingSwapsPointAndSeparators)
{
    // This setting is shared by the whole process, so it has to be cleared before the test ends or
    // later tests would print commas. EXPECT checks, unlike ASSERT, carry on after a failure and
    // so still reach the line that clears it.
    numfmt.dp_comma = 1;
    EXPECT_EQ(fmt("%9.2f", 1234.5), "  1234,50");
    EXPECT_EQ(fmt("%9.0gc", 12345.6), " 12.345,6");
    EXPECT_EQ(fmt("%10.3e", 1234.5), " 1,235e+03");
    EXPECT_EQ(fmt("%-9.2f", 1234.5), "1234,50  ");
    numfmt.dp_comma = 0;
    EXPECT_EQ(fmt("%9.2f", 1234.5), "  1234.50");
}

TEST(NumfmtMissing, CodesInTheField)
{
    // Code 0 prints as a lone point and codes 1 to 26 as .a to .z. A value between two codes takes
    // the lower code's letter and an underscore. Justification works as for numbers.
    const Case cases[] = {
        {"%9.0g", missing_double(0), "        ."},
        {"%9.0g", missing_double(1), "       .a"},
        {"%9.0g", missing_double(26), "       .z"},
        {"%9.0g", between_a_and_b(), "      .a_"},
        {"%-9.0g", missing_double(2), ".b       "},
        {"%10.2f", missing_double(0), "         ."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt(c.format, c.x), c.expect) << c.format;
    EXPECT_EQ(fmt("%30.0g", missing_double(0)), std::string(29, ' ') + ".");
    // Step 27 is one past .z, the last letter, so the text stays at z and gets the underscore.
    uint64_t bits = 0x7FE0000000000000ull + (27ull << 40);
    double past_z;
    std::memcpy(&past_z, &bits, 8);
    EXPECT_EQ(fmt("%9.0g", past_z), "      .z_");
}

TEST(NumfmtImages, HexAndBytes)
{
    // In the %21x form the exponent is a signed power of two in hexadecimal: 2 is 1.0 times 2^1,
    // and 0.1 ends in X-004 for 2^-4. The L images list the lowest byte first and the H images the
    // highest. The 8-digit forms show the number as a four-byte float, hence 3f800000 for 1.
    const Case cases[] = {
        {"%21x", 1.0, "+1.0000000000000X+000"},
        {"%21x", -2, "-1.0000000000000X+001"},
        {"%21x", 0.5, "+1.0000000000000X-001"},
        {"%21x", 0.1, "+1.999999999999aX-004"},
        {"%21x", 0, "+0.0000000000000X-3ff"},
        {"%21x", -0.0, "+0.0000000000000X-3ff"},
        {"%21x", missing_double(0), "+1.0000000000000X+3ff"},  // images show missing bits
        {"%16L", 1.0, "000000000000f03f"},
        {"%16H", 1.0, "3ff0000000000000"},
        {"%16H", missing_double(1), "7fe0010000000000"},
        {"%8H", 1.0, "3f800000"},
        {"%8L", 1.0, "0000803f"},
    };
    check_table(cases, std::size(cases));
}

TEST(NumfmtBuffer, CopyVariantsKeepTheDisplayBuffer)
{
    // This call fills the shared display buffer with a known text, which the calls below must
    // leave alone.
    dfmt_number("%9.0g", 42, 0);
    char out[DISPLAY_BUFFER_SIZE];
    EXPECT_STREQ(dfmt_number_to(out, "%9.2f", 3.14159), "     3.14");
    EXPECT_STREQ(numfmt.display_buffer, "       42");

    // Five bytes hold four characters and the NUL. The right-justified field begins with five
    // blanks, so the cut text is all blank; left-justified, the whole 3.14 survives.
    char small[5];
    EXPECT_STREQ(dfmt_number_field(small, sizeof small, "%9.2f", 3.14159), "    ");
    EXPECT_STREQ(dfmt_number_field(small, sizeof small, "%-9.2f", 3.14159), "3.14");
    EXPECT_STREQ(numfmt.display_buffer, "       42");
}

TEST(NumfmtDates, HandedToTheDateRenderer)
{
    // Day 14610 is 40 years of 365 days plus 10 leap days after 01jan1960. Width 12 leaves three
    // spare blanks; centring puts two in front and one behind.
    EXPECT_EQ(fmt("%td", 14610), "01jan2000");
    EXPECT_EQ(fmt("%-td012", 14610), "01jan2000   ");
    EXPECT_EQ(fmt("%~td012", 14610), "  01jan2000 ");
    EXPECT_EQ(fmt("%td", missing_double(0)), "        .");
    EXPECT_EQ(fmt("%tdx", 14610), "    14610");  // not a date format: %9.0g
}

TEST(NumfmtWiden, ForWidth)
{
    // One row: the format before and after the call, the width asked for, and the return value,
    // which is 1 only when the text was changed.
    struct W {
        const char *in;
        int width;
        const char *out;
        int changed;
    } cases[] = {
        {"%-9.2f", 15, "%15.2f", 1},
        {"%9.2fc", 12, "%12.2fc", 1},
        {"%9,2f", 12, "%12,2f", 1},
        {"%010.3e", 12, "%12.3e", 1},
        {"%9.0g", 9, "%9.0g", 0},
        {"%9.0g", 5, "%9.0g", 0},
        {"%30.0g", 28, "%30.0g", 0},
        {"%9s", 20, "%9s", 0},
        {"%td", 20, "%td", 0},
        {"%9.0g", 5000, "%2045.0g", 1},
    };
    for (const W &c : cases) {
        char buf[64];
        // The format is rewritten in place, so each row needs a writable copy with room for a
        // longer width.
        std::strcpy(buf, c.in);
        EXPECT_EQ(dfmt_widen_for(buf, c.width), c.changed) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(NumfmtParse, NumberFormatRecord)
{
    number_format f;
    number_format_parse(&f, "%-012,3fc");
    EXPECT_EQ(f.justification, -1);
    EXPECT_EQ(f.width, 12);
    EXPECT_EQ(f.decimals, 3);
    EXPECT_EQ(f.own_comma, 1);
    EXPECT_EQ(f.decimal_comma, 1);
    EXPECT_EQ(f.thousands, 'c');
    EXPECT_EQ(f.leading_zeros, 0);  // dropped with thousands separators
    EXPECT_EQ(f.type, 'f');

    // Width 40 is split into 26 formatted columns and 14 extra blanks.
    number_format_parse(&f, "%40.30g");
    EXPECT_EQ(f.width, 26);
    EXPECT_EQ(f.extra, 14);
    EXPECT_EQ(f.decimals, 0);  // more decimals than width
}

}  // namespace

// The 19 significant digits behind every number format are those of
// printf's "%.18e" (rounded to nearest, ties to even) over the whole range:
// whole numbers, fractions near the ends of the 128-bit path, ties, powers
// of ten, subnormals and random bit patterns.
TEST(NumfmtDigits, SameAsPrintf)
{
    // Compares one nonnegative value with printf. A failed ASSERT leaves only this lambda, so the
    // remaining values are still checked.
    auto check = [](double ax) {
        char want[64];
        std::snprintf(want, sizeof want, "%.18e", ax);
        // The text reads d.ddd with 18 digits after the point; skipping the point at index 1 gives
        // the 19 digits.
        std::string digits(1, want[0]);
        digits.append(want + 2, 18);
        const int e = std::atoi(std::strchr(want, 'e') + 1);
        char got[20] = {};
        const int E = dfmt_sig_digits(ax, got);
        ASSERT_EQ(std::string(got, 19), digits) << want;
        // The returned exponent counts from a point in front of the first digit, so it is one
        // above printf's: 1234.5 is 1.2345e+03 there and 4 here.
        ASSERT_EQ(E, e + 1) << want;
    };
    // Includes 2^53 and its lower neighbour, 2^64, the smallest subnormal and the largest finite
    // double.
    const double fixed[] = {0.0, 1.0, 0.1, 0.5, 2.5e-5, 1e-4, 9.9999999999999991e-5, 1e15, 9007199254740991.0,
                            9007199254740992.0, 1e19, 1.8446744073709552e19, 123456789012345678.0, 0.3333333333333333,
                            5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1234.5, 0.125, 3.0517578125e-05};
    for (double x : fixed) check(x);
    for (int p = -30; p <= 30; ++p) check(std::pow(10.0, p));
    // A constant, nonzero seed repeats the same sequence in every run; from zero the shifts and
    // XORs would yield zero forever.
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 300000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double x;
        // The mask clears the sign and the lowest exponent bit, so the exponent field can never be
        // all ones, the pattern of infinities and NaNs.
        uint64_t bits = state & 0x7FEFFFFFFFFFFFFFull;
        // Odd turns draw the exponent from 953 to 1079, which is 2^-70 to 2^56, since state >> 58
        // is at most 63.
        if (i % 2) bits = (state & 0x000FFFFFFFFFFFFFull) | ((uint64_t{1023 - 70 + (state >> 58) * 2}) << 52);
        std::memcpy(&x, &bits, 8);
        // Passing through float yields values with few significant bits. Large ones become
        // infinite, and the next check drops them.
        if (i % 7 == 0) x = static_cast<double>(static_cast<float>(x));
        if (std::isfinite(x)) check(std::fabs(x));
    }
}

// The trimmed text is the prepared text without its leading blanks, for
// general formats of every width and digit count (the ones written
// straight from the digits) and for others (the whole formatter's way).
TEST(NumfmtTrimmed, SameAsThePreparedTextWithoutItsBlanks)
{
    std::vector<std::string> formats;
    // The decimals run 0 to 4 and then 7, 10, 13, 16 and 19, so narrow widths also meet counts
    // larger than themselves.
    for (int w = 1; w <= 30; ++w)
        for (int d = 0; d <= 20; d += (d < 4 ? 1 : 3)) formats.push_back("%" + std::to_string(w) + "." + std::to_string(d) + "g");
    for (const char *f : {"%18.17g", "%18.8g", "%18.0g", "%10.0g", "%9.0g", "%12.0gc", "%-9.0g", "%-18.17g", "%9,0g",
                          "%10.2f", "%010.3f", "%10.3e", "%12.2fc", "%28.3g", "%4.0g"})
        formats.emplace_back(f);
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 9.5, 99.5, 0.1, 0.05, 9.9999995, 99999999.5, 999999995.0,
                                  1e15, 1e15 - 1, -1e15 + 1, 123456789012345.0, 1e-5, 9.99999e-5, 1e-7, 1e100, 1e-100,
                                  5e-324, 1.7976931348623157e308, 2.5e-5, 0.000123456789, 12345.678901234567};
    for (int p = -25; p <= 25; ++p) {
        values.push_back(std::pow(10.0, p));
        values.push_back(-9.999999999 * std::pow(10.0, p));
        values.push_back(4.99999999999 * std::pow(10.0, p));
    }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 4000; ++i) {
        // The top 53 bits divided by 2^53 give a value from 0 up to but not including 1; the shift
        // centres it on zero.
        const double u = static_cast<double>(next() >> 11) / 9007199254740992.0 - 0.5;
        const int digits = 1 + static_cast<int>(next() % 17);
        char text[64];
        // Printing with 1 to 17 digits and reading back gives short decimals as well as
        // full-precision ones.
        std::snprintf(text, sizeof text, "%.*g", digits, u * std::pow(10.0, static_cast<int>(next() % 24) - 10));
        values.push_back(std::atof(text));
        values.push_back(static_cast<double>(static_cast<float>(u * 2000)));
        values.push_back(std::round(u * 1e9));
    }
    for (const std::string &format : formats) {
        number_format f{};
        // The format is parsed once and the same record then serves every value.
        ASSERT_TRUE(dfmt_number_prepare(format.c_str(), &f)) << format;
        for (double x : values) {
            char want[DISPLAY_BUFFER_SIZE];
            dfmt_number_prepared(want, f, x);
            const char *p = want;
            while (*p == ' ') ++p;
            char got[DISPLAY_BUFFER_SIZE];
            const size_t n = dfmt_number_trimmed(got, f, x);
            // The returned length bounds the comparison, so trailing blanks of left-justified
            // formats must match too.
            ASSERT_EQ(std::string(got, n), std::string(p)) << format << " " << x;
        }
    }
}

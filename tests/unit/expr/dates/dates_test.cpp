// The date library below the command line: the built-in rows and their
// safety flags, the date-format parser's results and widths, the format
// helpers of table printers, calendar names, and the shipped leap-second
// list against the system's IERS list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/data/store/vlab.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/expr/expr_test_compile.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Runs the date code at several depths: whole expressions are compiled and evaluated, while the
// integer kernels, format parser, renderer and calendar-name reader are called directly. Most
// tests loop over a table of inputs and wanted results, and name the failing input in the message.
// DOT, two to the power 1023, is the missing value that bad or out-of-range input must give. The
// label test puts a set into the value-label store and frees it again. The last test reads two
// leap-second files into day numbers counted from 01jan1960 and compares them.
constexpr double DOT = 0x1p1023;


// Compiles each text without evaluating it. The code 198 stands for a wrong number of arguments,
// as in mdy with two, and 109 for an argument of the wrong type, as in yofd of a string. Long sums
// in one row check several functions at once, because a single unsafe function would clear the
// flag of the whole expression.
TEST(DateBuiltins, RowsCountsKindsAndSafetyFlags)
{
    struct row {
        const char *text;
        int rc;
        int parallel_safe, one_pass_safe;
    };
    const row rows[] = {
        {"mdy(1,1,2000)+dow(0)+wofd(0)+yw(2000,1)", 0, 1, 1},
        {"date(\"1jan2000\",\"DMY\")+clock(\"1jan2000\",\"DMY\",2020)+monthly(\"2000m1\",\"ym\")", 0, 1, 1},
        {"hh(0)+dhms(0,1,2,3)+mdyhms(1,1,2000,0,0,0)+cofd(0)", 0, 1, 1},
        // The leap-aware rows may load leapseconds.maint: one thread only.
        {"Cofc(0)", 0, 0, 1},       {"cofC(0)", 0, 0, 1},        {"hhC(0)", 0, 0, 1},
        {"ssC(0)", 0, 0, 1},        {"dofC(0)", 0, 0, 1},        {"Cofd(0)", 0, 0, 1},
        {"Chms(0,0,0)", 0, 0, 1}, {"Cdhms(0,0,0,0)", 0, 0, 1}, {"Cmdyhms(1,1,2000,0,0,0)", 0, 0, 1},
        {"Clock(\"1jan2000\",\"DMY\")", 0, 0, 1},
        // Business dates keep to one thread and one pass.
        {"bofd(\"cal\",0)", 0, 0, 0}, {"dofb(0,\"cal\")", 0, 0, 0},
        {"mdy(1,2)", 198, 1, 1},   {"date(\"a\")", 198, 1, 1},   {"date(\"a\",\"b\",1,2)", 198, 1, 1},
        {"date(1,\"b\")", 109, 1, 1}, {"bofd(1,1)", 109, 1, 1}, {"dofb(\"c\",1)", 109, 1, 1},
        {"clock(\"a\",\"b\",\"c\")", 109, 1, 1}, {"yofd(\"x\")", 109, 1, 1},
    };
    for (const row &r : rows) {
        compiled c(r.text);
        EXPECT_EQ(c.rc, r.rc) << r.text;
        // The flags are compared for compiled rows alone; the 1, 1 written in the failing rows is
        // not checked.
        if (r.rc) continue;
        EXPECT_EQ(c.e->parallel_safe, r.parallel_safe) << r.text;
        EXPECT_EQ(c.e->one_pass_safe, r.one_pass_safe) << r.text;
    }
}

// Weeks count 52 to a year from 1960, and week 52 takes the days left over. 23dec2000 is day 358,
// so its week index is 357 / 7 = 51 and the result (2000 - 1960) * 52 + 51 = 2131. Likewise
// dofw(-1) is the first day of 1959w52, 24dec1959, eight days before day 0. A fractional month is
// kept: ym(2000,1.5) is 40 * 12 + 0.5.
TEST(DateBuiltins, ValuesThroughTheEvaluator)
{
    struct row {
        const char *text;
        double want;
    };
    const row rows[] = {
        {"mdy(2,29,2000)", 14669},
        {"yofd(14669)+month(14669)*10000", 22000},
        {"wofd(mdy(12,23,2000))", 2131},
        {"dofw(-1)", -8},
        {"ym(2000,1.5)", 480.5},
        {"yw(999,1)", DOT},
        {"date(\"15/01/2001\",\"DMY\")", 14990},
        {"daily(\"2001-01-15\",\"YMD\")", 14990},
        {"clock(\"1jan2000 10:30:15.5\",\"DMYhms\")", 1262341815500.0},
        {"quarterly(\"2001q3\",\"yq\")", 166},
        {"weekly(\"98w2\",\"yw\",2000)", 1977},
        {"mdyhms(1,1,1960,1,2,3.5)", 3723500},
        {"hms(25,0,0)", DOT},
        {"d(1jan2020)", 21915},
        {"tc(10:30)", 37800000},
        {"bofd(\"nosuchcal\",0)+dofb(0,\"nosuchcal\")", DOT},
    };
    for (const row &r : rows) {
        compiled c(r.text);
        // A fatal check, so that value() is not asked of an expression that did not compile.
        ASSERT_EQ(c.rc, 0) << r.text;
        EXPECT_EQ(c.value(), r.want) << r.text;
    }
}

// The calendar runs from 1 January 100 to 31 December 9999, and a date outside it or one that does
// not exist gives DATE_INVALID. The split and floor functions return true on failure, so
// EXPECT_TRUE here marks refused input.
TEST(DateKernels, IntegerKernelsAtTheRangeEnds)
{
    EXPECT_EQ(date_of_mdy(1, 1, 100), DATE_FIRST_DAY);
    EXPECT_EQ(date_of_mdy(12, 31, 9999), DATE_LAST_DAY);
    EXPECT_EQ(date_of_mdy(12, 31, 99), DATE_INVALID);
    EXPECT_EQ(date_of_mdy(2, 29, 1900), DATE_INVALID);
    int32_t m, d, y;
    EXPECT_TRUE(date_split_mdy(2147483647.0, &m, &d, &y));
    EXPECT_EQ(m, DATE_INVALID);
    EXPECT_TRUE(date_split_mdy(-2147483648.0, &m, &d, &y));
    EXPECT_TRUE(date_split_mdy(DOT, &m, &d, &y));
    // The day is floored, not truncated: -0.5 becomes -1, which is 31dec1959. Truncation would
    // give day 0 and d = 1.
    EXPECT_FALSE(date_split_mdy(-0.5, &m, &d, &y));
    EXPECT_EQ(d, 31);
    // Every day of the range splits into the date that gives it back.
    for (int32_t x = DATE_FIRST_DAY; x <= DATE_LAST_DAY; x += 97) {
        ASSERT_FALSE(date_split_mdy(x, &m, &d, &y)) << x;
        ASSERT_EQ(date_of_mdy(m, d, y), x);
    }
    int32_t f;
    // One past the largest int32_t fails and stores 0, while the smallest int32_t still fits.
    EXPECT_TRUE(date_floor_int(2147483648.0, &f));
    EXPECT_EQ(f, 0);
    EXPECT_FALSE(date_floor_int(-2147483648.0, &f));
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(f, -2147483647 - 1);
    EXPECT_EQ(date_wofd(DATE_LAST_DAY + 1), DATE_INVALID);
}

// Return code 1 means an invalid format and 2 one whose details are too long. Without an explicit
// width, the width is the sum of the details: DD/NN/CCYY takes 2 + 1 + 2 + 1 + 4 = 10 columns. An
// explicit width is brought into the range 9 to 79, so 05 becomes 9 and 099 becomes 79. A calendar
// that cannot be found is no parse error.
TEST(DateFormats, ParserResultsWidthsAndJustification)
{
    struct row {
        const char *text;
        int rc;
        int width, explicit_width, justification;
        char type;
    };
    // A comma costs two code bytes but shows as one column. With 39 of them and a D the code has
    // 79 bytes, which is accepted, and the width is 39 + 2 = 41.
    const std::string lit79 = "%td" + std::string(39, ',') + "D";   // 78 + 1 code bytes
    // One byte more than the text above reaches 80 and is refused with code 2.
    const std::string lit80 = "%td" + std::string(40, ',');         // 80 code bytes
    const row rows[] = {
        {"%td", 0, 9, 0, 1, 'd'},          {"%-td", 0, 9, 0, -1, 'd'},       {"%~tc", 0, 18, 0, 0, 'c'},
        {"%tdDD/NN/CCYY", 0, 10, 0, 1, 'd'}, {"%tdD/N/CY", 0, 10, 0, 1, 'd'}, {"%tdYYl", 0, 7, 0, 1, 'd'},
        {"%td012", 0, 12, 12, 1, 'd'},     {"%td05", 0, 9, 9, 1, 'd'},       {"%tc099", 0, 79, 79, 1, 'c'},
        {"%tg", 0, 9, 0, 1, 'g'},          {"%d", 0, 9, 0, 1, 'd'},          {"%dm/d/y", 0, 9, 0, 1, 'd'},
        {"%tdDa", 0, 3, 0, 1, 'd'},        {"%tdDayname_dd_Month_CCYY", 0, 27, 0, 1, 'd'},
        {"%th", 0, 6, 0, 1, 'h'},          {"%tm", 0, 7, 0, 1, 'm'},         {"%tw", 0, 7, 0, 1, 'w'},
        {"%ty", 0, 4, 0, 1, 'y'},          {"%tC", 0, 18, 0, 1, 'C'},        {"%tbnosuchcal", 0, 9, 0, 1, 'b'},
        {"%tbnosuchcal:DD", 0, 2, 0, 1, 'b'}, {lit79.c_str(), 0, 41, 0, 1, 'd'},
        {"%tdx", 1, 0, 0, 0, 0},           {"%td0123", 1, 0, 0, 0, 0},       {"%td0", 1, 0, 0, 0, 0},
        {"%tgCCYY", 1, 0, 0, 0, 0},        {"%tb", 1, 0, 0, 0, 0},           {"%-tbcal", 1, 0, 0, 0, 0},
        {"%tbnull", 1, 0, 0, 0, 0},        {"%tdDD!", 1, 0, 0, 0, 0},        {"%tz", 1, 0, 0, 0, 0},
        {"td", 1, 0, 0, 0, 0},             {lit80.c_str(), 2, 0, 0, 0, 0},
    };
    for (const row &r : rows) {
        // Zeroed for each row, so that no field can pass on a value left by the row before.
        date_format f{};
        ASSERT_EQ(dfmt_parse(&f, r.text), r.rc) << r.text;
        if (r.rc) continue;
        EXPECT_EQ(f.width, r.width) << r.text;
        EXPECT_EQ(f.explicit_width, r.explicit_width) << r.text;
        EXPECT_EQ(f.justification, r.justification) << r.text;
        EXPECT_EQ(f.type, r.type) << r.text;
    }
    char out[16];
    EXPECT_STREQ(dfmt_t_of_width(out, 'd', 12), "%td012");
    // Widths outside the range are clamped here as in the parser: 3 gives 09 and 200 gives 079.
    EXPECT_STREQ(dfmt_t_of_width(out, 'c', 3), "%tc09");
    EXPECT_STREQ(dfmt_t_of_width(out, 'q', 200), "%tq079");
}

// Returns a std::string because the characters are written into the local vector, which is gone
// once the function returns; the copy is made before that.
std::string render(const char *format, double x)
{
    std::vector<char> out(DFMT_BUFFER);
    return dfmt_value(out.data(), format, x);
}

// Values that a format cannot show as a date fall back to a plain number in the same width: an
// unknown calendar, an invalid format, or a day far out of range.
TEST(DateFormats, RenderingAndItsFallbacks)
{
    EXPECT_EQ(render("%td", 14610), "01jan2000");
    EXPECT_EQ(render("%-td012", 14610), "01jan2000   ");
    EXPECT_EQ(render("%td", DOT), "        .");
    // The full text is wider than 9 columns, so the first 7 characters are kept and two dots mark
    // the cut.
    EXPECT_EQ(render("%tc09", 0), "01jan19..");
    // The format is 27 columns wide and this text has 23 characters, hence the four leading
    // blanks.
    EXPECT_EQ(render("%tdDayname_dd_Month_CCYY", 14610), "    Saturday 1 January 2000");
    EXPECT_EQ(render("%tchh:MM_am", 13 * 3600000.0), " 1:00 pm");
    EXPECT_EQ(render("%tchh:MM_am", 0), "12:00 am");
    EXPECT_EQ(render("%tcHH:MM:SS.sss", 1500), "00:00:01.500");
    // Quarter 163 is 40 * 4 + 3, the fourth quarter of 2000.
    EXPECT_EQ(render("%tq", 163), "2000q4");
    EXPECT_EQ(render("%ty", 99), "  99");
    EXPECT_EQ(render("%tbnosuchcal", 5), "        5");
    EXPECT_EQ(render("%tg", 14610), "    14610");
    EXPECT_EQ(render("%tdx", 14610), "    14610");
    // A caller's buffer: the shared display buffer keeps what it held.
    std::strcpy(numfmt.display_buffer, "kept");
    EXPECT_EQ(render("%td", 1e12), " 1.00e+12");
    EXPECT_STREQ(numfmt.display_buffer, "kept");
    char t[DFMT_BUFFER];
    std::strcpy(t, "  ab  ");
    // Outer blanks are stripped before padding. Centring ab in 7 columns leaves 5 blanks, and the
    // odd one goes to the left.
    EXPECT_STREQ(dfmt_justify(t, 7, 0), "   ab  ");
    std::strcpy(t, "  ab  ");
    // A width smaller than the text does not cut it.
    EXPECT_STREQ(dfmt_justify(t, 1, 1), "ab");
    std::strcpy(t, " ab");
    // With a width this large the text comes back as it was, leading blank included.
    EXPECT_STREQ(dfmt_justify(t, 6000, -1), " ab");
}

// A merge takes the width from the first format and the decimals, type and comma from the second,
// and drops a left-justify sign. Where the second is an e format, a string or invalid, the first
// is returned unchanged. A date format is kept whole by the plain function; the _t variant
// shortens it to an explicit width if it does not fit. DDmonCCYY_HH:MM needs 15 columns, so it
// becomes %tc09 in 9 columns but stays in 20.
TEST(DateFormats, MergedWidthsOfTableCells)
{
    struct row {
        const char *wide, *fmt, *merged, *merged_t;
    };
    const row rows[] = {
        {"%12.0g", "%9.2fc", "%12.2fc", "%12.2fc"},
        {"%12.0g", "%9.2e", "%12.0g", "%12.0g"},
        {"%12.0g", "%-9.3g", "%12.3g", "%12.3g"},
        {"%12.0g", "%9s", "%12.0g", "%12.0g"},
        {"%9.0g", "%tcDDmonCCYY_HH:MM", "%tcDDmonCCYY_HH:MM", "%tc09"},
        {"%20.0g", "%tcDDmonCCYY_HH:MM", "%tcDDmonCCYY_HH:MM", "%tcDDmonCCYY_HH:MM"},
        {"%9.0g", "%-td", "%-td", "%-td"},
        {"%9.0g", "%tdx", "%9.0g", "%9.0g"},
        {"bad", "%9.2f", "bad", "bad"},
    };
    for (const row &r : rows) {
        char out[64];
        // Both calls write to the same buffer, so each result has to be compared before the next
        // call.
        EXPECT_STREQ(dfmt_merge_widths(r.wide, r.fmt, out), r.merged) << r.wide << " " << r.fmt;
        EXPECT_STREQ(dfmt_merge_widths_t(r.wide, r.fmt, out), r.merged_t) << r.wide << " " << r.fmt;
    }
    char s[16];
    EXPECT_STREQ(dfmt_string_like("%-8.2f", s, 0), "%-8s");
    // The string format has no centring, so just the 9 columns of the date carry over.
    EXPECT_STREQ(dfmt_string_like("%~td", s, 0), "%9s");
    EXPECT_STREQ(dfmt_string_like("junk", s, 0), "%9s");
}

// The cell is written to the output, not returned, so the test has to capture it. A labelled value
// shows its label and an unlabelled one, here 3, its number.
TEST(DateFormats, TableCellsWithValueLabels)
{
    const int16_t values[] = {1, 2};
    const char texts[][8] = {"*star", "plain"};
    ASSERT_FALSE(vlab_store_table("cellfmt", 2, values, texts));
    const vlab_set *set = vlab_find("cellfmt");
    ASSERT_NE(set, nullptr);
    // Starts a fresh capture per cell and joins the captured lines, so that the padding can be
    // compared as one string.
    auto cell = [&](double x, int width, bool left, bool escape) {
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        dfmt_table_cell("%9.0g", x, set, width, left, escape);
        std::string all;
        for (const std::string &l : kmcl_capture_end(&cap)) all += l;
        return all;
    };
    // The backslash put before the star counts in the width: 1 + 5 characters leave 2 blanks of 8.
    // Without escaping, as in the next check, 3 blanks remain.
    EXPECT_EQ(cell(1, 8, true, true), "\\*star  ");
    EXPECT_EQ(cell(1, 8, false, false), "   *star");
    EXPECT_EQ(cell(2, 8, true, true), "plain   ");
    EXPECT_EQ(cell(3, 12, true, false), "3           ");
    EXPECT_EQ(cell(3, 12, false, false), "           3");
    // The set lives in the interpreter's store beyond this test unless freed here. The cast is
    // needed because the pointer to it is const.
    nobj_free(const_cast<vlab_set *>(set));
}

// A name may come bare or from a %tb format, where it ends at the colon. Ten characters are
// accepted and eleven refused, as are a leading digit, punctuation and other date types such as
// %td. Letters outside ASCII are allowed.
TEST(CalendarNames, FromNamesAndFormats)
{
    struct row {
        const char *text, *name;
    };
    const row rows[] = {
        {"mycal", "mycal"},  {"_x", "_x"},          {"%tbmycal", "mycal"}, {"%tbmycal:DD", "mycal"},
        {"%tdmycal", nullptr}, {"%tb", nullptr},     {"%tb:DD", nullptr},   {"my.cal", nullptr},
        {"a-b", nullptr},    {"abcdefghijk", nullptr}, {"abcdefghij", "abcdefghij"}, {"1cal", nullptr},
        {"", nullptr},       {"c{x}", nullptr},     {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    for (const row &r : rows) {
        char out[BCAL_NAME_BUF];
        const char *got = bcal_format_name(out, r.text);
        if (!r.name) {
            EXPECT_EQ(got, nullptr) << r.text;
        } else {
            // Stops before the string comparison if no name came back.
            ASSERT_NE(got, nullptr) << r.text;
            EXPECT_STREQ(got, r.name);
        }
    }
    EXPECT_EQ(bcal_convert(nullptr, 0), DOT);
    EXPECT_EQ(bcal_dofb_named("nosuchcal", 0), DOT);
    EXPECT_EQ(bcal_bofd_named("mycal", -679350), DOT);
}

// The leap days of the system's IERS list (NTP seconds of the midnight
// after each inserted second; the first line is no leap second).
std::vector<int32_t> iers_leap_days(const char *path)
{
    std::vector<int32_t> days;
    std::ifstream in(path);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        // NTP seconds need 64 bits: 1 July 1972 is 2287785600, beyond int32_t. Divided by 86400
        // that is day 26479, less 21914 is 4565, and less 1 is 4564, 30jun1972, the day that ended
        // with the leap second.
        long long ntp;
        if (!(w >> ntp)) continue;
        if (first) {
            first = false;
            continue;
        }
        // NTP counts from 1900; 01jan1960 is 21,914 days later.
        days.push_back(static_cast<int32_t>(ntp / 86400 - 21914 - 1));
    }
    return days;
}

// A line may hold several dates. Lines whose first word starts with a star are comments, and blank
// lines are skipped.
std::vector<int32_t> shipped_leap_days(const char *path)
{
    std::vector<int32_t> days;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string token;
        // This test has already read the first word, which is why the loop below processes a token
        // before it reads another.
        if (!(w >> token) || token[0] == '*') continue;
        do {
            const double d = date_parse_mask(token.c_str(), "dmy", DOT);
            EXPECT_LT(d, DOT) << token;
            days.push_back(static_cast<int32_t>(d));
        } while (w >> token);
    }
    return days;
}

// The checks of the shipped list alone come first, so they run even on a machine without the
// system list.
TEST(LeapSeconds, ShippedListMatchesTheSystemList)
{
    const char *system = "/usr/share/zoneinfo/leap-seconds.list";
    const std::string shipped = std::string(KORVA_SOURCE_DIR) + "/ado/base/leapseconds.maint";
    const std::vector<int32_t> ours = shipped_leap_days(shipped.c_str());
    // Fatal, because front() and back() must not be called on an empty vector, which is what an
    // unreadable file gives.
    ASSERT_EQ(ours.size(), 27u);
    EXPECT_EQ(ours.front(), date_of_mdy(6, 30, 1972));
    EXPECT_EQ(ours.back(), date_of_mdy(12, 31, 2016));
    std::ifstream probe(system);
    // GTEST_SKIP leaves the test here, so the comparison below runs only where the system file
    // opens.
    if (!probe) GTEST_SKIP() << "no " << system << " on this machine";
    // Compares length, order and values, so a leap second added to the system list alone makes
    // this fail.
    EXPECT_EQ(ours, iers_leap_days(system));
}

}  // namespace

// The .xlsx sheet reader over numbers the file makes hostile: row
// numbers, column ranges and style indexes far outside the sheet or the
// 32-bit range, or no numbers at all. Each is refused or held within the
// sheet; none reaches an undefined conversion or overflow (the sanitizer
// build stops at one).
#include <gtest/gtest.h>

#include <string>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"

namespace {

std::string sheet(const std::string &inner)
{
    return "<worksheet>" + inner + "</worksheet>";
}

TEST(XlsxSheetNumbers, RowNumbersOutsideTheSheetAreRefused)
{
    for (const char *r : {"0", "-1", "-2147483648", "2147483648", "99999999999999999999", "1e300", "-1e300",
                          "1048577"}) {
        xl_book b;
        std::string err;
        const std::string part = sheet("<sheetData><row r=\"" + std::string(r) + "\"><c><v>1</v></c></row></sheetData>");
        EXPECT_NE(xl_xlsx_parse_parts(&b, "", part, &err), 0) << r;
        EXPECT_FALSE(err.empty()) << r;
    }
    // The last row of the sheet is still one.
    xl_book b;
    std::string err;
    ASSERT_EQ(xl_xlsx_parse_parts(&b, "", sheet("<sheetData><row r=\"1048576\"><c><v>7</v></c></row></sheetData>"), &err),
              0)
        << err;
    const xl_cell *c = xl_cell_at(&b.sheets[0], 1048575, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->num, 7);
}

// Column ranges: min and max from 1; a range that starts past the sheet's
// last column sets nothing, one that ends past it is cut there, and a
// number beyond 32 bits counts as the largest.
TEST(XlsxSheetNumbers, ColumnRangesStayInsideTheSheet)
{
    const struct {
        const char *attrs;
        int n;            // ranges kept
        int first, last;  // of the one kept
    } cases[] = {
        {"min=\"2\" max=\"4\"", 1, 1, 3},
        {"min=\"3\"", 1, 2, 2},
        {"min=\"16384\" max=\"16384\"", 1, 16383, 16383},
        {"min=\"16385\" max=\"16390\"", 0, 0, 0},
        {"min=\"20000\" max=\"20001\"", 0, 0, 0},
        {"min=\"2\" max=\"1e12\"", 1, 1, 16383},
        {"min=\"2\" max=\"4294967298\"", 1, 1, 16383},
        {"min=\"1e300\" max=\"1e301\"", 0, 0, 0},
        {"min=\"-2147483648\" max=\"3\"", 0, 0, 0},
        {"min=\"nan\" max=\"2\"", 1, 0, 1},
        {"min=\"5\" max=\"2\"", 0, 0, 0},
    };
    for (const auto &t : cases) {
        xl_book b;
        std::string err;
        const std::string part = sheet("<cols><col " + std::string(t.attrs) + " width=\"9\" style=\"1e99\"/></cols>");
        ASSERT_EQ(xl_xlsx_parse_parts(&b, "", part, &err), 0) << t.attrs << ": " << err;
        const xl_sheet &s = b.sheets[0];
        ASSERT_EQ(static_cast<int>(s.cols.size()), t.n) << t.attrs;
        if (t.n == 0) continue;
        EXPECT_EQ(s.cols[0].first, t.first) << t.attrs;
        EXPECT_EQ(s.cols[0].last, t.last) << t.attrs;
        EXPECT_LE(s.cols[0].first, s.cols[0].last) << t.attrs;
    }
}

// A cell's style index outside the formats is format 0, whatever its size.
TEST(XlsxSheetNumbers, StyleIndexesOutsideTheFormatsAreFormatZero)
{
    for (const char *s : {"1", "-1", "2147483648", "-1e300", "1e300", "nan"}) {
        xl_book b;
        std::string err;
        const std::string part =
            sheet("<sheetData><row r=\"2\" customFormat=\"1\" s=\"" + std::string(s) + "\"><c r=\"B2\" s=\"" + s +
                  "\"><v>3</v></c></row></sheetData>");
        ASSERT_EQ(xl_xlsx_parse_parts(&b, "", part, &err), 0) << s << ": " << err;
        const xl_cell *c = xl_cell_at(&b.sheets[0], 1, 1);
        ASSERT_NE(c, nullptr) << s;
        EXPECT_EQ(c->fmt, 0) << s;
    }
}

}  // namespace

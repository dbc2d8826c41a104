// The cell-range checks of the Excel import: column letters and row texts
// to numbers (saturating), and the order in which the ten checks refuse.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kernel/docs/xl/xlb_range.h"

namespace {

TEST(XlbRange, ColumnNumbers)
{
    const struct {
        const char *text;
        int32_t want;
    } cases[] = {
        {"A", 1},   {"a", 1},          {"B", 2},           {"b", 2},      {"Z", 26},
        {"AA", 27}, {"az", 52},        {"XFD", 16384},     {"", -1},      {"B1", -1},
        {"A B", -1}, {"1", -1},        {"\xc3\xa9", -1},   {"ZZZZZZZ", INT32_MAX},
        {"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", INT32_MAX},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xlb_range_col_number(c.text), c.want) << c.text;
}

TEST(XlbRange, RowNumbersSaturate)
{
    const struct {
        const char *text;
        bool ok;
        int32_t want;
    } cases[] = {
        {"1", true, 1},
        {"  42", true, 42},
        {"+7", true, 7},
        {"-3", true, -3},
        {"0", true, 0},
        {"2147483647", true, INT32_MAX},
        {"2147483648", true, INT32_MAX},
        // 11 and more digits: would wrap in 32 bits (4294967297 is 1 there).
        {"4294967297", true, INT32_MAX},
        {"42949672970", true, INT32_MAX},
        {"99999999999999999999999999999999", true, INT32_MAX},
        {"-4294967297", true, INT32_MIN},
        {"", false, 0},
        {"1 ", false, 0},
        {"- 1", false, 0},
        {"1.5", false, 0},
        {"x", false, 0},
    };
    for (const auto &c : cases) {
        int32_t v = 12345;
        EXPECT_EQ(xlb_range_row_number(c.text, &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.want) << c.text;
    }
}

TEST(XlbRange, ChecksInOrder)
{
    const xlb_range_bounds b{2, 5, 3, 20};   // B3:E20
    const struct {
        xlb_range_fields f;
        int want;
    } cases[] = {
        {{"B", "E", "3", "20"}, 0},
        {{"b", "e", "3", "20"}, 0},
        {{"C", "D", "4", "4"}, 0},
        // a column with a digit or a blank fails first, other fields wrong too
        {{"B1", "", "x", "y"}, 1},
        {{"A B", "E", "3", "20"}, 1},
        {{"", "E", "3", "20"}, 1},
        {{"B", "A B", "x", "20"}, 2},
        {{"B", "E", "3x", "20"}, 3},
        {{"B", "E", "3", ""}, 4},
        // C before B fails on the order before any bound
        {{"C", "B", "3", "20"}, 5},
        {{"Z", "A", "99", "1"}, 5},
        {{"B", "E", "10", "9"}, 6},
        {{"A", "E", "3", "20"}, 7},
        {{"F", "F", "3", "20"}, 7},
        {{"B", "F", "3", "20"}, 8},
        {{"B", "ZZZZZZZZZZZZ", "3", "20"}, 8},
        // row 0 or below passes the literal check and fails the bounds
        {{"B", "E", "0", "20"}, 9},
        {{"B", "E", "-5", "20"}, 9},
        {{"B", "E", "3", "21"}, 10},
        // 11 digits: 4294967299 wraps to 3 in 32 bits, saturating refuses it
        {{"B", "E", "3", "4294967299"}, 10},
        {{"B", "E", "4294967299", "4294967299"}, 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xlb_range_check(c.f, b), c.want)
            << c.f.col1 << "|" << c.f.col2 << "|" << c.f.row1 << "|" << c.f.row2;
}

TEST(XlbRange, FieldsAreCutTo32Bytes)
{
    const xlb_range_bounds b{1, 3, 1, 10};
    // 32 letters then a digit: the digit is cut off, the letters saturate.
    xlb_range_fields f{std::string(32, 'A') + "1", "C", "1", "10"};
    EXPECT_EQ(xlb_range_check(f, b), 5);
    // a row of 32 zeros then junk: the junk is cut off, the row is 0.
    f = {"A", "C", std::string(32, '0') + "x", "10"};
    EXPECT_EQ(xlb_range_check(f, b), 9);
}

}  // namespace

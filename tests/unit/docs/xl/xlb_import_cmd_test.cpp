// The Excel import dialog's window-free texts: cell references, range
// texts against a used range and listable sheet names.
#include <gtest/gtest.h>

#include <string>

#include "kernel/docs/xl/xlb_import_cmd.h"

namespace {

TEST(XlbImportCmd, CellRefs)
{
    EXPECT_EQ(xlb_cell_ref(1, 1), "A1");
    EXPECT_EQ(xlb_cell_ref(26, 12), "Z12");
    EXPECT_EQ(xlb_cell_ref(27, 5), "AA5");
    EXPECT_EQ(xlb_cell_ref(2, 0), "B0");
    EXPECT_EQ(xlb_cell_ref(2, -4), "B0");
}

TEST(XlbImportCmd, RangeTexts)
{
    const xlb_used_range used{1, 2, 4, 19};   // B3:E20
    const struct {
        const char *text;
        int64_t c1, r1, c2, r2;
    } cases[] = {
        {"B3:E20", 2, 3, 5, 20},
        {"b5:c7", 2, 5, 3, 7},
        // one cell: from the first used cell to it
        {"B5", 2, 3, 2, 5},
        // beyond the used range: kept as typed
        {"A1:Z99", 1, 1, 26, 99},
        // inverted: kept as typed
        {"E20:B3", 5, 20, 2, 3},
        // digits before letters, or no digit: the corner takes its place
        {"5B:E20", 2, 3, 5, 20},
        {"B3:5B", 2, 3, 5, 20},
        {"B:C", 2, 3, 5, 20},
        {"", 2, 3, 5, 20},
        {":", 2, 3, 5, 20},
        // a row of 11 digits does not parse: the corner
        {"B3:E42949672970", 2, 3, 5, 20},
    };
    for (const auto &c : cases) {
        int64_t c1 = -9, r1 = -9, c2 = -9, r2 = -9;
        xlb_range_text_read(c.text, used, &c1, &r1, &c2, &r2);
        EXPECT_EQ(c1, c.c1) << c.text;
        EXPECT_EQ(r1, c.r1) << c.text;
        EXPECT_EQ(c2, c.c2) << c.text;
        EXPECT_EQ(r2, c.r2) << c.text;
    }
}

TEST(XlbImportCmd, SheetNamesListed)
{
    EXPECT_TRUE(xlb_sheet_name_listable("Sheet1"));
    EXPECT_TRUE(xlb_sheet_name_listable("a \"b\" c"));
    EXPECT_TRUE(xlb_sheet_name_listable("it's"));
    EXPECT_FALSE(xlb_sheet_name_listable(""));
    EXPECT_FALSE(xlb_sheet_name_listable("a\nb"));
    EXPECT_FALSE(xlb_sheet_name_listable("a\rb"));
    EXPECT_FALSE(xlb_sheet_name_listable("a\"'b"));
}

}  // namespace

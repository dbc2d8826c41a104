// The Excel import dialog's window-free texts: cell references, range
// texts against a used range, listable sheet names, and the typed line
// with its quoting and options.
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

xlb_import_request base()
{
    xlb_import_request r;
    r.file = "/data/sales.xlsx";
    r.has_sheet = true;
    r.sheet = "Sheet1";
    r.used = {1, 2, 4, 19};
    r.col1 = 2, r.row1 = 3, r.col2 = 5, r.row2 = 20;
    return r;
}

TEST(XlbImportCmd, TypedLines)
{
    const struct {
        const char *what;
        void (*edit)(xlb_import_request &);
        const char *want;
    } cases[] = {
        {"used range", [](xlb_import_request &) {}, "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\")"},
        {"blanks trimmed", [](xlb_import_request &r) { r.file = "  /data/sales.xlsx \t"; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\")"},
        {"no sheet", [](xlb_import_request &r) { r.has_sheet = false; }, "import excel \"/data/sales.xlsx\""},
        {"one cell", [](xlb_import_request &r) { r.col2 = 2, r.row2 = 5; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") cellrange(B3:B5)"},
        {"inverted", [](xlb_import_request &r) { r.col1 = 5, r.row1 = 20, r.col2 = 2, r.row2 = 3; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") cellrange(E20:B3)"},
        {"40-byte sheet name in full",
         [](xlb_import_request &r) { r.sheet = "abcdefghijklmnopqrstuvwxyz0123456789ABCD"; },
         "import excel \"/data/sales.xlsx\", sheet(\"abcdefghijklmnopqrstuvwxyz0123456789ABCD\")"},
        {"quote in sheet name", [](xlb_import_request &r) { r.sheet = "my \"best\" sheet"; },
         "import excel \"/data/sales.xlsx\", sheet(`\"my \"best\" sheet\"')"},
        {"macro characters in sheet name", [](xlb_import_request &r) { r.sheet = "cost$ `x'"; },
         "import excel \"/data/sales.xlsx\", sheet(\"cost\\$ \\`x'\")"},
        {"quote in file name", [](xlb_import_request &r) { r.file = "/data/a\"b.xlsx"; },
         "import excel `\"/data/a\"b.xlsx\"', sheet(\"Sheet1\")"},
        {"firstrow, case as setting", [](xlb_import_request &r) { r.firstrow = true, r.case_sel = 1, r.importcase = 1; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") firstrow"},
        {"preserve under cmddefault", [](xlb_import_request &r) { r.firstrow = true, r.case_sel = 0, r.importcase = 3; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") firstrow"},
        {"preserve under lower", [](xlb_import_request &r) { r.firstrow = true, r.case_sel = 0, r.importcase = 1; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") firstrow case(preserve)"},
        {"lower", [](xlb_import_request &r) { r.firstrow = true, r.case_sel = 1, r.importcase = 3; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") firstrow case(lower)"},
        {"upper", [](xlb_import_request &r) { r.firstrow = true, r.case_sel = 2, r.importcase = 0; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") firstrow case(upper)"},
        {"case without firstrow", [](xlb_import_request &r) { r.case_sel = 2, r.importcase = 0; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\")"},
        {"all options",
         [](xlb_import_request &r) { r.firstrow = true, r.allstring = true, r.clear = true, r.row1 = 4; },
         "import excel \"/data/sales.xlsx\", sheet(\"Sheet1\") cellrange(B4:E20) firstrow allstring clear"},
    };
    for (const auto &c : cases) {
        xlb_import_request r = base();
        c.edit(r);
        std::string line = "junk";
        EXPECT_EQ(xlb_import_command(r, &line), 0) << c.what;
        EXPECT_EQ(line, c.want) << c.what;
    }
}

TEST(XlbImportCmd, FileNamesNoQuotingCarriesAreRefused)
{
    for (const char *file : {"/data/a\nb.xlsx", "/data/a\rb.xlsx", "/data/$HOME.xlsx", "/data/`x'.xlsx"}) {
        xlb_import_request r = base();
        r.file = file;
        std::string line = "junk";
        EXPECT_EQ(xlb_import_command(r, &line), 198) << file;
        EXPECT_TRUE(line.empty()) << file;
    }
}

}  // namespace

// The `import excel` line of the Excel import dialog: the quoting of file
// and sheet names, the cell range only when it is not the used range, and
// the options in their order.
#include <gtest/gtest.h>

#include <string>

#include "kernel/winhost/window/import_excel_line.h"

namespace {

// The request each test starts from, with the whole used range selected. The used range counts
// from 0 and the selection from 1, both as column, row, column, row: {1, 2, 4, 19} is the same
// block as 2, 3, 5, 20, or B3:E20. As the two agree, the line built from it has no cellrange().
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

TEST(ImportExcelLine, TypedLines)
{
    // Each row changes the base request and gives the full line wanted. The case rows set the
    // dialog's choice (0 preserve, 1 lower, 2 upper) against the stored setting: case() is written
    // only with firstrow and only when the two differ in effect. Choice 1 under setting 1 adds
    // nothing, choice 0 under setting 1 adds case(preserve), and choice 0 under setting 3 adds
    // nothing.
    const struct {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing.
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
        {"backslash before a backquote in sheet name", [](xlb_import_request &r) { r.sheet = "c\\`=1'"; },
         "import excel \"/data/sales.xlsx\", sheet(\"c`=char(92)'\\`=1'\")"},
        {"line end in sheet name", [](xlb_import_request &r) { r.sheet = "a\nb"; },
         "import excel \"/data/sales.xlsx\", sheet(\"a`=char(10)'b\")"},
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
        // A fresh request for each row, so that one row's edits do not carry over to the next.
        xlb_import_request r = base();
        c.edit(r);
        // The old text must be replaced, not added to, or "junk" would show up in the comparison.
        std::string line = "junk";
        EXPECT_EQ(xlb_import_command(r, &line), 0) << c.what;
        EXPECT_EQ(line, c.want) << c.what;
    }
}

TEST(ImportExcelLine, FileNamesNoQuotingCarriesAreRefused)
{
    // File names are stricter than sheet names: "$" and a backquote are escaped in a sheet name
    // but refused here. A lone double quote passes in compound quotes, as in the table above, but
    // a quote followed by an apostrophe would close them early.
    for (const char *file : {"/data/a\nb.xlsx", "/data/a\rb.xlsx", "/data/$HOME.xlsx", "/data/`x'.xlsx",
                             "/data/a\"'.xlsx", "/data/a\tb.xlsx"}) {
        xlb_import_request r = base();
        r.file = file;
        // Starts filled to show that a refusal empties the line, so a caller is not left with old
        // text.
        std::string line = "junk";
        EXPECT_EQ(xlb_import_command(r, &line), 198) << file;
        EXPECT_TRUE(line.empty()) << file;
    }
}

TEST(ImportExcelLine, SheetNamesNoTokenHoldsAreRefused)
{
    // The double quote in the first two names calls for compound quotes, which "' would close too
    // soon and `" would open a second time. The third name is built with its length of 3, because
    // without it the string would end at the zero byte and be just "a".
    for (const std::string &sheet : {std::string("x\"' y"), std::string("`\" open"), std::string("a\0b", 3)}) {
        xlb_import_request r = base();
        r.sheet = sheet;
        std::string line = "junk";
        EXPECT_EQ(xlb_import_command(r, &line), 198) << sheet;
        EXPECT_TRUE(line.empty()) << sheet;
    }
}

}  // namespace

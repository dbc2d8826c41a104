// The Excel import's workbook loading and sheet table over fixtures made
// with openpyxl (tests/data/excel/make_fixtures.py), and the size limit on
// files that the binary reader refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/docs/xl/xlb_import_book.h"

namespace {

const std::string DIR = KORVA_SOURCE_DIR "/tests/data/excel/";

TEST(XlbImportBook, ListsSheetsWithUsableNamesAndCells)
{
    std::unique_ptr<xl_book> b;
    int kind = -1;
    xlb_load_error err;
    ASSERT_EQ(xlb_import_load(DIR + "book.xlsx", false, &b, &kind, &err), 0) << err.message;
    EXPECT_EQ(kind, 1);
    ASSERT_TRUE(b);
    const auto sheets = xlb_import_sheets(b.get());
    ASSERT_EQ(sheets.size(), 3u);
    // "Sales": B3:E63; the line-feed sheet (index 1) and the blank one are
    // not listed, and each item keeps its own sheet index.
    EXPECT_EQ(sheets[0].name, "Sales");
    EXPECT_EQ(sheets[0].index, 0);
    EXPECT_EQ(sheets[0].c0, 1);
    EXPECT_EQ(sheets[0].r0, 2);
    EXPECT_EQ(sheets[0].c1, 4);
    EXPECT_EQ(sheets[0].r1, 62);
    EXPECT_EQ(xlb_import_item_text(sheets[0]), "Sales B3:E63");
    EXPECT_EQ(sheets[1].index, 2);
    EXPECT_EQ(sheets[1].name, "abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    EXPECT_EQ(xlb_import_item_text(sheets[1]), "abcdefghijklmnopqrstuvwxyz01234 C2:D5");
    EXPECT_EQ(sheets[2].index, 4);
    EXPECT_EQ(xlb_import_item_text(sheets[2]), "wide A1:IQ2");
}

TEST(XlbImportBook, AllEmptySheetsListNothing)
{
    std::unique_ptr<xl_book> b;
    int kind = -1;
    xlb_load_error err;
    ASSERT_EQ(xlb_import_load(DIR + "empty.xlsx", false, &b, &kind, &err), 0);
    EXPECT_EQ(b->sheets.size(), 2u);
    EXPECT_TRUE(xlb_import_sheets(b.get()).empty());
}

TEST(XlbImportBook, SheetsFrom500OnAreNeverListed)
{
    xl_book b;
    xl_book_init(&b, true);
    for (int j = 0; j < 502; ++j) {
        b.sheets.emplace_back();
        b.sheets.back().name = "s" + std::to_string(j);
        xl_cell_put(&b, &b.sheets.back(), 0, 0)->kind = XLC_NUMBER;
    }
    const auto sheets = xlb_import_sheets(&b);
    ASSERT_EQ(sheets.size(), 500u);
    EXPECT_EQ(sheets.back().index, 499);
}

std::string sized_file(const char *tag, off_t size)
{
    const std::string p = "/tmp/xlb_import_" + std::to_string(getpid()) + tag;
    const int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "not a workbook", 14), 14);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return p;
}

TEST(XlbImportBook, FailuresAndTheSizeLimit)
{
    std::unique_ptr<xl_book> b;
    int kind = -1;
    xlb_load_error err;
    // a name that cannot be opened: nothing to report
    EXPECT_EQ(xlb_import_load(DIR + "no such file.xlsx", false, &b, &kind, &err), 1);
    EXPECT_TRUE(err.message.empty());
    // nor can a folder, which a path being typed passes through
    EXPECT_EQ(xlb_import_load(DIR, false, &b, &kind, &err), 1);
    EXPECT_TRUE(err.message.empty());
    // neither kind: the kit's message
    const std::string small = sized_file("small", 100);
    EXPECT_EQ(xlb_import_load(small, false, &b, &kind, &err), 2);
    EXPECT_FALSE(err.message.empty());
    EXPECT_EQ(err.too_large, 0);
    EXPECT_EQ(err.out_of_memory, 0);
    EXPECT_FALSE(b);
    // one byte over 40 MiB is refused unless large files are allowed;
    // exactly 40 MiB goes on to the XML reader
    const std::string over = sized_file("over", XLB_IMPORT_XLSX_LIMIT + 1);
    EXPECT_EQ(xlb_import_load(over, false, &b, &kind, &err), 2);
    EXPECT_EQ(err.too_large, 1);
    EXPECT_EQ(xlb_import_load(over, true, &b, &kind, &err), 2);
    EXPECT_EQ(err.too_large, 0);
    const std::string at = sized_file("at", XLB_IMPORT_XLSX_LIMIT);
    EXPECT_EQ(xlb_import_load(at, false, &b, &kind, &err), 2);
    EXPECT_EQ(err.too_large, 0);
    EXPECT_FALSE(err.message.empty());
    for (const std::string &p : {small, over, at})
        std::remove(p.c_str());
}

}  // namespace

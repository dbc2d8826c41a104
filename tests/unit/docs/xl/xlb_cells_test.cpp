// The spreadsheet layer's cell reading over workbooks built in memory: the
// names of format properties, custom number codes, column typing, names
// from a row, whole-character cuts and the import preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/docs/xl/xlb_layer.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Builds workbooks in memory through sheet_book and compares what the spreadsheet layer reads from
// them with tables of expected results. The helper writes typed cells into one sheet, and the
// tests pass its book and sheet pointer on to the layer. Rows and columns count from 0 in those
// calls, while cell references and dataset variables and observations count from 1. The preview
// test goes on into a dataset, and the last test goes through a file on disk and back.
struct sheet_book {
    xl_book b;
    xl_sheet *s = nullptr;
    // s points into this object's own b.sheets, so a copied sheet_book would still write into the
    // sheet of the one it was copied from.
    sheet_book()
    {
        xl_book_init(&b, true);
        b.sheets.emplace_back();
        s = &b.sheets.back();
    }
    // The index of a format with the number format.
    int32_t fmt(int32_t numfmt)
    {
        // A format already present is reused, so cells given the same number format share one
        // index.
        for (size_t i = 0; i < b.formats.size(); ++i)
            if (b.formats[i].numfmt == numfmt) return static_cast<int32_t>(i);
        // New formats go at the end, which keeps the indexes already stored in cells valid.
        xl_format f;
        f.numfmt = numfmt;
        b.formats.push_back(f);
        return static_cast<int32_t>(b.formats.size() - 1);
    }
    // numfmt is the number format's id, not an index; the cell gets the index that fmt() finds or
    // makes for it.
    void num(int32_t r, int32_t c, double x, int32_t numfmt = 0)
    {
        xl_cell *p = xl_cell_put(&b, s, r, c);
        p->kind = XLC_NUMBER;
        p->num = x;
        p->fmt = fmt(numfmt);
    }
    void str(int32_t r, int32_t c, const std::string &t)
    {
        xl_cell *p = xl_cell_put(&b, s, r, c);
        p->kind = XLC_STRING;
        p->str = t;
    }
    // The value sits in num as 1 or 0, so only the kind tells a boolean from a number.
    void boolean(int32_t r, int32_t c, bool v)
    {
        xl_cell *p = xl_cell_put(&b, s, r, c);
        p->kind = XLC_BOOLEAN;
        p->num = v ? 1 : 0;
    }
};

// The numbers are picked at the edges: the last one with a name and the first without, a negative
// one, and 23, which lies in a gap between named formats. A number without a name gives an empty
// text.
TEST(XlNames, PropertyTables)
{
    struct {
        std::string got, want;
    } cases[] = {
        {xlb_numfmt_name(0), "general"},          {xlb_numfmt_name(14), "date"},
        {xlb_numfmt_name(22), "custom_mdyyyy_hmm"}, {xlb_numfmt_name(23), ""},
        {xlb_numfmt_name(37), "number_sep_negbra"}, {xlb_numfmt_name(49), "text"},
        {xlb_numfmt_name(50), ""},                {xlb_numfmt_name(-1), ""},
        {xlb_align_name(0), "general"},           {xlb_align_name(7), "distributed"},
        {xlb_align_name(8), ""},                  {xlb_border_name(8), "medium_dashed"},
        {xlb_border_name(13), "slant_dash_dot"},  {xlb_border_name(14), ""},
        {xlb_fill_name(17), "gray12p5"},          {xlb_fill_name(18), "gray6p25"},
        {xlb_fill_name(19), ""},                  {xlb_color_text(xl_color_pack(255, 0, 16), nullptr), "255 0 16"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.want);
}

// The kind is 0 for a plain number, 1 for a date, 2 for a time and 3 for both. Letters in quotes
// or in a colour or locale bracket do not count, so the d in [Red] makes no date, but [h] is still
// hours. An m by itself is a month, and beside h or s it is minutes: "mm" is a date and "mm:ss" a
// time.
TEST(XlNames, CustomNumberCodes)
{
    sheet_book k;
    struct {
        const char *code, *format;
        int kind;
    } cases[] = {
        {"m/d/yyyy", "%td", 1},     {"h:mm", "%tcHH:MM:SS", 2}, {"mm:ss", "%tcHH:MM:SS", 2},
        {"d-mmm-yy h:mm", "%tc", 3}, {"[h]:mm:ss", "%tc", 2},   {"[Red]0.00", "%10.0g", 0},
        {"mm", "%td", 1},           {"0.0\"dd\"", "%10.0g", 0}, {"[$-409]General", "%10.0g", 0},
        {"0.00E+00", "%10.0g", 0},
    };
    for (const auto &c : cases) {
        const int32_t id = xl_numfmt_add(&k.b, c.code);
        std::string out;
        EXPECT_EQ(xlb_format_to_korva(&k.b, id, &out), c.kind) << c.code;
        EXPECT_EQ(out, c.format) << c.code;
    }
}

TEST(XlCells, ColumnTypes)
{
    sheet_book k;
    for (int r = 0; r < 3; ++r) {
        k.num(r, 0, r + 0.5, 2);                 // number_d2 throughout
        // Number formats that disagree fall back to the general %10.0g.
        k.num(r, 1, r, r == 1 ? 2 : 0);          // one number_d2 among general
        k.num(r, 2, 40000 + r, 14);              // dates
        // Dates mixed with a time need both parts, so the column becomes %tc.
        k.num(r, 3, 40000 + r, r == 2 ? 20 : 14);   // dates and a time
        // A single date is enough to make the whole column %td.
        k.num(r, 4, 40000 + r, r == 1 ? 14 : 0);    // one date among numbers
        k.boolean(r, 5, r == 1);
        k.str(r, 6, r == 0 ? "abcdefghijkl" : "ab");
        // One long text decides the type for the column: 3000 characters give 32767 and the fixed
        // format %9s, where column 6 gets its longest length, 12, in both.
        k.str(r, 7, r == 1 ? std::string(3000, 'x') : "y");
        // Formats 20 and 21 differ but lead to the same %tcHH:MM:SS, so they do not count as a
        // conflict.
        k.num(r, 9, r, r == 0 ? 20 : 21);        // two time formats
        k.num(r, 10, r, 0);
    }
    k.str(1, 10, "");                            // an empty text counts for nothing
    // Read as text below, so its type is the number's length in characters, 6.
    k.num(0, 11, 123456, 0);
    // Column 8 is never written but lies between used ones, and still gets a numeric type. Column
    // 12 is past the last used column and gives 65535 with an empty format.
    struct {
        int32_t col;
        bool all_text;
        int32_t type;
        const char *fmt;
    } cases[] = {
        {0, false, 65526, "%14.2f"}, {1, false, 65526, "%10.0g"},      {2, false, 65526, "%tdnn/dd/CCYY"},
        {3, false, 65526, "%tc"},    {4, false, 65526, "%td"},         {5, false, 65530, "%1.0f"},
        {6, false, 12, "%12s"},      {7, false, 32767, "%9s"},         {8, false, 65526, "%10.0g"},
        {9, false, 65526, "%tcHH:MM:SS"}, {10, false, 65526, "%10.0g"}, {11, true, 6, "%6s"},
        {12, false, 65535, ""},
    };
    for (const auto &c : cases) {
        // Starting from "old" shows that the format is overwritten even where the result is empty.
        std::string fmt = "old";
        EXPECT_EQ(xlb_col_type(&k.b, k.s, c.col, -1, -1, c.all_text, false, &fmt), c.type) << c.col;
        EXPECT_EQ(fmt, c.fmt) << c.col;
    }
}

TEST(XlCells, LettersAndReferences)
{
    // Letters count in base 26 without a zero: 702 is 26*26 + 26, "ZZ", and 703 needs a third
    // letter. Numbers below 1 give "A".
    const struct {
        int64_t n;
        const char *letters;
    } letters[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {0, "A"},
                   {-3, "A"}, {16384, "XFD"}};
    for (const auto &c : letters) EXPECT_EQ(xlb_col_letters(c.n), c.letters) << c.n;
    const struct {
        const char *label;
        // The return value expected: 0 accepts the label and 1 refuses it.
        int valid;
        int64_t col, row;
    } refs[] = {{"A1", 0, 1, 1}, {"AA10", 0, 27, 10}, {"$b$12", 0, 2, 12}, {"B12", 0, 2, 12}, {"1A", 1, 0, 0},
                {"A", 1, 0, 0},  {"12", 1, 0, 0},     {"", 1, 0, 0},      {"A1B", 1, 0, 0}};
    for (const auto &c : refs) {
        int64_t col = -1, row = -1;
        EXPECT_EQ(xlb_parse_cell(c.label, &col, &row), c.valid) << c.label;
        // Only an accepted label has its column and row checked.
        if (c.valid == 0) {
            EXPECT_EQ(col, c.col) << c.label;
            EXPECT_EQ(row, c.row) << c.label;
        }
    }
}

// The limit is in bytes, and a character that would cross it is dropped whole. Two euro signs take
// 3 bytes each, so a limit of 5 keeps one; a 4-byte character under a limit of 3 leaves nothing.
TEST(XlCells, WholeCharacterCuts)
{
    struct {
        std::string text;
        size_t max;
        std::string want;
    } cases[] = {
        {"abc", 5, "abc"}, {"abcdef", 3, "abc"}, {"a\xc3\xa9", 2, "a"}, {"a\xc3\xa9", 3, "a\xc3\xa9"},
        {"\xe2\x82\xac\xe2\x82\xac", 5, "\xe2\x82\xac"}, {"\xf0\x9f\x98\x80", 3, ""},
    };
    for (const auto &c : cases) {
        std::string t = c.text;
        xlb_utf8_cut(&t, c.max);
        EXPECT_EQ(t, c.want) << c.text << " " << c.max;
    }
}

// Characters not allowed in a name are dropped, 40 letters are cut to 32, and an empty, reserved
// or repeated name gives way to its column's letters. In "x", "x", "B" the second x would become
// B, which the third cell already holds, so the call returns 1 and all three columns take their
// letters.
TEST(XlCells, NamesFromARow)
{
    struct {
        std::vector<std::string> cells;
        std::vector<std::string> names;
        int distinct;
    } cases[] = {
        {{"Name", "Age", "Age"}, {"Name", "Age", "C"}, 0},
        {{"id", "id", "x", "x"}, {"id", "B", "x", "D"}, 0},
        {{"x", "x", "B"}, {"A", "B", "C"}, 1},
        {{"2nd value", "first name", "if"}, {"ndvalue", "firstname", "C"}, 0},
        {{std::string(40, 'v'), "", "ok"}, {std::string(32, 'v'), "B", "ok"}, 0},
        // Names no variable may have give their letters too.
        {{"_cons", "str5", "in", "_n", "strx"}, {"A", "B", "C", "D", "strx"}, 0},
    };
    for (const auto &c : cases) {
        sheet_book k;
        for (size_t i = 0; i < c.cells.size(); ++i) k.str(0, static_cast<int32_t>(i), c.cells[i]);
        k.num(1, 0, 1);
        std::vector<std::string> names;
        EXPECT_EQ(xlb_cells_to_varnames(&k.b, k.s, 0, 0, static_cast<int32_t>(c.cells.size()) - 1, &names),
                  c.distinct);
        EXPECT_EQ(names, c.names);
        // This answers the other way round: 1 when the row can serve as names. The last column,
        // 100, may lie past the used ones.
        EXPECT_EQ(xlb_row_as_varnames(&k.b, k.s, 0, 0, 100), c.distinct == 0 ? 1 : 0);
    }
    // A number cell gives its letters; a row outside the used rows is 1.
    sheet_book k;
    k.num(0, 0, 5);
    k.str(0, 1, "b");
    std::vector<std::string> names;
    EXPECT_EQ(xlb_cells_to_varnames(&k.b, k.s, 0, 0, 1, &names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(xlb_cells_to_varnames(&k.b, k.s, 3, 0, 1, &names), 1);
    EXPECT_EQ(xlb_row_as_varnames(&k.b, k.s, 3, 0, 1), 0);
}

TEST(XlCells, ImportPreview)
{
    sheet_book k;
    k.str(0, 0, "id");
    k.str(0, 1, "label");
    k.str(0, 2, "when");
    // Far more rows than the 50 observations the preview keeps.
    for (int r = 1; r < 10000; ++r) {
        k.num(r, 0, r);
        k.str(r, 1, r == 1 ? std::string(300, 'a') : "b\xc3\xa9");
        k.num(r, 2, 21916 + r, 14);   // serial 21916 is 01jan1960
    }
    dsa_store *cur = test_dataset_start(0);
    ASSERT_NE(cur, nullptr);
    dsa_store *p = dsa_create(0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(dsa_start(p), 0);
    // The row and column limits reach well past the used cells. The last two arguments are all
    // strings and first row as names.
    ASSERT_EQ(xlb_preview_sheet(&k.b, k.s, 0, 1 << 30, 0, 100, p, false, true), 0);
    // Three sheet columns plus the leading one that holds sheet row numbers, so sheet column 0 is
    // variable 2.
    ASSERT_EQ(p->K, 4u);
    EXPECT_EQ(dsa_nobs(p), 50u);
    EXPECT_EQ(dsa_get_long(p, 1, 1), 2);     // the sheet row of the first data row
    EXPECT_EQ(dsa_get_long(p, 1, 50), 51);
    // nam, fmt and typ are indexed from 0, unlike the variable numbers passed to dsa_get_long:
    // index 1 here is variable 2.
    EXPECT_STREQ(dsa_slot(p->nam, 1), "id");
    EXPECT_STREQ(dsa_slot(p->fmt, 3), "%tdnn/dd/CCYY");
    EXPECT_EQ(p->typ[1], ST_DOUBLE);
    EXPECT_EQ(p->typ[2], 200);
    EXPECT_EQ(dsa_get_double(p, 2, 3), 3);
    EXPECT_EQ(dsa_get_double(p, 4, 1), 1);   // 02jan1960 as a Korva date
    // The long label is cut to 196 letters and three dots, 199 bytes in a cell of 200; strnlen
    // keeps the read within the cell.
    const std::string first(dsa_cell_at(p, 3, 1), strnlen(dsa_cell_at(p, 3, 1), 200));
    EXPECT_EQ(first, std::string(196, 'a') + "...");
    EXPECT_EQ(std::string(dsa_cell_at(p, 3, 2)), "b\xc3\xa9");
    // Without the names row the letters name the columns and the first
    // row is data; all strings makes every column text.
    ASSERT_EQ(xlb_preview_sheet(&k.b, k.s, 0, 4, 0, 1, p, true, false), 0);
    ASSERT_EQ(p->K, 3u);
    EXPECT_EQ(dsa_nobs(p), 5u);
    EXPECT_STREQ(dsa_slot(p->nam, 1), "A");
    EXPECT_EQ(p->typ[1], 200);
    EXPECT_EQ(std::string(dsa_cell_at(p, 2, 1)), "id");
    EXPECT_EQ(std::string(dsa_cell_at(p, 2, 2)), "1");
    dsa_destroy(p);
    dsa_destroy(cur);
}

// The book is written through a handle and read back into one the test owns. The calls on the
// handle return false on success, whereas xlb_open_file returns 1 for success and 0 for failure.
TEST(XlCells, OpenFileIntoACallersBook)
{
    const std::string dir = test_temp_dir("xlbopen");
    ASSERT_FALSE(dir.empty());
    const int32_t h = xlb_open_book(true);
    ASSERT_FALSE(xlb_add_sheet(h, "S"));
    ASSERT_FALSE(xlb_write_str_cell(h, 0, 0, 0, "hi", 2));
    int biff5 = 0;
    const std::string path = dir + "/o.xlsx";
    ASSERT_FALSE(xlb_save(h, path.c_str(), &biff5));
    xlb_release(h);
    xl_book mine;
    xl_book_init(&mine, true);
    // The failed open comes first on the same book, so the single sheet found later also shows
    // that it left none behind.
    EXPECT_EQ(xlb_open_file(&mine, (dir + "/none.xlsx").c_str()), 0);
    EXPECT_FALSE(mine.last_error.empty());
    ASSERT_EQ(xlb_open_file(&mine, path.c_str()), 1);
    ASSERT_EQ(mine.sheets.size(), 1u);
    EXPECT_EQ(xl_cell_at(&mine.sheets[0], 0, 0)->str, "hi");
    // The file has to go first, since rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace

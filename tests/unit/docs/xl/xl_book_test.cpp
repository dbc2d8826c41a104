// The workbook model, its .xlsx files and the spreadsheet layer: date
// serials both ways, cells and used areas, saves that fail without harming
// the file on disk, malformed files refused, and the slot table.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Binary mode keeps each byte as it is on disk. A file that can't be opened gives an empty string,
// not an error.
std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct temp_dir {
    std::string path;
    temp_dir()
    {
        // mkdtemp writes the real name over the X characters, so this must be a writable array and
        // not a pointer to a literal.
        char t[] = "/tmp/xlbook_test_XXXXXX";
        path = mkdtemp(t);
    }
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const char *name) const { return path + "/" + name; }
};

// Declared ahead because write_biff5 calls it before its definition.
void write_stream(const std::string &path, const char *name, const std::string &s);

// A small BIFF5 workbook: one sheet "Old" with the number 2.25 in A1 and
// the Latin-1 text "caf\xe9" in A2, in a "Book" stream of a compound file.
void write_biff5(const std::string &path)
{
    // A record is its type and its data length, two bytes each with the low byte first, followed
    // by the data.
    auto rec = [](std::string *o, int type, const std::string &data) {
        o->push_back(char(type & 255)), o->push_back(char(type >> 8));
        o->push_back(char(data.size() & 255)), o->push_back(char(data.size() >> 8));
        o->append(data);
    };
    // The explicit lengths are needed because the bytes contain zeros, at which a plain C string
    // would end.
    const std::string bof_g("\x00\x05\x05\x00\x00\x00\x00\x00", 8), bof_s("\x00\x05\x10\x00\x00\x00\x00\x00", 8);
    std::string s;
    rec(&s, 0x0809, bof_g);
    // The sheet's position is not known until the records before it are written, so its place is
    // remembered: 4 bytes past the current end, just after the header of the next record. The
    // first record takes 12 bytes, so that is 16.
    const size_t pos_at = s.size() + 4;
    rec(&s, 0x0085, std::string("\0\0\0\0\0\0\x03Old", 10));
    rec(&s, 0x000A, "");
    const uint32_t pos = uint32_t(s.size());
    // Patches the real position over the four zero bytes, low byte first. It is 30 here: records
    // of 12, 14 and 4 bytes come before the sheet.
    for (int k = 0; k < 4; ++k) s[pos_at + k] = char(pos >> (8 * k) & 255);
    rec(&s, 0x0809, bof_s);
    std::string num("\0\0\0\0\0\0", 6);
    double x = 2.25;
    // The double is copied as it lies in memory, which gives the file's byte order on a
    // little-endian machine.
    num.append(reinterpret_cast<const char *>(&x), 8);
    rec(&s, 0x0203, num);
    rec(&s, 0x0204, std::string("\x01\0\0\0\0\0\x04\0caf\xe9", 12));
    rec(&s, 0x000A, "");
    write_stream(path, "Book", s);
}

// Writes a compound file with a single stream of the given name and bytes, replacing what was at
// the path. The name is free so that tests can also make a file without a workbook stream.
void write_stream(const std::string &path, const char *name, const std::string &s)
{
    gsf_init();
    GsfOutput *sink = gsf_output_stdio_new(path.c_str(), nullptr);
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    // The compound file holds its own reference to the sink, so this one can go at once.
    g_object_unref(sink);
    GsfOutput *book = gsf_outfile_new_child(ole, name, FALSE);
    gsf_output_write(book, s.size(), reinterpret_cast<const guint8 *>(s.data()));
    // The stream has to be closed before its container, whose own close completes the file on
    // disk.
    gsf_output_close(book);
    g_object_unref(book);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
}

}  // namespace

// Format 14 takes Korva dates in days and 22 in milliseconds, both from 1 January 1960, which is
// serial 21916. So 43200000 ms is half a day and gives 21916.5. The 1904 system runs 1462 lower,
// hence 20454. Day -21855 is serial 61 and the day before it is 59, because 60 belongs to a 29
// February 1900 that never was.
TEST(XlDates, SerialsOfKorvaDatesAndBack)
{
    const struct {
        double korva;
        int32_t numfmt;
        bool y1904;
        double serial;
    } to[] = {
        {0, 14, false, 21916},         {0, 14, true, 20454},           {-21855, 14, false, 61},
        {-21856, 14, false, 59},       {0, 22, false, 21916},          {43200000, 22, false, 21916.5},
        {0, 22, true, 20454},          {-1888272000000.0, 22, false, 61},
        {-1888272000001.0, 22, false, 59 + (86400000.0 - 1) / 86400000.0},
    };
    for (const auto &c : to)
        EXPECT_NEAR(xlb_date_to_serial(c.korva, c.numfmt, c.y1904), c.serial, 1e-9) << c.korva << " " << c.numfmt;
    // Serials back to Korva days: 60, the 1900 system's 29 February,
    // reads as 28 February like 59.
    const struct {
        double serial;
        double days;
    } back[] = {{61, -21855}, {60, -21856}, {59, -21856}, {1, -21914}, {21916, 0}, {21916.5, 0.5}};
    // Above 60 the day is the serial less 21916. Below it one is added for the day that never was:
    // 59 - 21916 + 1 = -21856.
    for (const auto &c : back) EXPECT_DOUBLE_EQ(xlb_serial_to_korva(c.serial, false, true), c.days) << c.serial;
    EXPECT_DOUBLE_EQ(xlb_serial_to_korva(20454, true, false), 0);
}

TEST(XlDates, PackAndUnpackInBothSystems)
{
    xl_book b;
    xl_book_init(&b, true);
    double s = 0;
    ASSERT_TRUE(xl_date_pack(&b, 1960, 1, 1, 12, 0, 0, 0, &s));
    EXPECT_DOUBLE_EQ(s, 21916.5);
    ASSERT_TRUE(xl_date_pack(&b, 1900, 1, 1, 0, 0, 0, 0, &s));
    EXPECT_DOUBLE_EQ(s, 1);
    // The 1900 system counts this day, so it packs to 60 although the calendar lacks it. The same
    // day in 2023 is refused, and so is a date before serial 1.
    ASSERT_TRUE(xl_date_pack(&b, 1900, 2, 29, 0, 0, 0, 0, &s));
    EXPECT_DOUBLE_EQ(s, 60);
    EXPECT_FALSE(xl_date_pack(&b, 2023, 2, 29, 0, 0, 0, 0, &s));
    EXPECT_FALSE(xl_date_pack(&b, 1899, 12, 31, 0, 0, 0, 0, &s));
    int32_t p[7];
    // The values lie on both sides of 60 and reach up to 31 December 9999. Their fractions are
    // quarters of a day, which binary doubles hold exactly.
    for (double serial : {1.0, 59.0, 61.0, 21916.75, 45351.25, 2958465.0}) {
        ASSERT_TRUE(xl_date_unpack(&b, serial, p));
        double again = 0;
        ASSERT_TRUE(xl_date_pack(&b, p[0], p[1], p[2], p[3], p[4], p[5], p[6], &again));
        EXPECT_DOUBLE_EQ(again, serial);
    }
    // The flag is read at each call, so the same book can be switched over. Serial 0 is then a
    // real date, 1 January 1904.
    b.date1904 = true;
    ASSERT_TRUE(xl_date_pack(&b, 1960, 1, 1, 0, 0, 0, 0, &s));
    EXPECT_DOUBLE_EQ(s, 20454);
    ASSERT_TRUE(xl_date_unpack(&b, 0, p));
    EXPECT_EQ(p[0] * 10000 + p[1] * 100 + p[2], 19040101);
}

TEST(XlBook, CellsUsedAreaAndRemoval)
{
    xl_book b;
    xl_book_init(&b, true);
    b.sheets.emplace_back();
    xl_sheet *s = &b.sheets[0];
    int32_t a[4];
    xl_used_area(s, &a[0], &a[1], &a[2], &a[3]);
    // An empty sheet has an area of zero rows and columns, not one cell.
    EXPECT_EQ(a[0] + a[1] + a[2] + a[3], 0);
    // Columns come out of order and 2 comes twice: a second put at the same place returns the cell
    // that is there.
    for (int32_t c : {5, 2, 9, 2}) xl_cell_put(&b, s, 3, c)->kind = XLC_NUMBER;
    xl_cell_put(&b, s, 7, 4)->kind = XLC_STRING;
    EXPECT_EQ(s->rows[3].cells.size(), 3u);   // sorted, column 2 once
    EXPECT_EQ(s->rows[3].cells[0].col, 2);
    EXPECT_EQ(s->rows[3].cells[2].col, 9);
    // The ends are one past the last cell: rows 3 to 7 give 3 and 8, columns 2 to 9 give 2 and 10.
    xl_used_area(s, &a[0], &a[1], &a[2], &a[3]);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[1], 8);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(a[3], 10);
    // Places count from 0, so the limits themselves are the first ones outside and give null.
    EXPECT_EQ(xl_cell_put(&b, s, XL_MAX_ROWS, 0), nullptr);
    EXPECT_EQ(xl_cell_put(&b, s, 0, XL_MAX_COLS), nullptr);
    // Both ends are included: four rows go and the cell at row 7 moves to row 3. Likewise columns
    // 0 and 1 go and its column 4 becomes 2. A range that ends before it starts is refused.
    ASSERT_TRUE(xl_remove_rows(s, 0, 3));
    EXPECT_NE(xl_cell_at(s, 3, 4), nullptr);
    ASSERT_TRUE(xl_remove_cols(s, 0, 1));
    EXPECT_NE(xl_cell_at(s, 3, 2), nullptr);
    EXPECT_FALSE(xl_remove_rows(s, 4, 3));
}

TEST(XlXlsx, RoundTripOfTheModel)
{
    temp_dir d;
    xl_book b;
    xl_book_init(&b, true);
    b.date1904 = true;
    b.sheets.resize(2);
    b.sheets[0].name = "A & <B>";
    b.sheets[1].name = "second";
    b.active = 1;
    const int32_t id = xl_numfmt_add(&b, "0.000\"x\"");
    // A new book already has format 0, so this one becomes index 1, which the cells below refer
    // to.
    b.formats.emplace_back();
    b.formats[1].numfmt = id;
    b.formats[1].border[3] = 6;
    b.formats[1].fill_pattern = 1;
    b.formats[1].fill_fg = xl_color_pack(1, 2, 3);
    xl_sheet *s = &b.sheets[0];
    xl_cell *c = xl_cell_put(&b, s, 0, 0);
    // The sum is not the double nearest to 0.3, so a writer that rounds to 15 digits would lose
    // it.
    c->kind = XLC_NUMBER, c->num = 0.1 + 0.2, c->fmt = 1;
    c = xl_cell_put(&b, s, 0, 1);
    // Blanks at the ends and a tab are easily lost in XML, and & and the quotes need care there
    // too.
    c->kind = XLC_STRING, c->str = " lead\ttab & \"quote\" ";
    // The last cell an .xlsx sheet can have, row 1048576 and column XFD.
    c = xl_cell_put(&b, s, 1048575, 16383);
    c->kind = XLC_BOOLEAN, c->num = 1;
    c = xl_cell_put(&b, s, 2, 0);
    c->kind = XLC_ERROR, c->num = 7;
    c = xl_cell_put(&b, s, 3, 0);
    c->kind = XLC_BLANK, c->fmt = 1;
    s->merges.push_back({4, 5, 0, 2});
    s->cols.push_back({1, 3, 12.5, 1, true});
    // This row has no cells, so it survives only if rows are also written for their height and
    // hidden flag.
    s->rows[6].height = 33;
    s->rows[6].hidden = true;
    s->gridlines = false;
    std::string err;
    ASSERT_EQ(xl_xlsx_save(&b, (d / "r.xlsx").c_str(), &err), 0) << err;
    xl_book r;
    ASSERT_EQ(xl_xlsx_load(&r, (d / "r.xlsx").c_str(), &err), 0) << err;
    EXPECT_TRUE(r.date1904);
    EXPECT_EQ(r.active, 1);
    ASSERT_EQ(r.sheets.size(), 2u);
    EXPECT_EQ(r.sheets[0].name, "A & <B>");
    const xl_sheet *t = &r.sheets[0];
    EXPECT_EQ(xl_cell_at(t, 0, 0)->num, 0.1 + 0.2);   // shortest round-trip digits
    EXPECT_EQ(r.formats[xl_cell_at(t, 0, 0)->fmt].numfmt, id);
    EXPECT_EQ(*xl_numfmt_text(&r, id), "0.000\"x\"");
    EXPECT_EQ(r.formats[1].border[3], 6);
    EXPECT_EQ(r.formats[1].fill_fg, xl_color_pack(1, 2, 3));
    EXPECT_EQ(xl_cell_at(t, 0, 1)->str, " lead\ttab & \"quote\" ");
    EXPECT_EQ(xl_cell_at(t, 1048575, 16383)->kind, XLC_BOOLEAN);
    EXPECT_EQ(xl_cell_at(t, 2, 0)->kind, XLC_ERROR);
    EXPECT_EQ(xl_cell_at(t, 2, 0)->num, 7);
    EXPECT_EQ(xl_cell_at(t, 3, 0)->kind, XLC_BLANK);
    ASSERT_EQ(t->merges.size(), 1u);
    // Folds two checks into one number: last row 5 and last column 2 give 52.
    EXPECT_EQ(t->merges[0].r2 * 10 + t->merges[0].c2, 52);
    ASSERT_EQ(t->cols.size(), 1u);
    EXPECT_EQ(t->cols[0].width, 12.5);
    EXPECT_TRUE(t->cols[0].hidden);
    EXPECT_EQ(t->rows.at(6).height, 33);
    EXPECT_TRUE(t->rows.at(6).hidden);
    EXPECT_FALSE(t->gridlines);
}

TEST(XlXlsx, FailedSaveKeepsTheFileAndBadFilesAreRefused)
{
    temp_dir d;
    const std::string target = d / "keep.xlsx";
    {
        std::ofstream f(target, std::ios::binary);
        // These bytes serve twice: they must survive the refused save, and later they are the file
        // that is not a zip.
        f << "the user's file";
    }
    xl_book empty;
    xl_book_init(&empty, true);
    std::string err;
    EXPECT_NE(xl_xlsx_save(&empty, target.c_str(), &err), 0);   // no sheet
    EXPECT_EQ(slurp(target), "the user's file");
    xl_book b;
    xl_book_init(&b, true);
    b.sheets.resize(1);
    b.sheets[0].name = "S";
    EXPECT_NE(xl_xlsx_save(&b, (d / "no/such/dir.xlsx").c_str(), &err), 0);
    // No temporary file is left beside the target.
    EXPECT_EQ(std::system(("test $(ls -A '" + d.path + "' | wc -l) -eq 1").c_str()), 0);
    // Not a zip, a zip without a workbook, a truncated workbook.
    EXPECT_NE(xl_xlsx_load(&b, target.c_str(), &err), 0);
    // At this level a failed load leaves the book empty. The layer's xlb_load, tested below, keeps
    // the old one instead.
    EXPECT_TRUE(b.sheets.empty());
    b.sheets.resize(1);
    ASSERT_EQ(xl_xlsx_save(&b, (d / "ok.xlsx").c_str(), &err), 0);
    const std::string whole = slurp(d / "ok.xlsx");
    // A zip keeps its directory at the end, so each of these cuts damages it, even the one that
    // drops only 10 bytes.
    for (size_t cut : {whole.size() / 2, whole.size() - 10, size_t{30}}) {
        std::ofstream f(d / "cut.xlsx", std::ios::binary);
        f.write(whole.data(), static_cast<std::streamsize>(cut));
        // Closed before the load, or the last bytes might still sit in the stream's buffer.
        f.close();
        xl_book r;
        EXPECT_NE(xl_xlsx_load(&r, (d / "cut.xlsx").c_str(), &err), 0) << cut;
    }
}

TEST(XlLayer, SlotsLoadsAndSaves)
{
    temp_dir d;
    int32_t slots[XLB_SLOTS];
    // Slots are handed out from the lowest free one, so this holds only while no other test keeps
    // a workbook open.
    for (int i = 0; i < XLB_SLOTS; ++i) ASSERT_EQ(slots[i] = xlb_open_book(true), i);
    EXPECT_EQ(xlb_open_book(true), -1);
    // The layer's calls return false for success and true for failure, the reverse of what the
    // names suggest.
    for (int i = 0; i < XLB_SLOTS; ++i) EXPECT_FALSE(xlb_release(slots[i]));
    EXPECT_TRUE(xlb_release(XLB_SLOTS));
    const int32_t h = xlb_open_book(true);
    ASSERT_FALSE(xlb_add_sheet(h, "S"));
    EXPECT_TRUE(xlb_add_sheet(h, "s"));   // names differ in letter case only
    ASSERT_FALSE(xlb_write_num_cell(h, 0, 0, 0, 2.5, 4));
    EXPECT_EQ(xlb_books[h].cur_format, xlb_format_for_numfmt(h, 4));
    EXPECT_EQ(xlb_format_for_numfmt(h, 164), -1);   // a custom code no format carries
    EXPECT_TRUE(xlb_write_num_cell(h, 1, 0, 0, 1, -1));
    EXPECT_TRUE(xlb_write_num_cell(h, -1, 0, 0, 1, -1));
    const std::string path = d / "s.xlsx";
    // The 7 is a marker: a save that works must leave the variable alone, and only a refusal over
    // BIFF5 sets it to 1.
    int biff5 = 7;
    ASSERT_FALSE(xlb_save(h, path.c_str(), &biff5));
    EXPECT_EQ(biff5, 7);
    // A failed load leaves the workbook as it was.
    EXPECT_TRUE(xlb_load(h, (d / "missing.xlsx").c_str()));
    EXPECT_EQ(xlb_book(h)->sheets.size(), 1u);
    EXPECT_FALSE(xlb_book(h)->last_error.empty());
    ASSERT_FALSE(xlb_load(h, path.c_str()));
    EXPECT_EQ(xlb_books[h].file, path);
    double v[3];
    // Only the first of the three rows has a cell; the others are filled with the missing value
    // and don't fail the read.
    ASSERT_FALSE(xlb_read_num_col(h, 0, 0, 0, 3, v));
    EXPECT_EQ(v[0], 2.5);
    EXPECT_EQ(v[1], MATH_MISSING);
    EXPECT_TRUE(xlb_read_num_col(h, 3, 0, 0, 3, v));
    // The binary kind: written and read back; a file in BIFF5 loads and
    // its save is refused with "BIFF5" in the reason.
    const int32_t x = xlb_open_book(false);
    ASSERT_FALSE(xlb_add_sheet(x, "S"));
    ASSERT_FALSE(xlb_write_num_cell(x, 0, 65535, 255, 4.5, 2));
    EXPECT_TRUE(xlb_write_num_cell(x, 0, 65536, 0, 1, -1));   // beyond the binary sheet
    EXPECT_TRUE(xlb_write_num_cell(x, 0, 0, 256, 1, -1));
    ASSERT_FALSE(xlb_save(x, (d / "b.xls").c_str(), &biff5));
    ASSERT_FALSE(xlb_load(x, (d / "b.xls").c_str()));
    ASSERT_FALSE(xlb_read_num_col(x, 0, 65535, 255, 1, v));
    EXPECT_EQ(v[0], 4.5);
    EXPECT_TRUE(xlb_load(x, (d / "s.xlsx").c_str()));   // an .xlsx is no compound file
    write_biff5(d / "old.xls");
    ASSERT_FALSE(xlb_load(x, (d / "old.xls").c_str()));
    EXPECT_TRUE(xlb_book(x)->biff5);
    ASSERT_EQ(xlb_book(x)->sheets.size(), 1u);
    EXPECT_EQ(xlb_book(x)->sheets[0].name, "Old");
    ASSERT_FALSE(xlb_read_num_col(x, 0, 0, 0, 2, v));
    EXPECT_EQ(v[0], 2.25);
    // The single Latin-1 byte e9 must arrive as the two UTF-8 bytes c3 a9.
    EXPECT_EQ(xl_cell_at(&xlb_book(x)->sheets[0], 1, 0)->str, "caf\xc3\xa9");
    // Kept to show that the refused save did not touch the file, although it was aimed at that
    // very file.
    const std::string before = slurp(d / "old.xls");
    biff5 = 0;
    EXPECT_TRUE(xlb_save(x, (d / "old.xls").c_str(), &biff5));
    EXPECT_EQ(biff5, 1);
    EXPECT_EQ(slurp(d / "old.xls"), before);
    // Damaged streams: a sheet placed beyond the stream (its cells cannot
    // all be there: the load fails and says so), a stream cut inside its
    // first record, no workbook stream; each failed load leaves the
    // workbook as it was. A string table that promises more than it holds
    // and a record cut short in the globals load what is there.
    {
        const std::string bof("\x09\x08\x10\x00\x00\x06\x05\x00\0\0\0\0\0\0\0\0\0\0\0\0", 20);
        const std::string sst("\xfc\x00\x0b\x00\x05\0\0\0\x05\0\0\0\x09\0\x01", 15);   // a 9-character string of 1 byte
        std::string beyond = bof + std::string("\x85\x00\x0a\x00\xff\xff\x00\x00\0\0\x02\x01Z", 14);
        beyond += sst;
        beyond += std::string("\x03\x02\x40\x00", 4);   // a NUMBER record longer than the stream
        write_stream(d / "bad.xls", "Workbook", beyond);
        EXPECT_TRUE(xlb_load(x, (d / "bad.xls").c_str()));
        EXPECT_NE(xlb_book(x)->last_error.find("is cut short"), std::string::npos) << xlb_book(x)->last_error;
        write_stream(d / "bad.xls", "Workbook", std::string("\x09\x08\x10", 3));
        EXPECT_TRUE(xlb_load(x, (d / "bad.xls").c_str()));
        write_stream(d / "bad.xls", "Other", bof);
        EXPECT_TRUE(xlb_load(x, (d / "bad.xls").c_str()));
        ASSERT_EQ(xlb_book(x)->sheets.size(), 1u);   // the failed loads left the workbook
        EXPECT_EQ(xlb_book(x)->sheets[0].name, "Old");
        // The same damage as before but with no sheet announced, so no promised cells are lost:
        // the load succeeds with an empty list of sheets.
        write_stream(d / "bad.xls", "Workbook", bof + sst + std::string("\x03\x02\x40\x00", 4));
        ASSERT_FALSE(xlb_load(x, (d / "bad.xls").c_str()));
        EXPECT_TRUE(xlb_book(x)->sheets.empty());
    }
    xlb_release(h);
    xlb_release(x);
}

// The kind is 0 for a number, 1 for a date, 2 for a time and 3 for both. Quoted text must not
// count: the letters of "day" don't make a date, nor does the quoted h add a time. A lone mm is
// the month, but after [hh] it is minutes. A code that is not known, such as 200, reads as a
// general number.
TEST(XlFormats, NumberFormatsAndKorvaFormats)
{
    xl_book b;
    xl_book_init(&b, true);
    const int32_t dt = xl_numfmt_add(&b, "yyyy-mm-dd hh:mm");
    const int32_t d = xl_numfmt_add(&b, "dd\"h\" mmm");
    const int32_t el = xl_numfmt_add(&b, "[hh]:mm");
    const int32_t q = xl_numfmt_add(&b, "\"day\" 0.0");
    const int32_t sm = xl_numfmt_add(&b, "mm");
    // Adding a text that is already there returns its first id instead of a second one.
    EXPECT_EQ(xl_numfmt_add(&b, "yyyy-mm-dd hh:mm"), dt);
    const struct {
        int32_t code;
        const char *korva;
        int kind;
    } cases[] = {
        {0, "%10.0g", 0},   {2, "%14.2f", 0},         {3, "%10.0gc", 0},         {10, "%6.4f", 0},
        {14, "%tdnn/dd/CCYY", 1}, {21, "%tcHH:MM:SS", 2}, {22, "%tcnn/dd/ccYY_hh:MM", 3},
        {dt, "%tc", 3},     {d, "%td", 1},            {el, "%tc", 2},            {q, "%10.0g", 0},
        {sm, "%td", 1},     {200, "%10.0g", 0},
    };
    for (const auto &c : cases) {
        std::string f;
        EXPECT_EQ(xlb_format_to_korva(&b, c.code, &f), c.kind) << c.code;
        EXPECT_EQ(f, c.korva) << c.code;
    }
    EXPECT_TRUE(xl_numfmt_is_date(&b, dt));
    EXPECT_TRUE(xl_numfmt_is_date(&b, el));
    EXPECT_FALSE(xl_numfmt_is_date(&b, q));
    // The way back is no exact inverse, as many Korva formats share one code: 21 reads as
    // %tcHH:MM:SS, which goes back to 19. A minus sign after the percent changes nothing.
    const struct {
        const char *korva;
        int32_t code;
    } back[] = {{"%tcHH:MM:SS", 19}, {"%tc", 22}, {"%tddd-Mon-YY", 14}, {"%tq", 14}, {"%10.0gc", 3},
                {"%14.2fc", 4},      {"%9.2f", 2}, {"%10.2e", 11},      {"%9.0g", 1}, {"%-tcHH:MM", 19},
                {"%-tdCCYY", 14},    {"%-tc", 22}};
    for (const auto &c : back) EXPECT_EQ(xlb_korva_to_format(c.korva), c.code) << c.korva;
}

namespace {

// The reads that the reader's Break polls start while it reads a workbook:
// each reads a small workbook whole, as a window opened meanwhile would.
std::string nested_path;
// The poll hook is a plain function and can't carry state of its own, so the counts and the path
// are globals that the test sets before it starts.
int nested_runs = 0, nested_failed = 0;
// The inner load may poll too and so enter this function again. The count goes up before the load,
// so the nesting ends after three runs. Failures are only counted here, and the test checks them
// once the outer read is done.
int load_while_polled(int)
{
    if (nested_runs >= 3) return 0;
    ++nested_runs;
    xl_book inner;
    std::string err;
    if (xl_xlsx_load(&inner, nested_path.c_str(), &err) != 0 || inner.sheets.size() != 1 ||
        inner.sheets[0].rows.size() != 2)
        ++nested_failed;
    return 0;
}

}  // namespace

TEST(XlXlsx, AReadStartedFromItsBreakPollLeavesTheOuterReadWhole)
{
    temp_dir d;
    struct made { const char *name; int32_t rows; };
    // The long file gives the reader enough rows to poll while it is busy, and the short one keeps
    // the nested reads quick.
    for (const made &m : {made{"long.xlsx", 60000}, made{"short.xlsx", 2}}) {
        xl_book b;
        xl_book_init(&b, true);
        b.sheets.resize(1);
        b.sheets[0].name = m.name;
        for (int32_t r = 0; r < m.rows; ++r) {
            xl_cell *c = xl_cell_put(&b, &b.sheets[0], r, 0);
            c->kind = XLC_NUMBER, c->num = r;
        }
        std::string err;
        ASSERT_EQ(xl_xlsx_save(&b, (d / m.name).c_str(), &err), 0) << err;
    }
    nested_path = d / "short.xlsx";
    nested_runs = nested_failed = 0;
    // The hooks and the poll state are global to the program, so copies are kept to put back.
    const poll_host_hooks keep_hooks = poll_host;
    const poll_state keep_poll = winpoll;
    poll_host.pump_events = load_while_polled;
    winpoll.polltime = 0;
    winpoll.pollrate[0] = 1;
    xl_book outer;
    std::string err;
    const int rc = xl_xlsx_load(&outer, (d / "long.xlsx").c_str(), &err);
    // Restored before the first ASSERT, which would leave the test at once and let later tests run
    // with this hook.
    poll_host = keep_hooks;
    winpoll = keep_poll;
    ASSERT_EQ(rc, 0) << err;
    // Shows that the nested reads did happen; without them the checks below would prove nothing.
    EXPECT_EQ(nested_runs, 3);
    EXPECT_EQ(nested_failed, 0);
    ASSERT_EQ(outer.sheets.size(), 1u);
    // Name, row count and last value all come from the long file, so any state shared with a
    // nested read of the short one would show here.
    EXPECT_EQ(outer.sheets[0].name, "long.xlsx");
    EXPECT_EQ(outer.sheets[0].rows.size(), 60000u);
    EXPECT_EQ(outer.sheets[0].rows.at(59999).cells.at(0).num, 59999);
}

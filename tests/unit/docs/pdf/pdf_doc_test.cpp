// PDF documents: creation with the fresh values, the slot table, saving,
// page sizes, fonts, the UTF-8 CMap foldings, fallback fonts by code
// point, text fitting on character boundaries, images placed at the top
// of a page, and the lines of table cells covered by a span.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/docs/pdf/pdf_cmap.h"
#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/docs/pdf/pdf_fallback.h"
#include "kernel/docs/pdf/pdf_store.h"
#include "kernel/docs/pdf/pdf_table.h"
#include "platform/fonts.h"

namespace {

// Owns one document slot for the length of a test. The destructor also runs when an assertion
// leaves the test early, so the slot is given back for later tests, one of which needs the whole
// table free. A negative slot means that none was left, and then there is nothing to close.
struct doc_guard {
    int32_t slot;
    doc_guard() : slot(pdfd_new()) {}
    ~doc_guard()
    {
        if (slot >= 0) pdfd_close(slot);
    }
};

TEST(PdfDoc, FreshDocument)
{
    doc_guard g;
    ASSERT_GE(g.slot, 0);
    PdfDocument *d = pdfd_doc(g.slot, true);
    ASSERT_NE(d, nullptr);
    // A4 in points, 210 by 297 mm at 72 points to the inch.
    EXPECT_DOUBLE_EQ(d->page_width, 595.276);
    EXPECT_DOUBLE_EQ(d->page_height, 841.89);
    EXPECT_EQ(d->margin_left, 36);
    EXPECT_EQ(d->page_count, 1);
    // Ascent and descent make 11.1 of the 13.872, which leaves a gap of 2.772 between lines; the
    // line advance adds 2 more.
    EXPECT_NEAR(d->line_height, 13.872, 1e-9);
    EXPECT_NEAR(d->ascent, 8.616, 1e-9);
    EXPECT_NEAR(d->descent, 2.484, 1e-9);
    EXPECT_NEAR(d->line_advance, 15.872, 1e-9);
    EXPECT_EQ(d->font_name, "Helvetica");
    // The cursor is measured from the top edge and starts at 36, the same distance as the left
    // margin.
    EXPECT_EQ(d->cursor_y, 36);
}
}  // namespace

namespace {

// Code points are folded into 16 bits by closing up ranges, and 0 means that the map does not
// cover the character. In the modern map 0xE000 moves down by 0x800, the size of the surrogate
// block, to 0xD800, and 0x1F600 down by 0xF800 to 0xFE00. The ancient map drops 0x4E2D and moves
// 0xA000 down by 0x7000 to 0x3000. The rows at 0x1F7FF and 0x1F800 mark the upper end of both.
TEST(PdfCmap, Foldings)
{
    struct {
        uint32_t cp;
        uint16_t modern, ancient;
    } const cases[] = {
        {0x00E9, 0x00E9, 0x00E9}, {0x20AC, 0x20AC, 0x20AC}, {0x4E2D, 0x4E2D, 0},      {0xE000, 0xD800, 0x6800},
        {0xFFFD, 0xF7FD, 0x87FD}, {0x1F600, 0xFE00, 0xCE00}, {0x10000, 0, 0x8800},   {0x12000, 0, 0xA000},
        {0x1F7FF, 0xFFFF, 0xCFFF}, {0x1F800, 0, 0},          {0xD800, 0, 0},          {0xA000, 0xA000, 0x3000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pdf_modern_cid(c.cp), c.modern) << std::hex << c.cp;
        EXPECT_EQ(pdf_ancient_cid(c.cp), c.ancient) << std::hex << c.cp;
    }
}

TEST(PdfCmap, RegisteredOncePerDocument)
{
    // Without an error handler libharu reports failures through return codes, which this test
    // compares.
    HPDF_Doc d = HPDF_New(nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pdf_use_utf8_cmaps(d), 0u);
    // A second registration is refused with an error code, and the encoders of the first one must
    // still be there afterwards.
    EXPECT_EQ(pdf_use_utf8_cmaps(d), 0x100Eu);
    EXPECT_NE(HPDF_GetEncoder(d, "Modern-UTF8-H"), nullptr);
    EXPECT_NE(HPDF_GetEncoder(d, "Ancient-UTF8-H"), nullptr);
    HPDF_Free(d);
    // A missing document gives an error code of its own.
    EXPECT_EQ(pdf_use_utf8_cmaps(nullptr), 0x1025u);
}

// The font registry is shared by the whole process. It is cleared before the test, so that fonts
// registered earlier cannot be chosen, and after it, so that the invented paths do not stay
// behind.
struct registry_reset {
    registry_reset() { pdf_font_registry_clear(); }
    ~registry_reset() { pdf_font_registry_clear(); }
};

TEST(PdfFallback, ChoosesByNameOrderAndKeepsTheList)
{
    registry_reset r;
    // Ranges are pairs of first and last code point, both included; the count passed along is the
    // number of integers, 2 for one pair.
    const int32_t cyr[] = {0x0400, 0x04FF};
    const int32_t latin[] = {0x20, 0x7E};
    // B is registered before A, yet A is expected below: the choice follows the names and not the
    // order of registration.
    pdf_font_register("B", -1, "/b.ttf", 2, cyr);
    pdf_font_register("A", 3, "/a.ttc", 2, cyr);
    pdf_font_register("L", -1, "/l.ttf", 2, latin);
    // The font in use and the list of fallback fonts are both searched. List entries are
    // introduced by semicolons, and empty ones, as in ";;L;", are skipped.
    EXPECT_TRUE(pdf_font_list_covers(0x0400, "A", ""));
    EXPECT_TRUE(pdf_font_list_covers(0x04FF, "", ";B"));
    EXPECT_FALSE(pdf_font_list_covers(0x0500, "A", ";B"));
    EXPECT_TRUE(pdf_font_list_covers(0x41, "", ";;L;"));

    std::string file, list;
    int32_t face = -1;
    pdf_font_fallback(0x0410, "", &file, &face, &list);
    EXPECT_EQ(file, "/a.ttc");
    EXPECT_EQ(face, 3);
    EXPECT_EQ(list, ";A");
    // The outputs are written only when a new font is chosen, so the name is emptied to make
    // "nothing chosen" visible.
    file.clear();
    pdf_font_fallback(0x0411, "", &file, &face, &list);  // A in use covers it
    EXPECT_EQ(file, "");
    pdf_font_fallback(0x41, "", &file, &face, &list);
    // A new font goes to the front of the list, before the A that was there.
    EXPECT_EQ(list, ";L;A");
    file.clear();
    // B is the font in use and covers the character, so no fallback is needed.
    pdf_font_fallback(0x0410, "B", &file, &face, &list);
    EXPECT_EQ(file, "");
    // No registered font covers this character, and none is put in its place.
    pdf_font_fallback(0x4E2D, "", &file, &face, &list);
    EXPECT_EQ(file, "");
    // A list that would not fit its buffer is refused, not written past.
    std::string full(PDF_FONT_LIST_MAX, 'x');
    std::string keep = full;
    file.clear();
    pdf_font_fallback(0x0410, "", &file, &face, &full);
    EXPECT_EQ(file, "");
    EXPECT_EQ(full, keep);
}

TEST(PdfFonts, FindsTheTestFontByFaceName)
{
    std::string path;
    int32_t kind = -1, face = 0;
    ASSERT_EQ(font_file_find("DejaVu Sans", &path, &kind, &face), 0);
    EXPECT_NE(path.find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_EQ(kind, FONT_FILE_TTF);
    // The style is part of the face name and leads to a different file.
    ASSERT_EQ(font_file_find("DejaVu Sans Bold", &path, &kind, &face), 0);
    EXPECT_NE(path.find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_EQ(font_file_find("No Such Family", &path, &kind, &face), 198);
    // An overlong name and an empty one end in the same plain "not found" as an unknown family.
    EXPECT_EQ(font_file_find(std::string(6000, 'a'), &path, &kind, &face), 198);
    EXPECT_EQ(font_file_find("", &path, &kind, &face), 198);
}

TEST(PdfDoc, SlotsSavingAndPageSizes)
{
    std::vector<int32_t> slots;
    // Takes every slot. The last one has the highest number only if the table was empty at the
    // start, so no test may leave a document open.
    for (int i = 0; i < PDFD_SLOTS; ++i) slots.push_back(pdfd_new());
    EXPECT_EQ(slots.back(), PDFD_SLOTS - 1);
    EXPECT_EQ(pdfd_new(), -1);
    pdfd_close(7);
    // A new document goes into the slot that was freed, here 7.
    EXPECT_EQ(pdfd_new(), 7);
    // Numbers outside the table are an error, while closing an empty slot inside it counts as
    // done.
    EXPECT_EQ(pdfd_close(50), 1);
    EXPECT_EQ(pdfd_close(-1), 1);
    EXPECT_EQ(pdfd_doc(50), nullptr);
    for (int32_t s : slots) pdfd_close(s);
    EXPECT_EQ(pdfd_close(3), 0);  // an empty slot

    doc_guard g;
    EXPECT_EQ(pdfd_set_pagesize(g.slot, "letter"), 0);
    EXPECT_EQ(pdfd_doc(g.slot)->page_width, 612);
    EXPECT_EQ(pdfd_set_pagesize(g.slot, "A6"), 1);
    // After the refused A6 the height is still that of letter, 792: an unknown name changes
    // nothing.
    EXPECT_EQ(pdfd_doc(g.slot)->page_height, 792);
    char dir[] = "/tmp/pdfdoc_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // The extension is compared without regard to case; another one, or none, is refused with 1.
    EXPECT_EQ(pdfd_save(g.slot, d + "/a.PDF"), 0);
    EXPECT_EQ(pdfd_save(g.slot, d + "/a.txt"), 1);
    EXPECT_EQ(pdfd_save(g.slot, d + "/a"), 1);
    // A missing folder is found before the library is called and gives 1; a file that the library
    // cannot open gives 2.
    EXPECT_EQ(pdfd_save(g.slot, d + "/missing/a.pdf"), 1);
    // A folder that cannot be written: the library cannot open the file.
    std::system(("mkdir " + d + "/ro && chmod 500 " + d + "/ro").c_str());
    // Root may write in spite of the folder's mode, so the check would fail for that user.
    if (geteuid() != 0) EXPECT_EQ(pdfd_save(g.slot, d + "/ro/a.pdf"), 2);
    std::system(("mkdir " + d + "/x.pdf").c_str());
    EXPECT_EQ(pdfd_save(g.slot, d + "/x.pdf"), 2);
    std::ifstream f(d + "/a.PDF", std::ios::binary);
    std::string head(5, '\0');
    f.read(&head[0], 5);
    EXPECT_EQ(head, "%PDF-");
    // The folder must be writable again before its contents can be deleted.
    std::system(("chmod 700 " + d + "/ro; rm -rf " + d).c_str());
}

TEST(PdfDoc, FontsAndTheirMetrics)
{
    doc_guard g;
    EXPECT_EQ(pdfd_set_font(g.slot, "Times", "BoldItalic"), 0);
    PdfDocument *d = pdfd_doc(g.slot);
    EXPECT_EQ(d->font_name, "Times-BoldItalic");
    EXPECT_EQ(d->font_style, 7);
    // Times calls its slanted face Italic, so the style Oblique does not exist for it.
    EXPECT_EQ(pdfd_set_font(g.slot, "Times", "Oblique"), 1);
    EXPECT_EQ(pdfd_set_font(g.slot, "DejaVu Sans", "Bold"), 0);
    EXPECT_EQ(d->font_style, 3);
    // A font loaded from a file is given the UTF-8 encoding, so text can be passed to it as it
    // stands.
    EXPECT_STREQ(HPDF_Font_GetEncodingName(d->font), "Modern-UTF8-H");
    EXPECT_GT(d->line_height, 0);
    EXPECT_NEAR(d->line_gap, d->line_height - d->ascent - d->descent, 1e-12);
}

// A face whose head gives an em size of 0 (libharu divides by it and the
// process ended with SIGFPE) is not loaded: the font is refused and the
// document keeps the font it had.
TEST(PdfDoc, DamagedFaceIsNotLoaded)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string f((std::istreambuf_iterator<char>(in)), {});
    // A TrueType file starts with a 12-byte header. A file that is not there reads as empty and
    // ends here too.
    if (f.size() < 12) GTEST_SKIP() << "fonts-dejavu-core missing";
    // Reads n bytes at an offset as a big-endian number, the byte order of TrueType files.
    const auto be = [&](size_t at, int n) {
        size_t v = 0;
        for (int k = 0; k < n; ++k) v = v << 8 | static_cast<unsigned char>(f[at + k]);
        return v;
    };
    size_t head = 0;
    // The number of tables stands at byte 4. Their records follow the header, 16 bytes each, with
    // the name first and the table's offset at byte 8 of the record.
    for (size_t i = 0; i < be(4, 2); ++i)
        if (f.compare(12 + 16 * i, 4, "head") == 0) head = be(12 + 16 * i + 8, 4);
    ASSERT_GT(head, 0u);
    // Bytes 18 and 19 of the head table hold the units per em; zeroing both makes it the damaged
    // face.
    f[head + 18] = f[head + 19] = '\0';
    char dir[] = "/tmp/pdfdoc_font_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::ofstream(std::string(dir) + "/DejaVuSans.ttf", std::ios::binary) << f;
    // With only this folder searched, the name "DejaVu Sans" leads to the damaged copy and not to
    // the installed font.
    font_folders_set({dir});
    doc_guard g;
    const HPDF_Font before = pdfd_doc(g.slot)->font;
    const std::string name_before = pdfd_doc(g.slot)->font_name;
    EXPECT_NE(pdfd_set_font(g.slot, "DejaVu Sans", "Regular"), 0);
    EXPECT_EQ(pdfd_doc(g.slot)->font, before);
    EXPECT_EQ(pdfd_doc(g.slot)->font_name, name_before);
    // The folder list is global and would otherwise point later tests to a deleted folder.
    font_folders_reset();
    std::system((std::string("rm -rf ") + dir).c_str());
}

TEST(PdfDoc, FitTextStopsOnCharacterBoundaries)
{
    doc_guard g;
    PdfDocument *d = pdfd_doc(g.slot, true);
    ASSERT_EQ(pdfd_set_font(g.slot, "DejaVu Sans", nullptr), 0);
    const std::string word = "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ";  // one long word, two bytes a letter
    const double one = pdfd_text_width(d, d->font, 12, "Ж");
    // Widths between whole letters: half a letter fits none, 1.5 fits one, 3.2 three, or 6 bytes,
    // and 7.9 seven.
    for (double w : {one * 0.5, one * 1.5, one * 3.2, one * 7.9}) {
        const size_t n = pdfd_fit_text(d, d->font, 12, word, w);
        EXPECT_EQ(n % 2, 0u) << w;
        EXPECT_LE(n, word.size());
        EXPECT_LE(pdfd_text_width(d, d->font, 12, word.substr(0, n)), w + 1e-9);
        // One more letter, two bytes, must be too wide; together with the line above this makes n
        // the longest fit.
        EXPECT_GT(pdfd_text_width(d, d->font, 12, word.substr(0, n + 2)), w);
    }
    EXPECT_EQ(pdfd_fit_text(d, d->font, 12, word, 0), 0u);
    EXPECT_EQ(pdfd_fit_text(d, d->font, 12, word, 1e6), word.size());
    // Breaking after a blank when one fits.
    const std::string two = "ab cd";
    // Four bytes, "ab c", would fit, but the break goes back to the blank and gives 3, so that
    // "cd" stays whole.
    EXPECT_EQ(pdfd_fit_text(d, d->font, 12, two, pdfd_text_width(d, d->font, 12, "ab c")), 3u);
}

}  // namespace

namespace {

// The page content of a document saved without compression.
std::string saved_plain(int32_t slot)
{
    char name[] = "/tmp/pdfdoc_plain_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    // mkstemp cannot end the name in .pdf here, and pdfd_save refuses other extensions, so the
    // reserved file is renamed first.
    const std::string file = std::string(name) + ".pdf";
    std::rename(name, file.c_str());
    EXPECT_EQ(pdfd_save(slot, file), 0);
    std::ifstream f(file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    return s;
}

TEST(PdfDoc, EmulatedStylesOnlyForFacesThatLackThem)
{
    doc_guard g;
    PdfDocument *d = pdfd_doc(g.slot, true);
    // A page made after compression is off keeps its content readable.
    HPDF_SetCompressionMode(d->hdoc, HPDF_COMP_NONE);
    ASSERT_EQ(pdfd_new_page(g.slot), 0);
    const double black[3] = {0, 0, 0};
    // Style 3 asks for bold and slanted on a face that is neither, so both are emulated.
    ASSERT_EQ(pdfd_text_out(d, d->font, 12, black, 3, 50, 100, "styled"), 0);
    // Loaded without becoming the document's font. This face is bold by itself, so style 1 below
    // must add no outline.
    HPDF_Font bold = pdfd_load_font(g.slot, "Helvetica", "Bold");
    ASSERT_NE(bold, nullptr);
    ASSERT_EQ(pdfd_text_out(d, bold, 12, black, 1, 50, 200, "real bold"), 0);
    const std::string s = saved_plain(g.slot);
    // Fill then stroke with a 0.4-point outline, and a slant of 0.2, once.
    size_t n = 0;
    // Counts the switches to fill and stroke; a second one would mean that the real bold face was
    // thickened too.
    for (size_t p = s.find("2 Tr"); p != std::string::npos; p = s.find("2 Tr", p + 1)) ++n;
    EXPECT_EQ(n, 1u);
    EXPECT_NE(s.find("0.4 w"), std::string::npos);
    // The third number of the text matrix is the slant, followed by the x position of 50.
    EXPECT_NE(s.find("1 0 0.2 1 50"), std::string::npos);
}

// The stroked line segments of uncompressed page content, each with the
// line width and stroke colour in force.
struct stroked {
    double x1, y1, x2, y2, w, r, g, b;
};
// Reads the content line by line and takes the last word as the operator. Segments are collected
// until S strokes them, and only then get the width and colour, because those in force at the
// stroke are the ones that count.
std::vector<stroked> stroked_segments(const std::string &content)
{
    std::vector<stroked> out, path;
    std::istringstream in(content);
    std::string line;
    double w = 0, r = 0, g = 0, b = 0, px = 0, py = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> t;
        for (std::string tok; ls >> tok;) t.push_back(tok);
        if (t.empty()) continue;
        const std::string &op = t.back();
        // The word count is checked before numbers are converted, so a line that merely ends in
        // the same word is ignored.
        if (op == "w" && t.size() == 2) w = std::stod(t[0]);
        else if (op == "RG" && t.size() == 4) r = std::stod(t[0]), g = std::stod(t[1]), b = std::stod(t[2]);
        else if (op == "m" && t.size() == 3) px = std::stod(t[0]), py = std::stod(t[1]);
        else if (op == "l" && t.size() == 3) {
            const double x = std::stod(t[0]), y = std::stod(t[1]);
            path.push_back({px, py, x, y, 0, 0, 0, 0});
            // The end of a segment is the start of the next one, so a path of several lines needs
            // only one m.
            px = x;
            py = y;
        } else if (op == "S") {
            for (stroked s : path) out.push_back({s.x1, s.y1, s.x2, s.y2, w, r, g, b});
            path.clear();
        }
    }
    return out;
}

// A 2 x 2 table whose first column is one span, laid out on a page of its
// own: the covered cell's sides come in the document's line width (one
// less stroked) and stroke colour, the other cells' in their own; a line
// width of 0 leaves the covered cell without lines.
TEST(PdfTableLayout, CoveredCellsDrawWithTheDocumentLineSettings)
{
    for (double lw : {2.5, 0.0}) {
        doc_guard g;
        PdfDocument *d = pdfd_doc(g.slot, true);
        HPDF_SetCompressionMode(d->hdoc, HPDF_COMP_NONE);
        ASSERT_EQ(pdfd_new_page(g.slot), 0);
        d->line_width = lw;
        d->stroke_color[2] = 1;  // blue
        const int32_t t = pdft_table_new(2, 2);
        ASSERT_GE(t, 0);
        ASSERT_EQ(pdfd_table_set_cell_string(t, 1, 1, "span", false, 0), 0);
        ASSERT_EQ(pdfd_table_set_cell_string(t, 2, 2, "two", false, 0), 0);
        ASSERT_EQ(pdft_cell_set_bordercolor(t, 2, 2, "all", 0, 128, 0), 0);
        ASSERT_EQ(pdft_cell_set_rowspan(t, 1, 1, 2), 0);
        ASSERT_EQ(pdfd_add_table(g.slot, t), 0);
        const pdft_table *tab = pdft_table_find(t);
        ASSERT_NE(tab, nullptr);
        // After the layout these records hold the heights of the two rows. They are read before
        // the table is released below.
        const double row1 = tab->row_records[0].remaining, row2 = tab->row_records[1].remaining;
        // PDF coordinates grow upwards, so the rows are subtracted from the top edge, which lies
        // 36 below the top of the page.
        const double top = d->page_height - 36, mid = top - row1, low = mid - row2;
        const double split = 36 + tab->width / 2;
        pdft_table_release(t, 1);
        const std::vector<stroked> segs = stroked_segments(saved_plain(g.slot));
        // True for a vertical line at x that reaches at least from hi down to lo; the tolerance
        // allows for rounded numbers in the file.
        const auto covers = [](const stroked &s, double x, double hi, double lo) {
            return std::fabs(s.x1 - x) < 1e-3 && std::fabs(s.x2 - x) < 1e-3 && std::max(s.y1, s.y2) >= hi - 1e-3 &&
                   std::min(s.y1, s.y2) <= lo + 1e-3;
        };
        // A line width of 2.5 is stroked as 1.5. For 0 the value looked for is -1, which no
        // segment has, so nothing counts as blue.
        const auto blue = [&](const stroked &s) { return s.w == lw - 1 && s.r == 0 && s.g == 0 && s.b == 1; };
        int blue_sides = 0;
        bool blue_bottom = false, blue_top = false;
        for (const stroked &s : segs) {
            if (!blue(s)) continue;
            if (covers(s, 36, mid, low) || covers(s, split, mid, low)) ++blue_sides;
            // The left end must lie inside the first column, which leaves out the lines of the
            // cell to the right.
            if (s.y1 == s.y2 && std::fabs(s.y1 - low) < 1e-3 && std::min(s.x1, s.x2) < split - 1) blue_bottom = true;
            if (s.y1 == s.y2 && std::fabs(s.y1 - mid) < 1e-3 && std::min(s.x1, s.x2) < split - 1) blue_top = true;
        }
        SCOPED_TRACE(lw);
        EXPECT_EQ(blue_sides, lw > 0 ? 2 : 0);
        EXPECT_EQ(blue_bottom, lw > 0);
        // A line between the two rows would cut through the spanned cell.
        EXPECT_FALSE(blue_top);  // inside the span
        // The origin's own black left side over both rows, the plain
        // cell's own green one beside the covered cell.
        bool origin = false, green = false;
        for (const stroked &s : segs) {
            if (covers(s, 36, top, low) && s.w == 0 && s.r == 0 && s.g == 0 && s.b == 0) origin = true;
            // The green of 128 out of 255 is about 0.502, just above this limit.
            if (covers(s, split, mid, low) && s.w == 0 && s.g > 0.5) green = true;
        }
        EXPECT_TRUE(origin);
        EXPECT_TRUE(green);
    }
}

}  // namespace

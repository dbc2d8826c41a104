// The added-font table (normal form, checks, loading into a document as
// fallbacks in list order), the standard-font names, the automatic font
// search by character, and the graph-file front ends of PDF, metafiles and
// printing: what they write, and that a failure leaves a file of the
// target's name as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/docs/pdf/pdf_cmap.h"
#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/export/pdf_export.h"
#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/export/pdf_graph_device.h"
#include "kernel/interp/settings/set_cmd.h"
#include "platform/fonts.h"
#include "tests/unit/graphics/graphics_test_util.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// A document of the layer with the export's error handler.
struct test_doc {
    PdfDocument d;
    test_doc() { d.hdoc = pdf_export_new_document(); }
    ~test_doc() { HPDF_Free(d.hdoc); }
};

}  // namespace

TEST(PdfFontTable, NormalFormAndLookup)
{
    const struct {
        const char *in, *out;
    } rows[] = {
        {"Arial, Times , Arial", "Arial,Times"},
        {" Arial ,Arial", "Arial"},
        {",,Courier,,Times,", "Courier,Times"},
        {" , ", ""},
        {"", ""},
    };
    for (const auto &r : rows) EXPECT_EQ(font_list_normalize(r.in), r.out) << r.in;
    EXPECT_FALSE(font_list_lacks("", "Arial", false));
    EXPECT_FALSE(font_list_lacks("Arial, Times", "Times", false));
    EXPECT_TRUE(font_list_lacks("Arial,Times", "times", false));
    // Family only: up to the first "-".
    EXPECT_FALSE(font_list_lacks("Times-Roman", "Times-Bold", true));
    EXPECT_TRUE(font_list_lacks("Times-Roman", "Times-Bold", false));
}

TEST(PdfFontTable, StandardFontNames)
{
    const struct {
        const char *name;
        int flags, index;
    } rows[] = {
        {"Arial", 0, 4},          {"arial", 0x10, 5},   {"Arial", 0x08, 6},   {"Arial", 0x18, 7},
        {"Times New Roman", 0, 9}, {"Times", 0x18, 12},  {"Symbol", 0x10, 8},  {"default", 0, 4},
        {"courier-bold", 0, 1},   {"ZapfDingbats", 0, 13}, {"DejaVu Sans", 0, -1},
    };
    for (const auto &r : rows) EXPECT_EQ(pdf_base14_index(r.name, r.flags), r.index) << r.name;
}

TEST(PdfFontTable, CheckFindsEveryFontAndCountsThem)
{
    {
        err_capture cap;
        EXPECT_EQ(font_list_check(""), 0);
        EXPECT_EQ(font_list_check(" , "), 0);
        EXPECT_EQ(font_list_check("DejaVu Sans, Times, Helvetica-Bold"), 0);
        EXPECT_EQ(cap.text(), "");
    }
    {
        // The first font that is missing is named.
        err_capture cap;
        EXPECT_EQ(font_list_check("DejaVu Sans, Nosuch, Other"), 198);
        EXPECT_EQ(cap.text(), "font Nosuch does not exist\n");
    }
    // 17 distinct names that all exist; the same name twice counts once.
    const std::string seventeen =
        "Courier, Courier-Bold, Courier-Oblique, Courier-BoldOblique, Helvetica, Helvetica-Bold, Helvetica-Oblique, "
        "Helvetica-BoldOblique, Symbol, Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic, ZapfDingbats, "
        "Arial, Times, DejaVu Sans";
    err_capture cap2;
    EXPECT_EQ(font_list_check(seventeen.c_str()), 198);
    EXPECT_EQ(cap2.text(), "only 16 different fonts can be specified.\n");
    EXPECT_EQ(font_list_check((seventeen.substr(0, seventeen.rfind(',')) + ", Arial").c_str()), 0);
}

TEST(PdfFontTable, LoadingChainsTheFontsInListOrder)
{
    {
        // Arial twice and Times: two fonts, Arial (Helvetica) tried first.
        test_doc t;
        HPDF_Font head = nullptr;
        ASSERT_EQ(pdf_fonts_load(&t.d, "Arial, Arial , Times", false, 25, &head), 0);
        ASSERT_EQ(t.d.fallbacks.size(), 2u);
        EXPECT_STREQ(HPDF_Font_GetFontName(t.d.fallbacks.back().font), "Helvetica");
        EXPECT_STREQ(HPDF_Font_GetFontName(t.d.fallbacks.front().font), "Times-Roman");
        EXPECT_EQ(head, t.d.fallbacks.back().font);
    }
    {
        // A standard font processed first (listed last) is accepted.
        test_doc t;
        HPDF_Font head = nullptr;
        EXPECT_EQ(pdf_fonts_load(&t.d, "Times", false, 6, &head), 0);
        ASSERT_EQ(t.d.fallbacks.size(), 1u);
        EXPECT_NE(head, nullptr);
    }
    {
        // An empty list loads nothing.
        test_doc t;
        HPDF_Font head = reinterpret_cast<HPDF_Font>(&t);
        EXPECT_EQ(pdf_fonts_load(&t.d, " , ", false, 6, &head), 0);
        EXPECT_EQ(head, nullptr);
        EXPECT_TRUE(t.d.fallbacks.empty());
    }
}

// Restores the program's font registry and fonts in use around a test.
struct fonts_in_use_reset {
    fonts_in_use_reset()
    {
        font_folders_reset();
        pdf_font_registry_clear();
    }
    ~fonts_in_use_reset() { pdf_font_registry_clear(); }
};

TEST(PdfFontTable, AutofontRefillsTheProgramsFontsInUse)
{
    fonts_in_use_reset reset;
    HPDF_Font head = nullptr;
    // With autofont on, whatever earlier translations left is replaced by
    // the families of the added TrueType fonts, read from the files; a
    // standard font adds no family.
    pdf_fonts_used() = {"Earlier Font"};
    test_doc on;
    ASSERT_EQ(pdf_fonts_load(&on.d, "DejaVu Sans Bold, Times, DejaVu Sans", true, 25, &head), 0);
    EXPECT_EQ(pdf_fonts_used(), (std::vector<std::string>{"DejaVu Sans"}));
    EXPECT_TRUE(on.d.auto_fonts);
    EXPECT_TRUE(on.d.fallback_names.empty());
    // A second translation starts afresh.
    test_doc again;
    ASSERT_EQ(pdf_fonts_load(&again.d, "DejaVu Serif", true, 6, &head), 0);
    EXPECT_EQ(pdf_fonts_used(), (std::vector<std::string>{"DejaVu Serif"}));
    // With autofont off the list is left as it was, and so is an empty one.
    test_doc off;
    ASSERT_EQ(pdf_fonts_load(&off.d, "DejaVu Sans", false, 25, &head), 0);
    EXPECT_EQ(pdf_fonts_used(), (std::vector<std::string>{"DejaVu Serif"}));
    EXPECT_FALSE(off.d.auto_fonts);
    test_doc none;
    ASSERT_EQ(pdf_fonts_load(&none.d, "", true, 25, &head), 0);
    EXPECT_TRUE(pdf_fonts_used().empty());
}

TEST(PdfFontTable, WindowFontJoinsTheFontsInUseWhenAsked)
{
    fonts_in_use_reset reset;
    struct {
        const char *face;
        bool record, autofont;
        std::vector<std::string> used;
    } cases[] = {
        {"DejaVu Sans Mono", true, true, {"DejaVu Sans Mono"}},
        {"DejaVu Sans Mono", false, true, {}},
        {"DejaVu Sans Mono", true, false, {}},
    };
    for (const auto &c : cases) {
        pdf_fonts_used().clear();
        test_doc t;
        HPDF_Font head = nullptr;
        ASSERT_EQ(pdf_fonts_load(&t.d, "", c.autofont, 25, &head), 0);
        pdf_font_load_face(&t.d, c.face, 0, c.record);
        EXPECT_EQ(pdf_fonts_used(), c.used) << c.face << " " << c.record << " " << c.autofont;
    }
}

TEST(PdfFontTable, LoadingRefusesAFontThatIsGone)
{
    test_doc t;
    err_capture cap;
    HPDF_Font head = nullptr;
    EXPECT_EQ(pdf_fonts_load(&t.d, "Times, Nosuch", false, 25, &head), 198);
    std::string msg = cap.text();
    // The capture wraps long lines as the Results window does.
    for (size_t at; (at = msg.find("\n> ")) != std::string::npos;) msg.erase(at, 3);
    EXPECT_EQ(msg, "font Nosuch does not exist. Type translator query Graph2pdf to display added fonts\n");
}

TEST(PdfFontTable, OnlyCharactersTheStandardFontsLackStartAFontSearch)
{
    fonts_in_use_reset reset;
    const double size = 12;
    HPDF_Font head = nullptr;
    {
        // U+00E9 is shown by the standard fonts: no search, nothing in use.
        test_doc t;
        ASSERT_EQ(pdf_fonts_load(&t.d, "", true, 25, &head), 0);
        HPDF_Font f = HPDF_GetFont(t.d.hdoc, "Helvetica", "WinAnsiEncoding");
        pdfd_text_width(&t.d, f, size, "caf\xC3\xA9");
        EXPECT_TRUE(t.d.fallbacks.empty());
        EXPECT_FALSE(t.d.system_fonts_scanned);
        EXPECT_TRUE(pdf_fonts_used().empty());
        EXPECT_TRUE(font_registry().empty());
    }
    {
        // U+00E0 is not: the installed fonts are scanned, the first in name
        // order that covers it comes into use in the program's list.
        test_doc t;
        ASSERT_EQ(pdf_fonts_load(&t.d, "", true, 25, &head), 0);
        HPDF_Font f = HPDF_GetFont(t.d.hdoc, "Helvetica", "WinAnsiEncoding");
        pdfd_text_width(&t.d, f, size, "voil\xC3\xA0");
        EXPECT_TRUE(t.d.system_fonts_scanned);
        ASSERT_EQ(pdf_fonts_used().size(), 1u);
        ASSERT_EQ(t.d.fallbacks.size(), 1u);
        EXPECT_EQ(t.d.fallbacks[0].name, pdf_fonts_used()[0]);
        EXPECT_TRUE(t.d.fallback_names.empty());
        // The font in use serves the character from then on.
        pdfd_text_width(&t.d, f, size, "\xC3\xA0 \xC3\xA0");
        EXPECT_EQ(t.d.fallbacks.size(), 1u);
        EXPECT_EQ(pdf_fonts_used().size(), 1u);
    }
    {
        // With autofont off nothing is searched.
        test_doc t;
        ASSERT_EQ(pdf_fonts_load(&t.d, "", false, 25, &head), 0);
        pdf_fonts_used().clear();
        HPDF_Font f = HPDF_GetFont(t.d.hdoc, "Helvetica", "WinAnsiEncoding");
        pdfd_text_width(&t.d, f, size, "voil\xC3\xA0");
        EXPECT_FALSE(t.d.system_fonts_scanned);
        EXPECT_TRUE(t.d.fallbacks.empty());
        EXPECT_TRUE(pdf_fonts_used().empty());
    }
}

TEST(PdfFontTable, TheBaseFontServesARunsFontBeforeTheSearch)
{
    // A font of its own that lacks U+00E9: the CJK fallback face.
    const std::string file = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    if (!exists(file)) GTEST_SKIP() << "no font without U+00E9 installed";
    fonts_in_use_reset reset;
    HPDF_Font head = nullptr;
    for (const bool with_base : {true, false}) {
        test_doc t;
        ASSERT_EQ(pdf_fonts_load(&t.d, "", true, 25, &head), 0);
        HPDF_Font own = pdfd_load_resolved(&t.d, file, "Droid Sans Fallback", 1, -1);
        ASSERT_NE(own, nullptr);
        HPDF_Font base = HPDF_GetFont(t.d.hdoc, "Helvetica", "WinAnsiEncoding");
        t.d.second_font = with_base ? base : nullptr;
        const double w = pdfd_text_width(&t.d, own, 10, "\xC3\xA9");
        t.d.second_font = nullptr;
        const HPDF_TextWidth e = HPDF_Font_TextWidth(base, reinterpret_cast<const HPDF_BYTE *>("\xE9"), 1);
        // U+00E9 starts no search either way; only the base font shows it.
        EXPECT_FALSE(t.d.system_fonts_scanned);
        EXPECT_TRUE(t.d.fallbacks.empty());
        if (with_base)
            EXPECT_DOUBLE_EQ(w, e.width * 10 / 1000.0);
        else
            EXPECT_NE(w, e.width * 10 / 1000.0);
    }
}

// libharu frees only the innermost graphics state of a page: the unwind
// closes the text object and restores every state a failed drawing left
// saved, the document's pending error notwithstanding.
TEST(PdfGraphDevice, UnwindRestoresTheStatesAFailedDrawingLeftSaved)
{
    // The drawing stopped on the page itself, inside a text object, or with
    // a path begun and not yet painted.
    for (const int left_in : {0, 1, 2}) {
        test_doc t;
        HPDF_Page page = HPDF_AddPage(t.d.hdoc);
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(HPDF_Page_GSave(page), HPDF_OK);
        if (left_in == 1) {
            ASSERT_EQ(HPDF_Page_BeginText(page), HPDF_OK);
        } else if (left_in == 2) {
            ASSERT_EQ(HPDF_Page_MoveTo(page, 1, 1), HPDF_OK);
            ASSERT_EQ(HPDF_Page_LineTo(page, 5, 5), HPDF_OK);
        }
        // A page size out of range leaves an error pending in the document.
        HPDF_Page_SetWidth(page, 1e9f);
        ASSERT_NE(HPDF_GetError(t.d.hdoc), HPDF_OK);
        pdf_page_unwind(t.d.hdoc, page);
        EXPECT_EQ(HPDF_Page_GetGStateDepth(page), 1u) << left_in;
        EXPECT_EQ(HPDF_Page_GetGMode(page), HPDF_GMODE_PAGE_DESCRIPTION) << left_in;
        EXPECT_EQ(HPDF_GetError(t.d.hdoc), HPDF_OK) << left_in;
    }
}

class GraphFileExports : public GraphRecordTest {
protected:
    void SetUp() override
    {
        GraphRecordTest::SetUp();
        for (const char *line : {"gdi init 6 4 255 255 255", "gdi linergb = 255 0 0", "gdi penchange",
                                 "gdi line 0 0 16000 10000", "gdi text 2000 8000 Title", "gdi end"})
            ASSERT_EQ(test_run_line(line), 0) << line;
        gph = save_graph("g.gph");
    }
    std::string gph;
};

TEST_F(GraphFileExports, Gph2pdfWritesTheGraphAndACutFileKeepsTheTarget)
{
    std::string out;
    ASSERT_EQ(test_run_line("translate " + gph + " " + dir + "/a.pdf", &out), 0) << out;
    EXPECT_EQ(read_file(dir + "/a.pdf").compare(0, 5, "%PDF-"), 0);
    const std::string bytes = read_file(gph);
    const std::string cut = write("cut.gph", bytes.substr(0, bytes.size() - 2));
    const std::string target = write("old.pdf", "older file");
    EXPECT_EQ(test_run_line("translate " + cut + " " + target, &out), 692);
    EXPECT_EQ(out, "error reading gph file\n");
    EXPECT_EQ(read_file(target), "older file");
}

TEST_F(GraphFileExports, MetafilesAnswerWithoutCreatingOrRemovingAFile)
{
    const struct {
        const char *name;
        bool existing;
        const char *options;
        int rc;
        const char *message;
    } rows[] = {
        {"a.wmf", false, "", 693, "could not initialize metafile\n"},
        {"b.emf", false, ", replace", 693, "could not initialize metafile\n"},
        {"c.wmf", true, "", 602, nullptr},
        {"d.emf", true, ", replace", 693, "could not initialize metafile\n"},
        {"e.wmf", true, ", replace mag(x)", 198, "\"x\" found where integer expected\n"},
        {"f.wmf", true, ", replace fontface(Arial) resx(600)", 693, "could not initialize metafile\n"},
    };
    for (const auto &r : rows) {
        const std::string target = dir + "/" + r.name;
        if (r.existing) write(r.name, "user file");
        std::string out;
        EXPECT_EQ(test_run_line("translate " + gph + " " + target + r.options, &out), r.rc) << r.name;
        if (r.message) {
            EXPECT_EQ(out, r.message) << r.name;
        }
        if (r.existing) {
            EXPECT_EQ(read_file(target), "user file") << r.name;
        } else {
            EXPECT_FALSE(exists(target)) << r.name;
        }
    }
}

TEST_F(GraphFileExports, Gph2prnPrintsIntoAFileWithoutAFileWrittenLine)
{
    std::string out;
    const std::string target = dir + "/g.prn";
    ASSERT_EQ(test_run_line("translate " + gph + " " + target, &out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_file(target).compare(0, 5, "%PDF-"), 0);
    // Without replace the existing printer file is refused before printing.
    EXPECT_EQ(test_run_line("translate " + gph + " " + target, &out), 602);
    // An option error leaves the file as it was, also under replace.
    const std::string before = read_file(target);
    EXPECT_EQ(test_run_line("translate " + gph + " " + target + ", replace lmargin(30)", &out), 198);
    EXPECT_EQ(read_file(target), before);
}

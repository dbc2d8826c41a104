/*
 * Checks the page and text helpers of the translators, then the settings records that are kept in
 * the preferences store. The record tests work on global records, so their fixture points
 * KORVA_PREFS at a new folder and resets the records around each test. A round trip saves the
 * records, resets them to the defaults and loads them again, so that a value seen afterwards can
 * only come from the store. Stored text that is malformed or out of range mostly leaves the
 * default in place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/ps_page.h"
#include "kernel/graphics/translators/text_ps.h"
#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/win_prefs.h"
#include "tests/unit/interp/err_capture.h"

namespace {

TEST(PageSize, WordsAndDimensions)
{
    // "exec" may be lengthened up to "executive", but "exe" is too short and "executives" too
    // long; the other words must be complete. "custom" sets only the code and leaves width and
    // height to the caller.
    struct {
        const char *word;
        int rc, code;
        double w, h;
    } rows[] = {
        {"letter", 0, 0, 8.5, 11},   {"Letter", 0, 0, 8.5, 11},    {"legal", 0, 1, 8.5, 14},
        {"exec", 0, 2, 7.5, 10},     {"execu", 0, 2, 7.5, 10},     {"executive", 0, 2, 7.5, 10},
        {"A4", 0, 3, 8.27, 11.69},   {"custom", 0, 4, 1.5, 2.5},   {"exe", 198, 9, 1.5, 2.5},
        {"executives", 198, 9, 1.5, 2.5}, {"a", 198, 9, 1.5, 2.5}, {"lett", 198, 9, 1.5, 2.5},
    };
    for (const auto &r : rows) {
        char t[32];
        std::snprintf(t, sizeof t, "%s", r.word);
        // The start values 9, 1.5 and 2.5 match no fixed page size, so a refused word that changed
        // one of them would show.
        int32_t code = 9;
        double w = 1.5, h = 2.5;
        err_capture cap;
        EXPECT_EQ(page_size_parse(t, &code, &w, &h), r.rc) << r.word;
        EXPECT_EQ(code, r.code) << r.word;
        EXPECT_DOUBLE_EQ(w, r.w) << r.word;
        EXPECT_DOUBLE_EQ(h, r.h) << r.word;
        if (r.rc) {
            // The message quotes the word in lower case, however it was typed.
            std::string lower = r.word;
            for (char &c : lower) c = (char)std::tolower((unsigned char)c);
            EXPECT_EQ(cap.text(), "pagesize \"" + lower + "\" invalid \n");
        }
    }
}

TEST(PsPageGrid, TheDefaultsGive86By72)
{
    ps_text_settings r;
    int left = 0, top = 0;
    // The record is passed by address and its line and page counts are read after the call, while
    // left and top come back through the pointers.
    ps_page_grid(&r, &left, &top);
    EXPECT_EQ(r.chars_per_line, 86);
    EXPECT_EQ(r.lines_per_page, 72);
    EXPECT_EQ(left, 13);
    EXPECT_EQ(top, 8);
    EXPECT_DOUBLE_EQ(r.lmargin, 72);
}

TEST(PsStringText, EscapesAndLatin1)
{
    // The output is Latin-1 with octal escapes: the two bytes of é stand for code 0xE9, which is
    // 351 in octal. A valid character beyond Latin-1 becomes one question mark, but each invalid
    // byte gets its own, so C0 AF gives two.
    struct {
        const char *in, *out;
    } rows[] = {
        {"x(1)\\", "x\\(1\\)\\\\"},
        {"caf\xC3\xA9", "caf\\351"},
        {"\xE2\x82\xAC", "?"},          // no Latin-1 code
        {"ok\xFF", "ok?"},               // not UTF-8: one mark a byte, the rest kept
        {"\xC0\xAF(", "??\\("},          // an overlong slash is no character
        {"a\x01\x7F", "a\\001\\177"},    // control bytes as octal escapes
        {"\xC2\xA0", "\\240"},
    };
    for (const auto &r : rows) EXPECT_EQ(ps_string_text(r.in, std::strlen(r.in)), r.out) << r.in;
}

TEST(FontListCheck, EmptyListsPassAndMissingFontsAreNamed)
{
    // The capture starts before the empty lists, so the exact comparison at the end also shows
    // that they print nothing. The check stops at the first missing font: Other is not reported.
    err_capture cap;
    EXPECT_EQ(font_list_check(""), 0);
    EXPECT_EQ(font_list_check(" , "), 0);
    EXPECT_EQ(font_list_check("Nosuch, Other"), 198);
    EXPECT_EQ(cap.text(), "font Nosuch does not exist\n");
}

TEST(TrSchemes, DefaultPens)
{
    tr_schemes sc;
    // Each call fills one scheme, so the loop is needed before pens of different schemes can be
    // compared. The first index is the scheme, the second the pen.
    for (int s = 0; s < TR_SCHEMES; ++s) translator_defaults_colors(&sc, s);
    // custom1 starts as monochrome, custom2 as color
    EXPECT_EQ(sc.pens[2][4].red, 0);
    EXPECT_EQ(sc.pens[3][4].red, 255);
    EXPECT_EQ(sc.pens[3][6].blue, 255);
    EXPECT_EQ(sc.pens[1][3].green, 255);
    EXPECT_EQ(sc.pens[0][6].underline, 1);
    EXPECT_EQ(sc.pens[0][0].red, 255);
    EXPECT_EQ(sc.pens[0][1].bold, 1);
}

// Gives each test a preferences store of its own in a temporary folder, so that the tests do not
// touch the user's settings or each other's.
class RecordPrefs : public ::testing::Test {
protected:
    std::string dir, saved_prefs;
    void SetUp() override
    {
        if (const char *p = std::getenv("KORVA_PREFS")) saved_prefs = p;
        // mkdtemp writes the final name over the X characters, so this must be an array and not a
        // pointer to a literal.
        char d[] = "/tmp/trrecXXXXXX";
        ASSERT_NE(mkdtemp(d), nullptr);
        dir = d;
        // The variable is set before the reset below and before any load, so that the test's reads
        // and writes go to the new store.
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
        prefs_export_defaults();
    }
    void TearDown() override
    {
        setenv("KORVA_PREFS", saved_prefs.c_str(), 1);
        std::string cmd = "rm -rf " + dir;
        (void)system(cmd.c_str());
        // The records are global and outlive the fixture; without this reset the next test would
        // start with values loaded here.
        prefs_export_defaults();
    }
    static void set(const char *section, const char *name, const char *value)
    {
        ASSERT_FALSE(winpref_set(section, name, value));
    }
};

TEST_F(RecordPrefs, EmptyStoreGivesTheDefaults)
{
    prefs_load_translators();
    const ps_text_settings *ps = tr_ps_record(3);
    EXPECT_EQ(ps->fontsize, 9);
    EXPECT_EQ(ps->schemes.scheme, 0);
    // Kinds 4 and 5 have the same record type but differ in the default for the logo, so defaults
    // belong to the kind and not to the type.
    EXPECT_EQ(tr_ps_record(4)->logo, 0);
    EXPECT_EQ(tr_ps_record(5)->logo, 1);
    EXPECT_EQ(tr_pdf_record(6)->fontdir, "/usr/share/fonts");
    EXPECT_EQ(tr_prn_record(9)->fontsize, 11);
    EXPECT_EQ(tr_prn_record(10)->cmdnumber, 0);
    EXPECT_EQ(gr_print_prefs.scheme, 2);
    EXPECT_EQ(gr_screen_prefs.faces.fontfaceserif, "Times New Roman");
    EXPECT_EQ(gr_svg_prefs.clipstroke, 1);
    EXPECT_EQ(gr_wmf_prefs.copyasemf, 1);
    EXPECT_EQ(gr_schemes[4].name, "Custom 2");
    EXPECT_EQ(gr_schemes[4].pens[1].blue, 128);   // the white palette
}

TEST_F(RecordPrefs, StoredValuesPartialPenListsAndBadCodes)
{
    set("trkmcl2ps", "cust2_red", "10,20");
    set("trkmcl2ps", "cust1_bold", "1,,1");
    set("trkmcl2ps", "pagesize", "7");        // outside the table: ignored
    set("trkmcl2ps", "scheme", "9");          // likewise
    set("trkmcl2ps", "lmargin", "1.5D0");
    set("trkmcl2ps", "fontsize", "12pt");     // not an integer as a whole
    set("trkmcl2prn", "scheme", "3");
    set("trkmcl2pdf", "fontdir", "");
    set("gschemecustom_1", "pen_red", "1,2");
    set("gschemecustom_1", "symmag_O", "150x");
    set("gprinter", "scheme", "6");           // outside the six schemes
    set("gpsprinter", "orientation", "2");
    set("gepsprinter", "mag", "12a");
    set("gscreen", "xsize", "5D0");
    set("gscreen", "fontface", std::string(120, 'f').c_str());
    // Loading takes place once, after the whole mix of good and bad values is stored, so a bad
    // value must not keep the good ones beside it from being read.
    prefs_load_translators();
    const ps_text_settings *ps = tr_ps_record(3);
    // A pen list is taken item by item from pen 0: "10,20" sets pens 0 and 1 and leaves the rest.
    EXPECT_EQ(ps->schemes.pens[3][0].red, 10);
    EXPECT_EQ(ps->schemes.pens[3][1].red, 20);
    EXPECT_EQ(ps->schemes.pens[3][2].red, 0);    // kept
    EXPECT_EQ(ps->schemes.pens[3][4].red, 255);  // kept
    EXPECT_EQ(ps->schemes.pens[2][1].bold, 0);   // the empty item gives 0
    EXPECT_EQ(ps->schemes.pens[2][2].bold, 1);
    EXPECT_EQ(ps->pagesize, 0);
    EXPECT_EQ(ps->schemes.scheme, 0);
    // An exponent may be written with D, so "1.5D0" is 1.5.
    EXPECT_DOUBLE_EQ(ps->lmargin, 1.5);
    EXPECT_EQ(ps->fontsize, 9);
    EXPECT_EQ(tr_prn_record(9)->schemes.scheme, 3);
    EXPECT_EQ(tr_prn_record(9)->pens[4].red, 255);   // the working pens follow the scheme
    // An empty stored folder does not replace the default.
    EXPECT_EQ(tr_pdf_record(6)->fontdir, "/usr/share/fonts");
    EXPECT_EQ(gr_schemes[3].pens[0].red, 1);
    EXPECT_EQ(gr_schemes[3].pens[1].red, 2);
    EXPECT_EQ(gr_schemes[3].pens[2].red, 255);
    // Symbol sizes are read more loosely than other integers: "150x" gives 150, whereas "12pt" as
    // font size and "12a" as magnification are ignored.
    EXPECT_EQ(gr_schemes[3].symmag[1], 150);
    EXPECT_EQ(gr_print_prefs.scheme, 2);
    EXPECT_EQ(gr_ps_prefs.orientation, 0);
    EXPECT_EQ(gr_eps_prefs.head.mag, 100);
    EXPECT_DOUBLE_EQ(gr_screen_prefs.xsize, 5);
    // Of the 120 stored characters 79 are kept; a long font name is cut, not refused.
    EXPECT_EQ(gr_screen_prefs.faces.fontface, std::string(79, 'f'));
}

TEST_F(RecordPrefs, BothCircleMagnificationsOfACustomSchemeSurviveARestart)
{
    // The settings file compares names without case: the large and the
    // small circle are kept apart all the same.
    gr_scheme *s = &gr_schemes[3];
    s->symmag[1] = 150;   // O
    s->symmag[2] = 70;    // o
    s->symmag[3] = 120;   // S
    gr_scheme_save(s);
    prefs_export_defaults();
    // Makes sure the reset really removed the 150, so that the value found after the load comes
    // from the file.
    ASSERT_NE(gr_schemes[3].symmag[1], 150);
    gr_scheme_load(&gr_schemes[3]);
    EXPECT_EQ(gr_schemes[3].symmag[1], 150);
    EXPECT_EQ(gr_schemes[3].symmag[2], 70);
    EXPECT_EQ(gr_schemes[3].symmag[3], 120);
}

TEST_F(RecordPrefs, AFileOfTheOldNamesStillGivesTheSmallCircle)
{
    // Written before the small circle had a name of its own: its value
    // under "symmag_o" is read.
    set("gschemecustom_2", "symmag_o", "80");
    gr_scheme_load(&gr_schemes[4]);
    EXPECT_EQ(gr_schemes[4].symmag[2], 80);
    // The new name wins over the old one.
    set("gschemecustom_2", "symmag_o_small", "60");
    // Both names are now in the store with different values, 80 and 60, so the order of preference
    // decides the result.
    gr_scheme_load(&gr_schemes[4]);
    EXPECT_EQ(gr_schemes[4].symmag[2], 60);
}

TEST_F(RecordPrefs, ScrollBufferSizeIsTakenWithinItsRange)
{
    // 10240 is still accepted and 5000 is not; 3000000 is too large. A value out of range is not
    // moved to the nearest limit but gives the default, 204800.
    struct {
        const char *stored;
        int32_t size;
    } rows[] = {{"300000", 300000}, {"10240", 10240}, {"5000", 204800}, {"3000000", 204800}, {"12x", 204800}};
    for (const auto &r : rows) {
        // Without this reset a refused value would leave the size of the row before: "5000" would
        // show 10240.
        prefs_export_defaults();
        set("global", "scrollbufsize", r.stored);
        prefs_load_translators();
        EXPECT_EQ(setv.scrollbufsize, r.size) << r.stored;
    }
    setv.scrollbufsize = 250000;
    prefs_translators_save();
    prefs_export_defaults();
    EXPECT_EQ(setv.scrollbufsize, 204800);
    prefs_load_translators();
    EXPECT_EQ(setv.scrollbufsize, 250000);
}

TEST_F(RecordPrefs, PdfGraphRecordHasItsOwnSection)
{
    // The two widths differ, so a section shared by the PostScript and PDF records would make one
    // of them come back wrong.
    gr_ps_prefs.head.xsize = 3.25;
    gr_pdf_prefs.head.xsize = 7.5;
    gr_svg_prefs.clipstroke = 0;
    prefs_translators_save();
    prefs_export_defaults();
    prefs_load_translators();
    EXPECT_DOUBLE_EQ(gr_ps_prefs.head.xsize, 3.25);
    EXPECT_DOUBLE_EQ(gr_pdf_prefs.head.xsize, 7.5);
    EXPECT_EQ(gr_svg_prefs.clipstroke, 0);
    // A settings file without the PDF section: the PDF record reads the
    // PostScript one.
    ASSERT_FALSE(winpref_delete("gpdfprinter", nullptr));
    // Clears the 7.5 from memory, so that the 3.25 below can only have come from the PostScript
    // section.
    prefs_export_defaults();
    prefs_load_translators();
    EXPECT_DOUBLE_EQ(gr_pdf_prefs.head.xsize, 3.25);
}

TEST_F(RecordPrefs, SaveThenLoadKeepsTheTextRecords)
{
    // One record of each text type is changed, down to single pens in the nested schemes, so the
    // save has to reach the inner tables as well.
    ps_text_settings *ps = tr_ps_record(15);
    ps->pagesize = 4;
    ps->pagewidth = 9.25;
    ps->schemes.scheme = 2;
    ps->schemes.pens[2][5].green = 77;
    pdf_text_settings *pdf = tr_pdf_record(8);
    pdf->addfonts = "";
    pdf->autofont = 0;
    prn_settings *prn = tr_prn_record(10);
    prn->schemes.pens[3][7].underline = 1;
    prn->bmargin = 2.125;
    prefs_translators_save();
    prefs_export_defaults();
    prefs_load_translators();
    EXPECT_EQ(tr_ps_record(15)->pagesize, 4);
    EXPECT_DOUBLE_EQ(tr_ps_record(15)->pagewidth, 9.25);
    EXPECT_EQ(tr_ps_record(15)->schemes.scheme, 2);
    EXPECT_EQ(tr_ps_record(15)->schemes.pens[2][5].green, 77);
    EXPECT_EQ(tr_pdf_record(8)->autofont, 0);
    EXPECT_EQ(tr_prn_record(10)->schemes.pens[3][7].underline, 1);
    EXPECT_DOUBLE_EQ(tr_prn_record(10)->bmargin, 2.125);
    // Kinds that share nothing: the Viewer record is not the KMCL one.
    EXPECT_EQ(tr_ps_record(3)->pagesize, 0);
}

}  // namespace

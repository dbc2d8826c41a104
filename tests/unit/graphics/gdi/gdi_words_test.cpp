// The gdi word list (exact words, the seven abbreviations) and the state
// words of dash patterns, fonts, bounds, markers, text placement, arrows
// and the contour tables.
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/graphics/gdi/gdi_test_util.h"

namespace {

using GdiWords = GdiDevice;

// Each line is paired with the return code it must give, so the table fixes where an abbreviation
// starts to count: "alignst" gives 199 and "alignstr" gives 0, "scatterwe" gives 199 and
// "scatterweig" gives 0. Letter case matters too, since "INIT" is refused. The 111 rows are
// recognised words that fail later, which keeps an unknown word apart from a missing serset.
TEST_F(GdiWords, WordsAndAbbreviations)
{
    struct Case { const char *line; int rc; };
    const Case cases[] = {
        {"", 199},
        {"INIT 6 4 1 1 1", 199},
        {"initx 6 4 1 1 1", 199},
        {"alignst = center", 199},
        {"alignstr = center", 0},
        {"scatterla 1 1 2 3", 199},
        {"scatterl 1 1 2", 0},        // scatterline
        {"scatterv 1 1 2 3", 111},    // scattervalue, no serset 1
        {"extscatterv 1 1 2 3", 111},
        {"scatterwe 1 1 2 3 1", 199},
        {"scatterweig 1 1 2 3 1", 0},
        {"movet 1 1", 199},
        {"symbols = 3", 199},
    };
    for (const Case &c : cases) EXPECT_EQ(gdi_line(c.line), c.rc) << c.line;
    // The return code alone would not show that the abbreviation "alignstr" also stored its value.
    EXPECT_EQ(dev->st.line.alignstroke, 1);
}

// Entry 0 holds the number of lengths plus one, entry 1 is a leading 0, and the following entries
// are running totals of the scaled lengths, closed by a 0. A length of 10 scales to 20.3125, so
// two of them give 20 and then round(40.625) = 41. Rounding each length before adding would give
// 40 instead.
TEST_F(GdiWords, DashPatterns)
{
    run("linedash = 10 10");
    EXPECT_EQ(dev->st.line.linedash[0], 3);
    EXPECT_EQ(dev->st.line.linedash[1], 0);
    EXPECT_EQ(dev->st.line.linedash[2], 20);
    EXPECT_EQ(dev->st.line.linedash[3], 41);
    EXPECT_EQ(dev->st.line.linedash[4], 0);
    run("gbeta = 2");
    run("linedash = 10");
    EXPECT_EQ(dev->st.line.linedash[0], 2);
    EXPECT_EQ(dev->st.line.linedash[2], 41);   // round(20.3125 * 2)
    // An empty list is accepted and brings the count down to 0, not to 1 for the leading entry
    // alone.
    run("linedash =");
    EXPECT_EQ(dev->st.line.linedash[0], 0);
    EXPECT_EQ(dev->st.line.linedash[1], 0);
    std::string eighteen = "linedash =";
    for (int i = 0; i < 18; ++i) eighteen += " 1";
    // Eighteen lengths are the most a pattern takes: the count becomes 19 and entry 20 is the
    // closing 0. A nineteenth length, the 7 below, is refused by name.
    run(eighteen);
    EXPECT_EQ(dev->st.line.linedash[0], 19);
    EXPECT_EQ(dev->st.line.linedash[20], 0);
    err_capture e;
    EXPECT_EQ(gdi_line(eighteen + " 7"), 101);
    EXPECT_EQ(gdi_line("linedash = 1 x"), 101);
    EXPECT_EQ(gdi_line("linedash 1"), 198);
    EXPECT_EQ(e.text(), "7 not allowed\nx not allowed\n");
}

TEST_F(GdiWords, FontsBoundsOrientationAndTangent)
{
    run("textfont = \"Times New Roman\"");
    EXPECT_STREQ(dev->st.text.textfont, "Times New Roman");
    // Compound quotes are stripped just as plain ones are, so the inner name is stored without any
    // quote characters.
    run("textfont = `\"Open Sans\"'");
    EXPECT_STREQ(dev->st.text.textfont, "Open Sans");
    run("textfont = Courier");
    EXPECT_STREQ(dev->st.text.textfont, "Courier");
    EXPECT_EQ(gdi_line("textfont ="), 198);
    // Bounds are kept in the order typed; a first value above the second is neither swapped nor
    // refused.
    run("xbounds = 10 0");
    EXPECT_DOUBLE_EQ(dev->st.xbounds[0], 10);
    EXPECT_DOUBLE_EQ(dev->st.xbounds[1], 0);
    run("ybounds = -1 .5");
    EXPECT_DOUBLE_EQ(dev->st.ybounds[1], 0.5);
    EXPECT_EQ(gdi_line("ybounds = 1"), 198);
    // "simpl" is the shortest form taken for code 0, which is why "simp" is refused further down.
    for (auto [word, code] : {std::pair{"simpl", 0}, {"simple", 0}, {"left", 1}, {"right", 2}, {"above", 3},
                              {"below", 4}}) {
        run(std::string("textorient = ") + word);
        EXPECT_EQ(dev->st.textorient, code) << word;
    }
    {
        err_capture e;
        EXPECT_EQ(gdi_line("textorient = simp"), 101);
        EXPECT_EQ(e.text(), "simp not allowed\n");
    }
    EXPECT_TRUE(run("texttangent .").empty());
    // The field is a flag, so 5 is stored as 1, whereas arrowcurve below keeps its 2.
    run("texttangent 5");
    EXPECT_EQ(dev->st.texttangent, 1);
    run("texttangent 0");
    EXPECT_EQ(dev->st.texttangent, 0);
    run("arrowcurve 2");
    run("arrowline 1");
    run("arrowfill 0");
    EXPECT_EQ(dev->st.arrowcurve, 2);
    EXPECT_EQ(dev->st.arrowline, 1);
    EXPECT_EQ(dev->st.arrowfill, 0);
    EXPECT_EQ(gdi_line("arrowline 1 2"), 101);
    // The text size is multiplied by gbeta when it is stored, so the factor must be set first; it
    // is the 2 in the expected product.
    run("gbeta = 2");
    run("gm_textsize = 10");
    EXPECT_DOUBLE_EQ(dev->st.text.textsize, 10 * 2 * 72 * 4.0 / 21333);
}

TEST_F(GdiWords, MarkerSymbols)
{
    // A code of -1 marks a word that must be refused. Abbreviations are not simple prefixes: "sm"
    // is 23, "smc" is refused, and "smci" is 14 again.
    struct Case { const char *word; int code; };
    const Case cases[] = {
        {"sm", 23}, {"s", 23}, {"smci", 14}, {"smcircle", 14}, {"sq", 2}, {"none", 255}, {"no", 255},
        {"po", 0}, {"x", 11}, {"smx", 17}, {"lgx", 18}, {"v", 22}, {"arr", 19}, {"arrow", 19},
        {"arrowf", 20}, {"pip", 21}, {"oldtr", 3}, {"oldsm", -1}, {"oldsmc", 4}, {"smpl", 16}, {"smtri", 15},
        {"smc", -1}, {"p", -1}, {"circles", -1}, {"lg", -1},
    };
    for (const Case &c : cases) {
        err_capture e;
        const int rc = gdi_line(std::string("symbol = ") + c.word);
        if (c.code < 0) {
            EXPECT_EQ(rc, 101) << c.word;
            EXPECT_EQ(e.text(), std::string(c.word) + " not allowed\n");
        } else {
            EXPECT_EQ(rc, 0) << c.word;
            EXPECT_EQ(dev->st.symbol, c.code) << c.word;
        }
    }
}

TEST_F(GdiWords, ContourTables)
{
    run("cshadeclear");
    EXPECT_EQ(dev->st.contour_shades[7].shadepattern, 255);
    EXPECT_DOUBLE_EQ(dev->st.contour_shades[499].shadelevel, -1);
    run("cshadeset = 7 10 20 30");
    EXPECT_EQ(dev->st.contour_shades[7].shadergb[2], 30);
    // The check admits levels 0 to 500, while 499 is the highest entry this test reads.
    run("cshadeset = 500 1 2 3");   // passes the check, changes nothing
    run("clinepenclear");
    EXPECT_DOUBLE_EQ(dev->st.contour_pens[3].linewidth, -1);
    EXPECT_EQ(dev->st.contour_pens[3].linedash[0], -1);
    // A colour value of -1 is legal for a pen but not for a shade, as the differing ranges in the
    // messages below show.
    run("clinepenset = 3 -1 5 6");
    EXPECT_EQ(dev->st.contour_pens[3].linergb[0], -1);
    run("gbeta = 3");
    // The width is scaled by gbeta, 2 * 3 = 6, but a negative width such as -0.5 is stored as
    // plain -1, the same value that clinepenclear leaves.
    run("clinepenwidth 3 = 2");
    EXPECT_DOUBLE_EQ(dev->st.contour_pens[3].linewidth, 6);
    run("clinepenwidth 3 = -0.5");
    EXPECT_DOUBLE_EQ(dev->st.contour_pens[3].linewidth, -1);
    run("clinepenwidth 500 = 2");
    struct Case { const char *line; int rc; const char *msg; };
    const Case cases[] = {
        {"cshadeset = 501 1 1 1", 198, "contour level must be between 0 and 500\n"},
        {"cshadeset = 1 -1 1 1", 198, "red value must be between 0 and 255\n"},
        {"clinepenset = 1 1 -2 1", 198, "green value must be between -1 and 255\n"},
        {"clinepenwidth x = 1", 198, ""},
        {"clinepenwidth 1 2", 198, ""},
        {"clinepenwidth 1 = 10001", 198, "clinepenwidth must be between -1.000 and  1.0e+04\n"},
        {"cshadeclear now", 101, "now not allowed\n"},
    };
    for (const Case &c : cases) {
        err_capture e;
        EXPECT_EQ(gdi_line(c.line), c.rc) << c.line;
        EXPECT_EQ(e.text(), c.msg) << c.line;
    }
}

// With no current device these lines return 0 and do nothing, so a caller cannot take 0 as proof
// that something was drawn or stored.
TEST(GdiWordsNoDevice, RecordingWordsDoNothingWithoutADevice)
{
    ASSERT_EQ(gr_current, nullptr);
    for (const char *line : {"linedash = 1 2", "textfont = x", "symbol = sm", "xbounds = 0 1", "texttangent 1",
                             "cshadeset = 1 2 3 4", "clinepenwidth 1 = 2", "moveto 1 1", "text 1 1 x",
                             "linetext 0 0 1 1 0.5 1 x", "bezierwitharrow 0 0 1 1 1 1 1 1", "polybegin",
                             "objectbgn line", "scatter 1 1 2", "areas 1 1 2 1 5 1 1 0 0 1"}) {
        EXPECT_EQ(gdi_line(line), 0) << line;
    }
}

}  // namespace

// Saved window fonts and the first-run placement of the main window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/window/win_fonts.h"

namespace {

// Checks how window fonts pass through the settings file and how the main window is placed on a
// first run. The font tests write named values into a section, directly or with win_save_logfont,
// and read them with win_read_logfont, which returns true when no font is saved there and false
// when it has filled the structure. The fixture points KORVA_PREFS at a new temporary directory
// before each test, so no values carry over between tests. The placement test passes only numbers
// and needs no settings file.
class WinFonts : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        // Must be a writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/korva-fonts-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KORVA_PREFS");
        (void)system(("rm -rf '" + dir + "'").c_str());
    }
};

TEST_F(WinFonts, WithoutTheMarkerNothingIsRead)
{
    winpref_set("Results", "Facename", "Courier New");
    winpref_set("Results", "Height", "-20");
    win_logfont f;
    f.face = "untouched";
    EXPECT_TRUE(win_read_logfont("Results", &f));
    EXPECT_EQ(f.face, "untouched");
    // With the marker, the values missing take their defaults.
    winpref_set("Results", "Exists", "Exists");
    // Only face and height were saved, so the fields checked further down show the defaults: 300,
    // 10 and 53.
    EXPECT_FALSE(win_read_logfont("Results", &f));
    EXPECT_EQ(f.face, "Courier New");
    EXPECT_EQ(f.height, -20);
    EXPECT_EQ(f.weight, 300);
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.pitch_and_family, 53);
}

TEST_F(WinFonts, SavedAndReadBack)
{
    win_logfont f;
    f.face = "DejaVu Sans Mono";
    f.height = -15;
    f.weight = 700;
    f.italic = 1;
    // The highest value a byte can hold; it has to be stored as the digits "255", which the raw
    // read below confirms.
    f.charset = 255;
    win_save_logfont("Viewer", &f);
    char buf[32];
    ASSERT_NE(winpref_get("Viewer", "Charset", nullptr, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "255");
    win_logfont g;
    EXPECT_FALSE(win_read_logfont("Viewer", &g));
    EXPECT_EQ(g.face, f.face);
    EXPECT_EQ(g.height, -15);
    EXPECT_EQ(g.weight, 700);
    EXPECT_EQ(g.italic, 1);
    EXPECT_EQ(g.charset, 255);
    // Saving a null font must leave no marker behind, so the section still reads as having no
    // font.
    win_save_logfont("Other", nullptr);
    EXPECT_TRUE(win_read_logfont("Other", &g));
}

// A settings file is outside input: a value that is not a whole number, or
// that lies outside what the field can be (a character height beyond any
// font a window can show, a byte beyond 255), reads as the field's default;
// sound values, at the ends of their ranges too, are kept.
TEST_F(WinFonts, ValuesOutsideTheirRangeReadAsTheDefault)
{
    // Exactly one of the two member pointers is set in each row, because the fields come in two
    // widths; the other is null and tells the loop which one to read.
    struct row {
        const char *name, *text;
        int32_t win_logfont::*wide;
        uint8_t win_logfont::*byte;
        int expected;
    };
    // Several texts would look valid if merely cut to the field's width: 4294967296 is 2 to the
    // power 32 and would become 0, and 257 in a byte would become 1. Both must give the default
    // instead. Heights are accepted from -2048 to 2048 except 0.
    const row rows[] = {
        {"Height", "-2000000000", &win_logfont::height, nullptr, -12},
        {"Height", "2147483648", &win_logfont::height, nullptr, -12},
        {"Height", "99999999999999999999", &win_logfont::height, nullptr, -12},
        {"Height", "0", &win_logfont::height, nullptr, -12},
        {"Height", "big", &win_logfont::height, nullptr, -12},
        {"Height", "-16x", &win_logfont::height, nullptr, -12},
        {"Height", "-2049", &win_logfont::height, nullptr, -12},
        {"Height", "-2048", &win_logfont::height, nullptr, -2048},
        {"Height", "2048", &win_logfont::height, nullptr, 2048},
        {"Height", "-1", &win_logfont::height, nullptr, -1},
        {"Height", " -16 ", &win_logfont::height, nullptr, -16},
        {"Weight", "99999999999", &win_logfont::weight, nullptr, 300},
        {"Weight", "-1", &win_logfont::weight, nullptr, 300},
        {"Weight", "1001", &win_logfont::weight, nullptr, 300},
        {"Weight", "1000", &win_logfont::weight, nullptr, 1000},
        {"Weight", "0", &win_logfont::weight, nullptr, 0},
        {"Width", "4294967296", &win_logfont::width, nullptr, 10},
        {"Width", "-7", &win_logfont::width, nullptr, -7},
        {"Charset", "256", nullptr, &win_logfont::charset, 1},
        {"Charset", "-1", nullptr, &win_logfont::charset, 1},
        {"Charset", "255", nullptr, &win_logfont::charset, 255},
        {"Italic", "257", nullptr, &win_logfont::italic, 0},
        {"Italic", "1", nullptr, &win_logfont::italic, 1},
        {"Pitchandfamily", "x", nullptr, &win_logfont::pitch_and_family, 53},
    };
    for (const row &r : rows) {
        // A null name removes the whole section, so a value from the row before cannot decide this
        // one.
        winpref_delete("Results", nullptr);
        winpref_set("Results", "Exists", "Exists");
        winpref_set("Results", r.name, r.text);
        win_logfont f;
        // Neither the default nor an expected value, so a height that the read leaves untouched is
        // noticed.
        f.height = 77;
        ASSERT_FALSE(win_read_logfont("Results", &f)) << r.name << "=" << r.text;
        const int got = r.wide ? (int)(f.*r.wide) : (int)(f.*r.byte);
        EXPECT_EQ(got, r.expected) << r.name << "=" << r.text;
    }
}

TEST(WinDefaultPlacement, ScreenSizes)
{
    struct screen_case {
        int w, h;
        double dpi;
        int want_height;
        bool large;
    } cases[] = {
        {1024, 740, 96, 640, false},   // lower than 768: 715 - 75
        {1024, 768, 96, 715, false},
        {1024, 700, 96, 590, false},   // lower than 720: 715 - 125
        {1920, 1080, 96, 500 + 248, true},
        {1920, 1080, 192, 1180, false},  // at 192 dpi the screen is normal and low: (715 - 125) x 2
    };
    for (const screen_case &c : cases) {
        const win_default_rect r = win_default_placement(c.w, c.h, c.dpi, 700, 500);
        EXPECT_EQ(r.height, c.want_height) << c.w << "x" << c.h << " at " << c.dpi;
        EXPECT_EQ(r.large, c.large);
        EXPECT_GE(r.x, 0);
        // Plain centring is not enough: at 192 dpi the window is 1180 high on a screen of 1080,
        // which would put y at -50.
        EXPECT_GE(r.y, 0);
    }
    const win_default_rect big = win_default_placement(1920, 1080, 96, 700, 500);
    // A large screen adds 481 to the given width and 248 to the given height, and the window is
    // then centred: x is 739 / 2 = 369 and y is 332 / 2 = 166.
    EXPECT_EQ(big.width, 700 + 481);
    EXPECT_EQ(big.x, (1920 - 1181) / 2);
    EXPECT_EQ(big.y, (1080 - 748) / 2);
}

}  // namespace

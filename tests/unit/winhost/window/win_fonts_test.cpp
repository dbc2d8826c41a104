// Saved window fonts and the first-run placement of the main window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/window/win_fonts.h"

namespace {

class WinFonts : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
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
    win_save_logfont("Other", nullptr);
    EXPECT_TRUE(win_read_logfont("Other", &g));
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
        EXPECT_GE(r.y, 0);
    }
    const win_default_rect big = win_default_placement(1920, 1080, 96, 700, 500);
    EXPECT_EQ(big.width, 700 + 481);
    EXPECT_EQ(big.x, (1920 - 1181) / 2);
    EXPECT_EQ(big.y, (1080 - 748) / 2);
}

}  // namespace

// The main window's saved placement ("KorvaWin" of section "Korva"): four
// numbers and the maximised flag, with the rules for a missing or empty
// fifth field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/window/win_host.h"

namespace {

class WinPlacement : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/korva-place-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KORVA_PREFS");
        (void)system(("rm -rf '" + dir + "'").c_str());
    }
};

TEST_F(WinPlacement, NumbersAndTheMaximisedFlag)
{
    struct place_case {
        const char *value;   // null: no value saved
        int rc;
        win_placement rect;
        int maximised;       // the caller starts with 7
    } cases[] = {
        {"10,20,300,400,1", 0, {10, 20, 310, 420}, 1},
        {"10,20,300,400,0", 0, {10, 20, 310, 420}, 0},
        {"10,20,300,400", 0, {10, 20, 310, 420}, 7},    // no fifth field: as the caller set it
        {"10,20,300,400,", 0, {10, 20, 310, 420}, 0},   // an empty fifth field: not maximised
        {"-5,-8,640,480,1", 0, {-5, -8, 635, 472}, 1},
        {"10,20,300", 1, {0, 0, 0, 0}, 7},              // too few numbers: no placement
        {"", 1, {0, 0, 0, 0}, 0},                        // empty: not maximised
        {nullptr, 1, {0, 0, 0, 0}, 0},
    };
    for (const place_case &c : cases) {
        winpref_delete("Korva", "KorvaWin");
        if (c.value) winpref_set("Korva", "KorvaWin", c.value);
        win_placement rect{0, 0, 0, 0};
        int maximised = 7;
        EXPECT_EQ(win_read_placement(&rect, &maximised), c.rc) << (c.value ? c.value : "(none)");
        if (c.rc == 0) {
            EXPECT_EQ(rect.left, c.rect.left);
            EXPECT_EQ(rect.top, c.rect.top);
            EXPECT_EQ(rect.right, c.rect.right);
            EXPECT_EQ(rect.bottom, c.rect.bottom);
        }
        EXPECT_EQ(maximised, c.maximised) << (c.value ? c.value : "(none)");
    }
}

TEST_F(WinPlacement, RectReadingStopsAtAnEmptyField)
{
    winpref_set("Korva", "TextWin", "1,5,,7,8");
    int16_t v[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(win_read_rect(v, 5, "TextWin"), 2);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 5);
    EXPECT_EQ(win_read_rect(v, 1, "TextWin"), 1);
    EXPECT_EQ(win_read_rect(v, 5, "NoSuchValue"), 0);
}

}  // namespace

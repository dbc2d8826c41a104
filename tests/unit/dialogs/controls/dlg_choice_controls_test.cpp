// The rules of radio buttons and spinners without a desktop: the colours of
// a pane button from its state, and the spinner's member programs on a
// dialog that has no windows (arguments, checks, the range and the value).
#include <gtest/gtest.h>

#include <string>

#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ChoiceControls : public dlg_life_test {};

TEST_F(ChoiceControls, PaneButtonColoursFollowTheState)
{
    write("pane.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                      "  RADIO p 10 10 80 30, label(Tile) first panebutton\n"
                      "  RADIO q 10 50 80 30, label(Other) last\nEND\n");
    ASSERT_EQ(run("_dialog create pane"), 0);
    cls_item *p = obj("pane_dlg.main.p");
    ASSERT_NE(p, nullptr);
    // Fill: pressed 0.8 of the base, on and enabled 0.9, else the base;
    // frame 0.8 of the fill (0.9 when drawn disabled); the gradient's top
    // trunc(0.05 c + 242.25), the fill itself when pressed.
    const struct {
        // Each channel is computed by itself and truncated. For base F0 (240) when on: the fill is
        // 0.9 * 240 = 216 (D8), the frame 0.8 * 216 = 172.8, so 172 (AC), and the top 0.05 * 216 +
        // 242.25 = 253.05, so 253 (FD).
        uint32_t base;
        // The stored disabled member and drawn_disabled are separate inputs: the member keeps the
        // fill at the base colour though the button is on, and the flag picks the lighter frame,
        // 0.9 * 255 = 229 (E5).
        double value, disabled;
        bool pressed, drawn_disabled;
        uint32_t fill, pen, top;
    } rows[] = {
        {0xFFFFFF, 0, 0, false, false, 0xFFFFFF, 0xCCCCCC, 0xFFFFFF},
        {0xFFFFFF, 1, 0, false, false, 0xE5E5E5, 0xB7B7B7, 0xFDFDFD},
        {0xFFFFFF, 1, 0, true, false, 0xCCCCCC, 0xA3A3A3, 0xCCCCCC},
        {0xFFFFFF, 1, 1, false, true, 0xFFFFFF, 0xE5E5E5, 0xFFFFFF},
        {0xF0F0F0, 1, 0, false, false, 0xD8D8D8, 0xACACAC, 0xFDFDFD},
        {0x3366CC, 1, 0, false, false, 0x2D5BB7, 0x244892, 0xF4F6FB},
    };
    for (const auto &r : rows) {
        // Value and disabled are read from the object, so they are stored before the look is asked
        // for; the pressed and drawn states go in as arguments.
        ASSERT_EQ(dlg_set_number(p, "value", r.value), 0);
        ASSERT_EQ(dlg_set_number(p, "disabled", r.disabled), 0);
        radio_pane_colours c;
        ASSERT_TRUE(radio_pane_look(p, r.base, r.pressed, r.drawn_disabled, &c));
        EXPECT_EQ(c.fill, r.fill) << std::hex << r.base << " " << r.value;
        EXPECT_EQ(c.pen, r.pen) << std::hex << r.base << " " << r.value;
        EXPECT_EQ(c.top, r.top) << std::hex << r.base << " " << r.value;
        EXPECT_EQ(c.label, "Tile");
    }
    radio_pane_colours c;
    // The second button has no panebutton option, so there is no pane look to give.
    EXPECT_FALSE(radio_pane_look(obj("pane_dlg.main.q"), 0xFFFFFF, false, false, &c));
}

TEST_F(ChoiceControls, SpinnerMembersWithoutWindows)
{
    write("sp.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                    "  SPINNER s 10 10 60 ., min(0) max(100) default(5)\nEND\n");
    ASSERT_EQ(run("_dialog create sp"), 0);
    // The rows run in order on one spinner, and each starts from what the one before left. A
    // refused line (198, 109 or 101) therefore has to repeat the earlier value and range.
    const struct {
        const char *line;
        int rc;
        double value, min, max;
    } rows[] = {
        {".sp_dlg.main.s.setvalue 150", 198, 5, 0, 100},
        {".sp_dlg.main.s.setvalue -1", 198, 5, 0, 100},
        {".sp_dlg.main.s.setvalue abc", 109, 5, 0, 100},
        {".sp_dlg.main.s.setvalue 1e1", 0, 10, 0, 100},
        {".sp_dlg.main.s.setvalue 2d1", 0, 20, 0, 100},
        {".sp_dlg.main.s.setvalue \"7\"", 0, 7, 0, 100},
        {".sp_dlg.main.s.setrange 20 .", 0, 20, 20, 100},
        {".sp_dlg.main.s.setrange . 5", 0, 20, 20, 20},
        {".sp_dlg.main.s.setrange 0 50", 0, 20, 0, 50},
        {".sp_dlg.main.s.setrange 30 40 50", 101, 20, 0, 50},
        {".sp_dlg.main.s.setvalue 45", 0, 45, 0, 50},
        {".sp_dlg.main.s.setrange 0 10", 0, 0, 0, 10},
    };
    // A dot keeps that bound. With the minimum at 20, "setrange . 5" can't go below it and gives
    // 20 to 20. A value outside the new range falls to the minimum: 7 becomes 20 under 20 to 100,
    // and 45 becomes 0, not 10, under 0 to 10.
    for (const auto &r : rows) {
        EXPECT_EQ(run(r.line), r.rc) << r.line;
        EXPECT_EQ(num("sp_dlg.main.s.value"), r.value) << r.line;
        EXPECT_EQ(num("sp_dlg.main.s.min"), r.min) << r.line;
        EXPECT_EQ(num("sp_dlg.main.s.max"), r.max) << r.line;
    }
    // setdefault stores only the default, checked as setvalue's argument;
    // a quoted one is refused aloud.
    EXPECT_EQ(run(".sp_dlg.main.s.setdefault 8"), 0);
    EXPECT_EQ(num("sp_dlg.main.s.defaultval"), 8);
    // The last row left the range at 0 to 10, so 8 was accepted and 11 is out of range.
    EXPECT_EQ(run(".sp_dlg.main.s.setdefault 11"), 198);
    std::string out;
    EXPECT_EQ(run(".sp_dlg.main.s.setdefault \"3\"", &out), 109);
    EXPECT_NE(out.find("Quoted string not allowed"), std::string::npos) << out;
    EXPECT_EQ(num("sp_dlg.main.s.defaultval"), 8);
    // The value is still the 0 of the last row: storing a default doesn't touch it.
    EXPECT_EQ(num("sp_dlg.main.s.value"), 0);
}

TEST_F(ChoiceControls, RadioSetonWithoutWindowsKeepsTheChoice)
{
    write("rd.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                    "  RADIO a 10 10 80 ., label(A) first\n  RADIO b 10 30 80 ., label(B) last\nEND\n");
    // "_dialog create" builds the objects without windows, so seton and setlabel have only the
    // members to write, and both still have to return 0.
    ASSERT_EQ(run("_dialog create rd"), 0);
    EXPECT_EQ(run(".rd_dlg.main.b.seton"), 0);
    EXPECT_EQ(num("rd_dlg.main.b.value"), 1);
    EXPECT_EQ(run(".rd_dlg.main.b.setlabel Bee"), 0);
    EXPECT_EQ(str("rd_dlg.main.b.label"), "Bee");
}

}  // namespace

// The COLOR control without a desktop: the colour text's rules, the
// button's size, the swatch's painting (raised, sunk, frame only), the
// click that opens the chooser only for a value that parses and an
// onchange, and setvalue's arguments, notes and what it stores.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/dialogs/controls/dlg_color.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

// Stands in for the desktop. Everything is static because the hooks are lambdas without captures;
// the tests read from here what the kernel asked for and set what the chooser answers.
struct color_host {
    static inline std::map<dlg_window, dlg_child_request> windows;
    static inline std::map<dlg_window, cls_item *> objects;
    static inline std::map<dlg_window, dlg_window> parents;
    static inline std::vector<dlg_window> repainted;
    // Counts how often the chooser was opened, which is how a test sees that a click was ignored.
    static inline int asked = 0;
    static inline uint32_t started_at = 0, answer = 0;
    static inline bool confirm = false;
    // Not reset by install(), so a handle isn't given out twice in one run and a stale one can't
    // match a window of a later test.
    static inline uintptr_t next = 0xC000;

    static void install()
    {
        windows.clear();
        objects.clear();
        parents.clear();
        repainted.clear();
        asked = 0;
        started_at = answer = 0;
        confirm = false;
        // These sixteen colours belong to the kernel, not to this host, and the chooser below
        // writes into them, so they would carry over into the next test.
        for (uint32_t &c : dlg_custom_colours)
            c = 0;
        // At scale 1 the sizes in the dialog text and those of the windows can be compared without
        // conversion.
        dlg_host.screen_scale = [](int) { return 1.0; };
        dlg_host.create_dialog_window = [](const dlg_window_request *r) -> dlg_window {
            dlg_window w = (dlg_window)(next += 0x10);
            // Size and object are on record before the contents are created, because that step
            // calls back into this host with the new handle.
            windows[w].width = r->width;
            windows[w].height = r->height;
            objects[w] = r->object;
            fake_host::alive.insert(w);
            // A dialog whose contents can't be created reports failure by a null handle.
            return dlg_create_contents(w, r->object) == 0 ? w : nullptr;
        };
        dlg_host.create_child = [](const dlg_child_request *r) -> dlg_window {
            dlg_window w = (dlg_window)(next += 0x10);
            windows[w] = *r;
            objects[w] = r->object;
            parents[w] = r->parent;
            fake_host::alive.insert(w);
            return w;
        };
        dlg_host.client_size = [](dlg_window w, int32_t *cx, int32_t *cy) {
            *cx = windows[w].width;
            *cy = windows[w].height;
            return true;
        };
        // count() comes first because the map's operator[] would add an empty entry for a handle
        // nobody created.
        dlg_host.window_object = [](dlg_window w) -> cls_item * { return objects.count(w) ? objects[w] : nullptr; };
        dlg_host.window_parent = [](dlg_window w) -> dlg_window { return parents.count(w) ? parents[w] : nullptr; };
        dlg_host.window_id = [](dlg_window w) -> int32_t { return windows.count(w) ? windows[w].id : 0; };
        dlg_host.repaint = [](dlg_window w) { repainted.push_back(w); };
        dlg_host.choose_color = [](dlg_window, uint32_t *rgb, uint32_t custom[16]) {
            ++asked;
            // The colour passed in is kept before an answer overwrites it, so a test can check
            // where the chooser started.
            started_at = *rgb;
            custom[3] = 0x123456;   // the user keeps a colour of his own
            // On cancel the colour is left alone, although the custom colours were already changed
            // above; the caller has to keep the one and ignore the other.
            if (!confirm)
                return false;
            *rgb = answer;
            return true;
        };
    }
};

class ColorControl : public dlg_life_test {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that the hooks installed after it are the ones in force.
        dlg_life_test::SetUp();
        color_host::install();
    }
    // Writes and shows a dialog named col whose page holds the one control line. The program
    // "picked" is defined in each case; it runs only if the control's onchange names it.
    void show(const std::string &control)
    {
        write("col.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n  " + control +
                             "\nEND\nPROGRAM picked\nBEGIN\n  put \"x\"\nEND\n");
        ASSERT_EQ(run("_dialog show col"), 0) << control;
        ASSERT_NE(window("col_dlg"), nullptr);
    }
    static void click(cls_item *c)
    {
        dlg_window b = dlg_member_window(c, "cwnd");
        // A click reaches the kernel as the desktop would send it: to the button's parent, with
        // the button's identifier, notification and window.
        dlg_on_command(color_host::parents[b], color_host::windows[b].id, DLG_NOTIFY_CLICKED, b);
    }
    static std::vector<dlg_paint_op> paint(cls_item *c, bool selected, bool *drawn)
    {
        std::vector<dlg_paint_op> ops;
        // The rectangle has the size that a 40-wide button without a stated height gets, 40 by 22,
        // so the expected coordinates can be worked out from it.
        const dlg_rect r{0, 0, 40, 22};
        *drawn = dlg_draw_control(dlg_member_window(c, "cwnd"), &r, selected, &ops);
        return ops;
    }
};

TEST_F(ColorControl, ColourTextsParseAsThreeComponents)
{
    const struct {
        const char *text;
        bool ok;
        int r, g, b;
    } rows[] = {
        {"255 0 0", true, 255, 0, 0},
        {"0 128 255", true, 0, 128, 255},
        {"255 255 255", true, 255, 255, 255},
        {"255 0", false, 0, 0, 0},        // a missing blank
        {"300 0 0", false, 0, 0, 0},      // above 255
        {"0 -1 0", false, 0, 0, 0},       // negative
        {"a 0 0", false, 0, 0, 0},        // no integer
        {"1  2 3", false, 0, 0, 0},       // an empty part
        {"1 2 3.5", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"255 255 2550", true, 255, 255, 255},   // only the first 11 characters count
    };
    for (const auto &r : rows) {
        // Starting at -1 sets a component that was really parsed as 0 apart from one that was
        // never written. The numbers are compared only for a text that parses.
        int red = -1, green = -1, blue = -1;
        EXPECT_EQ(color_parse_rgb(r.text, &red, &green, &blue), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(red, r.r) << r.text;
            EXPECT_EQ(green, r.g) << r.text;
            EXPECT_EQ(blue, r.b) << r.text;
        }
    }
    // A null text is refused before the outputs are used, which are null here as well.
    EXPECT_FALSE(color_parse_rgb(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ColorControl, ButtonSizeAndSwatch)
{
    show("COLOR c 10 20 40 ., default(\"255 0 0\") onchange(program picked)");
    cls_item *c = obj("col_dlg.main.c");
    const dlg_child_request &b = color_host::windows[dlg_member_window(c, "cwnd")];
    EXPECT_EQ(b.kind, DLG_CHILD_SWATCH);
    // The dot for the height gives 22; the other three numbers are those of the statement.
    EXPECT_EQ(std::vector<int32_t>({b.x, b.y, b.width, b.height}), std::vector<int32_t>({10, 20, 40, 22}));
    bool drawn = false;
    std::vector<dlg_paint_op> ops = paint(c, false, &drawn);
    ASSERT_TRUE(drawn);
    // Four edge lines come first and the colour last.
    ASSERT_EQ(ops.size(), 5u);
    // Raised: dark bottom and right, light left and top; the colour two
    // pixels inside.
    EXPECT_EQ(ops[0].colour, DLG_COLOUR_SHADOW);
    // The last column and row of a 40 by 22 area are 39 and 21, so this line runs along the bottom
    // from right to left.
    EXPECT_EQ(std::vector<int32_t>({ops[0].x1, ops[0].y1, ops[0].x2, ops[0].y2}),
              std::vector<int32_t>({39, 21, 0, 21}));
    EXPECT_EQ(ops[1].colour, DLG_COLOUR_SHADOW);
    EXPECT_EQ(std::vector<int32_t>({ops[1].x1, ops[1].y1, ops[1].x2, ops[1].y2}),
              std::vector<int32_t>({39, 21, 39, 0}));
    EXPECT_EQ(ops[2].colour, DLG_COLOUR_HIGHLIGHT);
    EXPECT_EQ(ops[3].colour, DLG_COLOUR_HIGHLIGHT);
    EXPECT_EQ(ops[4].kind, DLG_PAINT_FILL);
    EXPECT_EQ(ops[4].colour, DLG_COLOUR_RGB);
    EXPECT_EQ(ops[4].rgb, 0xFF0000u);
    // Two pixels are left free on each side: 0 + 2, then 40 - 2 = 38 and 22 - 2 = 20.
    EXPECT_EQ(std::vector<int32_t>({ops[4].x1, ops[4].y1, ops[4].x2, ops[4].y2}),
              std::vector<int32_t>({2, 2, 38, 20}));
    // Pressed: the edges swap, the face fills first and the colour moves
    // one pixel in at the left and top.
    ops = paint(c, true, &drawn);
    // One operation more than when raised: the four edges, the face, then the colour on top of it.
    // Painting the face later would cover the colour.
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].colour, DLG_COLOUR_HIGHLIGHT);
    EXPECT_EQ(ops[2].colour, DLG_COLOUR_SHADOW);
    EXPECT_EQ(ops[4].colour, DLG_COLOUR_FACE);
    EXPECT_EQ(std::vector<int32_t>({ops[5].x1, ops[5].y1, ops[5].x2, ops[5].y2}),
              std::vector<int32_t>({3, 3, 38, 20}));
    // "255 0" and "300 0 0": the frame only.
    for (const char *v : {"255 0", "300 0 0"}) {
        ASSERT_EQ(dlg_set_string(c, "value", v), 0);
        ops = paint(c, false, &drawn);
        EXPECT_FALSE(drawn) << v;
        EXPECT_EQ(ops.size(), 4u) << v;
    }
}

TEST_F(ColorControl, ClickOpensTheChooserOnlyForAColourAndAnAction)
{
    show("COLOR c 10 20 40 ., default(\"255 0 0\") onchange(program picked)");
    cls_item *c = obj("col_dlg.main.c");
    // Cancelled: nothing changes, no action.
    life_host::events.clear();
    click(c);
    EXPECT_EQ(color_host::asked, 1);
    EXPECT_EQ(color_host::started_at, 0xFF0000u);
    EXPECT_EQ(str("col_dlg.main.c.value"), "255 0 0");
    EXPECT_TRUE(life_host::events.empty());
    // The custom colours are kept even though the chooser was cancelled.
    EXPECT_EQ(dlg_custom_colours[3], 0x123456u) << "the custom colours are kept";
    // Confirmed: stored, painted at once, the action run.
    color_host::confirm = true;
    color_host::answer = 0x0080FF;
    click(c);
    // The answer 0x0080FF is split into its bytes 00, 80 and FF and stored in decimal as "0 128
    // 255".
    EXPECT_EQ(str("col_dlg.main.c.value"), "0 128 255");
    // The list wasn't cleared since the host was installed, so this also shows that the cancelled
    // click repainted nothing.
    EXPECT_EQ(color_host::repainted, std::vector<dlg_window>{dlg_member_window(c, "cwnd")});
    EXPECT_EQ(life_host::events, std::vector<std::string>{"picked"});
    // A value that does not parse: no chooser.
    for (const char *v : {"255 0", "300 0 0"}) {
        ASSERT_EQ(dlg_set_string(c, "value", v), 0);
        click(c);
        // Still the two openings from above, the cancelled one and the confirmed one.
        EXPECT_EQ(color_host::asked, 2) << v;
        EXPECT_EQ(str("col_dlg.main.c.value"), v);
    }
    // The same dialog name is shown again below, so the first one has to go.
    run("_dialog discard");
    // Without onchange(), the member is an empty action: the colour is
    // chosen and stored, nothing runs.
    show("COLOR c 10 20 40 ., default(\"1 2 3\")");
    // The chooser is still set to confirm from the part above, so this click too is a confirmed
    // choice.
    life_host::events.clear();
    color_host::answer = 0x010203;
    click(obj("col_dlg.main.c"));
    EXPECT_EQ(color_host::asked, 3);
    EXPECT_EQ(str("col_dlg.main.c.value"), "1 2 3");
    EXPECT_TRUE(life_host::events.empty());
}

TEST_F(ColorControl, SetvalueStoresThreeNumbers)
{
    show("COLOR c 10 20 40 ., default(\"255 0 0\")");
    // Gives the "global mycolour" row a macro to read.
    mac_store("mycolour", "10 20 30");
    // A note names each component found invalid, but the command still returns 0 and stores. A
    // missing or unreadable part becomes 0, so "7 8" gives "7 8 0" with a note for blue; a number
    // out of range is kept, and a fourth number is dropped.
    const struct {
        const char *args;
        std::string value;
        std::vector<std::string> notes;
    } rows[] = {
        {"0 128 255", "0 128 255", {}},
        {"\"64 32 16\"", "64 32 16", {}},
        {"global mycolour", "10 20 30", {}},
        {"300 0 0", "300 0 0", {"red"}},          // stored as it is
        {"1 -2 3", "1 -2 3", {"green"}},
        {"7 8", "7 8 0", {"blue"}},
        {"5 6 7 8", "5 6 7", {}},
        {"\"1 x 9\"", "1 0 9", {"green"}},
    };
    for (const auto &r : rows) {
        // The notes are looked for with debug on, and it is on for this one call only, so the
        // other checks run without it.
        interp.debug = 1;
        std::string out;
        color_host::repainted.clear();
        EXPECT_EQ(run(std::string(".col_dlg.main.c.setvalue ") + r.args, &out), 0) << r.args;
        interp.debug = 0;
        EXPECT_EQ(str("col_dlg.main.c.value"), r.value) << r.args;
        for (const char *k : {"red", "green", "blue"}) {
            // Absent notes are checked too: a component that is valid must not be reported.
            const bool want = std::find(r.notes.begin(), r.notes.end(), k) != r.notes.end();
            EXPECT_EQ(out.find(std::string("cpic_setrgb ") + k + " value invalid") != std::string::npos, want)
                << r.args << ": " << out;
        }
        // Each setvalue repaints exactly once, even when the stored text isn't a colour that can
        // be drawn.
        EXPECT_EQ(color_host::repainted.size(), 1u) << r.args;
    }
    // Without windows the colour is stored all the same.
    run("_dialog discard");
    write("cl2.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                     "  COLOR c 10 20 40 ., default(\"1 2 3\")\nEND\n");
    ASSERT_EQ(run("_dialog create cl2"), 0);
    EXPECT_EQ(run(".cl2_dlg.main.c.setvalue 9 9 9"), 0);
    EXPECT_EQ(str("cl2_dlg.main.c.value"), "9 9 9");
}

TEST_F(ColorControl, EnableAndHideTheButton)
{
    show("COLOR c 10 20 40 ., default(\"1 2 3\")");
    ASSERT_EQ(run(".col_dlg.main.c.disable"), 0);
    EXPECT_EQ(num("col_dlg.main.c.disabled"), 1);
    ASSERT_EQ(run(".col_dlg.main.c.hide"), 0);
    EXPECT_EQ(num("col_dlg.main.c.hidden"), 1);
    // The dot keeps the height the button already has, 22, while the other three numbers replace
    // the old ones.
    ASSERT_EQ(run(".col_dlg.main.c.setposition 30 40 50 ."), 0);
    int32_t p[4] = {};
    dlg_read_pos(dlg_member_of(obj("col_dlg.main.c"), "pos"), p);
    EXPECT_EQ(std::vector<int32_t>(p, p + 4), std::vector<int32_t>({30, 40, 50, 22}));
}

}  // namespace

// Dialog start-up: the order of the initialisation actions, where the
// window goes (centred the first time, cascading, remembered, an explicit
// position), its size and style, and the dialogs that cannot be shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

class DialogStartup : public dlg_life_test {
protected:
    // Loads the definition as the dialog command does and shows it.
    static int dlg_load_and_show(const std::string &name)
    {
        std::unique_ptr<dlg_def> def(new dlg_def());
        std::snprintf(def->file_name, sizeof def->file_name, "%s", name.c_str());
        std::snprintf(def->dialog_name, sizeof def->dialog_name, "%s_dlg", name.c_str());
        if (int rc = dlg_load_definition(def.get(), false, false, false, nullptr))
            return rc;
        return dlg_instance_create((name + "_dlg").c_str(), 0, nullptr, 0);
    }
    // A definition with pages main and opts whose every initialisation
    // SCRIPT runs a PROGRAM named after it, so that the recorded runs show
    // the order.
    void write_ordered(const std::string &name)
    {
        std::string text = "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nCANCEL can1\n"
                           "DIALOG main, title(\"Ordered\")\nBEGIN\nEND\nDIALOG opts\nBEGIN\nEND\n";
        for (const char *stage : {"PREINIT", "main_PREINIT", "opts_PREINIT", "main_POSTINIT", "opts_POSTINIT",
                                  "POSTINIT"}) {
            const std::string s = stage;
            text += "SCRIPT " + s + "\nBEGIN\n  program " + s + "_1\nEND\n";
            text += "SCRIPT " + s + "_SCRIPT\nBEGIN\n  program " + s + "_2\nEND\n";
            for (const char *suffix : {"_1", "_2", "_PROGRAM"})
                text += "PROGRAM " + s + suffix + "\nBEGIN\n  put \"x\"\nEND\n";
        }
        write(name + ".dlg", text);
    }
    void write_plain(const std::string &name, const std::string &position = ". . 400 200")
    {
        write(name + ".dlg", "VERSION 14.0\nPOSITION " + position +
                                 "\nOK ok1\nCANCEL can1\nDIALOG main, title(\"Plain " + name +
                                 "\")\nBEGIN\nEND\n");
    }
};

TEST_F(DialogStartup, InitialisationActionsRunInOrderAroundTheWindow)
{
    write_ordered("ordered");
    ASSERT_EQ(run("_dialog show ordered"), 0);
    const std::vector<std::string> expected = {
        "PREINIT_1",       "PREINIT_2",       "PREINIT_PROGRAM",       "main_PREINIT_1",  "main_PREINIT_2",
        "main_PREINIT_PROGRAM", "opts_PREINIT_1", "opts_PREINIT_2", "opts_PREINIT_PROGRAM", "window",
        "main_POSTINIT_1", "main_POSTINIT_2", "main_POSTINIT_PROGRAM", "opts_POSTINIT_1", "opts_POSTINIT_2",
        "opts_POSTINIT_PROGRAM", "POSTINIT_1", "POSTINIT_2", "POSTINIT_PROGRAM",
    };
    EXPECT_EQ(life_host::events, expected);
    // The pages are listed, the first is active, the window is the dialog's.
    EXPECT_EQ(num("ordered_dlg._dlg_tabcount"), 2);
    EXPECT_EQ(str("ordered_dlg._dlg_tablist[1]"), "main");
    EXPECT_EQ(str("ordered_dlg._dlg_tablist[2]"), "opts");
    EXPECT_EQ(num("ordered_dlg._dlg_activetab"), 0);
    EXPECT_EQ(num("ordered_dlg._dlg_dialog_cmd_call"), 0);
    ASSERT_EQ(life_host::made.size(), 1u);
    EXPECT_EQ(window("ordered_dlg"), (void *)life_host::next);
    EXPECT_EQ(life_host::titles[0], "Ordered");
}

TEST_F(DialogStartup, PlacesCascadeFromTheFirstCentredDialog)
{
    for (const char *n : {"one", "two", "three", "far"})
        write_plain(n);
    write_plain("fixed", "30 40 400 200");
    // Centred over the main window (0 0 1000 800), 100 pixels above the
    // centre, for a 400 x 200 dialog; then 25 right and down each time.
    ASSERT_EQ(run("_dialog show one"), 0);
    ASSERT_EQ(run("_dialog show two"), 0);
    ASSERT_EQ(run("_dialog show three"), 0);
    ASSERT_EQ(life_host::made.size(), 3u);
    const struct {
        int x, y;
    } want[] = {{300, 250}, {325, 275}, {350, 300}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(life_host::made[i].x, want[i].x) << i;
        EXPECT_EQ(life_host::made[i].y, want[i].y) << i;
    }
    // One that would pass the work area's right margin opens at its corner.
    dlg_startup.last_pos = dlg_point{1100, 100};
    life_host::work = dlg_rect{20, 30, 1280, 1000};
    ASSERT_EQ(run("_dialog show far"), 0);
    EXPECT_EQ(life_host::made.back().x, 20);
    EXPECT_EQ(life_host::made.back().y, 30);
    EXPECT_EQ(dlg_startup.last_pos.x, 20);
    // An explicit position wins (x less the frame of 2 x 0 + 8 pixels).
    ASSERT_EQ(run("_dialog show fixed"), 0);
    EXPECT_EQ(life_host::made.back().x, 22);
    EXPECT_EQ(life_host::made.back().y, 40);
}

TEST_F(DialogStartup, OverAGraphEditorTheDialogsShareOneCentredPlace)
{
    write_plain("ged");
    ASSERT_EQ(run("_dialog create ged"), 0);
    static void *const editor = (void *)0x300;
    dlg_host.is_graph_editor = [](dlg_window w) { return w == editor; };
    dlg_host.window_rect = [](dlg_window w, dlg_rect *r) {
        if (w != editor)
            return false;
        *r = dlg_rect{100, 100, 900, 700};
        return true;
    };
    dlg_startup.last_pos = dlg_point{40, 40};
    for (int i = 0; i < 2; ++i) {
        dlg_window w = dlg_create_resource(obj("ged_dlg"), editor, 0);
        ASSERT_NE(w, nullptr);
        // Centred over the editor without the lift: 100 + (900 - 400 - 100) / 2,
        // 100 + (700 - 200 - 100) / 2.
        EXPECT_EQ(life_host::made.back().x, 300) << i;
        EXPECT_EQ(life_host::made.back().y, 300) << i;
        EXPECT_EQ(life_host::made.back().owner, editor);
        ASSERT_EQ(dlg_teardown(obj("ged_dlg"), DLG_CLOSE_CANCEL), 0);
    }
    EXPECT_EQ(dlg_startup.last_pos_graph.x, 300);
    // The top-level cascade is left where it was.
    EXPECT_EQ(dlg_startup.last_pos.x, 40);
}

TEST_F(DialogStartup, RememberedPlaceIsUsedWithoutCascading)
{
    write_plain("again");
    ASSERT_EQ(run("_dialog create again"), 0);
    ASSERT_EQ(dlg_position_store(obj("again_dlg"), 510, 420), 0);
    dlg_startup.last_pos = dlg_point{100, 100};
    ASSERT_EQ(run("_dialog show again"), 0);
    ASSERT_EQ(life_host::made.size(), 1u);
    EXPECT_EQ(life_host::made[0].x, 510);
    EXPECT_EQ(life_host::made[0].y, 420);
    EXPECT_EQ(dlg_startup.last_pos.x, 100);   // the next dialog does not cascade from it
}

TEST_F(DialogStartup, SizeFollowsTheScaleAdjustmentAndTheFrame)
{
    write(std::string("wide.dlg"), "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nDIALOG main\nBEGIN\nEND\n"
                                   "SCRIPT PREINIT\nBEGIN\n  setscale_hadj 1.5\nEND\n");
    dlg_host.system_metric = [](int which) {
        return which == DLG_METRIC_CXBORDER ? 1 : which == DLG_METRIC_CYBORDER ? 2 : 20;
    };
    ASSERT_EQ(run("_dialog show wide"), 0);
    ASSERT_EQ(life_host::made.size(), 1u);
    // Content 600 wide; two frames of 2 x 1 + 8, one pixel more.
    EXPECT_EQ(life_host::made[0].width, 2 * (2 * 1 + 8) + 1 + 600);
    // One page: M = 8, T = 13; the bar 30; border and caption 2 + 20.
    EXPECT_EQ(life_host::made[0].height, 200 + 2 + 20 + 30 + 13 + 8);
    EXPECT_EQ(life_host::made[0].style & DLG_STYLE_MINIMIZE_BOX, DLG_STYLE_MINIMIZE_BOX);
    EXPECT_EQ(life_host::made[0].style & DLG_STYLE_MINIMIZED, 0u);
}

TEST_F(DialogStartup, ScaleAdjustmentThatIsNoNumberChangesNothing)
{
    write("odd.dlg", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nDIALOG main\nBEGIN\nEND\n"
                     "SCRIPT PREINIT\nBEGIN\n  setscale_hadj 2\n  setscale_hadj wide\n  create STRING scale_adj_y\nEND\n");
    ASSERT_EQ(run("_dialog show odd"), 0);
    EXPECT_EQ(num("odd_dlg.scale_adj_x"), 2);
    ASSERT_EQ(life_host::made.size(), 1u);
    // A factor that is no number (here an object) leaves the size alone.
    EXPECT_EQ(life_host::made[0].width, 2 * 8 + 1 + 800);
    EXPECT_EQ(life_host::made[0].height, 200 + 30 + 13 + 8);
}

TEST_F(DialogStartup, SynchronousDialogsActionsRunWithTheInterpreterFree)
{
    const std::string body = "POSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\nEND\n"
                             "PROGRAM PREINIT_PROGRAM\nBEGIN\n  put \"x\"\nEND\n"
                             "PROGRAM POSTINIT_PROGRAM\nBEGIN\n  put \"x\"\nEND\n";
    write("sync.dlg", "VERSION 14.0\nSYNCHRONOUS_ONLY\n" + body);
    write("async.dlg", "VERSION 14.0\n" + body);
    static std::vector<int> busy;
    busy.clear();
    dlg_action_hook.run_program = [](cls_item *, const char *, bool) {
        busy.push_back(interp.busy);
        return 0;
    };
    interp.busy = 1;
    // Opened by the dialog command, a synchronous dialog's actions find
    // the interpreter free; the busy state comes back afterwards.
    ASSERT_EQ(dlg_load_and_show("sync"), 0);
    EXPECT_EQ(busy, (std::vector<int>{0, 0}));
    EXPECT_EQ(interp.busy, 1);
    busy.clear();
    ASSERT_EQ(dlg_load_and_show("async"), 0);
    EXPECT_EQ(busy, (std::vector<int>{1, 1}));
    interp.busy = 0;
}

TEST_F(DialogStartup, CertificationShowsTheDialogMinimized)
{
    write_plain("cert");
    settings_bound.dlgcert = 1;
    ASSERT_EQ(run("_dialog show cert"), 0);
    ASSERT_EQ(life_host::made.size(), 1u);
    EXPECT_EQ(life_host::made[0].style & DLG_STYLE_MINIMIZED, DLG_STYLE_MINIMIZED);
}

TEST_F(DialogStartup, DialogsThatCannotBeShownAreForgotten)
{
    // No page: the PREINIT actions ran, no window was asked for.
    write("nopage.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\n"
                        "SCRIPT PREINIT\nBEGIN\n  program pre\nEND\nPROGRAM pre\nBEGIN\n  put \"x\"\nEND\n");
    ASSERT_EQ(run("_dialog show nopage"), 0);
    EXPECT_EQ(life_host::events, std::vector<std::string>{"pre"});
    EXPECT_EQ(dlg_table_find("nopage_dlg"), -1);
    // A window the host cannot make: the insufficient-resources box.
    write_plain("refused");
    life_host::refuse = true;
    ASSERT_EQ(run("_dialog show refused"), 0);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_NE(fake_host::boxes[0].text.find("could not be made"), std::string::npos);
    EXPECT_FALSE(dlg_on_screen("refused_dlg"));
    EXPECT_EQ(dlg_table_find("refused_dlg"), -1);
}

TEST_F(DialogStartup, TerminalHostPrintsTheFailureBox)
{
    write_plain("term");
    dlg_host.create_dialog_window = nullptr;
    dlg_host.msgbox = nullptr;
    std::string out;
    ASSERT_EQ(run("_dialog show term", &out), 0);
    EXPECT_EQ(out, "The dialog window could not be made; close some windows and try again.\n");
    EXPECT_FALSE(dlg_on_screen("term_dlg"));
}

}  // namespace

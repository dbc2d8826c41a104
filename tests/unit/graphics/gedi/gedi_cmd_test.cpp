// The graph editor's bridge: `_gedi` lines against a graph window's device
// whose window layer is a recording host, and the queue routines and busy
// cursor the window calls.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

// What the window layer was asked to do.
struct recorder {
    // The numbers are kept in the order sent, so tests can check both which commands went out and
    // that a refused line sent none.
    std::vector<int> commands;                 // frame commands
    std::vector<std::string> queued;           // keyboard-ring texts
    std::vector<std::string> calls;            // browser and menu calls
    std::string dialog_name, dialog_args;
    void *dialog_owner = nullptr;
    int frame_enabled = 1;
    // running_timers goes up on start and down on kill, while timers_started only grows; comparing
    // the two shows whether a replaced timer was really stopped.
    int running_timers = 0, timers_started = 0, ticks = 0, invalidated = 0;
    int editing = 0;
    std::vector<int> cursors;
    std::string box_main, box_detail;
};
// The host callbacks capture nothing and reach the running test's recorder through this pointer,
// so it must be set before any of them is called.
recorder *rec = nullptr;
int frame_token = 0;

void install_host()
{
    // Starting from an empty host leaves frame_editing unset, so the bridge has no way to ask a
    // frame for its editing state unless a test installs that callback itself.
    gedi_host = gedi_window_host{};
    gedi_host.push_text = [](const char *t) { rec->queued.emplace_back(t); };
    gedi_host.open_dialog = [](const char *name, const char *args, void *owner) {
        rec->dialog_name = name;
        rec->dialog_args = args;
        rec->dialog_owner = owner;
        return 0;
    };
    gedi_host.frame_command = [](gr_device *, int id) { rec->commands.push_back(id); };
    gedi_host.editor_frame = [](gr_device *) -> void * { return &frame_token; };
    gedi_host.frame_enabled = [](gr_device *) { return rec->frame_enabled; };
    gedi_host.frame_enable = [](gr_device *, int e) { rec->frame_enabled = e; };
    // Each start returns a new handle, 1 and then 2, so a test can tell which timer the device is
    // holding. The checks on id and interval apply to every timer started through the host.
    gedi_host.start_timer = [](gr_device *, int id, int ms) -> int32_t {
        EXPECT_EQ(id, 6);
        EXPECT_EQ(ms, 1000);
        ++rec->running_timers;
        return ++rec->timers_started;
    };
    gedi_host.kill_timer = [](gr_device *, int32_t) { --rec->running_timers; };
    gedi_host.timer_tick = [](gr_device *) { ++rec->ticks; };
    gedi_host.invalidate = [](gr_device *) { ++rec->invalidated; };
    gedi_host.editing = [] { return rec->editing; };
    // The object is read from the device and not from an argument, so the bridge has to store
    // ged_browser_object before it makes a browser call; otherwise the recorded text would name an
    // earlier object.
    gedi_host.browser_append = [](gr_device *d, const char *label, int a, int b) {
        rec->calls.push_back("append " + std::string(label) + " " + d->ged_browser_object + " " +
                             std::to_string(a) + " " + std::to_string(b));
    };
    gedi_host.browser_modify = [](gr_device *d, const char *text, int v) {
        rec->calls.push_back("modify " + d->ged_browser_object + " " + text + " " + std::to_string(v));
    };
    gedi_host.browser_remove = [](gr_device *d) { rec->calls.push_back("delete " + d->ged_browser_object); };
    gedi_host.browser_reinit = [](gr_device *) { rec->calls.push_back("reinit"); };
    gedi_host.browser_refresh = [](gr_device *) { rec->calls.push_back("refresh"); };
    gedi_host.right_menu_clear = [](gr_device *) { rec->calls.push_back("menu clear"); };
    gedi_host.right_menu_add = [](gr_device *, int pos, const char *a, const char *b, const char *c) {
        rec->calls.push_back("menu add " + std::to_string(pos) + " " + a + "|" + b + "|" + c);
    };
    gedi_host.right_menu_show = [](gr_device *) { rec->calls.push_back("menu show"); };
    gedi_host.set_cursor = [](int wait) { rec->cursors.push_back(wait); };
    gedi_host.error_box = [](const char *m, const char *d) {
        rec->box_main = m;
        rec->box_detail = d;
    };
}

// Builds what a `_gedi` line needs to find its device: an object .G, a global naming "G" as the
// current graph, and a window device with the same name and a non-null view. Taking away any one
// of these links is how the tests reach the cases where nothing happens.
class Gedi : public cls_test {
protected:
    void SetUp() override
    {
        cls_test::SetUp();
        // The graphics setting and the host are globals shared with other tests, so both are saved
        // here before they are replaced and are put back in TearDown.
        saved_graphics = set_shared.graphics;
        saved_host = gedi_host;
        set_shared.graphics = 1;
        rec = &r;
        install_host();
        gedi_debug_level = 0;
        gedi.window_was_enabled = 0;
        // The class starts with dirty = 1, so a later check that the graph is not dirty can only
        // pass after something cleared the flag.
        class_file("gedgraph", "class gedgraph {\n  double dirty = 1\n  string title = \"t\"\n}\n");
        ASSERT_EQ(run(".G = .gedgraph.new"), 0);
        cls_item *gl = nullptr;
        ASSERT_EQ(cls_new_global(&gl, "_Gr_Global", "d_resource", false), 0);
        ASSERT_EQ(cls_add_string_member(cls_follow_quiet(gl), "current_graph", "G"), 0);
        dev = gr_device_new(GR_KIND_WINDOW);
        std::strcpy(dev->name, "G");
        // Any non-null pointer serves as a view here; this one points at a fixture member and no
        // real window stands behind it.
        dev->win_view = &view_token;
    }
    void TearDown() override
    {
        // The view is not a real window, so it is taken away before the devices are freed. The
        // recording host is replaced after that, and rec is cleared last, so a callback made while
        // freeing still finds its recorder.
        dev->win_view = nullptr;
        gr_device_free_all();
        gedi_host = saved_host;
        gedi_debug_level = 0;
        rec = nullptr;
        set_shared.graphics = saved_graphics;
        cls_test::TearDown();
    }
    // Runs `_gedi ARGS`; *out gets what it printed.
    int gedi_line(const std::string &args, std::string *out = nullptr)
    {
        // The parse context points into this buffer, so it has to outlive the call that fills it,
        // and each call overwrites the previous line. Text beyond 16383 characters would be cut;
        // the longest lines here, for showdialog, run to about 6000.
        static char line[16384];
        std::snprintf(line, sizeof line, "%s", args.c_str());
        parse_ctx_point(&interp.parse, line);
        err_capture cap;
        const int rc = cmd_gedi(0);
        if (out) *out = cap.text();
        return rc;
    }
    recorder r;
    gr_device *dev = nullptr;
    int view_token = 0;
    decltype(set_shared.graphics) saved_graphics{};
    gedi_window_host saved_host;
};

TEST_F(Gedi, WithoutAWindowEveryWordDoesNothing)
{
    // Without a view even lines that are wrong in themselves, such as "mode 9" or "nosuchword",
    // return 0 and print nothing. With a window the same kinds of line give 101 and 199.
    dev->win_view = nullptr;
    const char *lines[] = {"mode 3", "mode 9", "extent line .G 1 2 3 4", "toolbar nosuch", "cursor busy",
                           "show", "starteditor", "browser reinit", "nosuchword", "pref a b c"};
    for (const char *l : lines) {
        std::string out;
        EXPECT_EQ(gedi_line(l, &out), 0) << l;
        EXPECT_EQ(out, "") << l;
    }
    EXPECT_EQ(dev->ged_mode, 1);
    EXPECT_EQ(dev->ged_extent_valid, 0);
    EXPECT_TRUE(r.commands.empty());
    EXPECT_EQ(r.running_timers, 0);
    // Another current graph: no device of that name.
    dev->win_view = &view_token;
    ASSERT_EQ(run("._Gr_Global.current_graph = \"other\""), 0);
    EXPECT_EQ(gedi_line("mode 3"), 0);
    EXPECT_EQ(dev->ged_mode, 1);
}

TEST_F(Gedi, LevelAndModeWordsTakeDigitsInRange)
{
    struct row {
        const char *line;
        int rc;
        const char *shown;
    };
    // The rows sit just outside the ranges: 0 and 7 around the modes, 5 above the debug levels. A
    // sign is not a digit, so "+3" is refused at the "+". "mode 6 extra" has a good value but must
    // leave the mode at 1, so the end of the line is checked before anything is stored.
    const row rows[] = {
        {"mode 0", 101, "0 not allowed\n"},   {"mode 7", 101, "7 not allowed\n"},
        {"mode +3", 101, "+ not allowed\n"},  {"mode 6 extra", 101, "varlist not allowed\n"},
        {"debug 5", 101, "5 not allowed\n"},  {"debug x", 101, "x not allowed\n"},
    };
    for (const row &c : rows) {
        std::string out;
        EXPECT_EQ(gedi_line(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(out, c.shown) << c.line;
    }
    EXPECT_EQ(dev->ged_mode, 1);
    EXPECT_EQ(gedi_debug_level, 0);
    EXPECT_EQ(gedi_line("mode 6"), 0);
    EXPECT_EQ(dev->ged_mode, 6);
    // debug needs no device.
    dev->win_view = nullptr;
    EXPECT_EQ(gedi_line("debug 3"), 0);
    EXPECT_EQ(gedi_debug_level, 3);
}

TEST_F(Gedi, DragableNeedsAnIntegerLiteral)
{
    // The text is judged and not its value: "1e0" and "0x1" both equal 1 and are refused, while 4
    // is a proper integer that is out of range.
    for (const char *bad : {"abc", "2.5", "4", "1e0", "0x1"}) {
        std::string out;
        EXPECT_EQ(gedi_line(std::string("dragable ") + bad, &out), 101) << bad;
        EXPECT_EQ(out, std::string(bad) + " not allowed\n");
    }
    EXPECT_EQ(dev->ged_dragable, 0);
    EXPECT_EQ(gedi_line("dragable 3"), 0);
    EXPECT_EQ(dev->ged_dragable, 3);
}

TEST_F(Gedi, TransformsAreCaseSensitive)
{
    std::string out;
    EXPECT_EQ(gedi_line("xtransform Log", &out), 101);
    EXPECT_EQ(out, "Log not allowed\n");
    EXPECT_EQ(dev->ged_xtransform, 0);
    // Quotes around the word are dropped before it is matched. The codes are 1 for linear and 2
    // for log, with 0 left for a transform that was never set.
    EXPECT_EQ(gedi_line("ytransform \"log\""), 0);
    EXPECT_EQ(dev->ged_ytransform, 2);
    EXPECT_EQ(gedi_line("xtransform linear"), 0);
    EXPECT_EQ(dev->ged_xtransform, 1);
    // Extra text makes the line fail before the store, so the earlier 2 for log stays.
    EXPECT_NE(gedi_line("ytransform linear more"), 0);
    EXPECT_EQ(dev->ged_ytransform, 2);
}

TEST_F(Gedi, ToolbarWordsPrefixesAndIndex)
{
    // The prefix key_2_ is cut off, so the stored word is "legend" with kind 14, and ged_key2
    // records that the prefix was there. The plain key_ prefix below sets ged_key instead, and
    // each clears the other.
    ASSERT_EQ(gedi_line("toolbar key_2_legend .G 2"), 0);
    EXPECT_EQ(dev->ged_toolbar_kind, 14);
    EXPECT_EQ(dev->ged_toolbar_word, "legend");
    EXPECT_EQ(dev->ged_toolbar_object, ".G");
    EXPECT_EQ(dev->ged_toolbar_index, 2);
    EXPECT_EQ(dev->ged_key2, 1);
    EXPECT_EQ(dev->ged_key, 0);
    ASSERT_EQ(gedi_line("toolbar key_legend .G.title"), 0);
    EXPECT_EQ(dev->ged_key, 1);
    EXPECT_EQ(dev->ged_key2, 0);
    // The key object keeps the path as typed, while the toolbar object ends up with ".view" added.
    // With no index on the line the index is -1, not the 2 left from the line before.
    EXPECT_EQ(dev->ged_key_object, ".G.title");
    EXPECT_EQ(dev->ged_toolbar_object, ".G.title.view");
    EXPECT_EQ(dev->ged_toolbar_index, -1);
    ASSERT_EQ(gedi_line("toolbar dot .G"), 0);
    EXPECT_EQ(dev->ged_toolbar_kind, 28);
    EXPECT_EQ(dev->ged_key, 0);
    EXPECT_EQ(r.commands, (std::vector<int>{32917, 32917, 32917}));
    ASSERT_EQ(gedi_line("toolbar none"), 0);
    EXPECT_EQ(dev->ged_toolbar_kind, 0);
    EXPECT_EQ(dev->ged_toolbar_object, "");
    EXPECT_EQ(r.commands.size(), 4u);
    // The index must be an integer literal; nothing is stored otherwise.
    ASSERT_EQ(gedi_line("toolbar scatter .G 3"), 0);
    EXPECT_EQ(gedi_line("toolbar bar .G abc"), 198);
    EXPECT_EQ(gedi_line("toolbar bar .G 1.5"), 198);
    EXPECT_EQ(dev->ged_toolbar_kind, 2);
    EXPECT_EQ(dev->ged_toolbar_index, 3);
    std::string out;
    EXPECT_EQ(gedi_line("toolbar bar .nosuch", &out), 101);
    EXPECT_EQ(out, ".nosuch not allowed\n");
    EXPECT_EQ(gedi_line("toolbar bar", &out), 101);
    EXPECT_EQ(gedi_line("toolbar nosuch .G", &out), 101);
    EXPECT_EQ(out, "nosuch not allowed\n");
    // By the end of these three refusals, which give 101, the kind is 0, unlike after a bad index.
    // No frame command went out for them, so the count is still 5.
    EXPECT_EQ(dev->ged_toolbar_kind, 0);
    EXPECT_EQ(r.commands.size(), 5u);
}

TEST_F(Gedi, ExtentsStoreTheBoxAndCheckItsValues)
{
    // Fractions are cut towards zero: 20.9 becomes 20 and -30.9 becomes -30, where rounding down
    // would give -31.
    ASSERT_EQ(gedi_line("extent dot .G 10 20.9 -30.9 40"), 0);
    EXPECT_EQ(dev->ged_extent_kind, 27);
    EXPECT_EQ(dev->ged_extent_word, "dot");
    EXPECT_EQ(dev->ged_object, ".G");
    EXPECT_EQ(std::vector<int>(dev->ged_extent, dev->ged_extent + 4), (std::vector<int>{10, 20, -30, 40}));
    EXPECT_EQ(dev->ged_extent_valid, 1);
    EXPECT_EQ(r.invalidated, 1);
    EXPECT_TRUE(r.queued.empty());   // no window is editing
    // Missing values and values beyond 32 bits are refused; nothing changes.
    const char *bad[] = {".", ".a", "2147483648", "-2147483649", "1e12", "x"};
    for (const char *b : bad) {
        std::string out;
        EXPECT_EQ(gedi_line(std::string("extent line .G 1 2 3 ") + b, &out), 101) << b;
        EXPECT_EQ(out, std::string(b) + " not allowed\n");
    }
    EXPECT_EQ(dev->ged_extent_word, "dot");
    EXPECT_EQ(dev->ged_extent[3], 40);
    // The largest 32-bit value is still accepted; 2147483648 in the list above is the first one
    // refused.
    ASSERT_EQ(gedi_line("extent line .G 1 2 3 2147483647"), 0);
    EXPECT_EQ(dev->ged_extent[3], 2147483647);
    // An unknown word is taken with kind -1; an unresolvable object is not.
    ASSERT_EQ(gedi_line("extent sometool .G 1 2 3 4"), 0);
    EXPECT_EQ(dev->ged_extent_kind, -1);
    EXPECT_EQ(gedi_line("extent line .nosuch 1 2 3 4"), 101);
    // Two empty texts store the box, then reset the extent state.
    dev->ged_dragging = 1;
    dev->ged_plot.points.assign(4, 1.0);
    dev->ged_plot.npoints = 2;
    ASSERT_EQ(gedi_line("extent \"\" \"\" 5 6 7 8"), 0);
    EXPECT_EQ(dev->ged_extent_valid, 0);
    EXPECT_EQ(std::vector<int>(dev->ged_extent, dev->ged_extent + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(dev->ged_extent_kind, 0);
    EXPECT_EQ(dev->ged_plot.npoints, 0);
    EXPECT_TRUE(dev->ged_plot.points.empty());
    // Index fields go back to -1 and not to 0, because stored variable indexes are zero-based and
    // 0 would name a real variable.
    EXPECT_EQ(dev->ged_plot.serset, -1);
    EXPECT_EQ(dev->ged_plot.xvar2, -1);
    EXPECT_EQ(dev->ged_dragging, 0);
}

TEST_F(Gedi, ExtentAsksTheEditingGraphForItsRightMenu)
{
    r.editing = 1;
    dev->ged_dragging = 1;
    ASSERT_EQ(gedi_line("extent line .G 1 2 3 4"), 0);
    gedi_debug_level = 3;
    ASSERT_EQ(gedi_line("extent line .G 1 2 3 4"), 0);
    // The leading \xFF byte is sent at debug level 0 and left out at level 3. In the literal the
    // period ends the hex escape, since it is not a hex digit; a text starting with a letter from
    // a to f would be swallowed into it.
    EXPECT_EQ(r.queued, (std::vector<std::string>{"\xFF.G.SetRightMenu\r", ".G.SetRightMenu\r"}));
    EXPECT_EQ(dev->ged_dragging, 0);
}

TEST_F(Gedi, PlotAndLabelExtents)
{
    // The numbers after the word are serset, x and y variable, x offset and scale, y offset and
    // scale, and marker size. Variables are typed from 1 and stored from 0, so 3 and 4 become 2
    // and 3, while the serset number 2 is kept as it is.
    ASSERT_EQ(gedi_line("plotextent 1 scatter 2 3 4 10 2 20 -2 5"), 0);
    // A reference, so the checks after each later line read the device's current plot state and
    // not a copy from the first line.
    const gr_ged_plot &p = dev->ged_plot;
    EXPECT_EQ(dev->ged_object, "scatter");
    EXPECT_EQ(dev->ged_extent_kind, 2);
    EXPECT_EQ(dev->ged_extent_valid, 1);
    EXPECT_EQ(p.serset, 2);
    EXPECT_EQ(p.xvar, 2);
    EXPECT_EQ(p.yvar, 3);
    EXPECT_EQ(p.xvar2, -1);
    EXPECT_EQ(p.yvar2, -1);
    EXPECT_EQ(p.obs, -1);
    EXPECT_DOUBLE_EQ(p.xoff, 10);
    EXPECT_DOUBLE_EQ(p.xscale, 2);
    EXPECT_DOUBLE_EQ(p.yoff, 20);
    EXPECT_DOUBLE_EQ(p.yscale, -2);
    EXPECT_DOUBLE_EQ(p.msize, 5);
    // A range plot with an observation; a word outside the extent table is
    // a scatter.
    ASSERT_EQ(gedi_line("plotextent 2 rcap 1 3 4 5 6 0 1 0 1 . 7"), 0);
    EXPECT_EQ(dev->ged_extent_kind, 2);
    EXPECT_EQ(p.xvar2, 4);
    EXPECT_EQ(p.yvar2, 5);
    EXPECT_EQ(p.obs, 6);
    EXPECT_EQ(gedi_line("plotextent 1 bar x 3 4 0 1 0 1 1"), 198);
    EXPECT_EQ(gedi_line("plotextent 1 bar 1 3 4 0 1 zero 1 1"), 198);
    // The two refused bar lines did not replace the object word of the last good line.
    EXPECT_EQ(dev->ged_object, "rcap");

    // Form 1 ends in two label offsets and an observation: 1.5, -2.5, and 9 stored as 8. Form 4
    // below has a second variable pair and ends in one distance and a position variable, so 3 goes
    // to label_dx, label_dy is 0, and 7 is stored as 6.
    ASSERT_EQ(gedi_line("mlabelextent 1 4 2 3 0 1 0 1 1.5 -2.5 9"), 0);
    EXPECT_EQ(dev->ged_object, "markerlabel");
    EXPECT_EQ(dev->ged_extent_kind, 7);
    EXPECT_EQ(p.serset, 4);
    EXPECT_EQ(p.xvar, 1);
    EXPECT_EQ(p.xvar2, -1);
    EXPECT_EQ(p.obs, 8);
    EXPECT_DOUBLE_EQ(p.label_dx, 1.5);
    EXPECT_DOUBLE_EQ(p.label_dy, -2.5);
    EXPECT_EQ(p.label_pos_var, -1);
    ASSERT_EQ(gedi_line("mlabelextent 4 4 2 3 5 6 0 1 0 1 3 7"), 0);
    EXPECT_EQ(p.xvar2, 4);
    EXPECT_EQ(p.yvar2, 5);
    EXPECT_EQ(p.obs, -1);
    EXPECT_DOUBLE_EQ(p.label_dx, 3);
    EXPECT_DOUBLE_EQ(p.label_dy, 0);
    EXPECT_EQ(p.label_pos_var, 6);
    EXPECT_EQ(gedi_line("mlabelextent 2 4 2 3 0 1 0 1 3"), 198);   // no position variable
    EXPECT_EQ(p.label_pos_var, 6);
}

TEST_F(Gedi, FrameCommands)
{
    // Two missing values are accepted. The refused lines after it, one with a bad value and one
    // with extra text, send no command, which the list of exactly three commands confirms.
    ASSERT_EQ(gedi_line("pointonobject . ."), 0);
    EXPECT_EQ(r.commands, (std::vector<int>{32960}));
    EXPECT_EQ(gedi_line("pointonobject a 1"), 101);
    EXPECT_EQ(gedi_line("show extra"), 101);
    ASSERT_EQ(gedi_line("show"), 0);
    // The host here has no frame_editing, so starteditor and stopeditor both send the same toggle,
    // 32942, without knowing the frame's state.
    ASSERT_EQ(gedi_line("starteditor"), 0);
    EXPECT_EQ(r.commands, (std::vector<int>{32960, 32916, 32942}));
    EXPECT_TRUE(graph_is_dirty(dev));
    ASSERT_EQ(gedi_line("stopeditor"), 0);
    EXPECT_FALSE(graph_is_dirty(dev));
    EXPECT_EQ(r.commands.back(), 32942);
    EXPECT_EQ(gedi_line("gridinit"), 0);
    EXPECT_EQ(gedi_line("nosuch"), 199);
    EXPECT_EQ(gedi_line("Mode 2"), 199);
}

TEST_F(Gedi, StartAndStopEditorSendTheToggleOnlyToChangeTheState)
{
    // A frame that tells its state gets the toggle only when it would move
    // to the asked state; stopeditor clears the dirty flag either way.
    gedi_host.frame_editing = [](gr_device *) { return rec->editing; };
    struct row {
        int editing;
        const char *word;
        bool sent;
    } rows[] = {{0, "starteditor", true}, {1, "starteditor", false}, {1, "stopeditor", true},
                {0, "stopeditor", false}, {-1, "starteditor", true}, {-1, "stopeditor", true}};
    for (const row &w : rows) {
        r.commands.clear();
        r.editing = w.editing;
        // stopeditor clears the flag, so it is set again for each row; otherwise a starteditor row
        // would inherit the cleared flag and fail.
        ASSERT_EQ(run(".G.dirty = 1"), 0);
        ASSERT_EQ(gedi_line(w.word), 0) << w.word << " " << w.editing;
        EXPECT_EQ(r.commands, w.sent ? std::vector<int>{32942} : std::vector<int>{}) << w.word << " " << w.editing;
        EXPECT_EQ(graph_is_dirty(dev), std::strcmp(w.word, "starteditor") == 0) << w.word << " " << w.editing;
    }
}

TEST_F(Gedi, FlagsAndLabels)
{
    // A missing value counts as 1 for this flag, but a word such as "yes" is refused and stores
    // nothing.
    ASSERT_EQ(gedi_line("pending ."), 0);
    EXPECT_EQ(dev->ged_pending, 1);
    // The flag is stored before the end of the line is checked.
    EXPECT_NE(gedi_line("dragging 1 more"), 0);
    EXPECT_EQ(dev->ged_dragging, 1);
    EXPECT_EQ(gedi_line("recording yes"), 101);
    EXPECT_EQ(dev->ged_recording, 0);
    ASSERT_EQ(gedi_line("undo 1 \"Undo Move\""), 0);
    EXPECT_EQ(dev->ged_undo_ok, 1);
    EXPECT_EQ(dev->ged_undo_label, "Undo Move");
    // Unlike dragging, undo checks the end of the line first, so neither the 0 nor the new label
    // is taken.
    EXPECT_NE(gedi_line("undo 0 Undo more"), 0);
    EXPECT_EQ(dev->ged_undo_ok, 1);
    ASSERT_EQ(gedi_line("redo 0 \"\""), 0);
    EXPECT_EQ(dev->ged_redo_ok, 0);
    EXPECT_EQ(dev->ged_redo_label, "");
}

TEST_F(Gedi, BrowserAndRightMenu)
{
    ASSERT_EQ(gedi_line("browser append \"plot region\" .G.title 1 2"), 0);
    ASSERT_EQ(gedi_line("browser modify .G title 0"), 0);
    ASSERT_EQ(gedi_line("browser delete .G.title"), 0);
    ASSERT_EQ(gedi_line("browser reinit"), 0);
    ASSERT_EQ(gedi_line("browser refresh"), 0);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"append plot region .G.title 1 2", "modify .G title 0",
                                                 "delete .G.title", "reinit", "refresh"}));
    // An object that does not resolve gives 101 and a number that cannot be read gives 198.
    // Neither reaches the host, and neither do selected and altsel, so the call count stays at 5.
    EXPECT_EQ(gedi_line("browser append lbl .nosuch 1 2"), 101);
    EXPECT_EQ(gedi_line("browser append lbl .G one 2"), 198);
    EXPECT_EQ(gedi_line("browser delete"), 101);
    EXPECT_EQ(gedi_line("browser select .G"), 199);
    ASSERT_EQ(gedi_line("browser selected .G"), 0);
    EXPECT_EQ(dev->ged_browser_object, ".G");
    ASSERT_EQ(gedi_line("browser altsel ."), 0);
    EXPECT_EQ(r.calls.size(), 5u);

    ASSERT_EQ(gedi_line("rightmenu clear"), 0);
    // The position is typed from 1 and passed on from 0, so 2 arrives as 1. The two numbers of
    // browser append, in contrast, are passed on unchanged. The empty third text is kept as an
    // empty field.
    ASSERT_EQ(gedi_line("rightmenu add 2 \"Hide\" hide \"\""), 0);
    ASSERT_EQ(gedi_line("rightmenu show"), 0);
    EXPECT_EQ(gedi_line("rightmenu add x a b c"), 198);
    EXPECT_EQ(gedi_line("rightmenu other"), 199);
    // Skips the five browser calls recorded above and compares the menu calls alone.
    EXPECT_EQ(std::vector<std::string>(r.calls.begin() + 5, r.calls.end()),
              (std::vector<std::string>{"menu clear", "menu add 1 Hide|hide|", "menu show"}));
}

TEST_F(Gedi, ShowDialogStopsBeforeTheLimit)
{
    // Words of 99 characters: the text grows by 100 for each.
    const std::string word(99, 'w');
    std::string line = "showdialog gr_ed_text .G.title";
    // The text starts with the 8 characters of ".G.title", so 53 words bring it to 5308 and a 54th
    // would make 5408, above the limit of 5400. The other 7 of the 60 words are dropped whole, and
    // the line still returns 0.
    for (int i = 0; i < 60; ++i) line += " " + word;
    ASSERT_EQ(gedi_line(line), 0);
    EXPECT_EQ(r.dialog_name, "gr_ed_text");
    EXPECT_EQ(r.dialog_owner, &frame_token);
    std::string expected = ".G.title";
    while (expected.size() + 1 + word.size() <= 5400) expected += " " + word;
    EXPECT_EQ(r.dialog_args, expected);
    EXPECT_LE(r.dialog_args.size(), 5400u);
    EXPECT_GT(r.dialog_args.size() + 100, 5400u);
    EXPECT_EQ(gedi_line("showdialog gr_ed_text .nosuch"), 101);
    // A dialog name is cut to 128 characters without an error, and the quotes around an argument
    // are gone by the time it reaches the dialog.
    ASSERT_EQ(gedi_line("showdialog " + std::string(200, 'd') + " .G \"two words\""), 0);
    EXPECT_EQ(r.dialog_name, std::string(128, 'd'));
    EXPECT_EQ(r.dialog_args, ".G two words");
}

TEST_F(Gedi, PreferencesAndTheirLimits)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/korva-gediprefs-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::string old;
    const bool had = std::getenv("KORVA_PREFS") != nullptr;
    // The value is copied because setenv may invalidate the pointer from getenv. The flag had is
    // kept apart from it so that an unset variable is unset again and not left empty.
    if (had) old = std::getenv("KORVA_PREFS");
    setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
    ASSERT_EQ(gedi_line("pref grid \"on\" \"yes please\""), 0);
    EXPECT_EQ(gedi_query("pref grid on"), "yes please");
    // One character too many: 5287 is refused with 1, and the query below shows the old value
    // still in place, while 5286 is accepted further down.
    EXPECT_EQ(gedi_line("pref grid on \"" + std::string(5287, 'x') + "\""), 1);
    EXPECT_EQ(gedi_line("pref " + std::string(380, 's') + " on 1"), 1);   // with "gedi_" past 384
    EXPECT_EQ(gedi_line("pref grid " + std::string(385, 'e') + " 1"), 1);
    EXPECT_EQ(gedi_query("pref grid on"), "yes please");
    ASSERT_EQ(gedi_line("pref grid on \"" + std::string(5286, 'x') + "\""), 0);
    EXPECT_EQ(gedi_query("pref grid on").size(), 4999u);   // what the query's buffer holds
    ASSERT_EQ(gedi_line("pref grid off 0"), 0);
    // With an entry name only that entry goes and "off" survives; without one, as below, the rest
    // of the group goes too.
    ASSERT_EQ(gedi_line("prefclear grid on"), 0);
    EXPECT_EQ(gedi_query("pref grid on"), "");
    EXPECT_EQ(gedi_query("pref grid off"), "0");
    ASSERT_EQ(gedi_line("prefclear grid"), 0);
    EXPECT_EQ(gedi_query("pref grid off"), "");
    if (had) setenv("KORVA_PREFS", old.c_str(), 1);
    else unsetenv("KORVA_PREFS");
    (void)std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(Gedi, BusyCursorKeepsOneTimerAndRestoresTheFrame)
{
    // The second busy starts timer 2 and stops the earlier one, so two starts leave one running.
    // Each busy line also ticks once at once, without waiting for the timer.
    ASSERT_EQ(gedi_line("cursor busy"), 0);
    ASSERT_EQ(gedi_line("cursor busy"), 0);
    EXPECT_EQ(r.running_timers, 1);
    EXPECT_EQ(r.timers_started, 2);
    EXPECT_EQ(dev->ged_cursor_timer, 2);
    EXPECT_EQ(r.ticks, 2);
    EXPECT_EQ(dev->ged_busy, 1);
    EXPECT_EQ(r.frame_enabled, 0);
    // The frame was enabled before the first busy: standard enables it,
    // however many busy lines came between.
    ASSERT_EQ(gedi_line("cursor standard"), 0);
    EXPECT_EQ(r.running_timers, 0);
    EXPECT_EQ(dev->ged_cursor_timer, 0);
    EXPECT_EQ(dev->ged_busy, 0);
    EXPECT_EQ(r.frame_enabled, 1);
    // A frame disabled before stays disabled.
    r.frame_enabled = 0;
    gedi_set_busy(dev, 1);
    gedi_set_busy(dev, 0);
    EXPECT_EQ(r.frame_enabled, 0);
    EXPECT_EQ(gedi_line("cursor wait"), 199);
}

TEST_F(Gedi, QueueRoutines)
{
    // An object of "." is sent as an empty argument, which leaves the space before the return. The
    // last parameter decides the prefix: 0 adds the \xFF byte and 1 leaves it out.
    gedi_browser_select(dev, ".", 0);
    gedi_browser_select(dev, ".G.title", 1);
    gedi_mode_change(dev, 0);
    EXPECT_EQ(r.queued, (std::vector<std::string>{"\xFF.G.BrowserSelect \r", ".G.BrowserSelect .G.title\r",
                                                  "\xFF.G.ModeChange\r"}));
    // Queued while a window edits or the debug level is set.
    r.queued.clear();
    r.editing = 1;
    EXPECT_TRUE(gedi_open_editor(dev, 0));
    r.editing = 0;
    gedi_debug_level = 4;
    EXPECT_TRUE(gedi_open_editor(dev, 1));
    EXPECT_EQ(r.queued, (std::vector<std::string>{"\xFF.G.OpenEditor\r", ".G.OpenEditor\r"}));
    EXPECT_TRUE(r.cursors.empty());
    // Else run at once; a busy interpreter refuses it and the user is told.
    gedi_debug_level = 0;
    EXPECT_TRUE(gedi_open_editor(dev, 0));
    EXPECT_EQ(r.cursors, (std::vector<int>{1, 0}));
    EXPECT_TRUE(r.box_main.empty());
    // Stands for an interpreter that is already running a command. It is set back straight after
    // the call, and the cursor list shows that the wait cursor is taken off even when the run is
    // refused.
    interp.gui_command = 1;
    EXPECT_FALSE(gedi_open_editor(dev, 0));
    interp.gui_command = 0;
    EXPECT_FALSE(r.box_main.empty());
    EXPECT_FALSE(r.box_detail.empty());
    EXPECT_EQ(r.cursors, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(r.queued.size(), 2u);
    // An object text that would end the line and start another is not sent.
    gedi_browser_select(dev, ".G\r_gedi stopeditor", 1);
    gedi_browser_select(dev, "x\ny", 1);
    EXPECT_EQ(r.queued.size(), 2u);
    // gedi_queue returns 1 when it refuses a text and 0 when it queues it. It adds the carriage
    // return itself, so a text that already holds a line break is refused.
    EXPECT_EQ(gedi_queue(".G.ModeChange\n", 0), 1);
    EXPECT_EQ(gedi_queue(".G.ModeChange", 0), 0);
    EXPECT_EQ(r.queued.size(), 3u);
    // Takes off the line just queued, so the last check can expect a count of 2 again.
    r.queued.pop_back();
    // A device without a name queues nothing.
    dev->name[0] = '\0';
    gedi_mode_change(dev, 1);
    gedi_browser_select(dev, "x", 1);
    // Returns true although nothing was queued, so true does not mean that an editor was opened.
    EXPECT_TRUE(gedi_open_editor(dev, 1));
    EXPECT_EQ(r.queued.size(), 2u);
}

// The two tables number their words separately: "dot" is 27 as an object and 28 as a toolbar tool,
// so a kind from one must not be compared with a kind from the other. A word outside a table gives
// -1, while "none" and the empty text give 0. "rcap" is -1 as an object, which is the case
// plotextent turns into a scatter.
TEST_F(Gedi, KindTables)
{
    struct row {
        const char *word;
        int object, toolbar;
    };
    const row rows[] = {{"line", 1, 1},     {"dot", 27, 28},       {"rcap", -1, 4},      {"grid", -1, 15},
                        {"legend", 14, 14}, {"grideditor", -1, 27}, {"contourline", -1, 30},
                        {"none", 0, 0},     {"", 0, 0},            {"Line", -1, -1}};
    for (const row &c : rows) {
        EXPECT_EQ(gedi_object_kind(c.word), c.object) << c.word;
        EXPECT_EQ(gedi_toolbar_kind(c.word), c.toolbar) << c.word;
    }
}

}  // namespace

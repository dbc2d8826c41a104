// The edit field with its button (BROWSE, FILE) without a desktop: the
// layout of both windows, moving them, the keys between them, the change
// report, the selection kept at focus loss, the text operations with
// their limit; and the BROWSE control's choosers: the filter, the stored
// path or paths, the remembered folder and the kernel's working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/dialogs/controls/dlg_browse.h"
#include "kernel/dialogs/controls/dlg_editbutton.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "platform/paths.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A host whose windows are numbers: what each was made of, its text, its
// selection, enabled and shown states, moves, the focus given and what
// the choosers answer.
struct eb_host {
    // One fake window: the request it was made from, which later moves update, and the state that
    // the hooks change.
    struct win {
        dlg_child_request req;
        std::string text;
        int sel_start = 0, sel_end = 0;
        int enabled = 1, shown = 1;
    };
    // The three maps are keyed by handle. A dialog window has no entry in parents, so asking for
    // its parent gives null.
    static inline std::map<dlg_window, win> windows;
    static inline std::map<dlg_window, cls_item *> objects;
    static inline std::map<dlg_window, dlg_window> parents;
    static inline std::vector<dlg_window> focus;
    static inline std::vector<std::string> moves;
    // Runs on from test to test and is not reset by install(), so handles stay unique within one
    // run.
    static inline uintptr_t next = 0xA000;
    // The choosers: what they were asked and what they answer.
    struct asked_for {
        // Copies of the request's texts, because the request belongs to the kernel and need not
        // outlive the call.
        std::string title, defext, name;
        bool save = false, multiselect = false;
    };
    // The file chooser adds one entry each to asked, filters and starts, so the entries of one
    // call share an index. The folder chooser adds to starts alone.
    static inline std::vector<asked_for> asked;
    static inline std::vector<std::string> filters, starts;
    static inline std::vector<std::string> answer;
    // With false, the default after install(), the file chooser acts as if the user had cancelled.
    static inline bool chosen = false;
    static inline std::string wander;   // a directory the chooser moves the process to
    static inline int folder_answer = DLG_FOLDER_CANCELLED;
    static inline std::string folder_path;

    static void install()
    {
        windows.clear();
        objects.clear();
        parents.clear();
        focus.clear();
        moves.clear();
        asked.clear();
        filters.clear();
        starts.clear();
        answer.clear();
        chosen = false;
        wander.clear();
        folder_answer = DLG_FOLDER_CANCELLED;
        folder_path.clear();
        // At scale 1 the layout numbers of a statement appear unscaled in the windows.
        dlg_host.screen_scale = [](int) { return 1.0; };
        dlg_host.create_dialog_window = [](const dlg_window_request *r) -> dlg_window {
            dlg_window w = (dlg_window)(next += 0x10);
            // The window is recorded before its contents are created, since that step comes back
            // to this host with the same handle.
            windows[w].req.width = r->width;
            windows[w].req.height = r->height;
            objects[w] = r->object;
            fake_host::alive.insert(w);
            return dlg_create_contents(w, r->object) == 0 ? w : nullptr;
        };
        dlg_host.create_child = [](const dlg_child_request *r) -> dlg_window {
            dlg_window w = (dlg_window)(next += 0x10);
            windows[w].req = *r;
            // Kept as a string of its own, apart from the request, because later text changes go
            // here.
            windows[w].text = r->text;
            objects[w] = r->object;
            parents[w] = r->parent;
            fake_host::alive.insert(w);
            return w;
        };
        dlg_host.client_size = [](dlg_window w, int32_t *cx, int32_t *cy) {
            *cx = windows[w].req.width;
            *cy = windows[w].req.height;
            return true;
        };
        dlg_host.window_object = [](dlg_window w) -> cls_item * { return objects.count(w) ? objects[w] : nullptr; };
        dlg_host.window_parent = [](dlg_window w) -> dlg_window { return parents.count(w) ? parents[w] : nullptr; };
        dlg_host.window_id = [](dlg_window w) -> int32_t { return windows.count(w) ? windows[w].req.id : 0; };
        dlg_host.set_focus = [](dlg_window w) { focus.push_back(w); };
        // A one-line field reports a new text as a change, as the desktop's
        // does.
        dlg_host.set_window_text = [](dlg_window w, const char *t) {
            // The text is stored before the change is reported, so a kernel that reads the field
            // back while handling the report finds the new text.
            windows[w].text = t;
            // The report comes back into the kernel in the middle of its own write. That makes it
            // possible to test that setvalue and its kin don't run onchange, as typing does. A
            // button's caption causes no report.
            if (windows[w].req.kind == DLG_CHILD_EDIT)
                dlg_on_command(parents[w], windows[w].req.id, DLG_NOTIFY_CHANGE, w);
        };
        dlg_host.get_window_text = [](dlg_window w, std::string *out) {
            // An unknown handle is refused here rather than added to the map as an empty window.
            if (!windows.count(w))
                return false;
            *out = windows[w].text;
            return true;
        };
        dlg_host.get_selection = [](dlg_window w, int *s, int *e) {
            *s = windows[w].sel_start;
            *e = windows[w].sel_end;
            return true;
        };
        dlg_host.enable_window = [](dlg_window w, int on) { windows[w].enabled = on; };
        dlg_host.show_window = [](dlg_window w, int on) { windows[w].shown = on; };
        dlg_host.move_control = [](dlg_window w, int x, int y, int cx, int cy) {
            windows[w].req.x = x;
            windows[w].req.y = y;
            windows[w].req.width = cx;
            windows[w].req.height = cy;
            // One text for each move, as "x y width height", in the order the kernel moved the
            // windows.
            moves.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
                            std::to_string(cy));
        };
        dlg_host.file_dialog = [](const dlg_file_request *r, std::vector<std::string> *paths) {
            asked.push_back({r->title ? r->title : "<none>", r->defext, r->initial_name, r->save, r->multiselect});
            filters.push_back(r->filter);
            starts.push_back(r->initial_dir);
            // Moves the whole test process, as a real chooser may do. If that fails, the call ends
            // like a cancelled one.
            if (!wander.empty() && ::chdir(wander.c_str()) != 0)
                return false;
            *paths = answer;
            return chosen;
        };
        dlg_host.folder_dialog = [](dlg_window, const char *start, std::string *path) {
            starts.push_back(start);
            *path = folder_path;
            // The answer has several outcomes, not only yes or no; the path is filled in for all
            // of them, because the message for a folder that isn't local quotes it.
            return folder_answer;
        };
    }
    // The window an object's member holds, and its record.
    static win &of(cls_item *object, const char *member = "cwnd")
    {
        // For these controls cwnd is the button and cwnd2 the field, so without a second argument
        // the button's record comes back.
        return windows[dlg_member_window(object, member)];
    }
};

class EditButton : public dlg_life_test {
protected:
    void SetUp() override
    {
        dlg_life_test::SetUp();
        eb_host::install();
        // The remembered folders are kernel-wide state. Each test starts from an empty state, and
        // TearDown puts the saved one back.
        saved_browse = dlg_browse;
        dlg_browse = dlg_browse_state{};
        // Taken before a chooser can move the process; the tests compare with it and TearDown
        // returns to it.
        ASSERT_EQ(plat_getcwd(cwd), 0);
        // Fixes the texts from which the filters and chooser titles are built, so the tests can
        // compare them literally. The cache is emptied afterwards, or texts read earlier would
        // still be used.
        write("ui_ex.resource", "FILE_TYPE_ALL_FILES = All Files\nFILE_TYPE_DTA = Korva Dataset\n"
                                "FILE_TYPE_DO = Do-files\nFILE_TYPE_ADO = Ado-files\n"
                                "FILE_TYPE_TXT_FILES = Text Files\nFILE_TYPE_GPH = Korva Graph\n"
                                "DLG_TITLE_OPEN = Open\nDLG_TITLE_SAVE = Save As\n");
        l10n_cache_clear();
    }
    void TearDown() override
    {
        // Goes back even if a test stopped halfway with the process in another directory.
        EXPECT_EQ(::chdir(cwd.c_str()), 0);
        dlg_browse = saved_browse;
        l10n_cache_clear();
        dlg_life_test::TearDown();
    }
    // Shows a dialog with one control line on its page.
    void show(const std::string &name, const std::string &control)
    {
        // The program "changed" is part of each dialog, but it runs only where the control line
        // has an onchange that names it. The event it leaves in life_host tells that it ran.
        write(name + ".dlg", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\n  " +
                                 control + "\nEND\nPROGRAM changed\nBEGIN\n  put \"x\"\nEND\n");
        ASSERT_EQ(run("_dialog show " + name), 0) << control;
        ASSERT_NE(window(name + "_dlg"), nullptr) << control;
    }
    static std::vector<int32_t> pos_of(cls_item *c)
    {
        int32_t p[4] = {};
        // Reads the stored position member, which is not the same as the rectangles of the two
        // windows: it covers both together.
        dlg_read_pos(dlg_member_of(c, "pos"), p);
        return {p[0], p[1], p[2], p[3]};
    }
    // The field types text: the host's change report.
    static void type(cls_item *c, const std::string &text)
    {
        dlg_window f = dlg_member_window(c, "cwnd2");
        // Writes the record directly instead of through set_window_text, so the kernel sees
        // exactly one change report and takes it as the user's typing.
        eb_host::windows[f].text = text;
        dlg_on_command(eb_host::parents[f], eb_host::windows[f].req.id, DLG_NOTIFY_CHANGE, f);
    }
    static void click(cls_item *c)
    {
        dlg_window b = dlg_member_window(c, "cwnd");
        // Field and button share one identifier, so the window passed last is what tells a click
        // on the button from an event of the field.
        dlg_on_command(eb_host::parents[b], eb_host::windows[b].req.id, DLG_NOTIFY_CLICKED, b);
    }
    dlg_browse_state saved_browse;
    std::string cwd;
};

TEST_F(EditButton, LayoutOfTheFieldAndTheButton)
{
    // The button sits at the right end and one unit stays free before it. For "10 10 200" with an
    // 80 button: the field is 200 - 80 - 1 = 119 wide and the button starts at 10 + 200 - 80 =
    // 130. It begins one unit higher and is two taller than the field, 9 and 22, and the stored
    // position takes these two numbers over.
    const struct {
        const char *line;
        int32_t fx, fy, fw, fh, bx, by, bw, bh;
        std::vector<int32_t> pos;
    } rows[] = {
        // No height, no buttonwidth: 20 units high, an 80-unit button.
        {"BROWSE f 10 10 200 ., label(Browse...)", 10, 10, 119, 20, 130, 9, 80, 22, {10, 9, 200, 22}},
        {"FILE f 5 30 300 25, label(Go) buttonwidth(50)", 5, 30, 249, 25, 255, 29, 50, 27, {5, 29, 300, 27}},
    };
    int k = 0;
    for (const auto &r : rows) {
        // Each row gets a dialog name of its own, lay0 and lay1, so the second isn't answered from
        // the first one's definition.
        const std::string name = "lay" + std::to_string(k++);
        show(name, r.line);
        cls_item *c = obj(name + "_dlg.main.f");
        const auto &field = eb_host::of(c, "cwnd2").req;
        const auto &button = eb_host::of(c, "cwnd").req;
        EXPECT_EQ(field.kind, DLG_CHILD_EDIT);
        EXPECT_EQ(button.kind, DLG_CHILD_PUSHBUTTON);
        // With the same identifier on both, events have to be told apart by window or
        // notification.
        EXPECT_EQ(field.id, button.id) << "one identifier for both";
        EXPECT_EQ(std::vector<int32_t>({field.x, field.y, field.width, field.height}),
                  std::vector<int32_t>({r.fx, r.fy, r.fw, r.fh}))
            << r.line;
        EXPECT_EQ(std::vector<int32_t>({button.x, button.y, button.width, button.height}),
                  std::vector<int32_t>({r.bx, r.by, r.bw, r.bh}))
            << r.line;
        EXPECT_EQ(pos_of(c), r.pos) << r.line;
        EXPECT_EQ(num(name + "_dlg.main.f.disabled"), 0);
        EXPECT_EQ(num(name + "_dlg.main.f.hidden"), 0);
        run("_dialog discard");
    }
}

TEST_F(EditButton, SetpositionKeepsTheStoredExtent)
{
    show("sp", "BROWSE f 10 10 200 ., label(Browse)");
    cls_item *c = obj("sp_dlg.main.f");
    // Drops any moves made while the dialog was being shown, so that indexes 0 and 1 are those of
    // this command.
    eb_host::moves.clear();
    ASSERT_EQ(run(".sp_dlg.main.f.setposition . . 300 ."), 0);
    // The field at the stored y (one unit above the statement's) with the
    // stored height; the button a factor's unit higher, two units taller.
    ASSERT_EQ(eb_host::moves.size(), 2u);
    // The dots keep 10, 9 and 22 from the stored position. The new width 300 gives a field of 300
    // - 80 - 1 = 219 and a button at 10 + 300 - 80 = 230.
    EXPECT_EQ(eb_host::moves[0], "10 9 219 22");
    EXPECT_EQ(eb_host::moves[1], "230 8 80 24");
    // The stored numbers are those of the command with its dots filled in, not the button's 8 and
    // 24, so a repeated setposition doesn't creep upwards.
    EXPECT_EQ(pos_of(c), std::vector<int32_t>({10, 9, 300, 22}));
    // Three numbers aren't a full position; the list is refused with 198 before anything is
    // stored.
    EXPECT_EQ(run(".sp_dlg.main.f.setposition 1 2 3"), 198);
    EXPECT_EQ(pos_of(c), std::vector<int32_t>({10, 9, 300, 22})) << "a bad list changes nothing";
}

TEST_F(EditButton, TypingStoresTheValueAndRunsOnchange)
{
    show("ty", "BROWSE f 10 10 200 ., label(Browse) onchange(program changed)");
    cls_item *c = obj("ty_dlg.main.f");
    // Clears what showing the dialog may have run, so one event below means one run of onchange.
    life_host::events.clear();
    type(c, "/data/a.dta");
    EXPECT_EQ(str("ty_dlg.main.f.value"), "/data/a.dta");
    EXPECT_EQ(life_host::events, std::vector<std::string>{"changed"});
    // The change keeps the whole text, longer than a text operation's
    // limit too, its last character whole.
    type(c, std::string(5285, 'x') + "\xC3\xA9");
    EXPECT_EQ(str("ty_dlg.main.f.value"), std::string(5285, 'x') + "\xC3\xA9");
}

TEST_F(EditButton, TextOperationsKeepTheLimitAndRunNoOnchange)
{
    show("tx", "BROWSE f 10 10 200 ., label(Browse) onchange(program changed)");
    cls_item *c = obj("tx_dlg.main.f");
    life_host::events.clear();
    // The rows build on each other: append and prepend work on the value left by the row before.
    const struct {
        const char *line;
        std::string value;
    } rows[] = {
        {".tx_dlg.main.f.setvalue abc def", "abc def"},
        {".tx_dlg.main.f.append .dta", "abc def.dta"},
        {".tx_dlg.main.f.prepend \"/x/\"", "/x/abc def.dta"},
    };
    for (const auto &r : rows) {
        ASSERT_EQ(run(r.line), 0) << r.line;
        EXPECT_EQ(str("tx_dlg.main.f.value"), r.value) << r.line;
        // Setting the field's text makes the fake host report a change, so a correct value here
        // doesn't by itself show that onchange stayed quiet; that is checked after the loop.
        EXPECT_EQ(eb_host::of(c, "cwnd2").text, r.value) << "the field shows it";
        EXPECT_EQ(eb_host::of(c, "cwnd").text, "Browse") << "the button keeps its caption";
    }
    EXPECT_TRUE(life_host::events.empty()) << "no onchange from the text operations";
    // The caret the user left in the middle, recorded when the field lost
    // the focus, is where insert puts its text.
    dlg_window field = dlg_member_window(c, "cwnd2");
    // Equal start and end mean a caret without a selection. Position 3 lies just behind "/x/" in
    // "/x/abc def.dta".
    eb_host::windows[field].sel_start = eb_host::windows[field].sel_end = 3;
    // The caret is read from the window at this moment and kept in iStart and iEnd. insert works
    // from these members, so without this event it would not know the new position.
    dlg_control_event(field, DLG_EVENT_FOCUS_OUT, 0, 0);
    EXPECT_EQ(num("tx_dlg.main.f.iStart"), 3);
    EXPECT_EQ(num("tx_dlg.main.f.iEnd"), 3);
    ASSERT_EQ(run(".tx_dlg.main.f.insert INS"), 0);
    EXPECT_EQ(str("tx_dlg.main.f.value"), "/x/INSabc def.dta");
    // setvalue stores at most 5,287 characters.
    ASSERT_EQ(run(".tx_dlg.main.f.setvalue " + std::string(6000, 'y')), 0);
    // The surplus is cut off at the end without an error: 6000 characters go in and 5,287 remain.
    EXPECT_EQ(str("tx_dlg.main.f.value"), std::string(5287, 'y'));
    ASSERT_EQ(run(".tx_dlg.main.f.append zz"), 0);
    EXPECT_EQ(str("tx_dlg.main.f.value"), std::string(5287, 'y')) << "append stops at the limit";
    EXPECT_TRUE(life_host::events.empty());
}

TEST_F(EditButton, TextOperationsWithoutWindowsKeepTheValue)
{
    write("nw.dlg", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nDIALOG main\nBEGIN\n"
                    "  BROWSE f 10 10 200 ., label(Browse)\nEND\n");
    ASSERT_EQ(run("_dialog create nw"), 0);
    EXPECT_EQ(run(".nw_dlg.main.f.setvalue /tmp/x.do"), 0);
    // smartinsert puts a blank between the existing text and the new one, which gives "/tmp/x.do
    // more".
    EXPECT_EQ(run(".nw_dlg.main.f.smartinsert more"), 0);
    EXPECT_EQ(str("nw_dlg.main.f.value"), "/tmp/x.do more");
    EXPECT_EQ(run(".nw_dlg.main.f.setlabel Pick..."), 0);
    EXPECT_EQ(str("nw_dlg.main.f.label"), "Pick...");
    // The second definition uses the same name, so the first dialog has to be gone before it is
    // shown.
    run("_dialog discard");
    // PREINIT runs before the windows exist: the caption and the value it
    // sets are the ones the windows show.
    write("nw.dlg", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nDIALOG main\nBEGIN\n"
                    "  BROWSE f 10 10 200 ., label(Browse)\nEND\n"
                    "SCRIPT PREINIT\nBEGIN\n  main.f.setlabel \"Pick...\"\n  main.f.setvalue /tmp/x.do more\nEND\n");
    ASSERT_EQ(run("_dialog show nw"), 0);
    cls_item *c = obj("nw_dlg.main.f");
    // The two texts were set when only the members existed, so window creation has to take them
    // from the members and not from the control's statement.
    EXPECT_EQ(eb_host::of(c, "cwnd").text, "Pick...");
    EXPECT_EQ(eb_host::of(c, "cwnd2").text, "/tmp/x.do more");
}

TEST_F(EditButton, KeysMoveBetweenTheFieldAndTheButton)
{
    show("ky", "BROWSE f 10 10 200 ., label(Browse)");
    cls_item *c = obj("ky_dlg.main.f");
    dlg_window field = dlg_member_window(c, "cwnd2"), button = dlg_member_window(c, "cwnd");
    // Showing the dialog may have set the focus already; only the moves caused by keys are wanted.
    eb_host::focus.clear();
    // A true result means that the event is used up and the field itself must not see it. Tab goes
    // forward from field to button, and Shift+Tab on the button goes back.
    EXPECT_TRUE(dlg_control_event(field, DLG_EVENT_KEY_DOWN, DLG_KEY_TAB, 0));
    EXPECT_TRUE(dlg_control_event(button, DLG_EVENT_KEY_DOWN, DLG_KEY_TAB, DLG_MOD_SHIFT));
    EXPECT_EQ(eb_host::focus, std::vector<dlg_window>({button, field}));
    // Tab typed into the field is swallowed; Ctrl+Tab goes to the tab
    // handling (one page: it stays handled).
    EXPECT_TRUE(dlg_control_event(field, DLG_EVENT_CHAR, DLG_KEY_TAB, 0));
    EXPECT_TRUE(dlg_control_event(field, DLG_EVENT_KEY_DOWN, DLG_KEY_TAB, DLG_MOD_CTRL));
    // Other characters go on to the field.
    EXPECT_FALSE(dlg_control_event(field, DLG_EVENT_CHAR, 'a', 0));
}

TEST_F(EditButton, EnableDisableShowHideBothWindows)
{
    show("en", "BROWSE f 10 10 200 ., label(Browse)");
    cls_item *c = obj("en_dlg.main.f");
    // One command has to reach both windows as well as the member; a button left enabled beside a
    // disabled field could still change the value.
    ASSERT_EQ(run(".en_dlg.main.f.disable"), 0);
    EXPECT_EQ(eb_host::of(c, "cwnd").enabled, 0);
    EXPECT_EQ(eb_host::of(c, "cwnd2").enabled, 0);
    EXPECT_EQ(num("en_dlg.main.f.disabled"), 1);
    ASSERT_EQ(run(".en_dlg.main.f.hide"), 0);
    EXPECT_EQ(eb_host::of(c, "cwnd").shown, 0);
    EXPECT_EQ(eb_host::of(c, "cwnd2").shown, 0);
    ASSERT_EQ(run(".en_dlg.main.f.enable"), 0);
    ASSERT_EQ(run(".en_dlg.main.f.show"), 0);
    // Each state is 0 or 1, so a sum of 2 means both windows.
    EXPECT_EQ(eb_host::of(c, "cwnd").enabled + eb_host::of(c, "cwnd2").enabled, 2);
    EXPECT_EQ(eb_host::of(c, "cwnd").shown + eb_host::of(c, "cwnd2").shown, 2);
    ASSERT_EQ(run(".en_dlg.main.f.setlabel \"Find it\""), 0);
    EXPECT_EQ(eb_host::of(c, "cwnd").text, "Find it") << "the caption changes at once";
}

TEST_F(EditButton, DefaultFilterHasFiveTypesAllFilesFirst)
{
    // The argument decides the ending only: two bars with true, one with false. The five pairs of
    // label and pattern are the same.
    EXPECT_EQ(browse_default_filter(true), "All Files (*.*)|*.*|Korva Dataset (*.dta)|*.dta|Do-files (*.do)|*.do|"
                                           "Ado-files (*.ado)|*.ado|Text Files (*.txt)|*.txt||");
    EXPECT_EQ(browse_default_filter(false), "All Files (*.*)|*.*|Korva Dataset (*.dta)|*.dta|Do-files (*.do)|*.do|"
                                            "Ado-files (*.ado)|*.ado|Text Files (*.txt)|*.txt|");
    // A filter is a row of label and pattern pairs. The pattern is added to the label in
    // parentheses with blanks for semicolons, so "*.dta;*.csv" shows as "(*.dta *.csv)"; a label
    // that already ends with it is left alone. A label without a pattern gives no entry.
    const struct {
        std::string filter;
        std::vector<std::string> entries;
    } rows[] = {
        {browse_default_filter(true),
         {"All Files (*.*)", "Korva Dataset (*.dta)", "Do-files (*.do)", "Ado-files (*.ado)", "Text Files (*.txt)"}},
        {"Graphs|*.gph|", {"Graphs (*.gph)"}},
        {"Data|*.dta;*.csv|All|*.*|", {"Data (*.dta *.csv)", "All (*.*)"}},
        {"Odd|", {}},
        {"", {}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(browse_filter_entries(r.filter), r.entries) << r.filter;
}

TEST_F(EditButton, FilterSetByResourceIsEvaluatedWhenSet)
{
    show("fl", "BROWSE f 10 10 200 ., label(Browse)");
    cls_item *c = obj("fl_dlg.main.f");
    // The chooser is set to cancel, but it still records the filter it was offered, which is all
    // this test looks at.
    click(c);
    ASSERT_EQ(eb_host::filters.size(), 1u);
    EXPECT_EQ(eb_host::filters[0], browse_default_filter(true)) << "an empty filter offers the defaults";
    EXPECT_EQ(eb_host::asked[0].defext, ".txt");
    EXPECT_EQ(eb_host::asked[0].title, "<none>") << "the chooser's own title";
    write("dlg.resource", "BROWSE_GRAPHS = Graphs|*.gph|\n");
    // Without this the resource name might be looked up in texts read before the file was written.
    l10n_cache_clear();
    ASSERT_EQ(run(".fl_dlg.main.f.setfilter resource BROWSE_GRAPHS"), 0);
    EXPECT_EQ(str("fl_dlg.main.f.filter"), "Graphs|*.gph|") << "the text, not the reference";
    // The text changing afterwards does not change the filter offered.
    write("dlg.resource", "BROWSE_GRAPHS = Other|*.oth|\n");
    // The cache is emptied so that a second look at the resource would find "Other". The old
    // filter below therefore proves that the text was copied when it was set.
    l10n_cache_clear();
    click(c);
    EXPECT_EQ(eb_host::filters.back(), "Graphs|*.gph|");
    ASSERT_EQ(run(".fl_dlg.main.f.setfilter \"Data|*.dta|\""), 0);
    click(c);
    EXPECT_EQ(eb_host::filters.back(), "Data|*.dta|");
    // {0} is replaced by the first argument after the format, so the stored filter reads
    // "Data|*.dta|".
    ASSERT_EQ(run(".fl_dlg.main.f.formatfilter \"{0}|*.dta|\" Data"), 0);
    EXPECT_EQ(str("fl_dlg.main.f.filter"), "Data|*.dta|");
}

TEST_F(EditButton, ChosenFilesAreStoredAndTheWorkingDirectoryKept)
{
    // mkdtemp writes the final name into this array, so it can't be a string literal.
    char tmpl[] = "/tmp/korva_browseXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string elsewhere = tmpl;
    show("ch", "BROWSE f 10 10 200 ., label(Browse) onchange(program changed)");
    cls_item *c = obj("ch_dlg.main.f");
    // The first chooser starts in the working directory; cancelled, it
    // changes nothing.
    click(c);
    // Nothing has been remembered yet, as SetUp emptied the browse state, so the working directory
    // is the start.
    EXPECT_EQ(eb_host::starts.back(), cwd);
    EXPECT_EQ(str("ch_dlg.main.f.value"), "");
    // One file: the path stored and shown, onchange run, the next chooser
    // starting at that path; the chooser's wandering is undone.
    eb_host::chosen = true;
    eb_host::answer = {"/data/run 1/a.dta"};
    // From here the chooser leaves the process in another directory, and the kernel has to go back
    // once the chooser returns.
    eb_host::wander = elsewhere;
    life_host::events.clear();
    click(c);
    EXPECT_EQ(str("ch_dlg.main.f.value"), "/data/run 1/a.dta");
    EXPECT_EQ(eb_host::of(c, "cwnd2").text, "/data/run 1/a.dta");
    EXPECT_EQ(life_host::events, std::vector<std::string>{"changed"});
    // After a single choice the whole path is remembered, file name included, and the next chooser
    // starts from it.
    EXPECT_EQ(dlg_browse.last_browse_dir, "/data/run 1/a.dta");
    std::string now;
    ASSERT_EQ(plat_getcwd(now), 0);
    EXPECT_EQ(now, cwd) << "the kernel's directory is unchanged";
    // The directory where the chooser ended is kept in the browse state, although the process
    // itself has been moved back.
    EXPECT_EQ(dlg_browse.chooser_work_dir, elsewhere);
    // Stops the wandering, so the click after it tests only the remembered start.
    eb_host::wander.clear();
    click(c);
    EXPECT_EQ(eb_host::starts.back(), "/data/run 1/a.dta");
    EXPECT_EQ(eb_host::asked.back().name, "a.dta");
    ASSERT_EQ(plat_getcwd(now), 0);
    EXPECT_EQ(now, cwd);
    // Several files: each path quoted, separated by one blank; a path
    // holding a quote between compound quotes; the folder remembered.
    ASSERT_EQ(run(".ch_dlg.main.f.setvalue x"), 0);
    // Switches the same control to several files by its member, without a second dialog.
    cls_set_double(dlg_member_of(c, "multiselect"), 1);
    const struct {
        std::vector<std::string> paths;
        std::string value, dir;
    } rows[] = {
        {{"/d/one.do"}, "\"/d/one.do\"", "/d"},
        {{"/d/one.do", "/d/two words.do"}, "\"/d/one.do\" \"/d/two words.do\"", "/d"},
        {{"/e/say \"hi\".txt", "/e/b.txt"}, "`\"/e/say \"hi\".txt\"' \"/e/b.txt\"", "/e"},
    };
    // With multiselect even a single path is quoted, and the folder alone is remembered. For
    // "/d/one.do" the value has quotes around it and the folder is "/d", whereas before it was the
    // bare path for both.
    for (const auto &r : rows) {
        eb_host::answer = r.paths;
        click(c);
        EXPECT_EQ(str("ch_dlg.main.f.value"), r.value);
        EXPECT_EQ(dlg_browse.last_browse_dir, r.dir);
        EXPECT_TRUE(eb_host::asked.back().multiselect);
    }
    // At most 100 files.
    eb_host::answer.clear();
    // Names run from /f/0 to /f/119, so the hundredth and last one kept is /f/99.
    for (int k = 0; k < 120; ++k)
        eb_host::answer.push_back("/f/" + std::to_string(k));
    click(c);
    const std::string v = str("ch_dlg.main.f.value");
    EXPECT_NE(v.find("\"/f/99\""), std::string::npos);
    // The quotes are part of the search, so the whole name has to match and not just the start of
    // a longer one.
    EXPECT_EQ(v.find("\"/f/100\""), std::string::npos);
    // rmdir removes only an empty directory, which this one still is.
    rmdir(elsewhere.c_str());
}

TEST_F(EditButton, DirectoryOneOpensTheFolderChooser)
{
    // The directory option wins over save and multiselect, so the folder chooser opens and the
    // value is one path without quotes.
    show("dr", "BROWSE f 10 10 200 ., label(Folder) directory save multiselect");
    cls_item *c = obj("dr_dlg.main.f");
    eb_host::folder_answer = DLG_FOLDER_CHOSEN;
    eb_host::folder_path = "/srv/data";
    click(c);
    EXPECT_TRUE(eb_host::asked.empty()) << "no file chooser";
    EXPECT_EQ(str("dr_dlg.main.f.value"), "/srv/data");
    // A folder with no file-system path: the message, the value kept.
    eb_host::folder_answer = DLG_FOLDER_NOT_LOCAL;
    eb_host::folder_path = "Network";
    // Each message is counted from an empty list; the same is done again before the next case.
    fake_host::boxes.clear();
    click(c);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].text,
              "The folder you selected, \"Network\", cannot be mapped to a local or network directory.");
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(str("dr_dlg.main.f.value"), "/srv/data");
    eb_host::folder_answer = DLG_FOLDER_UNAVAILABLE;
    fake_host::boxes.clear();
    // When the folder chooser can't be opened at all, the message is a different one and there is
    // no folder name to quote.
    click(c);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].text, "Unable to initialize pointer for directory browser.");
    std::string now;
    ASSERT_EQ(plat_getcwd(now), 0);
    // The folder chooser too must leave the process where it was.
    EXPECT_EQ(now, cwd);
}

TEST_F(EditButton, ExpFieldsTakeTheirTextInTheField)
{
    show("ex", "EXP e 10 10 300 ., label(Create...)");
    cls_item *c = obj("ex_dlg.main.e");
    EXPECT_EQ(eb_host::of(c, "cwnd").req.kind, DLG_CHILD_PUSHBUTTON);
    // The field gets what the default 80-unit button and the one free unit leave over, as with
    // BROWSE.
    EXPECT_EQ(eb_host::of(c, "cwnd2").req.width, 300 - 80 - 1);
    ASSERT_EQ(run(".ex_dlg.main.e.setvalue price > 100"), 0);
    // The text goes to the field and the button keeps its caption. Both windows hang on one
    // object, so a mix-up of cwnd and cwnd2 would show here.
    EXPECT_EQ(eb_host::of(c, "cwnd2").text, "price > 100");
    EXPECT_EQ(eb_host::of(c, "cwnd").text, "Create...");
    type(c, "mpg < 20");
    EXPECT_EQ(str("ex_dlg.main.e.value"), "mpg < 20");
}

TEST_F(EditButton, SetpathNeedsAPathAFieldAndAValue)
{
    write("np.dlg", "VERSION 14.0\nPOSITION . . 400 200\nOK ok1\nDIALOG main\nBEGIN\n"
                    "  BROWSE f 10 10 200 ., label(Browse)\nEND\n");
    ASSERT_EQ(run("_dialog create np"), 0);
    ctrlinfo ci;
    // Only the control object is given. The dialog was created without windows, so the field's
    // window can't be found from it.
    ci.cck = obj("np_dlg.main.f");
    // The return code is 111 in both cases; only the debug note tells which check stopped the
    // call.
    interp.debug = 1;
    const struct {
        const char *path;
        const char *note;
    } rows[] = {
        {nullptr, "browse_setpath path not found"},
        {"/x", "browse_setpath edit_win not found"},   // the dialog has no windows
    };
    for (const auto &r : rows) {
        err_capture cap;
        EXPECT_EQ(browse_setpath(&ci, r.path), 111);
        EXPECT_NE(cap.text().find(r.note), std::string::npos) << cap.text();
    }
    interp.debug = 0;
    // Both failures come before anything is stored.
    EXPECT_EQ(str("np_dlg.main.f.value"), "");
}

TEST_F(EditButton, StandAloneChooserFillsTheRequest)
{
    // make_unique value-initialises the request, and the test relies on that: save starts at 0,
    // which gives the title "Open", and the starting folder is empty.
    auto req = std::make_unique<file_chooser_request>();
    // Cancelled: nothing.
    EXPECT_FALSE(dlg_file_chooser(req.get()));
    EXPECT_EQ(req->count, 0);
    ASSERT_EQ(eb_host::asked.size(), 1u);
    // This chooser uses the form of the filter with a single closing bar, unlike the BROWSE
    // control.
    EXPECT_EQ(eb_host::filters[0], browse_default_filter(false));
    EXPECT_EQ(eb_host::asked[0].title, "Open");
    EXPECT_EQ(eb_host::starts[0], cwd);
    // One file; then several, a path too long for a slot left out.
    eb_host::chosen = true;
    eb_host::answer = {"/a/b.csv"};
    req->save = 1;
    // A folder given in the request wins over the working directory and over the remembered one.
    std::snprintf(req->initial_dir, sizeof req->initial_dir, "/start");
    EXPECT_TRUE(dlg_file_chooser(req.get()));
    EXPECT_EQ(eb_host::asked.back().title, "Save As");
    EXPECT_EQ(eb_host::starts.back(), "/start");
    ASSERT_EQ(req->count, 1);
    EXPECT_STREQ(req->results[0], "/a/b.csv");
    EXPECT_EQ(dlg_browse.last_browse_dir, "/a/b.csv");
    // A fresh request drops the save flag, the starting folder and the result of the call before.
    req = std::make_unique<file_chooser_request>();
    req->multiselect = 1;
    // The middle path is 3 + FILE_CHOOSER_PATH characters long and can't fit its slot. It is
    // skipped instead of cut, and the third path moves up, so the results have no gap.
    eb_host::answer = {"/m/1.txt", "/m/" + std::string(FILE_CHOOSER_PATH, 'z'), "/m/3.txt"};
    EXPECT_TRUE(dlg_file_chooser(req.get()));
    ASSERT_EQ(req->count, 2);
    EXPECT_STREQ(req->results[0], "/m/1.txt");
    EXPECT_STREQ(req->results[1], "/m/3.txt");
    // With several files the folder is remembered, while the single choice above kept the whole
    // path.
    EXPECT_EQ(dlg_browse.last_browse_dir, "/m");
    EXPECT_EQ(eb_host::starts.back(), "/a/b.csv") << "the last choice is the next start";
    // At most 500 results.
    req = std::make_unique<file_chooser_request>();
    req->multiselect = 1;
    eb_host::answer.clear();
    // 520 paths are more than the request has slots for; the call still succeeds and the surplus
    // is dropped.
    for (int k = 0; k < 520; ++k)
        eb_host::answer.push_back("/n/" + std::to_string(k));
    EXPECT_TRUE(dlg_file_chooser(req.get()));
    EXPECT_EQ(req->count, FILE_CHOOSER_MAX_RESULTS);
}

}  // namespace

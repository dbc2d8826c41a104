// Programmed dialogs: the control list that wdctl builds, the dialog's life
// under a host that stands in for the windows (it acts as a user would
// while the dialog is "on screen"), the rules between controls and their
// macros, and the file boxes of window fopen and fsave.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/window/wdlg_dialog.h"
#include "kernel/winhost/window/win_file_dialog.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Drives the dialog commands through test_run_line and checks the return code, the messages and
// the shared state in wdlg_st. A test that needs a dialog on screen makes a fake_host, lists
// controls with wdctl and puts its checks in fake_host::actions. The show hook runs those actions
// while the wdlg command is still in progress, so they execute before the checks written below
// that command. The control list, macros and hooks are global, so the fixture clears the list
// around each test and fake_host empties its hooks when it goes. Two tests of the text helpers
// work on plain strings and need none of this.
double rscalar(const char *name)
{
    return ret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -999;
}

// An unset macro and an empty one both read as "" here; a check that must tell them apart calls
// mac_value and compares with nullptr.
std::string macro(const char *name)
{
    const char *v = mac_value(name);
    return v ? v : "";
}

// A host whose dialog "runs" the given actions and then closes.
struct fake_host {
    // Static, because the hooks are lambdas without captures and can only reach static data. The
    // values therefore outlive one fake_host.
    static inline std::function<void()> actions;
    static inline int shows = 0, refreshes = 0, closes = 0;
    static inline int x = -1, y = -1, width = -1, height = -1;
    static inline std::string title;
    // A copy of winpoll.window_dialog taken during show; by the time the wdlg command returns, the
    // flag is back at 0.
    static inline int32_t poll_flag = -1;

    // Resets the counters and the actions only. The place, size, title and poll flag keep their
    // old values until the next show writes them.
    fake_host()
    {
        shows = refreshes = closes = 0;
        actions = nullptr;
        // These base units give a factor of 2 in both directions, and the pixel sizes expected in
        // PlaceSizeAndStoredResults depend on them.
        wdlg_host.base_units = [](int *w, int *h) { *w = 10, *h = 16; };
        wdlg_host.parent_size = [](int *w, int *h) { *w = 800, *h = 600; };
        // Returning from this hook is how the dialog ends: once the actions are done the wdlg
        // command goes on to its results. The close counter is not touched here, so it counts only
        // closes that the dialog code asked for.
        wdlg_host.show = [](const char *t, int px, int py, int pw, int ph) {
            ++shows;
            title = t, x = px, y = py, width = pw, height = ph;
            poll_flag = winpoll.window_dialog;
            if (actions)
                actions();
        };
        wdlg_host.refresh = [] { ++refreshes; };
        wdlg_host.close = [] { ++closes; };
    }
    // Runs also when an ASSERT leaves the test early, so that WithoutWindowsTheDialogClosesAtOnce
    // finds empty hooks whatever ran before it.
    ~fake_host() { wdlg_host = wdlg_host_hooks{}; }
};

class WdlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(test_dataset_start(1), nullptr);
        // The tests address controls by their index from 0, so the list has to start empty. A
        // failed ASSERT here keeps the test body from running.
        ASSERT_EQ(test_run_line("wdctl clear"), 0);
    }
    void TearDown() override { test_run_line("wdctl clear"); }
};

TEST_F(WdlgTest, ControlArgumentsAndTheirRefusals)
{
    const struct {
        const char *line;
        int rc;
        const char *messages;
    } cases[] = {
        {"wdctl", 198, "invalid syntax\n"},
        {"wdctl frame x 1 2 3 4", 101, "frame not allowed\n"},
        {"wdctl static txt 1 2 3 4", 0, ""},
        {"wdctl static txt 1 2 3 4 blackframe", 0, ""},
        {"wdctl static txt 1 2 3 4 center more", 101, "more not allowed\n"},
        {"wdctl static txt 1 2 3 4 middle", 101, "middle not allowed\n"},
        {"wdctl static txt 1 2 3", 198, "invalid syntax\n"},
        {"wdctl static txt 1 2.5 3 4", 111, "2.5 not found\n"},
        {"wdctl static 1bad 1 2 3 4", 198, "1bad invalid name\n"},
        {"wdctl button \"OK\" -4 +2 30 12 okcmd", 0, ""},
        {"wdctl check \"Tick\" 1 2 3 4 tick left", 0, ""},
        {"wdctl check \"Tick\" 1 2 3 4 tick up", 101, "up not allowed\n"},
        {"wdctl edit 1 2 3 4 ed maxlen 20 password", 0, ""},
        {"wdctl edit 1 2 3 4 ed maxlen", 198, "invalid syntax\n"},
        {"wdctl edit 1 2 3 4 ed maxlen many", 111, "many not found\n"},
        {"wdctl mcombo lst 1 2 3 4 val parse(,)", 0, ""},
        {"wdctl scombo lst 1 2 3 4 val parse(,", 101, "parse(, not allowed\n"},
        {"wdctl clear now", 101, "now not allowed\n"},
    };
    // The rows share one list and run in order, so each accepted row adds to it and a refused row
    // must leave it as it was. The refused "clear now" comes last: had it cleared the list anyway,
    // the count of 6 below would fail.
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(test_run_line(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(out, c.messages) << c.line;
    }
    // Only the accepted lines were listed, with their types and options.
    ASSERT_EQ(wdlg_st.count, 6);
    // The options field changes its meaning with the control type: a look or alignment for a
    // static, the label side for a check box, the longest text for an edit and the separator
    // character for a combo.
    EXPECT_EQ(wdlg_st.controls[1].options, WDLG_ALIGN_BLACKFRAME);
    EXPECT_EQ(wdlg_st.controls[2].type, WDLG_BUTTON);
    // Coordinates may carry a sign: "-4" is kept negative in the list, and "+2" in the same line
    // is accepted too.
    EXPECT_EQ(wdlg_st.controls[2].x, -4);
    EXPECT_STREQ(wdlg_st.controls[2].text, "OK");
    EXPECT_STREQ(wdlg_st.controls[2].macro, "okcmd");
    EXPECT_EQ(wdlg_st.controls[3].options, WDLG_OPT_LABEL_LEFT);
    // The word password changes the type of the control, so options is free to hold just the 20 of
    // maxlen.
    EXPECT_EQ(wdlg_st.controls[4].type, WDLG_PASSWORD);
    EXPECT_EQ(wdlg_st.controls[4].options, 20);
    EXPECT_EQ(wdlg_st.controls[5].options, ',');
    // For a combo the text is the name of the macro that holds the choices, not the choices
    // themselves; those are looked up when the dialog comes up.
    EXPECT_STREQ(wdlg_st.controls[5].text, "lst");
}

TEST_F(WdlgTest, ButtonRolesOncePerListAndTheLimit)
{
    std::string out;
    // One button may hold several roles, so both default_index and escape_index point to control 0
    // further down.
    EXPECT_EQ(test_run_line("wdctl button \"OK\" 1 2 3 4 c1 default escape", &out), 0);
    // The options are taken from left to right: "help" is recorded before "default" is refused.
    EXPECT_EQ(test_run_line("wdctl button \"Again\" 1 2 3 4 c2 help default", &out), 110);
    EXPECT_EQ(out, "default already defined\n");
    // The failed line added nothing, but its "help" stays recorded.
    EXPECT_EQ(wdlg_st.count, 1);
    EXPECT_EQ(test_run_line("wdctl button \"Help\" 1 2 3 4 c3 help", &out), 110);
    EXPECT_EQ(out, "help already defined\n");
    EXPECT_EQ(wdlg_st.default_index, 0);
    EXPECT_EQ(wdlg_st.escape_index, 0);

    // Clearing has to forget the roles together with the controls, or the next list could not name
    // a default button.
    ASSERT_EQ(test_run_line("wdctl clear"), 0);
    EXPECT_EQ(wdlg_st.count, 0);
    EXPECT_EQ(wdlg_st.default_defined, 0);
    for (int i = 0; i < WDLG_MAX_CONTROLS; ++i)
        ASSERT_EQ(test_run_line("wdctl static s" + std::to_string(i) + " 1 1 10 10"), 0) << i;
    // The list is exactly full here, so this line is the first one over the limit; it must be
    // refused without changing the count.
    EXPECT_EQ(test_run_line("wdctl static one_more 1 1 10 10", &out), 1000);
    EXPECT_EQ(out, "too many dialog controls\n");
    EXPECT_EQ(wdlg_st.count, WDLG_MAX_CONTROLS);
    // A full list is no lasting state: after a clear the next control is the first one again.
    EXPECT_EQ(test_run_line("wdctl clear"), 0);
    EXPECT_EQ(test_run_line("wdctl static again 1 1 10 10"), 0);
    EXPECT_EQ(wdlg_st.count, 1);
}

TEST(WdlgText, LabelsNamesAndTitles)
{
    // Cut at 39 bytes on a character boundary: 19 two-byte letters are 38
    // bytes, the 20th would end at byte 40.
    std::string letters;
    for (int i = 0; i < 20; ++i)
        letters += "\xc3\xa4";
    EXPECT_EQ(wdlg_clean_text(letters.c_str()), letters.substr(0, 38));
    // One-byte letters use the whole limit of 39, which shows that the 38 above comes from the
    // character boundary alone.
    EXPECT_EQ(wdlg_clean_text(std::string(45, 'a').c_str()), std::string(39, 'a'));
    // A doubled ampersand leaves one, a single ampersand disappears and so does the quote: "&&
    // &Quit" becomes "& Quit".
    EXPECT_EQ(wdlg_clean_text("\"Save && &Quit"), "Save & Quit");
    EXPECT_EQ(wdlg_clean_text("a\"b\"c"), "abc");
    // The title loses its first character only when it is a quote.
    EXPECT_EQ(wdlg_title_text("\"My dialog"), "My dialog");
    EXPECT_EQ(wdlg_title_text("Settings"), "Settings");
    std::string long_title(253, 'x');
    // The character would take bytes 254 to 256, so it is dropped whole instead of leaving a
    // broken first byte behind the 253 letters.
    long_title += "\xe2\x82\xac";   // a three-byte character across byte 254
    EXPECT_EQ(wdlg_title_text(long_title.c_str()), std::string(253, 'x'));
}

TEST(WdlgText, ListItems)
{
    using v = std::vector<std::string>;
    EXPECT_EQ(wdlg_split_list("a b c", ' '), (v{"a", "b", "c"}));
    // Two separators in a row make an empty item, but one at the very end does not: "a,,b," gives
    // three items, not four.
    EXPECT_EQ(wdlg_split_list("a,,b,", ','), (v{"a", "", "b"}));
    // An empty text gives no items at all, not one empty item.
    EXPECT_EQ(wdlg_split_list("", ' '), v{});
    EXPECT_EQ(wdlg_split_list("one two", ','), v{"one two"});
}

TEST_F(WdlgTest, ValuesFromMacrosAndUserActions)
{
    fake_host host;
    mac_store("chk_yes", "yes");
    mac_store("chk_zero", "0");
    mac_store("chk_none", "");
    // Deliberately beyond the group of three radio buttons, to see the value brought back into
    // range.
    mac_store("rad", "7");
    mac_store("choices", "alpha beta gamma");
    mac_store("pick", "");
    mac_store("many", "first");
    mac_store("ed", "typed");
    mac_store("label", "Hello");
    mac_store("_loc", "local text");
    // The numbers at the right are the list positions that the views and the wdlg_on_ calls below
    // use; a line put in between shifts all that follow.
    const char *lines[] = {
        "wdctl check \"Yes\" 1 1 50 10 chk_yes",         // 0
        "wdctl check \"Zero\" 1 1 50 10 chk_zero",       // 1
        "wdctl check \"None\" 1 1 50 10 chk_none",       // 2
        "wdctl radbegin \"One\" 1 1 50 10 rad",          // 3
        "wdctl radio \"Two\" 1 1 50 10 rad",             // 4
        "wdctl radend \"Three\" 1 1 50 10 rad",          // 5
        "wdctl scombo choices 1 1 50 40 pick",           // 6
        "wdctl mcombo choices 1 1 50 40 many",           // 7
        "wdctl edit 1 1 50 10 ed",                       // 8
        "wdctl static label 1 1 50 10",                  // 9
        "wdctl static label 1 1 50 10 fill",             // 10
        "wdctl edit 1 1 50 10 _loc",                     // 11
    };
    for (const char *l : lines)
        ASSERT_EQ(test_run_line(l), 0) << l;

    fake_host::actions = [] {
        // What the dialog showed when it came up.
        const auto &v = wdlg_st.views;
        // A check box is ticked for "yes" and clear for "0" and for an empty macro. Coming up also
        // rewrites the macro as "1" or "0", so a program reads the same two values whatever it
        // stored.
        EXPECT_EQ(v[0].checked, 1);
        EXPECT_EQ(v[1].checked, 0);
        EXPECT_EQ(v[2].checked, 0);
        EXPECT_EQ(macro("chk_yes"), "1");
        EXPECT_EQ(macro("chk_zero"), "0");
        EXPECT_EQ(macro("chk_none"), "0");
        // The controls from radbegin to radend form one group over a single macro, so at most one
        // of them is checked.
        EXPECT_EQ(v[3].checked + v[4].checked, 0);
        EXPECT_EQ(v[5].checked, 1) << "7 of three selects the third";
        // The value in range is written back to the macro too, not only shown.
        EXPECT_EQ(macro("rad"), "3");
        EXPECT_EQ(v[6].items, (std::vector<std::string>{"alpha", "beta", "gamma"}));
        EXPECT_EQ(v[8].text, "typed");
        EXPECT_EQ(v[9].text, "Hello");
        EXPECT_EQ(v[10].text, "") << "a fill static keeps its own look";
        EXPECT_EQ(v[11].text, "local text");

        // The user's actions.
        wdlg_on_check(1);
        EXPECT_EQ(macro("chk_zero"), "1");
        wdlg_on_check(0);
        EXPECT_EQ(macro("chk_yes"), "0");
        // The argument is the list position, while the macro gets the position within the group,
        // counted from 1: control 4 in a group that begins at 3 gives 4 - 3 + 1 = 2.
        wdlg_on_radio(4);
        EXPECT_EQ(macro("rad"), "2");
        EXPECT_EQ(wdlg_st.views[4].checked, 1);
        EXPECT_EQ(wdlg_st.views[5].checked, 0);
        EXPECT_EQ(wdlg_on_combo_choice(6, "beta"), "beta");
        EXPECT_EQ(wdlg_on_combo_choice(6, "gamma"), "gamma") << "an s-combo keeps one choice";
        EXPECT_EQ(macro("pick"), "gamma");
        // An m-combo adds each choice to its present text with a space between. The text began as
        // "first", from the macro, so that word stays in front.
        EXPECT_EQ(wdlg_on_combo_choice(7, "beta"), "first beta");
        EXPECT_EQ(wdlg_on_combo_choice(7, "gamma"), "first beta gamma");
        EXPECT_EQ(macro("many"), "first beta gamma");
        wdlg_on_edit(8, "changed");
        EXPECT_EQ(macro("ed"), "changed");
        wdlg_on_edit(8, "");
        EXPECT_EQ(mac_value("ed"), nullptr) << "an empty edit drops its macro";
        wdlg_on_edit(8, std::string(6000, 'z').c_str());
        // The text of 6000 bytes is cut to WDLG_EDIT_MAX before it reaches the macro.
        EXPECT_EQ(macro("ed").size(), WDLG_EDIT_MAX);
        // A refresh puts a program's text back in place of the m-combo's.
        mac_store("many", "reset");
        // The refresh reads the macros into the views again. The next choice is then added to
        // "reset"; without the new view text it would continue "first beta gamma".
        EXPECT_EQ(wdlg_refresh(true), 0);
        EXPECT_EQ(wdlg_st.views[7].text, "reset");
        EXPECT_EQ(wdlg_on_combo_choice(7, "alpha"), "reset alpha");
    };
    EXPECT_EQ(test_run_line("wdlg \"Values\" 10 20 100 80"), 0);
    EXPECT_EQ(fake_host::shows, 1);
    // The one refresh is the explicit call in the actions; ticking, choosing and editing did not
    // ask the host for any.
    EXPECT_EQ(fake_host::refreshes, 1);
    EXPECT_EQ(wdlg_st.count, 0) << "a closed dialog empties the list";
}

TEST_F(WdlgTest, ButtonCommandsAndTheDialogsResult)
{
    fake_host host;
    // The last word of a button line names a macro, and the text of that macro is the command run
    // when the button is pressed.
    mac_store("ok", "global clicked yes");
    mac_store("quit", "error 3050");
    mac_store("bad", "error 198");
    mac_store("status", "before");
    ASSERT_EQ(test_run_line("wdctl button \"OK\" 1 1 30 12 ok default"), 0);
    ASSERT_EQ(test_run_line("wdctl button \"Quit\" 40 1 30 12 quit escape"), 0);
    ASSERT_EQ(test_run_line("wdctl button \"Bad\" 80 1 30 12 bad"), 0);
    ASSERT_EQ(test_run_line("wdctl static status 1 20 60 10"), 0);
    fake_host::actions = [] {
        std::string out;
        // While the dialog is on screen no other can be shown and no
        // control can be listed.
        EXPECT_EQ(test_run_line("wdlg \"Second\" . . 10 10", &out), 198);
        EXPECT_EQ(out, "There is already a dialog on the screen\n");
        EXPECT_EQ(test_run_line("wdctl static x 1 1 1 1", &out), 198);
        EXPECT_EQ(out, "You cannot define dialog controls while a dialog is on the screen\n");

        mac_store("status", "after");
        // The argument is the button's place in the list. The answer is 1 when the press closed
        // the dialog and 0 when it stays open.
        EXPECT_EQ(wdlg_on_button(0), 0) << "code 0 leaves the dialog open";
        EXPECT_EQ(macro("clicked"), "yes");
        EXPECT_EQ(wdlg_st.views[3].text, "after") << "the controls were refreshed";
        EXPECT_EQ(wdlg_on_button(2), 0) << "an error leaves it open";
        // The code is recorded although the dialog stays open, so a later press has to replace it.
        EXPECT_EQ(wdlg_st.result, 198);
        EXPECT_EQ(fake_host::closes, 0);
        EXPECT_EQ(wdlg_on_button(1), 1);
        EXPECT_EQ(fake_host::closes, 1);
    };
    // The command returns the code of the button that closed the dialog, 3050, and not the 198
    // from the earlier press.
    EXPECT_EQ(test_run_line("wdlg \"Buttons\" . . 100 50"), 3050);
    EXPECT_EQ(winpoll.window_dialog, 0) << "polling pumps again";
    EXPECT_EQ(fake_host::poll_flag, 2) << "no pumping while the dialog was up";
    std::string out;
    // The refusal depends on the dialog being gone; the same command is valid only while one is
    // up.
    EXPECT_EQ(test_run_line("wdupdate", &out), 651);
    EXPECT_EQ(out, "There is no dialog to update.\n");
}

TEST_F(WdlgTest, PlaceSizeAndStoredResults)
{
    fake_host host;
    // These values last for the whole process, and an earlier test may have shown a dialog.
    // Without the reset the first "." could mean a last place instead of the centre.
    wdlg_st.first_dialog = 1;
    wdlg_st.last_x = wdlg_st.last_y = 0;
    // Units: x 10/5 = 2 pixels, y 16/8 = 2 pixels.
    ASSERT_EQ(test_run_line("wdctl static s 1 1 1 1"), 0);
    EXPECT_EQ(test_run_line("wdlg \"First\" . . 100 50"), 0);
    EXPECT_EQ(fake_host::width, 200);
    EXPECT_EQ(fake_host::height, 100);
    // The dialog is 200 by 100 pixels, so x is (800 - 200) / 2 = 300 and y is (600 - 100) / 2 =
    // 250.
    EXPECT_EQ(fake_host::x, 300) << "centred over the 800-pixel parent";
    EXPECT_EQ(fake_host::y, 250);
    EXPECT_EQ(fake_host::title, "First");
    EXPECT_EQ(rscalar("x"), 300);
    // The place is stored twice: x is read here by its name, and y as the second of the older
    // numbered results.
    EXPECT_EQ(legacy_result(2), 250);

    // A later "." takes the last place, which a move changed.
    fake_host::actions = [] { wdlg_on_move(40, -12); };
    // The list has been empty since the first dialog closed, so this also shows that a dialog
    // without controls comes up.
    EXPECT_EQ(test_run_line("wdlg Untitled -5 7 20 20"), 0);
    EXPECT_EQ(fake_host::x, 0) << "a negative place becomes 0";
    EXPECT_EQ(fake_host::title, "Untitled");
    // The stored y comes from the move to -12 made while the dialog was up, not from the 7 in the
    // command.
    EXPECT_EQ(rscalar("y"), 0) << "negative results are stored as 0";
    fake_host::actions = nullptr;
    EXPECT_EQ(test_run_line("wdlg \"Again\" . . 20 20"), 0);
    // The remembered place is already in pixels and is not scaled again: 40 stays 40, where 40
    // units would have become 80.
    EXPECT_EQ(fake_host::x, 40);
    EXPECT_EQ(fake_host::y, 0);

    std::string out;
    EXPECT_EQ(test_run_line("wdlg \"T\" 1 2 3", &out), 198);
    EXPECT_EQ(test_run_line("wdlg \"T\" a 2 3 4", &out), 111);
    EXPECT_EQ(out, "a not found\n");
    EXPECT_EQ(test_run_line("wdlg \"T\" 1 2 3 4 5", &out), 101);
    EXPECT_EQ(out, "5 not allowed\n");
    // First, Untitled and Again were shown; the three refused lines never reached the host.
    EXPECT_EQ(fake_host::shows, 3);
}

// No fake_host is made here, so the hooks are empty. The command must still succeed and empty the
// list instead of waiting for a window that cannot come.
TEST_F(WdlgTest, WithoutWindowsTheDialogClosesAtOnce)
{
    ASSERT_EQ(test_run_line("wdctl static s 1 1 1 1"), 0);
    EXPECT_EQ(test_run_line("wdlg \"Nobody\" . . 10 10"), 0);
    EXPECT_EQ(wdlg_st.count, 0);
}

TEST_F(WdlgTest, BatchModeIgnoresEveryRequest)
{
    // Switched on only after SetUp and off again before TearDown, because both run "wdctl clear",
    // which would be ignored in batch mode.
    ksettings.batch_mode = 1;
    mac_store("file", "kept.do");
    const char *lines[] = {"wdctl static s 1 1 1 1", "wdlg \"T\" . . 1 1", "wdupdate", "wdlg update",
                           "window control static s 1 1 1 1", "window fopen file \"Open\" \"All|*.*\""};
    // The loop uses EXPECT and not ASSERT, so that a failing line cannot leave the test with batch
    // mode still on.
    for (const char *l : lines) {
        std::string out;
        EXPECT_EQ(test_run_line(l, &out), 0) << l;
        EXPECT_EQ(out, "request ignored because of batch mode\n") << l;
    }
    ksettings.batch_mode = 0;
    EXPECT_EQ(wdlg_st.count, 0);
    // An ignored request leaves the macro alone, unlike a cancelled file box, which drops it.
    EXPECT_EQ(macro("file"), "kept.do");
}

TEST_F(WdlgTest, FileBoxes)
{
    // Static for the same reason as in fake_host: the hook captures nothing. An empty answer plays
    // the user who cancels.
    static int save_seen;
    static std::string title_seen, ext_seen, initial_seen, answer;
    static std::vector<win_file_filter> filters_seen;
    win_file_box.choose = [](int save, const char *title, const std::vector<win_file_filter> &filters,
                             const char *ext, const char *initial, std::string *path) {
        save_seen = save, title_seen = title, ext_seen = ext, initial_seen = initial;
        filters_seen = filters;
        *path = answer;
        return !answer.empty();
    };
    mac_store("f", "start.do");
    answer = "/data/\xc3\xa4/chosen.do";
    // The filter text is split at the bars into pairs of name and pattern, so four pieces make two
    // filters. The last word is the default extension.
    EXPECT_EQ(test_run_line("window fopen f \"Open a do-file\" \"Do-files (*.do)|*.do|All files|*.*\" do"), 0);
    EXPECT_EQ(save_seen, 0);
    EXPECT_EQ(title_seen, "Open a do-file");
    EXPECT_EQ(ext_seen, "do");
    // The macro is read before it is written: its old value is offered as the initial file, and
    // the chosen path then replaces it.
    EXPECT_EQ(initial_seen, "start.do");
    ASSERT_EQ(filters_seen.size(), 2u);
    EXPECT_EQ(filters_seen[0], (win_file_filter{"Do-files (*.do)", "*.do"}));
    EXPECT_EQ(filters_seen[1], (win_file_filter{"All files", "*.*"}));
    EXPECT_EQ(macro("f"), answer);
    answer = "//server/share/out.dta";
    EXPECT_EQ(test_run_line("window fsave f \"Save\" \"Data|*.dta\""), 0);
    EXPECT_EQ(save_seen, 1);
    EXPECT_EQ(macro("f"), answer) << "a path keeps its two leading slashes";
    answer.clear();
    EXPECT_EQ(test_run_line("window fopen f \"Open\" \"All|*.*\""), 601);
    EXPECT_EQ(mac_value("f"), nullptr) << "a cancelled box drops the macro";
    // Put back before the refusals, which have to be decided from the arguments alone without a
    // box to ask.
    win_file_box = win_file_box_hooks{};

    const struct {
        const char *line;
        int rc;
        const char *messages;
    } refusals[] = {
        {"window fopen", 198, "nothing found where name expected\n"},
        {"window fopen 9f \"T\" \"F\"", 198, "9f invalid name\n"},
        {"window fopen f", 198, "invalid syntax\n"},
        {"window fopen f \"T\"", 198, "invalid syntax\n"},
        {"window fsave f \"T\" \"F\" \"e\" extra", 101, "extra not allowed\n"},
    };
    for (const auto &c : refusals) {
        std::string out;
        EXPECT_EQ(test_run_line(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(out, c.messages) << c.line;
    }
}

}  // namespace

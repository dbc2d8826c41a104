// The dialog and page member programs, and the teardown that settles a
// dialog's snapshot when its windows go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/life/dlg_dialog_members.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

// Drives dialogs through the command line with run and then looks at two things: the members left
// on the dialog object, and the window calls life_host recorded. Values and window handles that a
// user or a real window would supply are written straight onto the objects by the helpers below.
class DialogMembers : public dlg_life_test {
protected:
    void SetUp() override
    {
        dlg_life_test::SetUp();
        // The bar has OK, Cancel and Submit but no Reset, which the button test relies on. PREINIT
        // makes s a STRING and p a PSTRING so that a Cancel can be seen to treat the two
        // differently.
        write("mem.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\nSUBMIT sub1\n"
                         "DIALOG main, title(\"Members\") tabtitle(\"Main\")\nBEGIN\nEND\n"
                         "DIALOG opts, tabtitle(\"Options\")\nBEGIN\nEND\n"
                         "SCRIPT PREINIT\nBEGIN\n  create STRING s\n  create PSTRING p\nEND\n");
        // No bar buttons at all, so a member program that needs one has nothing to find even when
        // this dialog is shown.
        write("bare.dlg", "VERSION 14.0\nPOSITION . . 300 200\nDIALOG main\nBEGIN\nEND\n");
    }
    // Gives a bar button the window the dialog window code would make.
    static void button_window(const std::string &path, uintptr_t w)
    {
        // The member holds the handle value itself, so the address and size of w are passed. The
        // host in life_host makes only dialog windows, so a button has no handle until this adds
        // one. A failing ASSERT here leaves the helper, not the calling test.
        ASSERT_EQ(cls_add_blob_member(obj(path), "cwnd", &w, sizeof w), 0);
    }
    static void set_value(const std::string &path, const char *text)
    {
        ASSERT_EQ(cls_set_string(obj(path + ".value"), text), 0);
    }
};

TEST_F(DialogMembers, CreateTakesItsKeywordsInUpperCase)
{
    // Created, not shown: adding members needs only the dialog object, not a window.
    ASSERT_EQ(run("_dialog create mem"), 0);
    const struct {
        const char *line;
        int rc;
    } cases[] = {
        {".mem_dlg.create string lower", 198}, {".mem_dlg.create STRING word", 0},
        {".mem_dlg.create DOUBLE n", 0},       {".mem_dlg.create PBOOLEAN b", 0},
        {".mem_dlg.create SVECTOR v", 0},      {".mem_dlg.create LIST l", 0},
        {".mem_dlg.create LIST l", 0},         {".mem_dlg.create ARRAY", 198},
        {".mem_dlg.create Double m", 198},     {".mem_dlg.create", 198},
        {".mem_dlg.create CHILD", 198},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that each line's output is judged on its own.
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(out, "") << c.line;   // notes only under set debug
    }
    // A refused line must also leave no member behind; the return code alone would not show that.
    EXPECT_FALSE(has("mem_dlg.lower"));
    EXPECT_STREQ(cls_class_name_of(obj("mem_dlg.word")), "d_string");
    EXPECT_STREQ(cls_class_name_of(obj("mem_dlg.n")), "d_double");
    EXPECT_STREQ(cls_class_name_of(obj("mem_dlg.b")), "d_pboolean");
    EXPECT_EQ(cls_kind_of(obj("mem_dlg.l")), CLS_ARRAY);
    // The LIST was added once.
    int lists = 0;
    // Looking l up by name would find it even if it were there twice, so the member names are
    // counted instead.
    for (const std::string &m : members("mem_dlg"))
        lists += m == "l";
    EXPECT_EQ(lists, 1);
    // The same line gave 198 and no output in the table above; now the note appears too. The
    // fixture's TearDown puts interp.debug back, so the test may end with it on.
    interp.debug = 1;
    std::string out;
    EXPECT_EQ(run(".mem_dlg.create ARRAY", &out), 198);
    EXPECT_EQ(out, "dlg_create missing name for LIST or ARRAY\n");
}

TEST_F(DialogMembers, BarButtonMembersClickTheirButton)
{
    ASSERT_EQ(run("_dialog show mem"), 0);
    // Only ok1 gets a handle at first. can1 exists as a button but has no window, which is a
    // different failure from a button the definition never named.
    button_window("mem_dlg.ok1", 0x9001);
    // A button without its window is reported under set debug.
    interp.debug = 1;
    std::string out;
    EXPECT_EQ(run(".mem_dlg.Cancel", &out), 111);
    EXPECT_EQ(out, "dlg_cancel handle for button not found\n");
    // No Reset button: 111 without a word, even under set debug.
    EXPECT_EQ(run(".mem_dlg.Reset", &out), 111);
    EXPECT_EQ(out, "");
    interp.debug = 0;
    button_window("mem_dlg.can1", 0x9002);
    EXPECT_EQ(run(".mem_dlg.Ok"), 0);
    EXPECT_EQ(run(".mem_dlg.Cancel"), 0);
    // The whole list is compared, so this also shows that the failed Cancel and Reset calls above
    // clicked nothing.
    EXPECT_EQ(life_host::clicked, (std::vector<void *>{(void *)0x9001, (void *)0x9002}));
    // Off the screen: 111.
    ASSERT_EQ(run("_dialog create bare"), 0);
    EXPECT_EQ(run(".bare_dlg.Ok", &out), 111);
    EXPECT_EQ(out, "");
    EXPECT_EQ(life_host::clicked.size(), 2u);
}

TEST_F(DialogMembers, OkWithoutAnOkButtonIs111)
{
    // Unlike the end of the previous test, bare is on the screen here, so the 111 comes from the
    // missing OK button and not from a missing window.
    ASSERT_EQ(run("_dialog show bare"), 0);
    ASSERT_TRUE(dlg_on_screen("bare_dlg"));
    std::string out;
    EXPECT_EQ(run(".bare_dlg.Ok", &out), 111);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(life_host::clicked.empty());
}

TEST_F(DialogMembers, GetSubmitStoresOnlyIntoAProperty)
{
    ASSERT_EQ(run("_dialog show mem"), 0);
    // A non-empty start value is needed: the empty text expected after GetSubmit s then proves
    // that the property was written and not just left alone.
    set_value("mem_dlg.s", "before");
    // A u-action that is no PROGRAM name builds nothing: an empty line.
    ASSERT_EQ(cls_set_string(obj("mem_dlg.sub1.uaction"), "a.b"), 0);
    std::string out;
    // Without an argument the built text is printed with a line end, so empty text shows up as a
    // lone newline.
    EXPECT_EQ(run(".mem_dlg.GetSubmit", &out), 0);
    EXPECT_EQ(out, "\n");
    EXPECT_EQ(run(".mem_dlg.GetSubmit s"), 0);
    EXPECT_EQ(str("mem_dlg.s.value"), "");
    EXPECT_EQ(run(".mem_dlg.GetSubmit nosuch", &out), 111);
    EXPECT_EQ(out, "");
    // Off the screen there is nothing to build from.
    ASSERT_EQ(run("_dialog create bare"), 0);
    EXPECT_EQ(run(".bare_dlg.GetSubmit"), 111);
}

TEST_F(DialogMembers, GetSubmitBuildsWhatSubmitWouldRun)
{
    // The SUBMIT button is given no u-action, so the text expected below comes from PROGRAM
    // command. Its require line makes the build fail when the edit field is empty.
    write("gs.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nSUBMIT sub1\n"
                    "DIALOG main\nBEGIN\n  EDIT ed 10 10 100 ., label(\"Variables\")\nEND\n"
                    "SCRIPT PREINIT\nBEGIN\n  create STRING out\nEND\n"
                    "PROGRAM command\nBEGIN\n  put \"summarize \"\n  require main.ed\n  put main.ed\nEND\n");
    ASSERT_EQ(run("_dialog show gs"), 0);
    ASSERT_EQ(cls_set_string(obj("gs_dlg.main.ed.value"), "price mpg"), 0);
    std::string out;
    EXPECT_EQ(run(".gs_dlg.GetSubmit", &out), 0);
    EXPECT_EQ(out, "summarize price mpg\n");
    EXPECT_EQ(run(".gs_dlg.GetSubmit out"), 0);
    EXPECT_EQ(str("gs_dlg.out.value"), "summarize price mpg");
    // A build that fails stores the empty text; nothing was submitted.
    ASSERT_EQ(cls_set_string(obj("gs_dlg.main.ed.value"), ""), 0);
    // The return code is 0 although the build failed, so a caller can tell only by the text. out
    // still held "summarize price mpg" from the call before, so the empty value shows it was
    // overwritten.
    EXPECT_EQ(run(".gs_dlg.GetSubmit out"), 0);
    EXPECT_EQ(str("gs_dlg.out.value"), "");
    // Covers the GetSubmit calls so far: they build the text but deliver nothing.
    EXPECT_TRUE(fake_host::submitted.empty());
    EXPECT_TRUE(fake_host::kbd.empty());
    // Submit runs the button's u-action and delivers what it built; the
    // dialog stays on the screen.
    ASSERT_EQ(cls_set_string(obj("gs_dlg.main.ed.value"), "weight"), 0);
    EXPECT_EQ(run(".gs_dlg.Submit"), 0);
    EXPECT_EQ(fake_host::submitted, std::vector<std::string>{"summarize weight"});
    EXPECT_TRUE(dlg_on_screen("gs_dlg"));
    // Execute runs an action of the dialog.
    life_host::events.clear();
    // The fixture's run_program hook records the name and returns 0 without running the body, so
    // the check is on which PROGRAM was asked for. The events are cleared first because showing
    // the dialog had already recorded "window".
    EXPECT_EQ(run(".gs_dlg.Execute \"program command\""), 0);
    EXPECT_EQ(life_host::events, std::vector<std::string>{"command"});
}

TEST_F(DialogMembers, UactionsThatNamePrograms)
{
    // The limit is 32 characters: the two long names have 32 and 33. Letters outside ASCII are
    // accepted and so is a blank, while . - ( ' and | are not. In a new row, a hex escape must not
    // be followed directly by a letter from a to f or a digit, which C++ would read as part of the
    // escape.
    const struct {
        const char *uaction;
        bool program;
    } cases[] = {
        {"command", true},       {"_private", true},  {"", false},          {"a.b", false},
        {"put-x", false},        {"x y", true},       {"\xc3\xa9t\xc3\xa9", true},
        {"abcdefghijabcdefghijabcdefghijab", true},   {"abcdefghijabcdefghijabcdefghijabc", false},
        {"run(x)", false},       {"a'b", false},      {"a|b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dlg_uaction_is_program(c.uaction), c.program) << c.uaction;
    // An invalid byte counts as one character: 32 pass, 33 do not.
    const std::string stray(31, '\x80');
    // "a" plus 31 stray bytes makes 32 characters, and the next line adds one more to reach 33.
    EXPECT_TRUE(dlg_uaction_is_program(("a" + stray).c_str()));
    EXPECT_FALSE(dlg_uaction_is_program(("a" + stray + "\x80").c_str()));
}

TEST_F(DialogMembers, SettitleChangesTheLabelAndTheWindow)
{
    ASSERT_EQ(run("_dialog show mem"), 0);
    void *w = window("mem_dlg");
    ASSERT_NE(w, nullptr);
    // The quotes are not part of the stored title. The page's title further down has two words and
    // no quotes, and is taken whole.
    EXPECT_EQ(run(".mem_dlg.settitle \"New title\""), 0);
    // The dialog's title is kept as the label of its first page, main, not on the dialog object.
    EXPECT_EQ(str("mem_dlg.main.label"), "New title");
    EXPECT_EQ(fake_host::texts[w], "New title");
    // On a page: its own label; without a page window nothing more.
    EXPECT_EQ(run(".mem_dlg.opts.settitle Second page"), 0);
    EXPECT_EQ(str("mem_dlg.opts.label"), "Second page");
    EXPECT_EQ(fake_host::texts[w], "New title");
    EXPECT_EQ(run(".mem_dlg.opts.settabtitle Extra"), 0);
    EXPECT_EQ(str("mem_dlg.opts.tabtitle"), "Extra");
}

TEST_F(DialogMembers, CancelRestoresTheSnapshotButKeepsPersistentValues)
{
    ASSERT_EQ(run("_dialog show mem"), 0);
    set_value("mem_dlg.s", "shown");
    set_value("mem_dlg.p", "shown");
    // A Submit's snapshot: the values as they are now.
    ASSERT_EQ(run(".mem_dlg.SaveState"), 0);
    set_value("mem_dlg.s", "changed");
    set_value("mem_dlg.p", "changed");
    // The member holds the name of a global object, the snapshot. The name is copied now because
    // the last check looks for that global after the dialog has been closed.
    const std::string snapshot = str("mem_dlg._dlg_CLSBCK");
    ASSERT_NE(cls_global(snapshot.c_str()), nullptr);
    void *w = window("mem_dlg");
    EXPECT_EQ(dlg_destroy(obj("mem_dlg"), DLG_CLOSE_CANCEL), 0);
    EXPECT_FALSE(dlg_on_screen("mem_dlg"));
    EXPECT_EQ(life_host::destroyed, std::vector<void *>{w});
    // s returns to "shown", its value at SaveState, while the persistent p keeps "changed". The
    // snapshot has then served its purpose and is gone.
    EXPECT_EQ(str("mem_dlg.s.value"), "shown");
    EXPECT_EQ(str("mem_dlg.p.value"), "changed");
    EXPECT_EQ(cls_global(snapshot.c_str()), nullptr);
}

TEST_F(DialogMembers, OkKeepsTheValuesAndAFailedBuildKeepsTheSnapshot)
{
    ASSERT_EQ(run("_dialog show mem"), 0);
    set_value("mem_dlg.s", "typed");
    std::string snapshot = str("mem_dlg._dlg_CLSBCK");
    // Sets by hand the text that marks a successful OK. With it the close keeps "typed" and drops
    // the snapshot; with the empty text used further down, the snapshot stays.
    ASSERT_EQ(dlg_set_string(obj("mem_dlg"), "_dlg_CLSTODO", "_dlg_btnok"), 0);
    EXPECT_EQ(dlg_destroy(obj("mem_dlg"), DLG_CLOSE_OK), 0);
    EXPECT_EQ(str("mem_dlg.s.value"), "typed");
    EXPECT_EQ(cls_global(snapshot.c_str()), nullptr);
    EXPECT_FALSE(dlg_on_screen("mem_dlg"));
    // Shown again, closed with the empty text a failed build leaves: the
    // snapshot stays and the values are left alone.
    ASSERT_EQ(run("_dialog show mem"), 0);
    // Read again because the global named by the earlier value no longer exists.
    snapshot = str("mem_dlg._dlg_CLSBCK");
    set_value("mem_dlg.s", "half");
    ASSERT_EQ(dlg_set_string(obj("mem_dlg"), "_dlg_CLSTODO", ""), 0);
    EXPECT_EQ(dlg_destroy(obj("mem_dlg"), DLG_CLOSE_OK), 0);
    EXPECT_NE(cls_global(snapshot.c_str()), nullptr);
    EXPECT_EQ(str("mem_dlg.s.value"), "half");
}

TEST_F(DialogMembers, TeardownTakesTheWindowsAndHandsBackTheTarget)
{
    // Static so that the lambda below can use it without a capture, and cleared because a static
    // keeps its contents if the test is repeated in one process.
    static std::vector<std::string> handed;
    handed.clear();
    dlg_host.store_dialog_state = [](const void *record, uint32_t length) {
        handed.push_back(record ? std::string((const char *)record, length) : "(cleared)");
    };
    ASSERT_EQ(run("_dialog show mem"), 0);
    void *w = window("mem_dlg");
    // Invented handles, never used as real windows. They are 64 bits wide to match the length of 8
    // given when they are stored.
    const uint64_t page1 = 0xA1, page2 = 0xA2, tabs = 0xA3;
    ASSERT_EQ(cls_add_blob_member(obj("mem_dlg.main"), "_dlg_dwnd", &page1, 8), 0);
    ASSERT_EQ(cls_add_blob_member(obj("mem_dlg.opts"), "_dlg_dwnd", &page2, 8), 0);
    ASSERT_EQ(cls_add_blob_member(obj("mem_dlg"), "_dlg_thwnd", &tabs, 8), 0);
    // The record is eight bytes with no terminating null, so the hook above builds its string from
    // the length it is given.
    ASSERT_EQ(cls_add_blob_member(obj("mem_dlg"), "_dlg_vwtarget", "target!!", 8), 0);
    ASSERT_EQ(dlg_destroy(obj("mem_dlg"), DLG_CLOSE_CANCEL), 0);
    // The dialog window goes first; its destruction takes the pages, then
    // the tab control.
    EXPECT_EQ(life_host::destroyed, (std::vector<void *>{w, (void *)page1, (void *)page2, (void *)tabs}));
    EXPECT_EQ(handed, std::vector<std::string>{"target!!"});
    // The record is removed once handed back. That is why the second round below reaches the hook
    // with a null record and adds "(cleared)".
    EXPECT_FALSE(has("mem_dlg._dlg_vwtarget"));
    // Without a record the main window's is cleared.
    ASSERT_EQ(run("_dialog show mem"), 0);
    ASSERT_EQ(dlg_destroy(obj("mem_dlg"), DLG_CLOSE_CANCEL), 0);
    EXPECT_EQ(handed, (std::vector<std::string>{"target!!", "(cleared)"}));
}

TEST_F(DialogMembers, DiscardClosesTheDialogsOnTheScreen)
{
    ASSERT_EQ(run("_dialog show mem"), 0);
    void *w = window("mem_dlg");
    // Closes through the command instead of calling dlg_destroy, and must still destroy the window
    // exactly once.
    ASSERT_EQ(run("_dialog discard mem_dlg"), 0);
    EXPECT_EQ(life_host::destroyed, std::vector<void *>{w});
    EXPECT_FALSE(dlg_on_screen("mem_dlg"));
}

}  // namespace

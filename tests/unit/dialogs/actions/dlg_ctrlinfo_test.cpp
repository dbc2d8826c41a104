// Control resolution from windows and objects, error names of controls,
// quoted lists, the label-too-wide report and the failed-open box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_array.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"

namespace {

// Message boxes of the fake host: what each showed.
struct box {
    // Holds one recorded message box. The fields follow the order in which the msgbox hook fills
    // them, since that hook builds the record by position.
    int icon;
    std::string text, detail;
};
std::vector<box> &boxes()
{
    // A function-local static lets the hook below, a lambda that captures nothing, reach the
    // record. It also outlives a single test, so whoever counts boxes has to start from an empty
    // list.
    static std::vector<box> b;
    return b;
}

class ControlResolution : public dlg_tree_test {
protected:
    void SetUp() override
    {
        // The dialog and page come from the base fixture, so its set-up runs before the lines
        // below that hang a control and windows on them.
        dlg_tree_test::SetUp();
        fake_windows::install();
        // Boxes of an earlier test in the same process would otherwise be counted in this one.
        boxes().clear();
        dlg_host.msgbox = [](int icon, dlg_window, const char *text, const char *detail,
                             const char *const *) {
            // A null text or detail is recorded as an empty string, because a std::string can't be
            // built from a null pointer.
            boxes().push_back({icon, text ? text : "", detail ? detail : ""});
            return 0;
        };
        ck = control("ck", "d_checkbox");
        // Windows 1 (dialog), 2 (page), 3 (the check box, identifier 1004).
        auto &w = fake_windows::all();
        // Each record gives the object, the parent's handle and the identifier, in that order. The
        // parents form the chain 3 to 2 to 1, which is the way up from the control to its dialog.
        w[fake_windows::handle(1)] = {dialog, nullptr, 0};
        w[fake_windows::handle(2)] = {page, fake_windows::handle(1), 0};
        w[fake_windows::handle(3)] = {ck, fake_windows::handle(2), 1004};
    }
    void TearDown() override
    {
        // The hook goes before the base fixture takes its own state down, so nothing that runs
        // there adds to the record.
        dlg_host.msgbox = nullptr;
        dlg_tree_test::TearDown();
    }
    // The windows as members, as window creation stores them.
    void give_windows()
    {
        // The member's name depends on the level: cwnd on a control, _dlg_dwnd on a page,
        // _dlg_hwnd on a dialog. SetUp doesn't call this, so that a test can show resolution
        // working from the window records alone.
        add_window(ck, "cwnd", fake_windows::handle(3));
        add_window(page, "_dlg_dwnd", fake_windows::handle(2));
        add_window(dialog, "_dlg_hwnd", fake_windows::handle(1));
    }
    cls_item *ck = nullptr;
};

// Only hc is given and no object holds a window member, so each other field has to come from the
// host: the objects behind the handles, and the parents 2 and 1 above window 3.
TEST_F(ControlResolution, FromTheControlWindowAlone)
{
    ctrlinfo ci;
    ci.hc = fake_windows::handle(3);
    dlg_ctrlinfo(&ci, false);
    EXPECT_EQ(ci.cck, ck);
    EXPECT_EQ(ci.dck, page);
    EXPECT_EQ(ci.rck, dialog);
    EXPECT_EQ(ci.hp, fake_windows::handle(2));
    EXPECT_EQ(ci.hr, fake_windows::handle(1));
    EXPECT_EQ(ci.kind, 1);
    EXPECT_EQ(ci.ctlid, 1004);
    EXPECT_TRUE(boxes().empty());
}

// Starts at the other end: the object's cwnd member yields handle 3, and from there the page, the
// dialog and the identifier follow as they do for a bare window.
TEST_F(ControlResolution, FromTheControlObjectThroughItsWindowMember)
{
    give_windows();
    ctrlinfo ci;
    ci.cck = ck;
    dlg_ctrlinfo(&ci, false);
    EXPECT_EQ(ci.hc, fake_windows::handle(3));
    EXPECT_EQ(ci.dck, page);
    EXPECT_EQ(ci.rck, dialog);
    EXPECT_EQ(ci.ctlid, 1004);
    EXPECT_TRUE(boxes().empty());
}

// Resolution climbs but doesn't descend. From page window 2 the dialog above it is found, but a
// page doesn't tell which of its controls is meant, so cck and hc stay null. The second argument
// decides whether that incomplete result is reported in a box.
TEST_F(ControlResolution, PageWindowAloneStaysIncomplete)
{
    ctrlinfo ci;
    ci.hp = fake_windows::handle(2);
    dlg_ctrlinfo(&ci, true);
    EXPECT_EQ(ci.cck, nullptr);
    EXPECT_EQ(ci.hc, nullptr);
    EXPECT_EQ(ci.dck, page);
    EXPECT_EQ(ci.rck, dialog);
    EXPECT_TRUE(boxes().empty()) << "quiet";

    ctrlinfo loud;
    loud.hp = fake_windows::handle(2);
    dlg_ctrlinfo(&loud, false);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(boxes()[0].text, "ctrlinfo couldn't fully resolve!");
    const std::string &d = boxes()[0].detail;
    // rfind with position 0 is a test for a prefix. It stops at 0x because the page's address
    // differs from run to run, while the fake handles print as their small numbers and can be
    // compared whole.
    EXPECT_EQ(d.rfind("cck=(nil) dck=0x", 0), 0u) << d;
    EXPECT_NE(d.find(" hc=(nil) hp=0x2 hr=0x1"), std::string::npos) << d;
}

TEST_F(ControlResolution, PageObjectFindsItsDialogOnlyThroughItsOwnName)
{
    ctrlinfo ci;
    ci.dck = page;
    dlg_ctrlinfo(&ci, true);
    EXPECT_EQ(ci.rck, dialog) << "the address the page keeps";
    // A page whose address is not the object its name names is not
    // followed (a stale or forged address).
    cls_item *stray = add_object(dialog, "stray", "d_dialog");
    // This number is no object's address. The name stored next to it does name a dialog, so the
    // null result shows that the name alone isn't enough: the stored address has to match it.
    const uint64_t bogus = 0x12345678;
    ASSERT_EQ(cls_add_blob_member(stray, "_dlg_resource", &bogus, sizeof bogus), 0);
    add_string(stray, "_dlg_rsrcname", "tst_dlg");
    ctrlinfo other;
    other.dck = stray;
    dlg_ctrlinfo(&other, true);
    EXPECT_EQ(other.rck, nullptr);
}

TEST_F(ControlResolution, TerminalHostHasNoWindows)
{
    // With the host's windows gone, the handle stored in cwnd can still be read, but its parent,
    // page and identifier can't be asked for. Those fields keep their null and 0.
    fake_windows::remove();
    give_windows();
    ctrlinfo ci;
    ci.cck = ck;
    dlg_ctrlinfo(&ci, true);
    EXPECT_EQ(ci.hc, fake_windows::handle(3)) << "the member is read";
    EXPECT_EQ(ci.hp, nullptr);
    EXPECT_EQ(ci.dck, nullptr);
    EXPECT_EQ(ci.ctlid, 0);
}

// A non-empty error text wins. An empty or absent one falls back to the label, less its closing
// colon, so "Variable:" gives "Variable". With neither, the name is empty.
TEST_F(ControlResolution, ErrorNamesLeaveTheLabelAlone)
{
    cls_item *a = control("a", "d_edit");
    add_string(a, "label", "Variable:");
    add_string(a, "error", "");
    cls_item *b = control("b", "d_edit");
    add_string(b, "label", "Weights:");
    add_string(b, "error", "Weight variable");
    cls_item *c = control("c", "d_edit");
    add_string(c, "label", "Plain");
    control("d", "d_edit");
    const struct {
        const char *path;
        const char *name;
        const char *tab;
    } cases[] = {
        {"main.a", "Variable", "Main"},
        {"main.b", "Weight variable", "Main"},
        {"main.c", "Plain", "Main"},
        {"main.d", "", "Main"},
        {"main.nosuch", "", ""},
    };
    for (const auto &k : cases) {
        // The old content proves that the output is written in each case; for the unknown control
        // main.nosuch it has to be emptied.
        std::string tab = "old";
        EXPECT_EQ(dlg_control_error_name(dialog, k.path, &tab), k.name) << k.path;
        EXPECT_EQ(tab, k.tab) << k.path;
    }
    // Composing the message twice gives the same name; the label is as
    // the definition wrote it.
    std::string tab;
    EXPECT_EQ(dlg_control_error_name(dialog, "main.a", &tab), "Variable");
    EXPECT_EQ(text_of(a, "label"), "Variable:");
    EXPECT_EQ(dlg_control_error_name(page, "c", &tab), "Plain") << "a path without a page";
    EXPECT_EQ(tab, "");
}

TEST_F(ControlResolution, QuotedLists)
{
    // Adds an array member to the dialog, follows the member to the array itself and fills it from
    // index 0. The checks inside are EXPECT because an ASSERT can't return from a lambda that
    // yields a value.
    auto array = [&](const char *name, std::initializer_list<const char *> items) {
        EXPECT_EQ(cls_add_array_member(dialog, name), 0);
        cls_item *arr = cls_follow_quiet(cls_member(dialog, name));
        int i = 0;
        for (const char *t : items)
            EXPECT_EQ(cls_array_set_string(arr, i++, t), 0);
        return arr;
    };
    const struct {
        const char *name;
        std::initializer_list<const char *> items;
        const char *want;
    } cases[] = {
        {"l1", {"a", "b", "c(d)"}, "\"a\" \"b\" `\"c(d)\"'"},
        {"l2", {"alone"}, "alone"},
        {"l3", {"f(x)"}, "`\"f(x)\"'"},
        {"l4", {"say \"hi\"", "x"}, "`\"say \"hi\"\"' \"x\""},
    };
    for (const auto &c : cases) {
        std::string out = "old";
        // A lone plain item stays bare, and several are quoted and parted by one blank. An item
        // with a parenthesis or a quote gets compound quotes even when alone, so f(x) becomes
        // `"f(x)"'.
        EXPECT_EQ(quote_compound(array(c.name, c.items), &out), 0) << c.name;
        EXPECT_EQ(out, c.want) << c.name;
    }
    // A non-string element is skipped.
    cls_item *mixed = array("l5", {"p", "q"});
    cls_item *num = nullptr;
    ASSERT_EQ(cls_new_double(nullptr, 3, &num), 0);
    // Puts a number in the place of "q", so that only "p" is left to quote.
    ASSERT_EQ(cls_array_set(mixed, 1, num), 0);
    std::string out;
    EXPECT_EQ(quote_compound(mixed, &out), 0);
    EXPECT_EQ(out, "\"p\"");
    // Past the limit: 912, the items so far kept.
    const std::string big(3000, 'z');
    cls_item *full = array("l6", {"first", big.c_str(), big.c_str()});
    // The first two items take 7 + 1 + 3002 = 3010 characters and fit. The third would bring the
    // text to 6013, so it is left out whole rather than cut.
    EXPECT_EQ(quote_compound(full, &out), 912);
    EXPECT_EQ(out, "\"first\" \"" + big + "\"");
}

TEST_F(ControlResolution, LabelTooWideIsShownEvenWhenQuiet)
{
    add_string(dialog, "_dlg_CLSRNAME", "tst_dlg");
    std::string out;
    {
        err_capture cap;
        // The level is raised to show that the report still comes out, and it is read again after
        // the call because the caller's setting has to survive.
        interp.quiet_level = 5;
        dlg_trace_member("BUTTON, setlabel", "A long label", fake_windows::handle(2));
        EXPECT_EQ(interp.quiet_level, 5);
        out = cap.text();
    }
    // The dialog's name tst_dlg is reported without its _dlg ending.
    EXPECT_EQ(out, "BUTTON, setlabel :: tst :: A long label\n");
    {
        // No dialog found from the window: a tab stands for the name.
        err_capture cap;
        dlg_trace_member("TEXT", "x", nullptr);
        out = cap.text();
    }
    // (the tab shows as blanks in what is captured)
    ASSERT_EQ(out.rfind("TEXT :: ", 0), 0u) << out;
    // The fixed parts are 8 characters in front and 6 behind, 14 together. A shorter text has to
    // stop the test here, since size() is unsigned and size() - 14 would wrap to a huge length.
    ASSERT_GE(out.size(), 14u) << out;
    EXPECT_EQ(out.substr(out.size() - 6), " :: x\n") << out;
    EXPECT_EQ(out.substr(8, out.size() - 14).find_first_not_of(' '), std::string::npos) << out;
}

TEST_F(ControlResolution, FailedOpenBox)
{
    // The interface texts of the box, from a text file on the ado-path.
    write("ui_ex.resource",
          "PDIALOG_MSGBOX_UNABLE_TO_OPEN_DIALOG_FMT = Dialog {0} failed to open\n"
          "MSGBOX_ERROR_FMT = error {0}\n");
    // Texts read earlier may still be cached, so the file just written counts only after the cache
    // is emptied.
    l10n_cache_clear();
    // The code comes back unchanged in each case. Codes 301 and 1000 open no box, while 601 does.
    EXPECT_EQ(dlg_open_error_box(301, "regress"), 301);
    EXPECT_EQ(dlg_open_error_box(1000, "regress"), 1000);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(dlg_open_error_box(601, "regress"), 601);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(boxes()[0].text, "Dialog regress failed to open");
    EXPECT_EQ(boxes()[0].detail, "error 601");
    // Keeps this test's texts from reaching the tests that follow.
    l10n_cache_clear();
}

}  // namespace

// The member programs the dialog controls share, run through the class
// system's dispatch with the test host's windows: enable, disable, show,
// hide, setfocus, the text routines, setposition and the list lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/programs/cls/cls_array.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

namespace {

// What the host's control windows were asked, in order.
std::vector<std::string> &calls()
{
    static std::vector<std::string> c;
    return c;
}
// Whether a change report would be swallowed when each text was set.
std::vector<bool> &suppressed()
{
    static std::vector<bool> s;
    return s;
}

std::string num(dlg_window w) { return std::to_string((uintptr_t)w); }

class SharedMembers : public dlg_tree_test {
protected:
    void SetUp() override
    {
        dlg_tree_test::SetUp();
        fake_host::install();
        fake_windows::install();
        calls().clear();
        suppressed().clear();
        dlg_suppress_change = false;
        // The windows the tests made exist; any other handle is gone.
        dlg_host.window_alive = [](dlg_window w) { return fake_windows::all().count(w) > 0; };
        dlg_host.set_focus = [](dlg_window w) { calls().push_back("focus " + num(w)); };
        dlg_host.enable_window = [](dlg_window w, int on) {
            calls().push_back("enable " + num(w) + " " + std::to_string(on));
        };
        dlg_host.show_window = [](dlg_window w, int on) {
            calls().push_back("show " + num(w) + " " + std::to_string(on));
        };
        dlg_host.set_selection = [](dlg_window w, int s, int e) {
            calls().push_back("select " + num(w) + " " + std::to_string(s) + " " + std::to_string(e));
        };
        dlg_host.move_control = [](dlg_window w, int x, int y, int cx, int cy) {
            calls().push_back("move " + num(w) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(cx) + " " + std::to_string(cy));
        };
        dlg_host.set_window_text = [](dlg_window w, const char *t) {
            fake_host::texts[w] = t;
            // The window reports its change at once, as a single-line
            // edit does; the flag is consumed by that report.
            suppressed().push_back(dlg_take_suppressed_change());
        };
    }
    void TearDown() override
    {
        fake_windows::remove();
        fake_host::remove();
        dlg_suppress_change = false;
        dlg_tree_test::TearDown();
    }
    // An edit control with the value text; with a window when w is set.
    cls_item *edit(const char *name, const char *text, dlg_window w = nullptr, const char *klass = "d_edit")
    {
        cls_item *c = named_control(name, klass);
        EXPECT_NE(c, nullptr);
        if (!has(c, "value"))
            add_string(c, "value", text);
        else
            EXPECT_EQ(cls_set_string(cls_member(c, "value"), text), 0);
        if (w) {
            add_window(c, "cwnd", w);
            // On the page's window in the dialog's window.
            fake_windows::all()[w] = {c, page_window, 7};
            fake_windows::all()[page_window] = {page, dialog_window, 0};
            fake_windows::all()[dialog_window] = {dialog, nullptr, 0};
        }
        return c;
    }
    const dlg_window page_window = fake_windows::handle(1001), dialog_window = fake_windows::handle(1002);
};

TEST_F(SharedMembers, EnableDisableShowHideReachTheWindows)
{
    const dlg_window w = fake_windows::handle(501);
    cls_item *c = edit("ed", "", w);
    const struct {
        const char *line;
        const char *member;
        double value;
        const char *call;
    } cases[] = {
        {"disable", "disabled", 1, "enable 501 0"},
        {"enable", "disabled", 0, "enable 501 1"},
        {"hide", "hidden", 1, "show 501 0"},
        {"show", "hidden", 0, "show 501 1"},
    };
    for (const auto &k : cases) {
        calls().clear();
        EXPECT_EQ(member_program(c, k.line), 0) << k.line;
        EXPECT_EQ(number_of(c, k.member), k.value) << k.line;
        EXPECT_EQ(calls(), (std::vector<std::string>{k.call})) << k.line;
    }
    calls().clear();
    EXPECT_EQ(member_program(c, "setfocus"), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"focus 501"}));
    // Without the members: 111, no window touched.
    cls_item *bare = add_object(page, "bare", "d_property");
    cls.context = bare;
    EXPECT_EQ(disable_curcontrol(), 111);
    EXPECT_EQ(hide_curcontrol(), 111);
}

TEST_F(SharedMembers, TextRoutinesWithoutAWindow)
{
    cls_item *c = edit("ed", "mpg");
    ASSERT_EQ(cls_add_double_member(c, "max", 10), 0);
    const struct {
        const char *start;
        const char *line;
        const char *value;
    } cases[] = {
        {"mpg", "setvalue weight length", "weight len"},   // cut at max
        {"mpg", "setvalue \"a b\"", "a b"},
        {"mpg", "append \" price\"", "mpg price"},
        {"mpg", "append x,y", "mpgx"},                    // the word ends at ","
        {"mpg", "append 12345678", "mpg1234567"},
        {"mpg", "prepend rep78", "rep78mpg"},
        {"0123456789", "append x", "0123456789"},         // already full: nothing
        {"0123456789", "prepend x", "x012345678"},
        {"mpg", "insert x", "mpgx"},                      // no window: at the end
        {"", "insert x", "x"},
        {"mpg", "smartinsert price", "mpg price"},
    };
    for (const auto &k : cases) {
        ASSERT_EQ(cls_set_string(cls_member(c, "value"), k.start), 0);
        EXPECT_EQ(member_program(c, k.line), 0) << k.line;
        EXPECT_EQ(text_of(c, "value"), k.value) << k.start << " | " << k.line;
    }
    EXPECT_TRUE(fake_host::texts.empty());
}

TEST_F(SharedMembers, InsertClampsTheSelectionIntoTheText)
{
    const dlg_window w = fake_windows::handle(601);
    cls_item *c = edit("ed", "mpg", w);
    const struct {
        const char *start;
        double s, e;
        const char *piece;
        const char *value;
        double caret;
    } cases[] = {
        {"mpg", 0, 0, "x", "xmpg", 1},          // never had the focus: the front
        {"mpg", 3, 3, "x", "mpgx", 4},          // the caret at the end
        {"mpg", 9, 9, "x", "mpgx", 4},          // a stale selection: the end, not before the last
        {"mpg", 1, 9, "x", "mx", 2},
        {"mpg", -4, -1, "x", "xmpg", 1},
        {"abcdef", 1, 4, "XYZ", "aXYZef", 4},   // three replaced by three, once
        {"abcdef", 4, 1, "-", "a-ef", 2},       // a selection made backwards
        {"", 5, 5, "x", "x", 1},
    };
    for (const auto &k : cases) {
        ASSERT_EQ(cls_set_string(cls_member(c, "value"), k.start), 0);
        ASSERT_EQ(dlg_set_number(c, "iStart", k.s), 0);
        ASSERT_EQ(dlg_set_number(c, "iEnd", k.e), 0);
        EXPECT_EQ(member_program(c, std::string("insert ") + k.piece), 0);
        EXPECT_EQ(text_of(c, "value"), k.value) << k.start << " " << k.s << " " << k.e;
        EXPECT_EQ(fake_host::texts[w], k.value);
        EXPECT_TRUE(fake_host::boxes.empty()) << fake_host::boxes[0].text;
        EXPECT_EQ(number_of(c, "iStart"), k.caret) << k.start << " " << k.s;
        EXPECT_EQ(number_of(c, "iEnd"), k.caret) << k.start << " " << k.s;
    }
}

TEST_F(SharedMembers, LimitsCountCharactersNotBytes)
{
    cls_item *c = edit("ed", "");
    ASSERT_EQ(cls_add_double_member(c, "max", 4), 0);
    const struct {
        const char *start;
        const char *line;
        const char *value;
    } cases[] = {
        {"", "setvalue \xc3\xa9t\xc3\xa9s!", "\xc3\xa9t\xc3\xa9s"},          // "étés" fits in 4
        {"\xc3\xa9\xc3\xa9", "append \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
         "\xc3\xa9\xc3\xa9\xe2\x82\xac\xe2\x82\xac"},                          // 2 + 2 euro signs
        {"ab", "prepend \xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9" "a"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "append x", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", "insert \xe2\x82\xac\xe2\x82\xac", "\xc3\xa9\xc3\xa9\xc3\xa9\xe2\x82\xac"},
    };
    for (const auto &k : cases) {
        ASSERT_EQ(cls_set_string(cls_member(c, "value"), k.start), 0);
        EXPECT_EQ(member_program(c, k.line), 0) << k.line;
        EXPECT_EQ(text_of(c, "value"), k.value) << k.line;
    }
}

TEST_F(SharedMembers, SmartinsertSpacesWordsAndRefusesPastTheLimit)
{
    const dlg_window w = fake_windows::handle(701);
    cls_item *c = edit("ed", "", w);
    ASSERT_EQ(cls_add_double_member(c, "max", 20), 0);
    const struct {
        const char *start;
        double at;
        const char *word;
        const char *value;
    } cases[] = {
        {"mpg weight", 3, "price", "mpg price weight"},   // blanks on both sides
        {"mpg weight", 4, "price", "mpg price weight"},   // next to a blank: none there
        {"mpg", 3, "price", "mpg price"},
        {"mpg", 0, "price", "price mpg"},
    };
    for (const auto &k : cases) {
        ASSERT_EQ(cls_set_string(cls_member(c, "value"), k.start), 0);
        ASSERT_EQ(dlg_set_number(c, "iStart", k.at), 0);
        ASSERT_EQ(dlg_set_number(c, "iEnd", k.at), 0);
        calls().clear();
        EXPECT_EQ(member_program(c, std::string("smartinsert ") + k.word), 0);
        EXPECT_EQ(text_of(c, "value"), k.value) << k.start << " " << k.at;
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].rfind("select 701 ", 0), 0u) << calls()[0];
    }
    ASSERT_EQ(cls_set_string(cls_member(c, "value"), "0123456789abcd"), 0);
    fake_host::boxes.clear();
    EXPECT_EQ(member_program(c, "smartinsert toolong"), 0);
    EXPECT_EQ(text_of(c, "value"), "0123456789abcd");
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].text, "You have exceeded the limit for inserting.");
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_INFO);
    EXPECT_EQ(fake_host::boxes[0].owner, w);
}

TEST_F(SharedMembers, ProgramChangesDoNotRunOnchange)
{
    const dlg_window single = fake_windows::handle(801), multi = fake_windows::handle(802);
    cls_item *a = edit("one", "", single);
    cls_item *b = edit("many", "", multi);
    ASSERT_EQ(cls_add_double_member(b, "multiline", 1), 0);
    EXPECT_EQ(member_program(a, "setvalue abc"), 0);
    EXPECT_EQ(member_program(a, "append d"), 0);
    EXPECT_EQ(member_program(b, "setvalue abc"), 0);
    // The single-line window's reports are swallowed; the multi-line
    // window reports nothing, so no flag is left waiting for it.
    EXPECT_EQ(suppressed(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(dlg_suppress_change);
    EXPECT_EQ(fake_host::texts[single], "abcd");
    EXPECT_EQ(fake_host::texts[multi], "abc");
}

// A control of a closed dialog still holds the handle of its old window:
// the members change only the object, and no change report is left
// waiting to swallow the user's next typing.
TEST_F(SharedMembers, AWindowThatIsGoneIsNoWindow)
{
    const dlg_window w = fake_windows::handle(811);
    cls_item *a = edit("gone", "", w);
    fake_windows::all().erase(w);
    for (const char *line : {"setvalue abc", "append d", "disable", "setfocus"})
        EXPECT_EQ(member_program(a, line), 0) << line;
    EXPECT_TRUE(calls().empty()) << calls()[0];
    EXPECT_EQ(fake_host::texts.count(w), 0u);
    EXPECT_FALSE(dlg_suppress_change);
    EXPECT_EQ(text_of(a, "value"), "abcd");
    EXPECT_EQ(number_of(a, "disabled"), 1);
}

TEST_F(SharedMembers, TextRoutinesRefuseWhatIsNoText)
{
    cls_item *c = named_control("num", "d_spinner");
    cls.context = c;
    {
        parse_over line("x");
        EXPECT_EQ(dlg_text_append(nullptr, 10), 4010);
    }
    {
        parse_over line("x");
        EXPECT_EQ(dlg_text_insert(nullptr, 10), 111);
    }
    // A spinner's setvalue is its own: the text routine leaves it alone
    // (the spinner's needs its range, which this one lacks).
    cls_item *sp = named_control("sp", "d_spinner");
    ASSERT_EQ(cls_set_double(cls_member(sp, "value"), 3), 0);
    EXPECT_EQ(member_program(sp, "setvalue 8"), 111);
    EXPECT_EQ(number_of(sp, "value"), 3);
}

TEST_F(SharedMembers, SetpositionParsesAndMoves)
{
    const dlg_window w = fake_windows::handle(901);
    cls_item *c = edit("ed", "", w);
    const int32_t start[4] = {10, 20, 100, 30};
    ASSERT_EQ(cls_add_blob_member(c, "pos", start, sizeof start), 0);
    auto pos = [&] {
        int32_t p[4];
        std::memcpy(p, cls_payload(cls_follow_quiet(cls_member(c, "pos"))), sizeof p);
        return std::vector<int>(p, p + 4);
    };
    const struct {
        const char *args;
        int rc;
        std::vector<int> pos;
    } cases[] = {
        {"15 .", 0, {15, 20, 100, 30}},
        {". -5 50 .", 0, {15, -5, 50, 30}},
        {"1 2 3", 198, {15, -5, 50, 30}},
        {"1 2 3 4 5", 101, {15, -5, 50, 30}},
        {"a 2", 198, {15, -5, 50, 30}},
        {"+7 8 9 10", 0, {7, 8, 9, 10}},
        // Out of the 32-bit range: no coordinate, nothing moved.
        {"4294967306 .", 198, {7, 8, 9, 10}},
        {". . 2147483648 .", 198, {7, 8, 9, 10}},
        {"-2147483649 0", 198, {7, 8, 9, 10}},
        {"99999999999999999999 0", 198, {7, 8, 9, 10}},
        {"-2147483648 2147483647", 0, {-2147483648, 2147483647, 9, 10}},
    };
    for (const auto &k : cases) {
        calls().clear();
        EXPECT_EQ(member_program(c, std::string("setposition ") + k.args), k.rc) << k.args;
        EXPECT_EQ(pos(), k.pos) << k.args;
        if (k.rc == 0) {
            const auto &p = k.pos;
            EXPECT_EQ(calls(), (std::vector<std::string>{"move 901 " + std::to_string(p[0]) + " " +
                                                         std::to_string(p[1]) + " " + std::to_string(p[2]) +
                                                         " " + std::to_string(p[3])}));
        } else {
            EXPECT_TRUE(calls().empty()) << k.args;
        }
    }
    cls_item *nopos = edit("np", "");
    EXPECT_EQ(member_program(nopos, "setposition 1 2"), 111);
}

TEST_F(SharedMembers, ListTranslations)
{
    cls_item *c = named_control("lb", "d_listbox");
    add_string(c, "contents", "shown");
    add_string(c, "values", "vals");
    ASSERT_EQ(cls_add_array_member(dialog, "shown"), 0);
    ASSERT_EQ(cls_add_array_member(dialog, "vals"), 0);
    cls_item *shown = cls_follow_quiet(cls_member(dialog, "shown"));
    cls_item *vals = cls_follow_quiet(cls_member(dialog, "vals"));
    for (const char *t : {"Linear", "Quadratic", "Cubic and more"})
        ASSERT_EQ(cls_array_push_string(shown, t), 0);
    for (const char *t : {"lin", "quad"})
        ASSERT_EQ(cls_array_push_string(vals, t), 0);
    ctrlinfo ci;
    ci.cck = c;
    ci.rck = dialog;
    std::string t = "Quadratic";
    EXPECT_EQ(dlg_combo_values_sync(&ci, &t), 0);
    EXPECT_EQ(t, "quad");
    t = "Cubic and more";   // no value at its index
    EXPECT_NE(dlg_combo_values_sync(&ci, &t), 0);
    EXPECT_EQ(t, "Cubic and more");
    t = "lin";
    EXPECT_EQ(dlg_list_values_sync(&ci, &t), 0);
    EXPECT_EQ(t, "Linear");
    t = "Cubic and more";   // not a value: found among the shown texts
    EXPECT_EQ(dlg_list_values_sync(&ci, &t), 2);
    t = "none";
    EXPECT_EQ(dlg_list_values_sync(&ci, &t), -1);
    std::string v;
    EXPECT_EQ(index2value(&ci, 1, &v), 0);
    EXPECT_EQ(v, "quad");
    EXPECT_EQ(index2value(&ci, -1, &v), 1);
    EXPECT_EQ(index2value(&ci, 2, &v), 1);
    // The control's window on its page's window in the dialog's window.
    const dlg_window w = fake_windows::handle(950), pw = fake_windows::handle(951), rw = fake_windows::handle(952);
    add_window(c, "cwnd", w);
    fake_windows::all()[w] = {c, pw, 3};
    fake_windows::all()[pw] = {page, rw, 0};
    fake_windows::all()[rw] = {dialog, nullptr, 0};
    std::string longest;
    EXPECT_TRUE(dlg_contents_longest(w, &longest));
    EXPECT_EQ(longest, "Cubic and more");
}

TEST_F(SharedMembers, LookupsGiveTheSharedRoutines)
{
    EXPECT_EQ(control_routine("insert"), dlg_shared_routine("insert"));
    // A combo box's text routines are its own (their limit is the combo
    // box's); its focus is the shared one.
    EXPECT_NE(combobox_member("smartinsert"), nullptr);
    EXPECT_NE(combobox_member("smartinsert"), dlg_shared_routine("smartinsert"));
    EXPECT_EQ(combobox_member("setfocus"), dlg_shared_routine("setfocus"));
    EXPECT_NE(listbox_member("additem"), nullptr);
    EXPECT_EQ(listbox_member("insert"), nullptr);
    EXPECT_EQ(textbox_member("setvalue"), nullptr);
    EXPECT_EQ(treeview_member("setexpandat") != nullptr, true);
    EXPECT_EQ(control_member("setOption"), control_member("setoption"));
    EXPECT_EQ(control_member("SetOption"), nullptr);
}

}  // namespace

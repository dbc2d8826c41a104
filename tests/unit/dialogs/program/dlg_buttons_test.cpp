// Bar buttons and u-actions with the recording host: each target's
// delivery, the u-actions and targets that do nothing, the parent
// delivery, guixeqcmd off, OK refused while a child is open, a failed
// build, Submit's snapshot and the paired modal bracket.
#include <string>
#include <vector>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/life/dlg_teardown.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/unit/dialogs/program/pgm_fixture.h"

namespace {

class BarButtons : public pgm_test {
protected:
    void SetUp() override
    {
        pgm_test::SetUp();
        program("build", {"put \"regress\"", "varlist main.ed"});
        window = fake_windows::handle(0x500);
        add_window(dialog, DLG_HWND, window);
        fake_host::alive.insert(window);
    }
    void TearDown() override
    {
        mac_store("S_GUICMD", "");
        pgm_test::TearDown();
    }
    dlg_window window = nullptr;
};

TEST_F(BarButtons, TargetsDeliver)
{
    const struct {
        const char *target;
        std::vector<std::string> submitted;
        std::string cmdwin, clipboard, kbd;
    } cases[] = {
        {"korva", {"regress mpg weight"}, "", "", ""},
        {"cmdwin", {}, "regress mpg weight", "", ""},
        {"clipboard", {}, "", "regress mpg weight", ""},
        {"korva hidden", {}, "", "", "\xFFregress mpg weight\r"},
        {"dialog", {}, "", "", ""},
        // Targets that are not in the table, or say more: nothing at all.
        {"korva hidden now", {}, "", "", ""},
        {"cmdwin again", {}, "", "", ""},
        {"nowhere", {}, "", "", ""},
        {"", {}, "", "", ""},
    };
    for (const auto &c : cases) {
        fake_host::install();
        fake_windows::install();
        if (cls_has_member(dialog, "b_copy"))
            set_text(cls_follow_quiet(cls_member(dialog, "b_copy")), "target", c.target);
        else
            bar_button(DLG_BAR_COPY, "build", c.target, "Copy");
        EXPECT_EQ(process_btn(dialog, DLG_BAR_COPY), 0) << c.target;
        EXPECT_EQ(fake_host::submitted, c.submitted) << c.target;
        EXPECT_EQ(fake_host::cmdwin, c.cmdwin) << c.target;
        EXPECT_EQ(fake_host::clipboard, c.clipboard) << c.target;
        EXPECT_EQ(fake_host::kbd, c.kbd) << c.target;
    }
}

TEST_F(BarButtons, InvalidUactionsDoNothing)
{
    program("p1", {"put \"x\"", "korva"});
    const std::string long_name(33, 'a');
    cls_item *b = bar_button(DLG_BAR_OK, "p1", "cmdwin");
    for (const std::string &ua : {std::string("1abc"), std::string("a.b"), long_name, std::string("")}) {
        set_text(b, "uaction", ua.c_str());
        EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0) << ua;
        EXPECT_TRUE(fake_host::submitted.empty()) << ua;
        EXPECT_EQ(fake_host::cmdwin, "") << ua;
    }
    // A valid name runs its program (which here submits itself).
    set_text(b, "uaction", "p1");
    EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0);
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"x"}));
    // Missing buttons do nothing.
    EXPECT_EQ(process_btn(dialog, DLG_BAR_SUBMIT), 0);
}

TEST_F(BarButtons, ClipboardRefusalBox)
{
    bar_button(DLG_BAR_COPY, "build", "clipboard", "Copy");
    fake_host::clipboard_refuses = true;
    EXPECT_EQ(process_btn(dialog, DLG_BAR_COPY), 0);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(fake_host::boxes[0].owner, nullptr);
}

// With guixeqcmd off every target stores the command in S_GUICMD exactly:
// macro quotes, $ names and unbalanced quotes in a value are kept.
TEST_F(BarButtons, GuixeqcmdOffStoresTheCommandByteForByte)
{
    ASSERT_EQ(mac_store("x", "EXPANDED"), 0);
    const std::string value = "a $x `x' \"' b";
    set_text(ctl_("one"), "value", value.c_str());
    program("raw", {"put \"display \" main.one"});
    setv.guixeqcmd = 0;
    for (const char *target : {"clipboard", "korva", "korva hidden", "cmdwin"}) {
        mac_store("S_GUICMD", "");
        cls_item *b = cls_follow_quiet(cls_member(dialog, "b_ok"));
        if (!b)
            b = bar_button(DLG_BAR_OK, "raw", target);
        set_text(b, "target", target);
        EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0) << target;
        const char *stored = mac_value("S_GUICMD");
        ASSERT_NE(stored, nullptr) << target;
        EXPECT_EQ(std::string(stored), "display " + value) << target;
        EXPECT_EQ(fake_host::clipboard, "") << target;
        EXPECT_TRUE(fake_host::submitted.empty()) << target;
        EXPECT_EQ(fake_host::kbd, "") << target;
    }
    mac_store("x", "");
}

TEST_F(BarButtons, ParentDelivery)
{
    cls_item *parent = nullptr;
    ASSERT_EQ(cls_new_global(&parent, "par_dlg", "d_resource", false), 0);
    parent = cls_follow_quiet(cls_global("par_dlg"));
    cls_item *prop = add_object(parent, "child_cmd", "d_string");
    ASSERT_NE(prop, nullptr);
    set_text(prop, "value", "");
    add_string(dialog, "_parent", "par_dlg");
    bar_button(DLG_BAR_OK, "build", "_parent");
    // Without an exit string: nothing.
    EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0);
    EXPECT_EQ(text_of(prop, "value"), "");
    // An exit string that the parent lacks: the message, and still 0.
    add_string(dialog, "_dlg_cmdExitString", "nosuch");
    {
        err_capture cap;
        EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0);
        EXPECT_NE(cap.text().find("nosuch does not exist in parent"), std::string::npos) << cap.text();
    }
    set_text(dialog, "_dlg_cmdExitString", "child_cmd");
    EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0);
    EXPECT_EQ(text_of(prop, "value"), "regress mpg weight");
    // The OK action runs in the parent after the delivery.
    add_double(parent, "_dlg_version", 1400);
    ASSERT_EQ(cls_add_array_member(parent, "pp"), 0);
    cls_array_set_string(cls_follow_quiet(cls_member(parent, "pp")), 0, "put \"from parent\"");
    cls_array_set_string(cls_follow_quiet(cls_member(parent, "pp")), 1, "korva");
    add_string(dialog, "_dlg_cmdOkAction", "program pp");
    EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0);
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"from parent"}));
    // A parent path that reaches the property but names no dialog object:
    // 111 for OK and Submit, whose actions need the parent; Copy stops at
    // the delivery.
    cls_item *inner = add_object(parent, "inner", "d_resource");
    ASSERT_NE(inner, nullptr);
    cls_item *p2 = add_object(inner, "child_cmd", "d_string");
    ASSERT_NE(p2, nullptr);
    set_text(dialog, "_parent", "par_dlg.inner");
    bar_button(DLG_BAR_SUBMIT, "build", "_parent", "Submit");
    bar_button(DLG_BAR_COPY, "build", "_parent", "Copy");
    for (int debug : {0, 1}) {
        interp.debug = debug;
        err_capture cap;
        EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 111);
        EXPECT_EQ(process_btn(dialog, DLG_BAR_SUBMIT), 111);
        EXPECT_EQ(process_btn(dialog, DLG_BAR_COPY), 0);
        EXPECT_EQ(cap.text().find("process_btn cannot get parent key") != std::string::npos, debug == 1);
    }
    interp.debug = 0;
    EXPECT_EQ(text_of(p2, "value"), "regress mpg weight");
}

TEST_F(BarButtons, VarlistTargetWindow)
{
    bar_button(DLG_BAR_OK, "build", "varlist");
    add_window(dialog, "_dlg_vl_target", fake_windows::handle(0x777));
    EXPECT_EQ(process_btn(dialog, DLG_BAR_OK), 0);
    EXPECT_EQ(fake_host::texts[fake_windows::handle(0x777)], "regress mpg weight");
}

TEST_F(BarButtons, OkRefusedWhileAChildIsOpen)
{
    bar_button(DLG_BAR_OK, "build", "korva");
    cls_item *child = nullptr;
    ASSERT_EQ(cls_new_global(&child, "kid_dlg", "d_resource", false), 0);
    child = cls_follow_quiet(cls_global("kid_dlg"));
    add_string(child, "_dlg_rsrcname", "kid_dlg");
    add_window(child, DLG_HWND, fake_windows::handle(0x600));
    static cls_item *open_child;
    open_child = child;
    dlg_bar_hook.find_open_child = [](cls_item *) { return open_child; };
    EXPECT_FALSE(dlg_btn_ok(window, dialog));
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_INFO);
    EXPECT_EQ(fake_host::boxes[0].owner, window);
    EXPECT_NE(fake_host::boxes[0].text.find("kid_dlg"), std::string::npos) << fake_host::boxes[0].text;
    EXPECT_EQ(fake_host::raised, (std::vector<void *>{fake_windows::handle(0x600)}));
    EXPECT_TRUE(fake_host::submitted.empty());
    EXPECT_TRUE(fake_host::closed.empty());
    EXPECT_FALSE(cls_has_member(dialog, DLG_CLSTODO));
    // With the child closed OK goes through: deliver, close, raise the parent.
    open_child = nullptr;
    add_window(dialog, DLG_PARENTHWND, fake_windows::handle(0x100));
    EXPECT_TRUE(dlg_btn_ok(window, dialog));
    EXPECT_EQ(text_of(dialog, DLG_CLSTODO), "_dlg_btnok");
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"regress mpg weight"}));
    EXPECT_EQ(fake_host::closed, (std::vector<void *>{window}));
    EXPECT_EQ(fake_host::raised.back(), fake_windows::handle(0x100));
}

// A build that fails keeps the dialog open with _dlg_CLSTODO empty, so a
// second OK click is accepted; while OK is under way a click is ignored.
TEST_F(BarButtons, FailedBuildEmptiesTodo)
{
    program("needs", {"require main.ed2", "put \"x\""});
    cls_item *ok = bar_button(DLG_BAR_OK, "needs", "korva");
    EXPECT_TRUE(dlg_barbtn_click(nullptr, ok, dialog));
    EXPECT_EQ(text_of(dialog, DLG_CLSTODO), "");
    EXPECT_TRUE(fake_host::closed.empty());
    ASSERT_EQ(fake_host::boxes.size(), 1u);   // the required-field message
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    set_text(ctl_("ed2"), "value", "price");
    // The click found through the button's window: its parent's object.
    const dlg_window bw = fake_windows::handle(0x501);
    fake_windows::all()[bw] = {ok, window, 1};
    fake_windows::all()[window] = {dialog, nullptr, 0};
    EXPECT_TRUE(dlg_barbtn_click(bw, ok, nullptr));
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"x"}));
    EXPECT_EQ(fake_host::closed.size(), 1u);
    EXPECT_FALSE(dlg_barbtn_click(nullptr, ok, dialog));
    EXPECT_EQ(fake_host::submitted.size(), 1u);
}

TEST_F(BarButtons, CancelClosesChildrenFirst)
{
    static std::vector<std::string> order;
    order.clear();
    dlg_bar_hook.close_children = [](cls_item *, int mode) { order.push_back("children " + std::to_string(mode)); };
    program("cancelled", {"put \"x\"", "korva"});
    bar_button(DLG_BAR_CANCEL, "cancelled", "dialog", "Cancel");
    EXPECT_TRUE(dlg_btn_cancel(window, dialog, nullptr));
    EXPECT_EQ(order, (std::vector<std::string>{"children 0"}));
    EXPECT_EQ(text_of(dialog, DLG_CLSTODO), "_dlg_btncancel");
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"x"}));
    EXPECT_EQ(fake_host::closed, (std::vector<void *>{window}));
    EXPECT_TRUE(fake_host::raised.empty());
    // The PROGRAM statement close does the same.
    fake_host::closed.clear();
    const pgm_result r = run_lines({"close"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(fake_host::closed, (std::vector<void *>{window}));
}

// Submit keeps the dialog open and renews the snapshot, so that a later
// Cancel restores the values of the Submit.
TEST_F(BarButtons, SubmitRenewsTheSnapshot)
{
    bar_button(DLG_BAR_SUBMIT, "build", "korva", "Submit");
    cls_item *snap = nullptr;
    ASSERT_EQ(cls_new_global(&snap, "_dlg__0", "d_resource", false), 0);
    add_string(dialog, DLG_CLSBCK, "_dlg__0");
    add_string(dialog, DLG_CLSRNAME, "tst_dlg");
    set_text(ctl_("ed"), "value", "turn");
    EXPECT_TRUE(dlg_btn_submit(dialog));
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"regress turn"}));
    EXPECT_TRUE(fake_host::closed.empty());
    cls_item *kept = cls_follow_quiet(cls_find_simple("_dlg__0.main.ed.value"));
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(cls_get_string(kept), "turn");
}

TEST_F(BarButtons, ModalBracketPairs)
{
    const struct {
        bool modal, child;
        int graph;   // 0 none, 1 graph-editor parent with debug 0, 2 with debug 1
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, 0, {}},
        {true, false, 0, {"windows 1280 1 1", "windows 1280 0 1"}},
        {true, true, 0, {"parent 1280 1", "parent 1280 0"}},
        {true, false, 1, {}},
        {true, false, 2, {"windows 1280 1 1", "windows 1280 0 1"}},
    };
    static int graph_level = 0;
    for (const auto &c : cases) {
        fake_host::modal.clear();
        set_number(dialog, DLG_MODAL, c.modal ? 1 : 0);
        set_number(dialog, DLG_IS_CHILD, c.child ? 1 : 0);
        graph_level = c.graph == 2 ? 1 : 0;
        dlg_host.is_graph_editor = [](dlg_window w) { return w == (dlg_window)0x900; };
        dlg_host.graph_editor_debug_level = [] { return graph_level; };
        dlg_window parent = c.graph ? fake_windows::handle(0x900) : fake_windows::handle(0x100);
        dlg_modal_hold(dialog, parent);
        dlg_modal_release(dialog, parent);
        EXPECT_EQ(fake_host::modal, c.calls) << c.modal << c.child << c.graph;
    }
}

}  // namespace

namespace {

// Reset shows the dialog again from its definition: controls start from
// their defaults, persistent properties and the parent linkage stay. While
// a synchronous dialog's interpreter is busy it only shows the busy box.
class BarReset : public pgm_test {};

TEST_F(BarReset, KeepsPersistentPropertiesAndLinkage)
{
    write("rst.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nRESET rs1\n"
                     "DIALOG main, title(\"Reset\")\nBEGIN\n"
                     "  EDIT ed 10 10 100 ., default(start)\nEND\n");
    dlg_def def{};
    std::snprintf(def.file_name, sizeof def.file_name, "rst");
    std::snprintf(def.dialog_name, sizeof def.dialog_name, "rst_dlg");
    ASSERT_EQ(dlg_load_definition(&def, false, false, false, nullptr), 0);
    auto rst = [] { return cls_follow_quiet(cls_global("rst_dlg")); };
    ASSERT_NE(rst(), nullptr);
    const std::string first_value = text_of(cls_follow_quiet(cls_find_simple("rst_dlg.main.ed")), "value");
    set_text(cls_follow_quiet(cls_find_simple("rst_dlg.main.ed")), "value", "changed");
    cls_item *keep = add_object(rst(), "keep", "d_pstring");
    ASSERT_NE(keep, nullptr);
    set_text(keep, "value", "kept");
    cls_item *plain = add_object(rst(), "gone", "d_string");
    ASSERT_NE(plain, nullptr);
    set_text(plain, "value", "transient");
    add_string(rst(), "_parent", "par_dlg");
    add_string(rst(), "_dlg_cmdExitString", "child_cmd");
    set_number(rst(), DLG_MODAL, 1);
    const dlg_window w = fake_windows::handle(0x800);
    add_window(rst(), DLG_HWND, w);

    // Busy, and the dialog is synchronous: the box, nothing else; an
    // asynchronous dialog resets while busy.
    set_number(rst(), DLG_ASYNCHRONOUS, 0);
    interp.busy = 1;
    EXPECT_TRUE(dlg_btn_reset(w, rst()));
    interp.busy = 0;
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_TRUE(fake_host::closed.empty());
    EXPECT_EQ(text_of(cls_follow_quiet(cls_find_simple("rst_dlg.main.ed")), "value"), "changed");

    // The window of the dialog shown again.
    const dlg_life_hooks saved_life = dlg_life;
    static int shown;
    shown = 0;
    dlg_life.create_resource = [](cls_item *, dlg_window, int) -> dlg_window {
        ++shown;
        return (dlg_window)0x801;
    };
    EXPECT_TRUE(dlg_btn_reset(w, rst()));
    dlg_life = saved_life;
    EXPECT_EQ(shown, 1);
    ASSERT_NE(rst(), nullptr);
    EXPECT_EQ(fake_host::closed, (std::vector<void *>{w}));
    EXPECT_EQ(fake_host::modal, (std::vector<std::string>{"windows 2048 0 1"}));
    EXPECT_EQ(text_of(cls_follow_quiet(cls_find_simple("rst_dlg.main.ed")), "value"), first_value);
    EXPECT_EQ(text_of(cls_follow_quiet(cls_find_simple("rst_dlg.keep")), "value"), "kept");
    EXPECT_EQ(cls_find_simple("rst_dlg.gone"), nullptr);
    EXPECT_EQ(text_of(rst(), "_parent"), "par_dlg");
    EXPECT_EQ(text_of(rst(), "_dlg_cmdExitString"), "child_cmd");
    EXPECT_EQ(number_of(rst(), DLG_MODAL), 1);
    // The temporary copy is gone before the showing takes its snapshot, so
    // that snapshot has the first free name.
    EXPECT_NE(cls_global("_dlg__0"), nullptr);
    EXPECT_EQ(cls_global("_dlg__1"), nullptr);
}

}  // namespace

namespace {

// Submit then Cancel: the values come back as they were at the Submit,
// not as at the first showing.
TEST_F(BarReset, SubmitThenCancelRestoresTheSubmit)
{
    write("sub.dlg", "VERSION 14.0\nPOSITION . . 200 100\nSUBMIT sb1, uaction(sb) target(dialog)\nCANCEL can1\n"
                     "DIALOG main, title(\"Submit\")\nBEGIN\n"
                     "  EDIT ed 10 10 100 ., default(start)\nEND\n"
                     "PROGRAM sb\nBEGIN\n  put main.ed\nEND\n");
    dlg_def def{};
    std::snprintf(def.file_name, sizeof def.file_name, "sub");
    std::snprintf(def.dialog_name, sizeof def.dialog_name, "sub_dlg");
    ASSERT_EQ(dlg_load_definition(&def, false, false, false, nullptr), 0);
    const dlg_life_hooks saved_life = dlg_life;
    dlg_life.create_resource = [](cls_item *d, dlg_window, int) -> dlg_window {
        const uint64_t w = 0x810;
        cls_add_blob_member(d, DLG_HWND, &w, sizeof w);
        return (dlg_window)0x810;
    };
    ASSERT_EQ(dlg_instance_create("sub_dlg", 0, nullptr, 0), 0);
    dlg_life = saved_life;
    auto ed = [] { return cls_follow_quiet(cls_find_simple("sub_dlg.main.ed")); };
    auto obj = [] { return cls_follow_quiet(cls_global("sub_dlg")); };
    ASSERT_NE(obj(), nullptr);
    set_text(ed(), "value", "at submit");
    EXPECT_TRUE(dlg_btn_submit(obj()));
    set_text(ed(), "value", "after submit");
    const dlg_window w = dlg_object_window(obj());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dlg_btn_cancel(w, obj(), nullptr));
    EXPECT_EQ(fake_host::closed, (std::vector<void *>{w}));
    // The window's destruction settles the snapshot.
    dlg_resource_on_destroy(w, obj());
    ASSERT_NE(ed(), nullptr);
    EXPECT_EQ(text_of(ed(), "value"), "at submit");
}

}  // namespace

namespace {

// Help opens the help viewer on its u-action text; Copy is its u-action
// with the target of the button, whatever that is.
TEST_F(BarButtons, HelpAndCopyActions)
{
    static std::vector<std::string> topics;
    topics.clear();
    dlg_bar_hook.help_topic = [](const char *t) { topics.push_back(t); };
    EXPECT_TRUE(dlg_bar_action(dialog, DLG_BAR_HELP));   // no Help button: handled, nothing shown
    EXPECT_TRUE(topics.empty());
    bar_button(DLG_BAR_HELP, "regress", nullptr, "Help");
    EXPECT_TRUE(dlg_bar_action(dialog, DLG_BAR_HELP));
    EXPECT_EQ(topics, (std::vector<std::string>{"regress"}));
    bar_button(DLG_BAR_COPY, "build", "cmdwin", "Copy");
    EXPECT_TRUE(dlg_bar_action(dialog, DLG_BAR_COPY));
    EXPECT_EQ(fake_host::cmdwin, "regress mpg weight");
    EXPECT_FALSE(dlg_bar_action(dialog, 7));
}

}  // namespace

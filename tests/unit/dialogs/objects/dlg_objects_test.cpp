// The dialog object tree made from definition records: the dialog's own
// members, bar buttons, pages, controls of every class with their members
// in order, the blocks, building again over a loaded dialog, child
// dialogs and the limit of dialogs on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/expr/funcs/math_elem.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using DialogObjects = dlg_test;
using strings = std::vector<std::string>;

TEST_F(DialogObjects, DialogMembersAndBarButtons)
{
    def_builder b("tst_dlg");
    b.button(DLG_BTN_OK, "ok", "OK", "command", "korva");
    b.button(DLG_BTN_CANCEL, "can", "Cancel", "", "");
    b.button(DLG_BTN_HELP, "hlp", "HELP", "help regress##|_new", "");
    b.def->modal = 1;
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, "hello there"), 0);
    EXPECT_EQ(members("tst_dlg"),
              (strings{"_dlg_dialog_cmd_call", "_dlg_asynchronous", "_dlg_modal", "_dlg_isChild", "_dlg_rsrcname",
                       "_dlg_rsrcfname", "_dlg_version", "__MESSAGE", "ok", "_dlg_btnok", "can", "_dlg_btncancel",
                       "hlp", "_dlg_btnhelp", "pos"}));
    EXPECT_EQ(num("tst_dlg._dlg_dialog_cmd_call"), 1);
    EXPECT_EQ(num("tst_dlg._dlg_asynchronous"), 1);
    EXPECT_EQ(num("tst_dlg._dlg_modal"), 1);
    EXPECT_EQ(num("tst_dlg._dlg_isChild"), 0);
    EXPECT_EQ(str("tst_dlg._dlg_rsrcname"), "tst_dlg");
    EXPECT_EQ(str("tst_dlg._dlg_rsrcfname"), "tst");
    EXPECT_EQ(num("tst_dlg._dlg_version"), 1400);
    EXPECT_EQ(str("tst_dlg.__MESSAGE.value"), "hello there");
    EXPECT_EQ(str("tst_dlg.__MESSAGE._parent"), "tst_dlg");
    EXPECT_EQ(str("tst_dlg._dlg_btnok"), "ok");
    EXPECT_FALSE(has("tst_dlg._dlg_btnsubmit")) << "no SUBMIT statement, no member";
    EXPECT_FALSE(has("tst_dlg._dlg_btnreset"));
    EXPECT_FALSE(has("tst_dlg._dlg_btncopy"));
    EXPECT_EQ(members("tst_dlg.ok"), (strings{"label", "uaction", "target"}));
    EXPECT_EQ(str("tst_dlg.ok.target"), "korva");
    EXPECT_EQ(str("tst_dlg.hlp.uaction"), "help regress##|_new");
    EXPECT_EQ(str("tst_dlg.hlp.target"), "");
    const dlg_pos p = pos("tst_dlg.pos");
    EXPECT_EQ(p.x, 40000);
    EXPECT_EQ(p.cy, 200);
    EXPECT_TRUE(cls_isofclass(obj("tst_dlg"), "d_resource"));
    EXPECT_TRUE(cls_isofclass(obj("tst_dlg.ok"), "d_rsrcbtn"));
    EXPECT_TRUE(cls_isofclass(obj("tst_dlg.__MESSAGE"), "d_pstring"));
}

TEST_F(DialogObjects, LabelsAreEvaluatedActionsKeptAsWritten)
{
    ASSERT_EQ(run("global LBL Evaluated label"), 0);
    def_builder b("ev_dlg");
    b.button(DLG_BTN_OK, "ok", "global LBL", "global LBL", "korva");
    dlg_def_page *pg = b.page("main", "literal Title", "literal Tab");
    auto *bt = b.control<dlg_ctl_button>(pg, DLG_KIND_BUTTON, "bt");
    std::snprintf(bt->label, sizeof bt->label, "global LBL");
    std::snprintf(bt->onpush, sizeof bt->onpush, "global LBL");
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 1, nullptr), 0);
    EXPECT_EQ(str("ev_dlg.ok.label"), "Evaluated label");
    EXPECT_EQ(str("ev_dlg.ok.uaction"), "global LBL");
    EXPECT_EQ(str("ev_dlg.main.label"), "Title");
    EXPECT_EQ(str("ev_dlg.main.tabtitle"), "Tab");
    EXPECT_EQ(str("ev_dlg.main.bt.label"), "Evaluated label");
    EXPECT_EQ(str("ev_dlg.main.bt.onpush"), "global LBL");
    EXPECT_EQ(num("ev_dlg._dlg_dialog_cmd_call"), 0) << "check_busy set";
    EXPECT_EQ(str("ev_dlg.__MESSAGE.value"), "");
}

TEST_F(DialogObjects, PageAndControlMembersInOrder)
{
    def_builder b("ord_dlg");
    dlg_def_page *pg = b.page("main");
    auto *ed = b.control<dlg_ctl_edit>(pg, DLG_KIND_EDIT, "ed", {5, 6, 7, 8});
    ed->max = -1;
    auto *ed2 = b.control<dlg_ctl_edit>(pg, DLG_KIND_EDIT, "ed2");
    ed2->max = 12;
    auto *lb = b.control<dlg_ctl_listbox>(pg, DLG_KIND_LISTBOX, "lb");
    lb->multiselect = DLG_MULTISELECT_ABSENT;
    std::snprintf(lb->onselchangelist, sizeof lb->onselchangelist, "%s", "");
    auto *vl = b.control<dlg_ctl_varlist>(pg, DLG_KIND_VARLIST, "vn");
    vl->single = 1;
    vl->vtype = DLG_VTYPE_NUMERIC;
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);

    EXPECT_EQ(members("ord_dlg.main"),
              (strings{"_dlg_resource", "_dlg_rsrcname", "label", "tabtitle", "_dlg_numcontrols", "ed", "ed2", "lb",
                       "vn"}));
    EXPECT_EQ(num("ord_dlg.main._dlg_numcontrols"), 4);
    EXPECT_EQ(str("ord_dlg.main._dlg_rsrcname"), "ord_dlg");
    uint64_t back = 0;
    ASSERT_TRUE(cls_get_blob(obj("ord_dlg.main._dlg_resource"), &back));
    EXPECT_EQ((cls_item *)(uintptr_t)back, obj("ord_dlg")) << "the way back from a page to its dialog";

    EXPECT_EQ(members("ord_dlg.main.ed"),
              (strings{"pos", "_dlg_rsrcname", "_dlg_tabstop", "label", "error", "default", "nomemory", "altvalue",
                       "tooltip", "onclick", "onchange", "onreturnkey", "numonly", "password", "multiline", "iStart",
                       "iEnd", "defaultval"}))
        << "no max member without a maximum; postnew adds defaultval last";
    EXPECT_EQ(num("ord_dlg.main.ed2.max"), 12);
    const dlg_pos p = pos("ord_dlg.main.ed.pos");
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.cx, p.cy}), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(str("ord_dlg.main.ed.value"), "") << "a text-valued control starts empty";

    EXPECT_EQ(members("ord_dlg.main.lb"),
              (strings{"pos", "_dlg_rsrcname", "_dlg_tabstop", "label", "error", "default", "nomemory",
                       "multiselect", "contents_spec", "values_spec", "contents", "values", "altvalue", "tooltip",
                       "ondblclick", "onselchangelist", "defaultval"}))
        << "an empty onselchange gives onselchangelist";
    EXPECT_EQ(num("ord_dlg.main.lb.multiselect"), 0);

    EXPECT_EQ(members("ord_dlg.main.vn"),
              (strings{"pos", "_dlg_rsrcname", "_dlg_name", "_dlg_control_index", "_dlg_tabstop", "label", "error",
                       "default", "nomemory", "altvalue", "tooltip", "allowcat", "allowts", "fv", "ts", "fvanova",
                       "vtype", "varname", "iStart", "iEnd", "defaultval"}));
    EXPECT_EQ(str("ord_dlg.main.vn._dlg_name"), "main");
    EXPECT_EQ(num("ord_dlg.main.vn._dlg_control_index"), 3);
    EXPECT_EQ(num("ord_dlg.main.vn.varname"), 1);
    EXPECT_EQ(num("ord_dlg.main.vn.vtype"), 1);
}

// The class and tab stop of every control kind.
TEST_F(DialogObjects, ControlClassesAndTabStops)
{
    struct row {
        int kind;
        const char *klass;
        int tabstop;
    };
    const row rows[] = {
        {DLG_KIND_CHECKBOX, "d_checkbox", 1}, {DLG_KIND_BUTTON, "d_button", 1},     {DLG_KIND_HYPERLINK, "d_hyperlink", 0},
        {DLG_KIND_TEXT, "d_text", 0},         {DLG_KIND_RADIO, "d_radio", 1},       {DLG_KIND_GROUPBOX, "d_groupbox", 0},
        {DLG_KIND_EDIT, "d_edit", 1},         {DLG_KIND_LISTBOX, "d_listbox", 1},   {DLG_KIND_COMBOBOX, "d_combobox", 1},
        {DLG_KIND_COLOR, "d_color", 1},       {DLG_KIND_VARLIST, "d_varlist", 1},   {DLG_KIND_SPINNER, "d_spinner", 1},
        {DLG_KIND_BROWSE, "d_browse", 1},     {DLG_KIND_EXP, "d_exp", 1},           {DLG_KIND_FRAME, "d_frame", 0},
        {DLG_KIND_TEXTBOX, "d_textbox", 0},   {DLG_KIND_TREEVIEW, "d_treeview", 1},
    };
    def_builder b("kinds_dlg");
    dlg_def_page *pg = b.page("p");
    for (const row &r : rows)
        b.raw(pg, r.kind, ("c" + std::to_string(r.kind)).c_str());
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    for (const row &r : rows) {
        const std::string path = "kinds_dlg.p.c" + std::to_string(r.kind);
        SCOPED_TRACE(path);
        EXPECT_EQ(std::string(cls_class_name_of(obj(path))), r.klass);
        EXPECT_EQ(num(path + "._dlg_tabstop"), r.tabstop);
    }
    EXPECT_EQ(num("kinds_dlg.p.c1.value"), MATH_MISSING) << "check boxes start missing";
    EXPECT_EQ(num("kinds_dlg.p.c5.value"), MATH_MISSING);
}

TEST_F(DialogObjects, UnknownControlKindStopsTheBuild)
{
    def_builder b("bad_dlg");
    dlg_def_page *pg = b.page("p");
    b.control<dlg_ctl_text>(pg, 16, "odd");
    EXPECT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 9999);
}

TEST_F(DialogObjects, BlocksBecomeArraysAndNamesMayNotRepeat)
{
    def_builder b("blk_dlg");
    b.page("main");
    b.script("s1", {"main.ed.disable", "main.ed.hide"});
    b.list("l1", {"Alpha", "Beta", "Gamma"});
    b.program("command", {"put \"regress\"", "varlist main.vl"});
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    EXPECT_EQ(cls_array_count(obj("blk_dlg.s1")), 1);
    EXPECT_EQ(str("blk_dlg.s1[2]"), "main.ed.hide");
    EXPECT_EQ(str("blk_dlg.l1[3]"), "Gamma");
    EXPECT_EQ(str("blk_dlg.command[1]"), "put \"regress\"");

    // A block named like a page, like another block, or like a member of
    // the dialog: defined twice.
    const char *clashes[] = {"main", "l1", "_dlg_version"};
    for (const char *name : clashes) {
        SCOPED_TRACE(name);
        def_builder c("clash_dlg");
        c.page("main");
        c.list("l1", {"x"});
        c.script(name, {"x"});
        err_capture cap;
        EXPECT_EQ(dlg_objects_from_definition(c.def.get(), 0, nullptr), 110);
        EXPECT_EQ(cap.text(), "") << "no message";
        cls_drop_global("clash_dlg", false);
    }
}

TEST_F(DialogObjects, BuildingAgainKeepsValuesAndOneMemberEach)
{
    def_builder b("again_dlg");
    b.button(DLG_BTN_OK, "ok", "OK", "command", "korva");
    dlg_def_page *pg = b.page("main");
    auto *ed = b.control<dlg_ctl_edit>(pg, DLG_KIND_EDIT, "ed");
    ed->max = -1;
    b.list("l1", {"a", "b"});
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    ASSERT_EQ(cls_set_string(obj("again_dlg.main.ed.value"), "typed"), 0);
    const std::vector<std::string> before = members("again_dlg");
    b.lists.back()->count = 1;
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    EXPECT_EQ(members("again_dlg"), before);
    EXPECT_EQ(members("again_dlg.ok"), (strings{"label", "uaction", "target"}));
    EXPECT_EQ(str("again_dlg.main.ed.value"), "typed") << "the control remembers its value";
    EXPECT_EQ(cls_array_count(obj("again_dlg.l1")), 0) << "the list is filled afresh";
}

// postnew puts the defaults into the controls after each is made; a
// control with nomemory starts from its default on every build.
TEST_F(DialogObjects, DefaultsAndTheMemoryRule)
{
    def_builder b("def_dlg");
    dlg_def_page *pg = b.page("main");
    auto *sp = b.control<dlg_ctl_spinner>(pg, DLG_KIND_SPINNER, "sp");
    sp->min = 10;
    sp->max = 50;
    std::snprintf(sp->deflt, sizeof sp->deflt, "literal 10");
    auto *keep = b.control<dlg_ctl_edit>(pg, DLG_KIND_EDIT, "keep");
    keep->max = -1;
    std::snprintf(keep->deflt, sizeof keep->deflt, "first");
    auto *fresh = b.control<dlg_ctl_edit>(pg, DLG_KIND_EDIT, "fresh");
    fresh->max = -1;
    fresh->nomemory = 1;
    std::snprintf(fresh->deflt, sizeof fresh->deflt, "again");
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    EXPECT_EQ(str("def_dlg.main.sp.default"), "literal 10") << "kept as written";
    EXPECT_EQ(num("def_dlg.main.sp.value"), 10);
    EXPECT_EQ(num("def_dlg.main.sp.min"), 10);
    EXPECT_EQ(num("def_dlg.main.sp.max"), 50);
    EXPECT_EQ(str("def_dlg.main.keep.value"), "first");
    EXPECT_EQ(str("def_dlg.main.fresh.value"), "again");
    EXPECT_EQ(num("def_dlg.main.fresh.nomemory"), 1);
    ASSERT_EQ(cls_set_string(obj("def_dlg.main.keep.value"), "typed"), 0);
    ASSERT_EQ(cls_set_string(obj("def_dlg.main.fresh.value"), "typed"), 0);
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    EXPECT_EQ(str("def_dlg.main.keep.value"), "typed") << "memory";
    EXPECT_EQ(str("def_dlg.main.fresh.value"), "again") << "nomemory";
}

TEST_F(DialogObjects, OnScreenDialogIsLeftAlone)
{
    load_empty("scr_dlg");
    show("scr_dlg", 0x100);
    def_builder b("scr_dlg");
    b.page("main");
    interp.debug = 1;
    std::string out;
    {
        err_capture cap;
        EXPECT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
        out = cap.text();
    }
    interp.debug = 0;
    EXPECT_EQ(out, "Dialog scr_dlg is already on the screen; no action taken\n");
    EXPECT_FALSE(has("scr_dlg.main"));
}

TEST_F(DialogObjects, ChildDialogsRetargetAndDropButtons)
{
    struct row {
        uint8_t varlist, allowsubmit;
        const char *target;
    };
    const row rows[] = {{0, 0, "_parent"}, {1, 0, "varlist"}, {0, 1, "_parent"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.target);
        def_builder b("kid_dlg");
        b.button(DLG_BTN_OK, "ok", "OK", "command", "korva");
        b.button(DLG_BTN_SUBMIT, "sub", "Submit", "command", "korva");
        b.button(DLG_BTN_COPY, "cpy", "COPY", "command", "clipboard");
        b.def->child = 1;
        b.def->varlist_child = r.varlist;
        b.def->allowsubmit = r.allowsubmit;
        ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 1, nullptr), 0);
        EXPECT_EQ(str("kid_dlg.ok.target"), r.target);
        EXPECT_EQ(num("kid_dlg._dlg_isChild"), 1);
        EXPECT_EQ(has("kid_dlg._dlg_isVLChild"), r.varlist == 1);
        EXPECT_EQ(has("kid_dlg._dlg_btnsubmit"), r.allowsubmit == 1);
        EXPECT_EQ(has("kid_dlg.sub"), r.allowsubmit == 1);
        EXPECT_FALSE(has("kid_dlg._dlg_btncopy")) << "COPY only with allowcopy";
        cls_drop_global("kid_dlg", false);
    }
}

// maxdb bounds the dialogs on the screen: at the limit a new dialog is
// refused; below it, registering evicts the oldest loaded dialog that is
// not on the screen.
TEST_F(DialogObjects, TooManyDialogsOnTheScreen)
{
    perm_settings.maxdb = 5;
    for (int i = 0; i < 5; ++i) {
        load_empty("d" + std::to_string(i) + "_dlg");
        show("d" + std::to_string(i) + "_dlg", 0x1000 + i);
    }
    def_builder b("six_dlg");
    std::string out;
    {
        err_capture cap;
        EXPECT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 1000);
        out = cap.text();
    }
    EXPECT_EQ(out, "too many dialogs; see help maxdb.\n");
    EXPECT_FALSE(has("six_dlg")) << "nothing is created";
    EXPECT_TRUE(fake_host::boxes.empty());
    EXPECT_EQ(dlg_objects_from_definition(b.def.get(), 1, nullptr), 1000);
    ASSERT_EQ(fake_host::boxes.size(), 1u) << "the interface's form is a box";
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(fake_host::boxes[0].text, "Too many dialogs are open.");
}

TEST_F(DialogObjects, RegisteringEvictsTheOldestNotOnScreen)
{
    perm_settings.maxdb = 5;
    for (int i = 0; i < 5; ++i)
        load_empty("d" + std::to_string(i) + "_dlg");
    show("d0_dlg", 0x2000);
    show("d2_dlg", 0x2002);
    show("d3_dlg", 0x2003);
    show("d4_dlg", 0x2004);
    def_builder b("new_dlg");
    ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
    ASSERT_EQ(dlg_table_register("new_dlg"), 0);
    EXPECT_EQ(dlg_table.count, 5);
    EXPECT_FALSE(dlg_table_has("d1_dlg"));
    EXPECT_FALSE(has("d1_dlg")) << "the evicted dialog's object is released";
    EXPECT_TRUE(has("d0_dlg"));
    EXPECT_STREQ(dlg_table.names[4], "new_dlg");
}

}  // namespace

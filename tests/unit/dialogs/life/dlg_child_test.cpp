// Child dialogs: their instance names, the designation that opens the
// same child again, the CHILD clause's errors, the members of the parent's
// child record, the parent linkage and the variable-list builders.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/dialogs/life/dlg_child.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

// Shows a parent dialog built from abc.dlg before each test, opens children from it with typed
// command lines, and checks what became of them. Results are read from the command's return code
// and printed text, from object members reached by dotted path, and from what life_host and
// fake_host recorded about windows. A child is known by two names: the designation under which the
// parent keeps its record (abc_dlg.kid) and the instance name stored in that record's
// _dlg_rsrcname (abc_c1), and many checks go from the first to the second. Instance numbers follow
// the order of creation, so the order of the create lines within a test matters.
class ChildDialogs : public dlg_life_test {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so the base one has to be called by hand, and
        // before the write and run calls that follow.
        dlg_life_test::SetUp();
        // The PREINIT script leaves a STRING named s on the parent, which ClauseErrors needs as a
        // designation already taken by something that is not a child.
        write("abc.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Parent\")\nBEGIN\nEND\n"
                         "SCRIPT PREINIT\nBEGIN\n  create STRING s\nEND\n");
        // SUBMIT and COPY are declared here so that the tests can see them left out of a child
        // opened without the options that allow them.
        write("kid.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nCANCEL can1\nSUBMIT sub1\nCOPY cp1\n"
                         "DIALOG main, title(\"Child\")\nBEGIN\nEND\n");
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without
        // its parent. This window is also the first one made, index 0 in life_host::made.
        ASSERT_EQ(run("_dialog show abc"), 0);
    }
};

// The number is put on after "_c", once a closing "_dlg" has been taken off: abc_dlg and 12 give
// abc_c12. A base that contains "_dlg" twice keeps both, as x_dlg_dlg shows, while a base that is
// nothing but "_dlg" shrinks to an empty stem and gives _c1.
TEST_F(ChildDialogs, InstanceNamesFromTheBaseName)
{
    const struct {
        const char *base;
        int n;
        const char *name;
    } cases[] = {
        {"abc_dlg", 1, "abc_c1"},       {"abc_dlg", 12, "abc_c12"},    {"abc", 2, "abc_c2"},
        {"a_dlgb_dlg", 1, "a_dlgb_dlg_c1"}, {"x_dlg_dlg", 3, "x_dlg_dlg_c3"}, {"_dlg", 1, "_c1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dlg_child_instance_name(c.base, c.n), c.name) << c.base;
    // Uncut, the name would have 140 + 3 = 143 characters. Only its length is checked, not which
    // part of it is dropped.
    const std::string longer(140, 'a');
    EXPECT_EQ(dlg_child_instance_name(longer.c_str(), 5).size(), 128u);
}

TEST_F(ChildDialogs, FamilyCountsOnItsBaseAndDesignationsAreReused)
{
    // Without AS the child's designation is the name of its definition, kid; the next line opens
    // the same definition a second time under another designation, so the two do not collide.
    ASSERT_EQ(run(".abc_dlg.create CHILD kid"), 0);
    ASSERT_EQ(run(".abc_dlg.create CHILD kid AS other, nomodal allowsubmit"), 0);
    EXPECT_EQ(str("abc_dlg.kid._dlg_rsrcname"), "abc_c1");
    EXPECT_EQ(str("abc_dlg.other._dlg_rsrcname"), "abc_c2");
    EXPECT_TRUE(dlg_on_screen("abc_c1"));
    EXPECT_TRUE(dlg_on_screen("abc_c2"));
    // The child's links.
    EXPECT_EQ(num("abc_c1._dlg_isChild"), 1);
    EXPECT_EQ(str("abc_c1._parent"), "abc_dlg");
    EXPECT_EQ(str("abc_c1.PARENT._dlg_rsrcname"), "abc_dlg");
    EXPECT_EQ(str("abc_c1._dlg_baseParent"), "abc_dlg");
    EXPECT_EQ(num("abc_c1._dlg_modal"), 1);
    EXPECT_EQ(num("abc_c2._dlg_modal"), 0);
    // A modal child's window is owned by its parent's; another one floats.
    ASSERT_EQ(life_host::made.size(), 3u);
    // The index follows the order of opening: 0 is the parent from SetUp, 1 is abc_c1 and 2 is
    // abc_c2.
    EXPECT_EQ(life_host::made[1].owner, window("abc_dlg"));
    EXPECT_EQ(life_host::made[2].owner, nullptr);
    // Comparing the masked style with the flag itself asks for all of the flag's bits, which a
    // test for nonzero would not do if the flag had more than one.
    EXPECT_EQ(life_host::made[1].style & DLG_STYLE_MODAL_FRAME, DLG_STYLE_MODAL_FRAME);
    EXPECT_EQ(life_host::made[1].style & DLG_STYLE_MINIMIZE_BOX, 0u);
    // The modal child says it is modal; the other one and the parent do not.
    EXPECT_EQ(life_host::made[1].style & DLG_STYLE_MODAL, DLG_STYLE_MODAL);
    EXPECT_EQ(life_host::made[2].style & DLG_STYLE_MODAL, 0u);
    EXPECT_EQ(life_host::made[0].style & DLG_STYLE_MODAL, 0u);
    // SUBMIT only with allowsubmit, COPY only with allowcopy.
    EXPECT_FALSE(has("abc_c1._dlg_btnsubmit"));
    EXPECT_EQ(str("abc_c2._dlg_btnsubmit"), "sub1");
    EXPECT_FALSE(has("abc_c2._dlg_btncopy"));
    // A child of a child counts on the base.
    ASSERT_EQ(run(".abc_c1.create CHILD kid AS grand"), 0);
    EXPECT_EQ(str("abc_c1.grand._dlg_rsrcname"), "abc_c3");
    EXPECT_EQ(str("abc_c3._dlg_baseParent"), "abc_dlg");
    // The counter lives on the base dialog and covers the whole family: two direct children and
    // one grandchild make 3, though the grandchild was created through abc_c1.
    EXPECT_EQ(num("abc_dlg._dlg_childCount.value"), 3);
    // The same designation again: the old instance name, the count kept.
    ASSERT_EQ(dlg_destroy(obj("abc_c2"), DLG_CLOSE_CANCEL), 0);
    // The options are not repeated here, so the designation alone leads back to abc_c2.
    ASSERT_EQ(run(".abc_dlg.create CHILD kid AS other"), 0);
    EXPECT_EQ(str("abc_dlg.other._dlg_rsrcname"), "abc_c2");
    EXPECT_EQ(num("abc_dlg._dlg_childCount.value"), 3);
}

// The cases cover a designation taken by another kind of object, AS with no name after it, a word
// other than AS, and modal given as an option, which is refused although nomodal is accepted.
TEST_F(ChildDialogs, ClauseErrors)
{
    const struct {
        const char *line;
        int rc;
        const char *printed;
    } cases[] = {
        {".abc_dlg.create CHILD kid AS s", 4009, "dialog error: s already used by a different object type\n"},
        {".abc_dlg.create CHILD kid AS", 198, "dlg_create missing name designation for CHILDDLG\n"},
        {".abc_dlg.create CHILD kid IS x", 198, ""},
        {".abc_dlg.create CHILD kid AS z, modal", 198, nullptr},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(run(c.line, &out), c.rc) << c.line;
        // A null printed means that the text is not compared, whereas an empty string demands that
        // nothing was printed.
        if (c.printed) {
            EXPECT_EQ(out, c.printed) << c.line;
        }
    }
}

// A child refused with the busy box, or whose definition fails to load,
// opens on the next try: the user is told to try again, and the parent's
// record of the child already names it.
TEST_F(ChildDialogs, ChildRefusedOrFailedOpensOnTheNextTry)
{
    write("sync.dlg", "VERSION 14.0\nSYNCHRONOUS_ONLY\nPOSITION . . 200 100\nOK ok1\nCANCEL can1\n"
                      "DIALOG main\nBEGIN\nEND\n");
    fake_host::boxes.clear();
    // The flag is raised for one create only and lowered straight after it, or the second try
    // would meet the same refusal.
    interp.busy = 1;
    // The refused create still returns 0, so the return code does not tell it from success; the
    // box and the absent window do.
    EXPECT_EQ(run(".abc_dlg.create CHILD sync, nomodal"), 0);
    interp.busy = 0;
    EXPECT_EQ(fake_host::boxes.size(), 1u) << "the busy box";
    EXPECT_FALSE(dlg_on_screen("abc_c1"));
    std::string out;
    EXPECT_EQ(run(".abc_dlg.create CHILD sync, nomodal", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(dlg_on_screen("abc_c1"));
    EXPECT_EQ(str("abc_dlg.sync._dlg_rsrcname"), "abc_c1");
    // The refused try had already used number 1 and the second one took it over, so the count is 1
    // and not 2.
    EXPECT_EQ(num("abc_dlg._dlg_childCount.value"), 1);
    // A definition in error, then mended: the same designation opens it.
    write("broken.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\n  NOSUCH x\nEND\n");
    // NOSUCH is no control the loader knows, so this create must fail; which code it returns is
    // left open.
    EXPECT_NE(run(".abc_dlg.create CHILD broken, nomodal"), 0);
    write("broken.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\nEND\n");
    EXPECT_EQ(run(".abc_dlg.create CHILD broken, nomodal"), 0);
    EXPECT_TRUE(dlg_on_screen("abc_c2"));
    EXPECT_EQ(str("abc_dlg.broken._dlg_rsrcname"), "abc_c2");
    // The failed load and its repeat share number 2, just as the two tries for sync shared number
    // 1.
    EXPECT_EQ(num("abc_dlg._dlg_childCount.value"), 2);
}

TEST_F(ChildDialogs, RecordMembersReachTheChild)
{
    ASSERT_EQ(run(".abc_dlg.create CHILD kid"), 0);
    // DOUBLE makes the dialog's own numeric property, whose arithmetic
    // members work; the same call again only sets its _parent.
    ASSERT_EQ(run(".abc_dlg.kid.create DOUBLE n"), 0);
    EXPECT_STREQ(cls_class_name_of(obj("abc_c1.n")), "d_double");
    EXPECT_EQ(num("abc_c1.n.value"), 0);
    EXPECT_EQ(str("abc_c1.n._parent"), "abc_c1");
    EXPECT_EQ(run(".abc_c1.n.add 4"), 0);
    EXPECT_EQ(num("abc_c1.n.value"), 4);
    ASSERT_EQ(run(".abc_dlg.kid.create DOUBLE n"), 0);
    // The 4 added above is still there, which shows that a repeated create does not replace or
    // reset the property.
    EXPECT_EQ(num("abc_c1.n.value"), 4);
    ASSERT_EQ(run(".abc_dlg.kid.create PDOUBLE pn"), 0);
    EXPECT_STREQ(cls_class_name_of(obj("abc_c1.pn")), "d_pdouble");
    ASSERT_EQ(run(".abc_dlg.kid.create STRING t"), 0);
    EXPECT_EQ(str("abc_c1.t.value"), "");
    // DOUBLE, PDOUBLE and STRING are accepted above; SVECTOR stands for a class that the record's
    // create turns down.
    EXPECT_EQ(run(".abc_dlg.kid.create SVECTOR v"), 198);
    // The exit members.
    ASSERT_EQ(run(".abc_dlg.kid.setExitString s"), 0);
    // One setExitAction fills both the OK and the submit action. The later setOkAction replaces
    // the OK one alone, so the order of the two calls decides what OK ends up doing.
    ASSERT_EQ(run(".abc_dlg.kid.setExitAction \"script done\""), 0);
    EXPECT_EQ(str("abc_c1._dlg_cmdExitString"), "s");
    EXPECT_EQ(str("abc_c1._dlg_cmdOkAction"), "script done");
    EXPECT_EQ(str("abc_c1._dlg_cmdSubmitAction"), "script done");
    ASSERT_EQ(run(".abc_dlg.kid.setOkAction other"), 0);
    EXPECT_EQ(str("abc_c1._dlg_cmdOkAction"), "other");
    EXPECT_EQ(str("abc_c1._dlg_cmdSubmitAction"), "script done");
    // Empty arguments print their message whatever set debug says.
    const struct {
        const char *line, *printed;
    } empty[] = {
        {".abc_dlg.kid.setExitAction", "child dialog setExitAction value not found\n"},
        {".abc_dlg.kid.setExitString", "child dialog setExitString value not found\n"},
        {".abc_dlg.kid.callthru", "child dialog callthru call not specified\n"},
        {".abc_c1.PARENT.callthru", "parent dialog callthru call not specified\n"},
    };
    // Each member is called with no argument at all and must return 111. The two callthru lines
    // differ in their text, child or parent, according to the direction of the call.
    for (const auto &e : empty) {
        std::string out;
        EXPECT_EQ(run(e.line, &out), 111) << e.line;
        EXPECT_EQ(out, e.printed) << e.line;
    }
    // The child's title.
    ASSERT_EQ(run(".abc_dlg.kid.settitle \"Pick\""), 0);
    // The new title must reach two places, the label kept in the child's main object and the text
    // of its window, and it arrives without its quotes.
    EXPECT_EQ(str("abc_c1.main.label"), "Pick");
    EXPECT_EQ(fake_host::texts[window("abc_c1")], "Pick");
}

TEST_F(ChildDialogs, CallthruRunsAnActionInTheOtherDialog)
{
    write("kid2.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\nEND\n"
                      "PROGRAM inkid\nBEGIN\n  put \"x\"\nEND\n");
    write("abc2.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nDIALOG main\nBEGIN\nEND\n"
                      "PROGRAM inparent\nBEGIN\n  put \"x\"\nEND\n");
    ASSERT_EQ(run("_dialog show abc2"), 0);
    ASSERT_EQ(run(".abc2_dlg.create CHILD kid2"), 0);
    // The list is emptied after both dialogs are open, because the comparison below is with the
    // whole list, including its order.
    life_host::events.clear();
    EXPECT_EQ(run(".abc2_dlg.kid2.callthru \"program inkid\""), 0);
    EXPECT_EQ(run(".abc2_c1.PARENT.callthru \"program inparent\""), 0);
    EXPECT_EQ(life_host::events, (std::vector<std::string>{"inkid", "inparent"}));
}

TEST_F(ChildDialogs, ClosingTheParentClosesItsChildren)
{
    ASSERT_EQ(run(".abc_dlg.create CHILD kid"), 0);
    EXPECT_EQ(dlg_find_open_child(obj("abc_dlg")), obj("abc_c1"));
    // Both windows are noted while the dialogs are open, since they are compared with the
    // destroyed list after the dialogs have closed.
    void *parent = window("abc_dlg"), *child = window("abc_c1");
    ASSERT_EQ(dlg_destroy(obj("abc_dlg"), DLG_CLOSE_CANCEL), 0);
    // The child's window has to go before its parent's, so the order in this list is part of the
    // check.
    EXPECT_EQ(life_host::destroyed, (std::vector<void *>{child, parent}));
    EXPECT_FALSE(dlg_on_screen("abc_c1"));
    EXPECT_EQ(dlg_find_open_child(obj("abc_dlg")), nullptr);
    // The parent's child record survives its Cancel.
    EXPECT_EQ(str("abc_dlg.kid._dlg_rsrcname"), "abc_c1");
}

TEST_F(ChildDialogs, ChildWhoseCancelFailsStopsTheClosing)
{
    write("good.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nCANCEL can1\nDIALOG main\nBEGIN\nEND\n");
    // Cancel runs the program bad, which requires main.ed. The test leaves that edit field empty,
    // so the requirement fails and the child stays open.
    write("bad.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nCANCEL can1, uaction(bad) target(cmdwin)\n"
                     "DIALOG main\nBEGIN\n  EDIT ed 10 10 100 ., label(\"Needed\")\nEND\n"
                     "PROGRAM bad\nBEGIN\n  require main.ed\nEND\n");
    ASSERT_EQ(run(".abc_dlg.create CHILD good AS g1, nomodal"), 0);
    ASSERT_EQ(run(".abc_dlg.create CHILD bad AS b, nomodal"), 0);
    ASSERT_EQ(run(".abc_dlg.create CHILD good AS g2, nomodal"), 0);
    // The names are copied into strings now, because the checks after each closing look the
    // children up by instance name.
    const std::string g1 = str("abc_dlg.g1._dlg_rsrcname"), b = str("abc_dlg.b._dlg_rsrcname"),
                      g2 = str("abc_dlg.g2._dlg_rsrcname");
    // Mode 0 lets the children's cancel actions run. Closing goes in order of creation: g1 closes,
    // b refuses, and g2 is not reached although its own Cancel would have worked.
    dlg_close_children(obj("abc_dlg"), 0);
    EXPECT_FALSE(dlg_on_screen(g1.c_str()));
    EXPECT_TRUE(dlg_on_screen(b.c_str()));
    EXPECT_TRUE(dlg_on_screen(g2.c_str()));
    EXPECT_EQ(dlg_find_open_child(obj("abc_dlg")), obj(b));
    // Without their u-actions (mode 1) they all go, objects and all.
    dlg_close_children(obj("abc_dlg"), 1);
    EXPECT_FALSE(dlg_on_screen(b.c_str()));
    EXPECT_FALSE(has(b));
    EXPECT_FALSE(has(g2));
    EXPECT_EQ(dlg_find_open_child(obj("abc_dlg")), nullptr);
}

// With ts, either factor switch leads to _vl_fvts_internal and varname no longer counts. Without
// ts, fvanova wins over fv. Varname makes a difference only beside ts alone, and by itself it
// yields no builder.
TEST_F(ChildDialogs, BuilderChosenByTheSwitches)
{
    const struct {
        bool ts, fv, fvanova, varname;
        const char *builder;
    } cases[] = {
        {false, false, false, false, nullptr},
        {false, false, false, true, nullptr},
        {true, false, false, false, "_vl_ts_internal"},
        {true, false, false, true, "_vn_ts_internal"},
        {false, true, false, false, "_vl_fv_internal"},
        {false, false, true, false, "_vl_fvanova_internal"},
        {false, true, true, false, "_vl_fvanova_internal"},
        {true, true, false, false, "_vl_fvts_internal"},
        {true, false, true, true, "_vl_fvts_internal"},
    };
    for (const auto &c : cases) {
        const char *b = dlg_varlist_builder(c.ts, c.fv, c.fvanova, c.varname);
        // A null is turned into "(none)" on both sides, so an expected absence matches a returned
        // one and a mismatch prints readably.
        EXPECT_STREQ(b ? b : "(none)", c.builder ? c.builder : "(none)")
            << c.ts << c.fv << c.fvanova << c.varname;
    }
}

TEST_F(ChildDialogs, VariableListBuilderOpensAsChildOfTheControlsDialog)
{
    for (const char *b : {"_vl_ts_internal", "_vn_ts_internal", "_vl_fv_internal", "_vl_fvanova_internal",
                          "_vl_fvts_internal"}) {
        // The builders' definitions are read from the source tree and written out again for the
        // test, so the checks below depend on the real contents of those files.
        std::ifstream in(std::string(KORVA_SOURCE_DIR) + "/ado/base/_/" + b + ".dlg");
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened leaves the stream empty, so this stops the test with the
        // builder's name instead of a puzzling failure later.
        ASSERT_FALSE(text.str().empty()) << b;
        write(std::string(b) + ".dlg", text.str());
    }
    // The two lists differ in the ts switch, which gives vl a builder and leaves plain without
    // one.
    write("vlp.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
                     "  VARLIST vl 10 10 200 ., label(\"Variables\") ts\n"
                     "  VARLIST plain 10 40 200 ., label(\"Others\")\nEND\n");
    ASSERT_EQ(run("_dialog show vlp"), 0);
    const uint64_t cwnd = 0x4242;
    // The control's cwnd and value are set before the builder opens, because the child takes both
    // over: the first comes back as _dlg_vl_target, the second as the text of __MESSAGE.
    ASSERT_EQ(cls_add_blob_member(obj("vlp_dlg.main.vl"), "cwnd", &cwnd, sizeof cwnd), 0);
    ASSERT_EQ(cls_set_string(obj("vlp_dlg.main.vl.value"), "price"), 0);
    ctrlinfo plain;
    plain.cck = obj("vlp_dlg.main.plain");
    plain.rck = obj("vlp_dlg");
    // No switch means no builder, so the call returns false. It uses up no instance number either,
    // as the builder opened next is still vlp_c1.
    EXPECT_FALSE(dlg_varlist_child_open(&plain));
    ctrlinfo ci;
    ci.cck = obj("vlp_dlg.main.vl");
    ci.rck = obj("vlp_dlg");
    ASSERT_TRUE(dlg_varlist_child_open(&ci));
    // The designation: the control's _dlg_name (its page) and its index.
    const std::string designation = str("vlp_dlg.main.vl._dlg_name") + "_vc" +
                                    std::to_string((int)num("vlp_dlg.main.vl._dlg_control_index"));
    EXPECT_EQ(designation, "main_vc0");
    const std::string child = str("vlp_dlg." + designation + "._dlg_rsrcname");

    EXPECT_EQ(child, "vlp_c1");
    EXPECT_TRUE(dlg_on_screen(child.c_str()));
    EXPECT_EQ(num(child + "._dlg_isVLChild"), 1);
    EXPECT_EQ(num(child + "._dlg_modal"), 1);
    EXPECT_EQ(str(child + ".__MESSAGE.value"), "price");
    EXPECT_EQ(str(child + ".ok1.target"), "varlist");
    // The submit and copy buttons are both present, so the builder was opened with both allowed,
    // unlike a plain create.
    EXPECT_EQ(str(child + "._dlg_btnsubmit"), "sub1");
    EXPECT_EQ(str(child + "._dlg_btncopy"), "copy1");
    uint64_t target = 0;
    ASSERT_TRUE(cls_get_blob(obj(child + "._dlg_vl_target"), &target));
    EXPECT_EQ(target, cwnd);
    // What the builder makes of its controls.
    ASSERT_EQ(cls_set_string(obj(child + ".main.vl_var.value"), "price mpg"), 0);
    ASSERT_EQ(cls_set_string(obj(child + ".main.cb_op.value"), "D"), 0);
    ASSERT_EQ(cls_set_string(obj(child + ".main.ed_n.value"), "2"), 0);
    std::string out;
    // GetSubmit joins operator, number and list: D, 2 and "price mpg" become D2.(price mpg), the
    // parentheses making the operator cover both variables.
    ASSERT_EQ(run("." + child + ".GetSubmit", &out), 0);
    EXPECT_EQ(out, "D2.(price mpg)\n");
    // Each builder's text from its controls.
    const struct {
        const char *builder;
        std::vector<std::pair<const char *, const char *>> values;
        // An interaction of "main" means none, so i. is put before the list once; "##" writes the
        // operator and list on both sides, c.(a b)##c.(a b). For the anova builder "main" leaves a
        // space between a and b, and an empty second variable drops the "#" as well. A vl_var list
        // is put in parentheses even when it holds one name, a vn_var name is not.
        const char *text;
    } cases[] = {
        {"_vn_ts_internal", {{"vn_var", "price"}, {"cb_op", "L"}, {"ed_n", "3"}}, "L3.price"},
        {"_vl_fv_internal", {{"vl_var", "rep78 foreign"}, {"cb_op", "i."}, {"cb_int", "main"}}, "i.(rep78 foreign)"},
        {"_vl_fv_internal", {{"vl_var", "a b"}, {"cb_op", "c."}, {"cb_int", "##"}}, "c.(a b)##c.(a b)"},
        {"_vl_fvanova_internal", {{"vn_a", "a"}, {"vn_b", "b"}, {"cb_int", "|"}}, "a|b"},
        {"_vl_fvanova_internal", {{"vn_a", "a"}, {"vn_b", "b"}, {"cb_int", "main"}}, "a b"},
        {"_vl_fvanova_internal", {{"vn_a", "a"}, {"vn_b", ""}, {"cb_int", "#"}}, "a"},
        {"_vl_fvts_internal", {{"vl_var", "x"}, {"cb_fv", "i."}, {"cb_op", "F"}, {"ed_n", "1"}}, "i.F1.(x)"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Every case gets its own designation, b1 to b7. A builder used twice would otherwise go
        // back to the earlier child under the same designation.
        const std::string as = "b" + std::to_string(++n);
        ASSERT_EQ(run(std::string(".vlp_dlg.create CHILD ") + c.builder + " AS " + as + ", allowsubmit"), 0);
        const std::string name = str("vlp_dlg." + as + "._dlg_rsrcname");
        for (const auto &[control, value] : c.values)
            ASSERT_EQ(cls_set_string(obj(name + ".main." + control + ".value"), value), 0) << control;
        // The command goes to the instance name and not to the parent's record, and the text it
        // prints ends in a newline, which the expected string has to add.
        ASSERT_EQ(run("." + name + ".GetSubmit", &out), 0);
        EXPECT_EQ(out, std::string(c.text) + "\n") << c.builder << " " << n;
    }
}

}  // namespace

// Child dialogs: their instance names, the designation that opens the
// same child again, the CHILD clause's errors, the members of the parent's
// child record, the parent linkage and the variable-list builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/life/dlg_child.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

class ChildDialogs : public dlg_life_test {
protected:
    void SetUp() override
    {
        dlg_life_test::SetUp();
        write("abc.dlg", "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Parent\")\nBEGIN\nEND\n"
                         "SCRIPT PREINIT\nBEGIN\n  create STRING s\nEND\n");
        write("kid.dlg", "VERSION 14.0\nPOSITION . . 200 100\nOK ok1\nCANCEL can1\nSUBMIT sub1\nCOPY cp1\n"
                         "DIALOG main, title(\"Child\")\nBEGIN\nEND\n");
        ASSERT_EQ(run("_dialog show abc"), 0);
    }
};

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
    const std::string longer(140, 'a');
    EXPECT_EQ(dlg_child_instance_name(longer.c_str(), 5).size(), 128u);
}

TEST_F(ChildDialogs, FamilyCountsOnItsBaseAndDesignationsAreReused)
{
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
    // SUBMIT only with allowsubmit, COPY only with allowcopy.
    EXPECT_FALSE(has("abc_c1._dlg_btnsubmit"));
    EXPECT_EQ(str("abc_c2._dlg_btnsubmit"), "sub1");
    EXPECT_FALSE(has("abc_c2._dlg_btncopy"));
    // A child of a child counts on the base.
    ASSERT_EQ(run(".abc_c1.create CHILD kid AS grand"), 0);
    EXPECT_EQ(str("abc_c1.grand._dlg_rsrcname"), "abc_c3");
    EXPECT_EQ(str("abc_c3._dlg_baseParent"), "abc_dlg");
    EXPECT_EQ(num("abc_dlg._dlg_childCount.value"), 3);
    // The same designation again: the old instance name, the count kept.
    ASSERT_EQ(dlg_destroy(obj("abc_c2"), DLG_CLOSE_CANCEL), 0);
    ASSERT_EQ(run(".abc_dlg.create CHILD kid AS other"), 0);
    EXPECT_EQ(str("abc_dlg.other._dlg_rsrcname"), "abc_c2");
    EXPECT_EQ(num("abc_dlg._dlg_childCount.value"), 3);
}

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
        if (c.printed)
            EXPECT_EQ(out, c.printed) << c.line;
    }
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
    EXPECT_EQ(num("abc_c1.n.value"), 4);
    ASSERT_EQ(run(".abc_dlg.kid.create PDOUBLE pn"), 0);
    EXPECT_STREQ(cls_class_name_of(obj("abc_c1.pn")), "d_pdouble");
    ASSERT_EQ(run(".abc_dlg.kid.create STRING t"), 0);
    EXPECT_EQ(str("abc_c1.t.value"), "");
    EXPECT_EQ(run(".abc_dlg.kid.create SVECTOR v"), 198);
    // The exit members.
    ASSERT_EQ(run(".abc_dlg.kid.setExitString s"), 0);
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
    for (const auto &e : empty) {
        std::string out;
        EXPECT_EQ(run(e.line, &out), 111) << e.line;
        EXPECT_EQ(out, e.printed) << e.line;
    }
    // The child's title.
    ASSERT_EQ(run(".abc_dlg.kid.settitle \"Pick\""), 0);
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
    life_host::events.clear();
    EXPECT_EQ(run(".abc2_dlg.kid2.callthru \"program inkid\""), 0);
    EXPECT_EQ(run(".abc2_c1.PARENT.callthru \"program inparent\""), 0);
    EXPECT_EQ(life_host::events, (std::vector<std::string>{"inkid", "inparent"}));
}

TEST_F(ChildDialogs, ClosingTheParentClosesItsChildren)
{
    ASSERT_EQ(run(".abc_dlg.create CHILD kid"), 0);
    EXPECT_EQ(dlg_find_open_child(obj("abc_dlg")), obj("abc_c1"));
    void *parent = window("abc_dlg"), *child = window("abc_c1");
    ASSERT_EQ(dlg_destroy(obj("abc_dlg"), DLG_CLOSE_CANCEL), 0);
    EXPECT_EQ(life_host::destroyed, (std::vector<void *>{child, parent}));
    EXPECT_FALSE(dlg_on_screen("abc_c1"));
    EXPECT_EQ(dlg_find_open_child(obj("abc_dlg")), nullptr);
    // The parent's child record survives its Cancel.
    EXPECT_EQ(str("abc_dlg.kid._dlg_rsrcname"), "abc_c1");
}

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
        EXPECT_STREQ(b ? b : "(none)", c.builder ? c.builder : "(none)")
            << c.ts << c.fv << c.fvanova << c.varname;
    }
}

}  // namespace

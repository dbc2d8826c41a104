// Lookups on dialog objects: names in the scope of the running member
// program, the kind codes of the dialog classes and the get-or-create
// routines of members.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/programs/cls/cls_define.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"

namespace {

using DialogLookups = dlg_tree_test;

// Each class is looked up twice, through an object made in the dialog and through its classtype,
// and both must give one code. d_boolean and d_pboolean share 16, as the string and double pairs
// share 17 and 18; 0 answers a class without a kind.
TEST_F(DialogLookups, KindCodesOfTheDialogClasses)
{
    const struct {
        const char *klass;
        int kind;
    } cases[] = {
        {"d_checkbox", 1}, {"d_button", 2},   {"d_hyperlink", 3}, {"d_text", 4},      {"d_radio", 5},
        {"d_groupbox", 6}, {"d_edit", 7},     {"d_listbox", 8},   {"d_combobox", 9},  {"d_color", 10},
        {"d_varlist", 11}, {"d_spinner", 12}, {"d_browse", 13},   {"d_exp", 14},      {"d_frame", 15},
        {"d_boolean", 16}, {"d_pboolean", 16}, {"d_string", 17},  {"d_pstring", 17},  {"d_double", 18},
        {"d_pdouble", 18}, {"d_textbox", 19}, {"d_treeview", 21}, {"d_dialog", 0},    {"d_resource", 0},
        {"d_svector", 0},  {"d_control", 0},
    };
    for (const auto &c : cases) {
        // The objects all become members of the same dialog, so the prefix and class name give
        // each its own member name.
        const std::string name = std::string("o_") + c.klass;
        cls_item *o = add_object(dialog, name.c_str(), c.klass);
        ASSERT_NE(o, nullptr) << c.klass;
        EXPECT_EQ(dlg_ctl_classname(o), c.kind) << c.klass;
        // A classtype answers by its own name.
        cls_item *ct = nullptr;
        cls_get_classtype(&ct, c.klass);
        EXPECT_EQ(dlg_ctl_classname(ct), c.kind) << c.klass;
    }
    // Null gives the same 0 as d_dialog, so a caller cannot tell the two apart by the code.
    EXPECT_EQ(dlg_ctl_classname(nullptr), 0);
    EXPECT_EQ(dlg_ctl_classname(cls_member(page, "tabtitle")), 0) << "a string is no object";
    EXPECT_TRUE(dlg_is_page(page));
    EXPECT_FALSE(dlg_is_page(dialog));
    cls_item *ok = add_object(dialog, "ok", "d_rsrcbtn");
    EXPECT_TRUE(dlg_is_barbutton(ok));
    EXPECT_FALSE(dlg_is_barbutton(page));
}

TEST_F(DialogLookups, NamesInTheScopeOfTheRunningControl)
{
    cls_item *ck = control("ck", "d_checkbox");
    cls_item *ed = control("ed", "d_edit");
    ASSERT_EQ(cls_new_global(nullptr, "outside", "d_string", false), 0);
    // The fixture gives ck the _dlg_rsrcname "tst_dlg", which goes in front of the name looked up.
    cls.context = ck;
    EXPECT_EQ(dlg_find_object("main.ed"), ed) << "tst_dlg.main.ed";
    // Both sides are followed so that the objects are compared, not the references leading to
    // them.
    EXPECT_EQ(cls_follow_quiet(dlg_find_object("outside")), cls_follow_quiet(cls_global("outside")))
        << "a global object through the fallback";
    EXPECT_EQ(dlg_find_object("main.nosuch"), nullptr);
    EXPECT_EQ(dlg_find_object(nullptr), nullptr);
    // From a property the prefix is its _parent.
    cls_item *prop = add_object(dialog, "prop", "d_pstring");
    // Made with add_object instead of control, prop has no _dlg_rsrcname, so the prefix can come
    // only from here.
    add_string(prop, "_parent", "tst_dlg");
    cls.context = prop;
    EXPECT_EQ(dlg_find_object("main.ck"), ck);
    // Without a current object a name is only global.
    cls.context = nullptr;
    EXPECT_EQ(dlg_find_object("main.ck"), nullptr);
}

TEST_F(DialogLookups, MembersGotOrMade)
{
    cls_item *made = nullptr;
    ASSERT_EQ(dlg_child_object(dialog, "pos2", "d_position", &made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dlg_ctl_classname(made), 0);
    EXPECT_STREQ(cls_class_name_of(made), "d_position");
    cls_item *again = nullptr;
    ASSERT_EQ(dlg_child_object(dialog, "pos2", "d_position", &again), 0);
    EXPECT_EQ(cls_follow_quiet(again), cls_follow_quiet(made)) << "the existing member";
    std::string out;
    {
        err_capture cap;
        cls_item *wrong = nullptr;
        // main exists as a d_dialog, so asking for a d_position fails. The existing member is not
        // handed out and the out pointer stays null.
        EXPECT_EQ(dlg_child_object(dialog, "main", "d_position", &wrong), 4015);
        EXPECT_EQ(wrong, nullptr);
        out = cap.text();
    }
    EXPECT_FALSE(out.empty()) << "the class system's message";

    EXPECT_EQ(dlg_set_string(dialog, "note", "first"), 0);
    EXPECT_EQ(text_of(dialog, "note"), "first");
    // The second text is longer than the first, so the member must grow and cannot reuse the old
    // length.
    EXPECT_EQ(dlg_set_string(dialog, "note", "a longer second text"), 0);
    EXPECT_EQ(text_of(dialog, "note"), "a longer second text");
    // The first call makes the member and the second overwrites it, so both paths must return 0.
    EXPECT_EQ(dlg_set_number(dialog, "count", 3), 0);
    EXPECT_EQ(dlg_set_number(dialog, "count", 4), 0);
    EXPECT_EQ(number_of(dialog, "count"), 4);
    {
        err_capture cap;
        // The member's type is fixed once made: the call fails and the old text must survive it,
        // as checked below.
        EXPECT_EQ(dlg_set_number(dialog, "note", 1), 4005) << "a string member takes no number";
    }
    EXPECT_EQ(text_of(dialog, "note"), "a longer second text");
}

}  // namespace

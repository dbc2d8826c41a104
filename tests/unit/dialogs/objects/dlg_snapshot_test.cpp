// Snapshots: the free-name search, the deep copy of a dialog object (its
// declared values, its object members at any depth, a d_svector's list)
// and the copy of the members of one class.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dialogs/objects/dlg_snapshot.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

namespace {

using DialogSnapshots = dlg_test;

TEST_F(DialogSnapshots, FirstFreeName)
{
    char name[16];
    ASSERT_EQ(dlg_snapshot_name(name), 0);
    EXPECT_STREQ(name, "_dlg__0");
    cls_item *k = nullptr;
    ASSERT_EQ(cls_new_global(&k, "_dlg__0", "d_resource", false), 0);
    ASSERT_EQ(cls_new_global(&k, "_dlg__2", "d_resource", false), 0);
    ASSERT_EQ(dlg_snapshot_name(name), 0);
    EXPECT_STREQ(name, "_dlg__1");
}

class DialogSnapshotCopy : public dlg_test {
protected:
    void SetUp() override
    {
        dlg_test::SetUp();
        def_builder b("snap_dlg");
        dlg_def_page *pg = b.page("main");
        auto *ed = b.control<dlg_ctl_edit>(pg, DLG_KIND_EDIT, "ed");
        ed->max = -1;
        b.control<dlg_ctl_checkbox>(pg, DLG_KIND_CHECKBOX, "ck");
        ASSERT_EQ(dlg_objects_from_definition(b.def.get(), 0, nullptr), 0);
        ASSERT_EQ(cls_set_string(obj("snap_dlg.main.ed.value"), "x1 x2"), 0);
        ASSERT_EQ(cls_set_double(obj("snap_dlg.main.ck.value"), 1), 0);
        cls_item *vec = nullptr;
        ASSERT_EQ(cls_add_object_member(obj("snap_dlg"), "vals", "d_svector", &vec), 0);
        cls_item *values = obj("snap_dlg.vals.values");
        ASSERT_EQ(cls_array_push_string(values, "first"), 0);
        cls_item *three = nullptr;
        ASSERT_EQ(cls_new_double(nullptr, 3.5, &three), 0);
        ASSERT_EQ(cls_array_push(values, three), 0);
        ASSERT_EQ(cls_set_double(obj("snap_dlg.vals.size"), 2), 0);
    }
};

TEST_F(DialogSnapshotCopy, DeepCopyUnderAGlobalName)
{
    cls_item *target = nullptr;
    cls_item *copy = dlg_snapshot(obj("snap_dlg"), &target, "_dlg__0");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, target);
    EXPECT_EQ(copy, obj("_dlg__0"));
    EXPECT_STREQ(cls_class_name_of(copy), "d_resource");
    EXPECT_EQ(str("_dlg__0.main.ed.value"), "x1 x2") << "a control's value";
    EXPECT_EQ(num("_dlg__0.main.ck.value"), 1);
    EXPECT_EQ(num("_dlg__0.vals.size"), 2);
    EXPECT_EQ(str("_dlg__0.vals.values[1]"), "first");
    EXPECT_EQ(str("_dlg__0.vals.values[2]"), "3.5") << "a number in the list becomes its %g text";
    // Run-time numbers and texts are not copied, only objects.
    EXPECT_FALSE(has("_dlg__0._dlg_version"));
    EXPECT_FALSE(has("_dlg__0.main.ed.label"));
    // The copy is a copy.
    ASSERT_EQ(cls_set_string(obj("snap_dlg.main.ed.value"), "changed"), 0);
    EXPECT_EQ(str("_dlg__0.main.ed.value"), "x1 x2");
}

TEST_F(DialogSnapshotCopy, CopyAsAMemberAndCopyOfOneClass)
{
    cls_item *holder = nullptr;
    ASSERT_EQ(cls_new_global(&holder, "holder", "d_resource", false), 0);
    cls_item *target = obj("holder");
    ASSERT_NE(dlg_snapshot(obj("snap_dlg.main"), &target, "saved"), nullptr);
    EXPECT_EQ(target, obj("holder")) << "the target stays";
    EXPECT_EQ(str("holder.saved.ed.value"), "x1 x2");

    // Only the property members go over to another dialog object.
    cls_item *other = nullptr;
    ASSERT_EQ(cls_new_global(&other, "other_dlg", "d_resource", false), 0);
    ASSERT_EQ(dlg_copy_class_members(obj("snap_dlg"), obj("other_dlg"), "d_property"), 0);
    EXPECT_EQ(str("other_dlg.vals.values[2]"), "3.5");
    EXPECT_FALSE(has("other_dlg.main"));
    ASSERT_EQ(cls_set_string(obj("snap_dlg.vals.values[1]"), "again"), 0);
    ASSERT_EQ(dlg_copy_class_members(obj("snap_dlg"), obj("other_dlg"), "d_property"), 0);
    EXPECT_EQ(str("other_dlg.vals.values[1]"), "again") << "an existing member is updated";
}

}  // namespace

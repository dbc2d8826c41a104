// The loaded-dialog table: registering, eviction, dropping, and a table
// whose every entry is on the screen.
#include <gtest/gtest.h>

#include <string>

#include "kernel/programs/cls/cls_builtin_class.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

namespace {

using DialogTable = dlg_test;

TEST_F(DialogTable, RegisterOnceAndDropReleases)
{
    load_empty("a_dlg");
    load_empty("b_dlg");
    load_empty("c_dlg");
    EXPECT_EQ(dlg_table_register("b_dlg"), 0);
    EXPECT_EQ(dlg_table.count, 3) << "a name already there is not entered again";
    EXPECT_TRUE(dlg_table_has("b_dlg"));
    EXPECT_FALSE(dlg_table_has("b_dl")) << "byte-exact";
    dlg_table_drop(1);
    EXPECT_EQ(dlg_table.count, 2);
    EXPECT_STREQ(dlg_table.names[0], "a_dlg");
    EXPECT_STREQ(dlg_table.names[1], "c_dlg");
    EXPECT_STREQ(dlg_table.names[2], "") << "the freed entry is cleared";
    EXPECT_EQ(cls_global("b_dlg"), nullptr) << "the object goes with its entry";
    dlg_table_drop(7);
    EXPECT_EQ(dlg_table.count, 2);
}

TEST_F(DialogTable, DropLeavesAClassTypeOfTheName)
{
    ASSERT_EQ(cls_builtin_class("d_edit"), -1);
    std::snprintf(dlg_table.names[0], DLG_NAME_SIZE, "%s", "d_edit");
    dlg_table.count = 1;
    dlg_table_drop(0);
    EXPECT_EQ(dlg_table.count, 0);
    EXPECT_NE(cls_global("d_edit"), nullptr);
}

TEST_F(DialogTable, FullTableEvictsOldestNotOnScreenSkippingLostObjects)
{
    perm_settings.maxdb = 5;
    for (int i = 0; i < 5; ++i)
        load_empty("t" + std::to_string(i) + "_dlg");
    show("t0_dlg", 0x10);
    cls_drop_global("t1_dlg", false);   // an entry whose object is gone is skipped
    ASSERT_EQ(dlg_objects_from_definition(def_builder("t5_dlg").def.get(), 0, nullptr), 0);
    EXPECT_EQ(dlg_table_register("t5_dlg"), 0);
    EXPECT_EQ(dlg_table.count, 5);
    EXPECT_TRUE(dlg_table_has("t0_dlg"));
    EXPECT_TRUE(dlg_table_has("t1_dlg"));
    EXPECT_FALSE(dlg_table_has("t2_dlg"));
    EXPECT_EQ(cls_global("t2_dlg"), nullptr);
}

// A table forced full of dialogs on the screen: the registration is refused
// after the internal error box and nothing is written past maxdb.
TEST_F(DialogTable, EveryEntryOnScreenRefusesTheName)
{
    perm_settings.maxdb = 5;
    for (int i = 0; i < 5; ++i) {
        load_empty("s" + std::to_string(i) + "_dlg");
        show("s" + std::to_string(i) + "_dlg", 0x20 + i);
    }
    std::snprintf(dlg_table.names[5], DLG_NAME_SIZE, "%s", "sentinel");
    EXPECT_EQ(dlg_table_register("late_dlg"), 1000);
    EXPECT_EQ(dlg_table.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(dlg_table.names[i]), "s" + std::to_string(i) + "_dlg");
    EXPECT_STREQ(dlg_table.names[5], "sentinel") << "nothing written outside the used entries";
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(fake_host::boxes[0].text, "This error box should never appear.");
    EXPECT_NE(fake_host::boxes[0].detail.find("1057"), std::string::npos);
    EXPECT_EQ(dlg_table_on_screen_count(), 5);
}

}  // namespace

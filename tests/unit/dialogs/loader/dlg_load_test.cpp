// Loading a dialog as a whole: the parse, the object tree, the loaded-dialog
// table, the refusal of a SYNCHRONOUS_ONLY dialog while busy, and what a
// load leaves behind when it fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/unit/dialogs/loader/loader_fixture.h"

namespace {

class DialogLoad : public loader_test {
protected:
    void SetUp() override
    {
        loader_test::SetUp();
        dlg_table_clear();
    }
    void TearDown() override
    {
        dlg_table_clear();
        interp.busy = 0;
        interp.main_busy = 0;
        loader_test::TearDown();
    }
    // Loads NAME.dlg as NAME_dlg; *out gets what was printed.
    int load(const std::string &name, bool check_busy = false, std::string *out = nullptr, bool dump = false)
    {
        def.reset(new dlg_def());
        std::snprintf(def->file_name, sizeof def->file_name, "%s", name.c_str());
        std::snprintf(def->dialog_name, sizeof def->dialog_name, "%s_dlg", name.c_str());
        err_capture cap;
        const int rc = dlg_load_definition(def.get(), dump, check_busy, false, nullptr);
        if (out)
            *out = cap.text();
        return rc;
    }
};

const char BODY[] = "VERSION 14.0\nPOSITION . . 300 100\nOK ok1\n"
                    "DIALOG main\nBEGIN\n  TEXT tx 10 10 100 ., label(\"Name:\")\nEND\n"
                    "SCRIPT s1\nBEGIN\n  main.tx.hide\nEND\n";

}  // namespace

TEST_F(DialogLoad, MakesTheObjectsAndRegistersThem)
{
    dlg_file("ld", BODY);
    ASSERT_EQ(load("ld"), 0);
    EXPECT_TRUE(dlg_table_has("ld_dlg"));
    cls_item *d = cls_find_simple("ld_dlg");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(cls_isofclass(d, "d_resource"));
    EXPECT_NE(cls_find_simple("ld_dlg.main.tx"), nullptr);
    EXPECT_STREQ(cls_get_string(cls_find_simple("ld_dlg.s1[1]")), "main.tx.hide");
    // The record is emptied, its line buffer released.
    EXPECT_EQ(def->line, nullptr);
    EXPECT_EQ(def->page_count, 0);
    EXPECT_EQ(interp.main_busy, 0);
}

TEST_F(DialogLoad, DumpComesBeforeTheObjects)
{
    dlg_file("ld", BODY);
    std::string out;
    ASSERT_EQ(load("ld", false, &out, true), 0);
    EXPECT_EQ(out.rfind("resource ld_dlg, from ld\n", 0), 0u) << out;
    EXPECT_NE(out.find("numscripts: 1"), std::string::npos);
}

TEST_F(DialogLoad, AFailedParseLeavesNothing)
{
    dlg_file("bad", "VERSION 14\nPOSITION . . 1 1\nDIALOG main\nBEGIN\n  TEXT t 1 2 3 4, bogus\nEND\n");
    EXPECT_EQ(load("bad"), 198);
    EXPECT_EQ(cls_global("bad_dlg"), nullptr);
    EXPECT_FALSE(dlg_table_has("bad_dlg"));
    EXPECT_EQ(def->line, nullptr);
    EXPECT_EQ(interp.main_busy, 0);
}

TEST_F(DialogLoad, AFailedBuildDropsTheDialogObject)
{
    // A script named like the page: the object builder refuses it.
    dlg_file("dup", "VERSION 14\nPOSITION . . 1 1\nDIALOG main\nBEGIN\nEND\nSCRIPT main\nBEGIN\nEND\n");
    EXPECT_EQ(load("dup"), 110);
    EXPECT_EQ(cls_global("dup_dlg"), nullptr);
    EXPECT_FALSE(dlg_table_has("dup_dlg"));
}

TEST_F(DialogLoad, AFailedRebuildTakesTheTableEntryWithIt)
{
    dlg_file("re", BODY);
    ASSERT_EQ(load("re"), 0);
    ASSERT_TRUE(dlg_table_has("re_dlg"));
    // The same dialog again, from a definition the builder refuses.
    dlg_file("re", std::string(BODY) + "SCRIPT main\nBEGIN\nEND\n");
    EXPECT_EQ(load("re"), 110);
    EXPECT_EQ(cls_global("re_dlg"), nullptr);
    EXPECT_FALSE(dlg_table_has("re_dlg"));
    EXPECT_EQ(dlg_table.count, 0);
}

TEST_F(DialogLoad, SynchronousOnlyIsRefusedWhileBusy)
{
    dlg_file("sy", std::string("SYNCHRONOUS_ONLY\n").insert(0, BODY));
    struct row {
        bool check_busy;
        uint8_t busy, main_busy;
        int rc;
    };
    const row rows[] = {
        {true, 1, 0, 9100}, {true, 0, 1, 9100}, {true, 0, 0, 0}, {false, 1, 1, 0},
    };
    for (const row &r : rows) {
        cls_drop_global("sy_dlg", false);
        dlg_table_clear();
        interp.busy = r.busy;
        interp.main_busy = r.main_busy;
        EXPECT_EQ(load("sy", r.check_busy), r.rc) << r.check_busy << (int)r.busy << (int)r.main_busy;
        EXPECT_EQ(cls_global("sy_dlg") != nullptr, r.rc == 0);
        // The busy flag is put back as it was.
        EXPECT_EQ(interp.main_busy, r.main_busy);
    }
}

/*
 * Checks the tracking file korva.trk, which records installed packages: adding and removing
 * entries, the counter in its first line, and what stays on disk after a failure. Tests build a
 * package record, pass it to trk_add_entry and compare the files byte by byte. A successful change
 * leaves the previous contents in backup.trk, and no next.trk remains after success or failure.
 * The last tests cover files shared between entries and moving a file over another.
 */
#include "kernel/programs/net/trk_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

struct TrkFile : temp_tree {
    kmcl_capture cap;
    void SetUp() override
    {
        temp_tree::SetUp();
        kmcl_capture_begin(&cap);
    }
    void TearDown() override
    {
        kmcl_capture_end(&cap);
        // The break flag is global; clearing it here as well covers a test that stops before its
        // own reset.
        interp.break_flag = 0;
        temp_tree::TearDown();
    }
    std::string read(const std::string &rel)
    {
        std::string t;
        plat_read_file(at(rel), t);
        return t;
    }
    // A package record with one installable file.
    static void package(pkg_desc *p, const char *name, const char *file)
    {
        *p = pkg_desc{};
        p->source = pkg_pool_copy(p, "http://site");
        p->name = pkg_pool_copy(p, name);
        // The day is padded to two places, so the written line has two blanks after the D: "D  5
        // Jan 2026".
        std::strcpy(p->date, " 5 Jan 2026");
        p->desc[p->n_desc++] = pkg_pool_copy(p, "A title");
        pkg_add_file(p, file, true);
    }
};

TEST_F(TrkFile, CounterAndSerials)
{
    pkg_desc p;
    package(&p, "a.pkg", "a.ado");
    ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    EXPECT_EQ(p.serial, 1);
    const std::string header = "*! version 1.0.0\r\n* Do not erase or edit this file\r\n"
                               "* It is used by Korva to track the ado and help\r\n* files you have installed.\r\n\r\n";
    // The entry lists a.ado as a/a.ado: a file is recorded under a folder named after its first
    // letter.
    const std::string first = "S http://site\r\nN a.pkg\r\nD  5 Jan 2026\r\nU 1\r\nd A title\r\nf a/a.ado\r\ne\r\n";
    EXPECT_EQ(read("korva.trk"), "* 00000001\r\n" + header + first);
    // The first entry creates the file, so there are no earlier contents to back up.
    EXPECT_FALSE(exists("backup.trk"));
    package(&p, "b.pkg", "B.ado");
    ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    EXPECT_EQ(p.serial, 2);
    EXPECT_EQ(read("korva.trk").substr(0, 12), "* 00000002\r\n");
    EXPECT_EQ(read("backup.trk"), "* 00000001\r\n" + header + first);
    EXPECT_FALSE(exists("next.trk"));
    // Removing the first entry keeps the counter; the next serial is 3.
    textline_reader r;
    ASSERT_FALSE(trk_open(&r, root.c_str()));
    pkg_desc e;
    ASSERT_EQ(pkg_read(&e, &r, PKG_MODE_TRACKING), 0);
    textline_close(&r);
    // The record was read directly from the file, so the number of the entry to remove is set by
    // hand.
    e.entry = 1;
    ASSERT_EQ(trk_remove_entry(&e, root.c_str()), 0);
    EXPECT_EQ(read("korva.trk").substr(0, 12), "* 00000002\r\n");
    EXPECT_EQ(read("korva.trk").find("N a.pkg"), std::string::npos);
    package(&p, "c.pkg", "c.ado");
    ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    EXPECT_EQ(p.serial, 3);
}

TEST_F(TrkFile, UnreadableCounterLeavesTheFileAlone)
{
    // The letter in the counter makes it unreadable. The add then fails with 603 instead of
    // starting a new count, which could give out a serial already in use.
    const std::string bad = "* 000a0001\r\n*! version 1.0.0\r\n";
    write("korva.trk", bad);
    pkg_desc p;
    package(&p, "a.pkg", "a.ado");
    EXPECT_EQ(trk_add_entry(root.c_str(), &p), 603);
    EXPECT_EQ(read("korva.trk"), bad);
    EXPECT_FALSE(exists("next.trk"));
    std::string shown;
    for (auto &l : kmcl_capture_end(&cap)) shown += l;
    // The capture was ended to read the message; a new one is begun because TearDown ends it once
    // more.
    kmcl_capture_begin(&cap);
    EXPECT_EQ(shown, "file " + at("korva.trk") + " could not be opened");
}

TEST_F(TrkFile, BreakWhileCopyingLeavesTheFileAlone)
{
    pkg_desc p;
    package(&p, "a.pkg", "a.ado");
    ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    // Enough entries that the copy takes several blocks.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    const std::string before = read("korva.trk");
    // An entry takes about 69 bytes, so 41 of them come to some 2,800. The check makes sure that
    // the copy is long enough for the break to matter.
    ASSERT_GT(before.size(), 2048u);
    interp.break_flag = 1;
    EXPECT_EQ(trk_add_entry(root.c_str(), &p), 1);
    interp.break_flag = 0;
    EXPECT_EQ(read("korva.trk"), before);
    EXPECT_FALSE(exists("next.trk"));
}

TEST_F(TrkFile, SharedFilesAndMissingFiles)
{
    pkg_desc p;
    package(&p, "a.pkg", "mine.ado");
    // Entry 1 lists mine.ado and shared.ado, and entry 2 lists SHARED.ado, which counts as the
    // same file because case is ignored. Asked from either entry, the shared file gives -1, so
    // removing one package must not delete it. A file that no other entry lists gives 0, and one
    // that does not exist gives -2.
    pkg_add_file(&p, "shared.ado", true);
    ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    package(&p, "b.pkg", "SHARED.ado");
    ASSERT_EQ(trk_add_entry(root.c_str(), &p), 0);
    mkdir_("m");
    mkdir_("s");
    write("m/mine.ado");
    write("s/shared.ado");
    EXPECT_EQ(trk_file_shared(root.c_str(), "m/mine.ado", 1), 0);
    EXPECT_EQ(trk_file_shared(root.c_str(), "s/shared.ado", 1), -1);
    EXPECT_EQ(trk_file_shared(root.c_str(), "s/shared.ado", 2), -1);
    EXPECT_EQ(trk_file_shared(root.c_str(), "x/nothere.ado", 1), -2);
}

TEST_F(TrkFile, FileMove)
{
    write("a", "one");
    write("b", "two");
    // Without the replace flag an existing target is refused with 699, and both files keep their
    // contents.
    EXPECT_EQ(file_move(at("a").c_str(), at("b").c_str(), false), 699);
    EXPECT_EQ(read("a"), "one");
    EXPECT_EQ(read("b"), "two");
    EXPECT_EQ(file_move(at("a").c_str(), at("b").c_str(), true), 0);
    EXPECT_FALSE(exists("a"));
    EXPECT_EQ(read("b"), "one");
    EXPECT_EQ(file_move(at("b").c_str(), at("c").c_str(), false), 0);
    EXPECT_FALSE(exists("b"));
    EXPECT_EQ(read("c"), "one");
}

}  // namespace

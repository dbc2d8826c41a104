/*
 * Tests the scans that collect Java archives into a class path and calendar names into a list,
 * over the folders named in S_ADO. The fixture builds the folders and sets the macro, and each
 * test adds its files before scanning. Single-folder scans append to the string they are given,
 * while the scan along the path starts it afresh.
 */
#include "kernel/interp/core/files/folder_scans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/programs/ado_fixture.h"
#include "kernel/interp/core/macro_store.h"

namespace {

class FolderScans : public ado_tree {
protected:
    void SetUp() override
    {
        ado_tree::SetUp();
        // The macro store needs its capacity before the first store; the ASSERT stops the setup if
        // that fails.
        ASSERT_EQ(mac_capacity_ensure(), 0);
        for (const char *d : {"base/jar", "base/w", "plus/jar"}) mkdir_(d);
        sysdirs.macro_ready = true;
        ASSERT_EQ(mac_store("S_ADO", "BASE;PLUS"), 0);
    }
    void TearDown() override
    {
        // The macro is emptied before the base class takes down the tree, so it does not keep
        // naming these folders.
        mac_store("S_ADO", "");
        ado_tree::TearDown();
    }
};

TEST_F(FolderScans, JarsOfAFolderAndTheirExtensionCase)
{
    write("base/a.jar");
    write("base/B.JAR");
    write("base/notes.txt");
    write("base/x.jar.bak");
    mkdir_("base/dir.jar");   // a folder is no archive
    std::string cp;
    ASSERT_EQ(jar_list_folder(at("base"), cp, true), 0);
    // With the last argument true the folder itself comes first, ahead of its archives.
    EXPECT_EQ(cp.find(at("base") + ";"), 0u);
    EXPECT_NE(cp.find(at("base") + "/a.jar;"), std::string::npos);
    EXPECT_NE(cp.find(at("base") + "/B.JAR;"), std::string::npos);
    EXPECT_EQ(cp.find("notes"), std::string::npos);
    EXPECT_EQ(cp.find("bak"), std::string::npos);
    EXPECT_EQ(cp.find("dir.jar"), std::string::npos);
    // A folder that cannot be listed adds nothing, not even itself.
    std::string none;
    EXPECT_EQ(jar_list_folder(at("missing"), none, true), 0);
    EXPECT_EQ(none, "");
    bool found = true;
    EXPECT_EQ(jar_find_in_folder(at("base"), none, "b.jar", &found), 0);
    EXPECT_TRUE(found);
    // The name is matched without regard to case, but the entry keeps the spelling on disk: b.jar
    // gives B.JAR.
    EXPECT_EQ(none, at("base") + "/B.JAR;");
}

TEST_F(FolderScans, ClassPathLimit)
{
    write("base/a.jar");
    // The entry, its ";" and the terminator must fit 512,000 bytes.
    const std::string entry = at("base") + "/a.jar";
    // Adding the entry and its semicolon brings the length to CLASSPATH_MAX - 1, leaving exactly
    // one byte for the terminator. One more character in the string below gives 5001 and leaves it
    // as it was.
    std::string cp(CLASSPATH_MAX - entry.size() - 2, 'x');
    EXPECT_EQ(jar_list_folder(at("base"), cp, false), 0);
    cp.assign(CLASSPATH_MAX - entry.size() - 1, 'x');
    EXPECT_EQ(jar_list_folder(at("base"), cp, false), 5001);
    EXPECT_EQ(cp.size(), CLASSPATH_MAX - entry.size() - 1);
    bool found = true;
    EXPECT_EQ(jar_find_in_folder(at("base"), cp, "a.jar", &found), 5001);
    EXPECT_FALSE(found);
    EXPECT_EQ(jar_find_along_adopath(cp, "a.jar", false), 0);   // emptied first
    EXPECT_EQ(cp, entry + ";");
}

TEST_F(FolderScans, JavacallClassPath)
{
    write("base/jar/one.jar");
    write("plus/one.jar");
    write("plus/two.jar");
    write("plus/jar/three.jar");
    std::string cp;
    // Names: each found in the first folder that holds it.
    ASSERT_EQ(jar_find_along_adopath(cp, "one.jar;TWO.JAR", false), 0);
    // The jar subfolder of base is searched before plus, so plus/one.jar is passed over.
    EXPECT_EQ(cp, at("base") + "/jar/one.jar;" + at("plus") + "/two.jar;");
    // Every folder, its archives, its jar folder and its archives.
    ASSERT_EQ(jar_find_along_adopath(cp, "", true), 0);
    EXPECT_EQ(cp.find(at("base") + "/;"), 0u);
    for (const std::string &e : {at("base") + "/jar/;", at("base") + "/jar/one.jar;", at("plus") + "/;",
                                 at("plus") + "/one.jar;", at("plus") + "/jar/three.jar;"})
        EXPECT_NE(cp.find(e), std::string::npos) << e;
    ASSERT_EQ(mac_store("S_ADO", ""), 0);
    // The string still holds the entries of the previous scan, so the empty result shows that they
    // are cleared even with no folder to walk.
    ASSERT_EQ(jar_find_along_adopath(cp, "one.jar", false), 0);
    EXPECT_EQ(cp, "");
}

TEST_F(FolderScans, CalendarList)
{
    write("base/weekdays.krbcal");
    write("plus/weekdays.krbcal");
    write("plus/Alpha.KRBCAL");
    write("base/w/weekly.krbcal");
    write("base/other.txt");
    write("plus/" + std::string(140, 'c') + ".krbcal");
    std::vector<std::string> names;
    ASSERT_EQ(adopath_list_bcal(names), 4);
    // Six files give four names: weekdays counts once though both folders hold it, other.txt is
    // ignored, and the 140-character name is cut to 128. The result is sorted, not in walk order,
    // and the extension matches in either case.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", std::string(128, 'c'), "weekdays", "weekly"}));
    ASSERT_EQ(mac_store("S_ADO", ""), 0);
    EXPECT_EQ(adopath_list_bcal(names), 0);
}

}  // namespace

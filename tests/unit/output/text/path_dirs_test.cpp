/*
 * Checks folder creation, creation with missing parents, and removal of empty folders against real
 * folders in the fixture's temporary tree. Each call reports 0 for success and 1 for failure, and
 * is_dir then confirms what is on disk. Calls inside a test build on each other, so their order
 * matters.
 */
#include "kernel/output/text/path_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/unit/programs/fs_fixture.h"

namespace {

using PathDirs = temp_tree;

bool is_dir(const std::string &p)
{
    // stat follows symbolic links, so a link to a folder counts as one.
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(PathDirs, MakeOneFolder)
{
    std::string with_slash = at("a") + "/";
    EXPECT_EQ(path_make_dir(at("a").c_str(), 0), 0);
    EXPECT_TRUE(is_dir(at("a")));
    EXPECT_EQ(path_make_dir(with_slash.c_str(), 0), 1);   // exists already
    std::string b = at("a/b/");
    EXPECT_EQ(path_make_dir(b.c_str(), 1), 0);
    EXPECT_EQ(b, at("a/b/"));   // the caller's text keeps its slash
    struct stat st;
    ASSERT_EQ(stat(at("a/b").c_str(), &st), 0);
    // Only the owner's bits are compared, because the umask can change the others.
    EXPECT_EQ(st.st_mode & S_IRWXU, static_cast<mode_t>(S_IRWXU));
    EXPECT_EQ(path_make_dir(at("x/y").c_str(), 0), 1);   // no parent
    EXPECT_EQ(path_make_dir("", 0), 1);
    EXPECT_EQ(path_make_dir("/", 0), 1);
}

TEST_F(PathDirs, MakeFolderWithParents)
{
    EXPECT_EQ(textwin_shortcut_copy(at("x/y/z").c_str()), 0);
    EXPECT_TRUE(is_dir(at("x/y/z")));
    EXPECT_EQ(textwin_shortcut_copy(at("x/y/w/").c_str()), 0);
    EXPECT_TRUE(is_dir(at("x/y/w")));
    // When every folder exists the last creation fails.
    EXPECT_EQ(textwin_shortcut_copy(at("x/y/z").c_str()), 1);
    // A plain file in the middle of the path cannot act as a parent.
    write("file");
    EXPECT_EQ(textwin_shortcut_copy(at("file/sub").c_str()), 1);
    EXPECT_EQ(textwin_shortcut_copy(""), 1);
    EXPECT_EQ(textwin_shortcut_copy(nullptr), 1);
}

TEST_F(PathDirs, RemoveEmptyFolder)
{
    mkdir_("e");
    mkdir_("full");
    // One file inside is enough to make the removal fail.
    write("full/f");
    EXPECT_EQ(path_remove_dir(at("full").c_str()), 1);
    EXPECT_EQ(path_remove_dir((at("e") + "/").c_str()), 0);
    EXPECT_FALSE(is_dir(at("e")));
    EXPECT_EQ(path_remove_dir(at("e").c_str()), 1);
    EXPECT_EQ(path_remove_dir("/"), 1);
    EXPECT_EQ(path_remove_dir(""), 1);
}

}  // namespace

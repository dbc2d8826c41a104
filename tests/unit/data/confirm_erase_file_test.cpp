// confirm file and erase on files whose permissions the script tests cannot
// set up: an existing file that may only be written is never taken for a
// free name or deleted, an unreadable existing file is erased rather than
// reported missing, and the file layer's replacement through a file beside
// the target keeps the target's permissions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/files/file_open.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

class FileCommands : public temp_tree {
protected:
    void SetUp() override
    {
        temp_tree::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        interp.break_flag = 0;
    }
    int run(int (*handler)(int), const std::string &args, std::string *shown = nullptr)
    {
        static char line[8192];
        std::snprintf(line, sizeof line, "%s", args.c_str());
        syntax_ctx_reset(&syntax_global);
        parse_ctx_point(&interp.parse, line);
        err_capture cap;
        int rc = handler(0);
        if (shown) *shown = cap.text();
        return rc;
    }
    std::string contents(const std::string &rel)
    {
        std::ifstream in(at(rel));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    mode_t mode_of(const std::string &rel)
    {
        struct stat st {};
        stat(at(rel).c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(FileCommands, ConfirmNewFileLeavesExistingFilesAlone)
{
    write("wo.txt", "keep me");
    ASSERT_EQ(chmod(at("wo.txt").c_str(), 0200), 0);
    std::string shown;
    EXPECT_EQ(run(cmd_confirm, "new file " + at("wo.txt"), &shown), 602);
    EXPECT_NE(shown.find("already exists"), std::string::npos) << shown;
    EXPECT_EQ(mode_of("wo.txt"), 0200u);
    ASSERT_EQ(chmod(at("wo.txt").c_str(), 0600), 0);
    EXPECT_EQ(contents("wo.txt"), "keep me");

    // A free name in a folder that does not exist cannot be created.
    EXPECT_EQ(run(cmd_confirm, "new file " + at("nofolder/x.txt"), &shown), 603);
    EXPECT_NE(shown.find("could not be opened"), std::string::npos) << shown;
    // A free name that can be created leaves nothing behind.
    EXPECT_EQ(run(cmd_confirm, "new file " + at("free.txt")), 0);
    EXPECT_FALSE(exists("free.txt"));
    // A dangling link is a name in use.
    ASSERT_EQ(symlink(at("gone").c_str(), at("dangling").c_str()), 0);
    EXPECT_EQ(run(cmd_confirm, "new file " + at("dangling")), 602);
    struct stat st {};
    EXPECT_EQ(lstat(at("dangling").c_str(), &st), 0);
    // A folder is no file.
    mkdir_("folder");
    EXPECT_EQ(run(cmd_confirm, "file " + at("folder"), &shown), 601);
}

TEST_F(FileCommands, EraseTestsExistenceWithoutOpening)
{
    write("secret.txt", "x");
    ASSERT_EQ(chmod(at("secret.txt").c_str(), 0), 0);
    EXPECT_EQ(run(cmd_erase, at("secret.txt")), 0);
    EXPECT_FALSE(exists("secret.txt"));
    // A link is erased as a link; its target stays.
    write("target.txt", "t");
    ASSERT_EQ(symlink(at("target.txt").c_str(), at("link.txt").c_str()), 0);
    EXPECT_EQ(run(cmd_erase, at("link.txt")), 0);
    EXPECT_TRUE(exists("target.txt"));
    std::string shown;
    EXPECT_EQ(run(cmd_erase, at("missing.txt"), &shown), 601);
    EXPECT_NE(shown.find("not found"), std::string::npos);
    // A folder is not erased.
    mkdir_("dir");
    EXPECT_EQ(run(cmd_erase, at("dir"), &shown), 608);
    EXPECT_NE(shown.find("cannot be modified or erased;"), std::string::npos) << shown;
    EXPECT_TRUE(exists("dir"));
}

TEST_F(FileCommands, ReplacementBesideTheTargetKeepsItsPermissions)
{
    write("t.txt", "old");
    ASSERT_EQ(chmod(at("t.txt").c_str(), 0640), 0);
    std::string temp;
    int fd = file_temp_beside(at("t.txt").c_str(), &temp);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(temp.rfind(root + "/", 0), 0u) << temp;
    ASSERT_EQ(::write(fd, "new", 3), 3);
    close(fd);
    EXPECT_EQ(contents("t.txt"), "old");
    EXPECT_EQ(file_rename_over(temp, at("t.txt").c_str()), 0);
    EXPECT_EQ(contents("t.txt"), "new");
    EXPECT_EQ(mode_of("t.txt"), 0640u);
    // A rename that cannot be done removes the temporary file.
    fd = file_temp_beside(at("t.txt").c_str(), &temp);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_NE(file_rename_over(temp, at("nofolder/t.txt").c_str()), 0);
    EXPECT_NE(access(temp.c_str(), F_OK), 0);
}

}  // namespace

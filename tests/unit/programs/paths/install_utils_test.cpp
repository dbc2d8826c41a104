/*
 * Checks the file helpers used during an installation: copying text with CRLF line ends, probing
 * whether a folder can be written, and locking a folder. They work on real files in a temporary
 * folder, and the tests look at what is left on disk as well as at return codes and messages. A
 * shared rule is that existing files and links are neither overwritten nor followed.
 */
#include "kernel/programs/paths/install_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/programs/fs_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using InstallUtils = temp_tree;

// Binary mode keeps CR and LF as they are. A missing file also reads as empty, so absence is
// checked with exists() instead.
std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(InstallUtils, CopyTextFileMakesCrLf)
{
    // CR, LF, CRLF and LF CR each count as one line end, so the first row has five lines and no
    // empty ones. A last line without an end is given one, but an empty file stays empty.
    struct {
        std::string in, out;
    } rows[] = {
        {"a\rb\nc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\ne\r\n"},
        {"", ""},
        {std::string(1500, 'x') + "\n", std::string(1500, 'x') + "\r\n"},
    };
    int n = 0;
    for (auto &row : rows) {
        // The number is raised only after both names are built, so src0 goes with dst0. Every row
        // needs a new target because an existing one is refused.
        const std::string src = "src" + std::to_string(n), dst = "dst" + std::to_string(n++);
        write(src, row.in);
        EXPECT_EQ(copytextfile(at(src).c_str(), at(dst).c_str()), 0);
        EXPECT_EQ(contents(at(dst)), row.out);
    }
}

TEST_F(InstallUtils, CopyTextFileFailures)
{
    write("src", "x\n");
    write("dst", "old");
    {
        err_capture cap;
        EXPECT_EQ(copytextfile(at("src").c_str(), at("dst").c_str()), 603);
        EXPECT_EQ(cap.text(), at("dst") + " could not be opened for write by copytextfile\n");
    }
    EXPECT_EQ(contents(at("dst")), "old");
    {
        err_capture cap;
        EXPECT_EQ(copytextfile(at("none").c_str(), at("new").c_str()), 601);
        EXPECT_EQ(cap.text(), at("none") + " could not be opened for read by copytextfile\n");
    }
    EXPECT_FALSE(exists("new"));
    err_capture cap;
    EXPECT_EQ(copytextfile(at("src").c_str(), "/dev/full"), 603);   // exists: never replaced
}

TEST_F(InstallUtils, WritableFolderProbes)
{
    EXPECT_EQ(dir_check_writable(root.c_str(), 1), 0);
    EXPECT_FALSE(exists("empty1"));
    // Taken probe names are passed over, links included, and left alone.
    write("empty1", "mine");
    // The link points to nothing. A probe that opened it for writing would create "elsewhere",
    // which the check below rules out.
    symlink(at("elsewhere").c_str(), at("empty2").c_str());
    EXPECT_EQ(dir_check_writable(root.c_str(), 1), 0);
    EXPECT_FALSE(exists("elsewhere"));
    EXPECT_FALSE(exists("empty3"));
    std::ifstream in(at("empty1"));
    std::string mine;
    in >> mine;
    EXPECT_EQ(mine, "mine");
    // With every probe name taken the folder counts as not writable.
    for (int i = 3; i <= 499; ++i) write("empty" + std::to_string(i));
    err_capture cap;
    EXPECT_EQ(dir_check_writable(root.c_str(), 1), 603);
    EXPECT_EQ(cap.text(), "cannot write in directory " + root + "\n");
    // With flag 0 the failure is reported by the return code alone.
    err_capture quiet;
    EXPECT_EQ(dir_check_writable(at("missing").c_str(), 0), 603);
    EXPECT_EQ(quiet.text(), "");
}

TEST_F(InstallUtils, LockIsHeldByOneInstaller)
{
    const std::string dir = at("inst");
    // With the create flag the folder and its parents are made.
    EXPECT_EQ(install_lock(at("inst/sub").c_str(), 1), 0);
    EXPECT_EQ(contents(at("inst/sub/locked")), "locked");
    // The lock in inst/sub does not cover its parent, so inst can still be locked.
    EXPECT_EQ(install_lock(dir.c_str(), 0), 0);
    {
        err_capture cap;
        // The lock is the file itself and not tied to a process, so even the same process is
        // refused a second time, and a lock left by a crash must be erased by hand.
        EXPECT_EQ(install_lock(dir.c_str(), 0), 689);
        EXPECT_EQ(cap.text(), "directory " + dir + " is\nbeing updated by another user or process\n\n"
                                  "try again later\n\n"
                                  "if another process or user could not possibly be updating the directory,\n"
                                  "then perhaps your computer crashed in the midst of an installation in the\n"
                                  "past -- erase the file " + dir + "/locked\n");
    }
    EXPECT_EQ(contents(at("inst/locked")), "locked");
    // A link named "locked" is a lock too, and is never written through.
    mkdir_("other");
    symlink(at("target").c_str(), at("other/locked").c_str());
    {
        err_capture cap;
        EXPECT_EQ(install_lock(at("other").c_str(), 0), 689);
    }
    EXPECT_FALSE(exists("target"));
    err_capture cap;
    // Without the create flag a missing folder is an error and is not made.
    EXPECT_EQ(install_lock(at("nofolder").c_str(), 0), 603);
}

}  // namespace

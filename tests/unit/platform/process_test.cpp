// Whether a process holds a file open: this process with the file open, the
// same after it is closed, a file of the same name made anew, and an id
// that no process has.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

using PidHoldsFile = temp_tree;

struct file_id {
    unsigned long long dev, ino;
};

file_id id_of(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

TEST_F(PidHoldsFile, OpenClosedAndGone)
{
    write("held.tmp");
    const std::string path = at("held.tmp");
    const file_id first = id_of(path);
    const long self = static_cast<long>(getpid());
    EXPECT_EQ(plat_pid_holds_file(self, first.dev, first.ino), 0);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(plat_pid_holds_file(self, first.dev, first.ino), 1);
    // Held also once it has lost its name; another file of that name is not.
    ASSERT_EQ(unlink(path.c_str()), 0);
    write("held.tmp");
    const file_id second = id_of(path);
    EXPECT_EQ(plat_pid_holds_file(self, first.dev, first.ino), 1);
    EXPECT_EQ(plat_pid_holds_file(self, second.dev, second.ino), 0);
    close(fd);
    EXPECT_EQ(plat_pid_holds_file(self, first.dev, first.ino), 0);
    // A process that has ended, and ids out of range.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    for (const long pid : {static_cast<long>(child), 0L, -5L, 1L << 40})
        EXPECT_EQ(plat_pid_holds_file(pid, second.dev, second.ino), 0) << pid;
}

}  // namespace

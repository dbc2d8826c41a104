// fileread() and filewrite() when writing or reading fails part way: a
// replacement that cannot be written completely leaves the old file byte
// for byte (the new bytes go to a file beside it that is renamed over it
// only when complete), an append goes back to the old length, and a read
// that stops short gives the error text with 691.
#include "kernel/expr/strings/file_funcs.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class FileFuncs : public ::testing::Test {
protected:
    void SetUp() override
    {
        strval_pools_start(2);
        char tmpl[] = "/tmp/korva_filefn_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                    unlink((dir + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(dir.c_str());
    }
    std::string dir;

    std::string path(const char *name) const { return dir + "/" + name; }
    static strval text(const std::string &s) { return strval_make(0, STRVAL_TEXT, static_cast<int64_t>(s.size()) + 1, s.data()); }
    static std::string contents(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const std::string &p, const std::string &s) { std::ofstream(p, std::ios::binary) << s; }
    double write(const std::string &p, const std::string &s, int mode)
    {
        strval f = text(p), v = text(s);
        double r = bif_filewrite(f, v, mode);
        strval_free(0, f);
        strval_free(0, v);
        return r;
    }
    std::string read(const std::string &p)
    {
        strval f = text(p);
        strval r = bif_fileread(0, f);
        std::string s(strval_data(r), static_cast<size_t>(strval_length(r)));
        strval_free(0, f);
        strval_free(0, r);
        return s;
    }
    int entries() const
    {
        int n = 0;
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
            closedir(d);
        }
        return n;
    }
};

// Writes beyond a file-size limit fail (SIGXFSZ ignored) while it holds.
struct size_limit {
    rlimit saved{};
    void (*old_handler)(int);
    explicit size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
};

TEST_F(FileFuncs, ReplacementKeepsPermissionsAndLeavesNothingBehind)
{
    const std::string p = path("a.txt");
    put(p, "old contents");
    chmod(p.c_str(), 0640);
    EXPECT_EQ(write(p, "new", FILEWRITE_REPLACE), 3);
    EXPECT_EQ(contents(p), "new");
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileFuncs, FailedReplacementLeavesTheOldFile)
{
    const std::string p = path("a.txt");
    const std::string old = "old contents, byte for byte";
    put(p, old);
    const std::string big(100000, 'x');
    double r;
    {
        size_limit limit(1000);
        r = write(p, big, FILEWRITE_REPLACE);
    }
    EXPECT_EQ(r, -691);
    EXPECT_EQ(contents(p), old);
    // The partial replacement is gone.
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileFuncs, FailedAppendGoesBackToTheOldLength)
{
    const std::string p = path("a.txt");
    put(p, "start");
    double r;
    {
        size_limit limit(1000);
        r = write(p, std::string(5000, 'y'), FILEWRITE_APPEND);
    }
    EXPECT_EQ(r, -691);
    EXPECT_EQ(contents(p), "start");
    EXPECT_EQ(write(p, "+", FILEWRITE_APPEND), 6);
}

TEST_F(FileFuncs, FailedNewFileIsRemoved)
{
    const std::string p = path("n.txt");
    double r;
    {
        size_limit limit(1000);
        r = write(p, std::string(5000, 'z'), FILEWRITE_NEW);
    }
    EXPECT_EQ(r, -691);
    EXPECT_EQ(access(p.c_str(), F_OK), -1);
}

// A device that refuses every write (a node of the full device, made
// here): the failure is reported and the node stays, for each mode.
TEST_F(FileFuncs, FailedWriteToADeviceKeepsItsNode)
{
    const std::string p = path("full");
    if (mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "no right to make a device node";
    for (const int mode : {FILEWRITE_NEW, FILEWRITE_REPLACE, FILEWRITE_APPEND}) {
        EXPECT_LT(write(p, "abc", mode), 0) << mode;
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0) << mode;
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << mode;
    }
}

TEST_F(FileFuncs, LargeFilesAndShortReads)
{
    // More than one piece of 16,384 bytes each way, NUL bytes included.
    std::string big(50001, 'q');
    big[7] = '\0';
    big[40000] = '\0';
    const std::string p = path("big.bin");
    {
        strval f = text(p);
        strval v = strval_make(0, STRVAL_BINARY, static_cast<int64_t>(big.size()), big.data());
        EXPECT_EQ(bif_filewrite(f, v, FILEWRITE_NEW), 50001);
        strval_free(0, f);
        strval_free(0, v);
    }
    EXPECT_EQ(read(p), big);
    // A directory is refused when it is opened.
    EXPECT_EQ(read(dir), "fileread() error 603");
    // A file shorter than the size it reports stops the read part way.
    const char *sys = "/sys/devices/system/cpu/online";
    int fd = open(sys, O_RDONLY);
    if (fd < 0) GTEST_SKIP() << sys << " cannot be opened here";
    const off_t claimed = lseek(fd, 0, SEEK_END);
    close(fd);
    if (claimed <= static_cast<off_t>(contents(sys).size())) GTEST_SKIP() << sys << " reports its true size here";
    EXPECT_EQ(read(sys), "fileread() error 691");
}

}  // namespace

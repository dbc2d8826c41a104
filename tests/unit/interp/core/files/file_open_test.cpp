#include "kernel/interp/core/files/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/programs/fs_fixture.h"

namespace {

using FileOpen = temp_tree;

constexpr int Q = FOPEN_QUIET;

TEST_F(FileOpen, ReadingAndQuotes)
{
    write("data.txt", "hello");
    write("\"lead.txt", "quote-led");
    char name[PATH_BUF_SIZE];
    // Quotes round the whole name are dropped in place.
    std::strcpy(name, ("\"" + at("data.txt") + "\"").c_str());
    int fd = file_open(name, Q);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::string(name), at("data.txt"));
    char buf[16] = {};
    EXPECT_EQ(read(fd, buf, 5), 5);
    EXPECT_STREQ(buf, "hello");
    file_close(fd);

    // A quote that only begins the name is part of it: the open neither
    // falls back on the name without it nor changes the name.
    const std::string lead = "\"" + at("data.txt");
    std::strcpy(name, lead.c_str());
    EXPECT_EQ(file_open(name, Q), -601);
    EXPECT_EQ(std::string(name), lead);
    std::strcpy(name, at("\"lead.txt").c_str());
    fd = file_open(name, Q);
    ASSERT_GE(fd, 0);
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(read(fd, buf, 9), 9);
    EXPECT_STREQ(buf, "quote-led");
    file_close(fd);

    std::strcpy(name, at("missing.txt").c_str());
    EXPECT_EQ(file_open(name, Q), -601);
}

TEST_F(FileOpen, ExistenceRulesWhenWriting)
{
    write("out.txt", "old");
    std::string out = at("out.txt");
    EXPECT_EQ(file_open_local(out.c_str(), FOPEN_WRITE | Q), -602);

    int fd = file_open_local(out.c_str(), FOPEN_WRITE | FOPEN_REPLACE | Q);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "new", 3), 3);
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);

    // Replace of a missing file creates it.
    std::string fresh = at("fresh.txt");
    fd = file_open_local(fresh.c_str(), FOPEN_WRITE | FOPEN_REPLACE | Q);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(exists("fresh.txt"));

    // Without the existence rules an existing file is truncated.
    fd = file_open_local(out.c_str(), FOPEN_WRITE | FOPEN_NO_EXIST_RULES | Q);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);

    // A folder that does not exist cannot take a new file.
    EXPECT_EQ(file_open_local(at("no/such/dir/x").c_str(), FOPEN_WRITE | Q), -603);
}

TEST_F(FileOpen, ReplaceOfReadOnlyFile)
{
    if (geteuid() == 0) GTEST_SKIP() << "root can write read-only files";
    write("ro.txt");
    chmod(at("ro.txt").c_str(), 0444);
    EXPECT_EQ(file_open_local(at("ro.txt").c_str(), FOPEN_WRITE | FOPEN_REPLACE | Q), -608);
    EXPECT_EQ(file_check_replace(at("ro.txt").c_str(), 0), 608);
}

TEST_F(FileOpen, DevicesAndAppend)
{
    // With devices allowed, a final colon is dropped and no existence rule applies.
    write("dev");
    std::string dev = at("dev") + ":";
    int fd = file_open_local(dev.c_str(), FOPEN_WRITE | FOPEN_DEVICE | Q);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(exists("dev:"));

    std::string log = at("log.txt");
    fd = file_open_local(log.c_str(), FOPEN_APPEND | Q);  // missing: created
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "ab", 2), 2);
    close(fd);
    fd = file_open_local(log.c_str(), FOPEN_APPEND | Q);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "cd", 2), 2);
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);

    EXPECT_EQ(file_open_rw(dev.c_str(), 0), -1);  // names ending in ":" are refused
    fd = file_open_rw(log.c_str(), FOPEN_WRITE);
    ASSERT_GE(fd, 0);
    close(fd);
}

TEST_F(FileOpen, TooLongNameRefused)
{
    std::string name(PATH_BUF_SIZE + 10, 'a');
    EXPECT_EQ(file_open_local(name.c_str(), Q), -603);
    EXPECT_EQ(file_open_local(name.c_str(), FOPEN_WRITE | Q), -603);
}

TEST_F(FileOpen, UrlRules)
{
    char url[PATH_BUF_SIZE] = "http://example.org/a.dta";
    EXPECT_EQ(file_open(url, FOPEN_WRITE | Q), -633);
    EXPECT_EQ(file_open(url, FOPEN_APPEND | Q), -633);
    EXPECT_EQ(file_open(url, FOPEN_NO_URL | Q), -632);
    // Every slot busy: too many open files.
    int saved[FILE_URL_SLOTS];
    std::memcpy(saved, file_layer.url_slot, sizeof saved);
    for (int &s : file_layer.url_slot) s = -2;
    EXPECT_EQ(file_open(url, Q), -681);
    std::memcpy(file_layer.url_slot, saved, sizeof saved);
    // No way to the network here: the download fails and frees its slot.
    EXPECT_LT(file_open(url, Q), 0);
    for (int s : file_layer.url_slot) EXPECT_EQ(s, -1);
}

// The downloads come through file_url_hook: a stand-in fetch writes the
// copy, the checksum setting decides whether the copy is tested, and
// without a fetch a web address is refused.
TEST_F(FileOpen, DownloadsThroughTheHook)
{
    const file_url_hooks saved_hook = file_url_hook;
    const uint8_t saved_checksum = file_layer.checksum;
    static int checksum_rc;
    file_url_hook.error_clear = nullptr;
    file_url_hook.fetch = [](const char *, const char *local, int) {
        int fd = ::open(local, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return 603;
        bool ok = ::write(fd, "copy", 4) == 4;
        return ::close(fd) == 0 && ok ? 0 : 603;
    };
    file_url_hook.checksum = [](const char *, const char *) { return checksum_rc; };
    char url[PATH_BUF_SIZE] = "http://example.org/a.txt";
    char local[PATH_BUF_SIZE];

    struct check {
        uint8_t checksum_on;
        int checksum_result;
        bool opens;
    };
    for (const check &c : {check{0, 610, true}, check{1, 0, true}, check{1, 610, false}}) {
        file_layer.checksum = c.checksum_on;
        checksum_rc = c.checksum_result;
        int fd = file_open(url, Q, local, sizeof local);
        if (!c.opens) {
            EXPECT_EQ(fd, -610);
            EXPECT_NE(access(local, F_OK), 0);
            for (int s : file_layer.url_slot) EXPECT_EQ(s, -1);
            continue;
        }
        ASSERT_GE(fd, 0) << int(c.checksum_on);
        char got[8] = {};
        EXPECT_EQ(::read(fd, got, sizeof got), 4);
        EXPECT_STREQ(got, "copy");
        EXPECT_EQ(file_close(fd), 0);
        EXPECT_NE(access(local, F_OK), 0);
    }

    file_url_hook.fetch = nullptr;
    EXPECT_EQ(file_open(url, Q), -632);
    file_url_hook = saved_hook;
    file_layer.checksum = saved_checksum;
}

TEST_F(FileOpen, ClosingADownloadedCopyDeletesIt)
{
    char tmp[PATH_BUF_SIZE];
    ASSERT_EQ(temp_filename(tmp, 'W', 3, 0), 0);
    int fd = open(tmp, O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    file_layer.url_slot[3] = fd;
    EXPECT_EQ(file_close(fd), 0);
    EXPECT_NE(access(tmp, F_OK), 0);
    EXPECT_EQ(file_layer.url_slot[3], -1);

    write("keep.txt");
    fd = open(at("keep.txt").c_str(), O_RDONLY);
    EXPECT_EQ(file_close(fd), 0);
    EXPECT_TRUE(exists("keep.txt"));
}

TEST_F(FileOpen, UnlinkWithMoveFirst)
{
    write("gone.txt");
    file_layer.moveunlink = 1;
    int32_t before = file_layer.unlink_counter;
    EXPECT_EQ(file_unlink(at("gone.txt").c_str()), 0);
    file_layer.moveunlink = 0;
    EXPECT_FALSE(exists("gone.txt"));
    EXPECT_EQ(file_layer.unlink_counter, before >= 10000 ? 1 : before + 1);
    EXPECT_NE(file_unlink(at("gone.txt").c_str()), 0);
}

TEST_F(FileOpen, RemoveTreeDoesNotFollowLinks)
{
    mkdir_("outside");
    write("outside/precious.txt");
    mkdir_("tree");
    mkdir_("tree/sub");
    write("tree/a.txt");
    write("tree/sub/b.txt");
    ASSERT_EQ(symlink(at("outside").c_str(), at("tree/link").c_str()), 0);
    ASSERT_EQ(symlink(at("outside/precious.txt").c_str(), at("tree/sub/flink").c_str()), 0);
    EXPECT_EQ(path_remove_tree((at("tree") + "/").c_str()), 0);
    EXPECT_FALSE(exists("tree"));
    EXPECT_TRUE(exists("outside/precious.txt"));
}

// A FIFO named as the target of a write is refused at once by every entry
// of the layer (none of them waits for a reader), and stays a FIFO.
TEST_F(FileOpen, FifoTargetsRefused)
{
    const std::string fifo = at("f.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct open_case {
        const char *what;
        int flags;
    };
    const open_case opens[] = {
        {"write", FOPEN_WRITE},
        {"write, replace", FOPEN_WRITE | FOPEN_REPLACE},
        {"write without the existence rules", FOPEN_WRITE | FOPEN_NO_EXIST_RULES},
        {"append", FOPEN_APPEND},
    };
    for (const open_case &c : opens) EXPECT_EQ(file_open_local(fifo.c_str(), c.flags | Q), -601) << c.what;
    for (const bool replace : {false, true}) {
        file_out out;
        EXPECT_EQ(file_out_open(&out, fifo.c_str(), replace, Q), 601) << "file_out_open, replace " << replace;
        EXPECT_EQ(out.fd, -1);
    }
    EXPECT_EQ(file_open_rw(fifo.c_str(), FOPEN_WRITE), -1);
    EXPECT_EQ(file_open_rw(fifo.c_str(), 0), -1);
    EXPECT_EQ(file_check_replace(fifo.c_str(), 0), 608);
    // A finished temporary file is not renamed over it.
    std::string temp;
    const int fd = file_temp_beside(fifo.c_str(), &temp);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(file_rename_over(temp, fifo.c_str()), -1);
    EXPECT_EQ(access(temp.c_str(), F_OK), -1);
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A symbolic link where a file is written is an entry of its own, never
// written through: each open of the file layer, on a link to a file and on
// a dangling link, refuses it without replace (602), replaces the link
// itself with replace, and refuses to add to it (601); the file named
// keeps its bytes and no file is made where a dangling link points.
TEST_F(FileOpen, LinksAreEntriesNeverWrittenThrough)
{
    write("precious.txt", "precious");
    const std::string precious = at("precious.txt"), absent = at("absent.txt");
    auto kept = [&]() {
        std::ifstream in(precious);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text == "precious" && access(absent.c_str(), F_OK) != 0;
    };
    auto regular = [](const std::string &path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    struct open_case {
        const char *what;
        int (*open)(const char *path);  // the descriptor (closed here) or minus the code
        int refused;                    // the code on a link; 0 when the link is replaced
    };
    const open_case opens[] = {
        {"write", [](const char *p) { return file_open_local(p, FOPEN_WRITE | Q); }, 602},
        {"write, replace", [](const char *p) { return file_open_local(p, FOPEN_WRITE | FOPEN_REPLACE | Q); }, 0},
        {"append", [](const char *p) { return file_open_local(p, FOPEN_APPEND | Q); }, 601},
        {"file_out_open",
         [](const char *p) {
             file_out out;
             const int r = file_out_open(&out, p, false, Q);
             return r ? -r : out.fd;
         },
         602},
        {"file_out_open, replace",
         [](const char *p) {
             file_out out;
             if (const int r = file_out_open(&out, p, true, Q)) return -r;
             return file_out_commit(&out) == 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -693;
         },
         0},
        {"file_check_replace", [](const char *p) { return file_check_replace(p, 0) == 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -608; }, 0},
    };
    for (const open_case &c : opens) {
        for (const std::string &to : {precious, absent}) {
            const std::string link = at("link.txt");
            ::unlink(link.c_str());
            ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);
            EXPECT_EQ(file_entry_at(link.c_str()), ENTRY_LINK);
            const int fd = c.open(link.c_str());
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "new", 3), 3);
                close(fd);
            }
            const bool to_file = to == precious;
            if (c.refused) {
                EXPECT_EQ(fd, -c.refused) << c.what << (to_file ? ", a link to a file" : ", a dangling link");
                char target[PATH_BUF_SIZE] = {};
                EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
                EXPECT_EQ(std::string(target), to) << c.what << ": the link kept";
            } else {
                EXPECT_GE(fd, 0) << c.what << (to_file ? ", a link to a file" : ", a dangling link");
                EXPECT_TRUE(regular(link) || std::string(c.what) == "file_check_replace") << c.what;
            }
            EXPECT_TRUE(kept()) << c.what << (to_file ? ", a link to a file" : ", a dangling link");
        }
    }
    // A folder, or a link to a FIFO, is no file to write at all.
    mkdir_("dir.txt");
    const std::string fifo = at("f"), fifo_link = at("fl.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), fifo_link.c_str()), 0);
    for (const std::string &p : {at("dir.txt"), fifo_link}) {
        EXPECT_EQ(file_entry_at(p.c_str()), ENTRY_IRREGULAR);
        for (const bool replace : {false, true}) {
            EXPECT_EQ(file_write_target(p.c_str(), p.c_str(), replace, Q), 601) << p;
            EXPECT_EQ(file_open_local(p.c_str(), FOPEN_WRITE | (replace ? FOPEN_REPLACE : 0) | Q), -601) << p;
        }
        EXPECT_EQ(file_open_local(p.c_str(), FOPEN_APPEND | Q), -601) << p;
    }
}

// A device named as the target of a write with replace is written where it
// is: its node is neither removed by the replace step nor swapped for a
// new file.
TEST_F(FileOpen, DeviceTargetKeepsItsNode)
{
    const std::string dev = at("null");
    if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no right to make a device node";
    int fd = file_open_local(dev.c_str(), FOPEN_WRITE | FOPEN_REPLACE | Q);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    close(fd);
    file_out out;
    ASSERT_EQ(file_out_open(&out, dev.c_str(), true, Q), 0);
    EXPECT_TRUE(out.temp.empty());
    EXPECT_EQ(file_out_commit(&out), 0);
    EXPECT_EQ(file_check_replace(dev.c_str(), 0), 608);
    std::string temp;
    fd = file_temp_beside(dev.c_str(), &temp);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(file_rename_over(temp, dev.c_str()), -1);
    struct stat st {};
    ASSERT_EQ(stat(dev.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace

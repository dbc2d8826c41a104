// Log-file sets of the output stream: set changes, the state directives a
// newly attached KMCL log starts with, buffering and direct writes, text
// copies of rendered lines, and files that stop accepting writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

struct log_fixture : temp_tree {
    kmcl_capture cap;
    kmcl_stream *s = nullptr;
    kmcl_stream *saved_results = nullptr;
    kmcl_stream *saved_current = nullptr;
    std::vector<int> fds;
    void SetUp() override
    {
        temp_tree::SetUp();
        s = kmcl_capture_stream(&cap);
        saved_results = interp.results_stream;
        saved_current = interp.current_stream;
        interp.results_stream = s;
        interp.current_stream = s;
        kmcl_log.failed_count = 0;
    }
    void TearDown() override
    {
        interp.results_stream = saved_results;
        interp.current_stream = saved_current;
        kmcl_stream_free(s);
        for (int fd : fds)
            close(fd);
        kmcl_log.failed_count = 0;
        temp_tree::TearDown();
    }
    int open_file(const std::string &name)
    {
        int fd = ::open(at(name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        fds.push_back(fd);
        return fd;
    }
    std::string slurp(const std::string &name)
    {
        std::ifstream in(at(name));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string &t) { kmcl_write(s, t.data(), (int32_t)t.size()); }
};

using LogSet = log_fixture;

TEST(LogSetUpdate, AddRemoveAndRefusals)
{
    log_file_set set;
    struct {
        int fd, kind, refused, count_after;
    } steps[] = {
        {10, LOGSET_ADD, 0, 1},    {10, LOGSET_ADD, 0, 1},    // twice is one entry
        {11, LOGSET_ADD, 0, 2},    {12, LOGSET_ADD, 0, 3},    {13, LOGSET_ADD, 0, 4},
        {14, LOGSET_ADD, 0, 5},    {15, LOGSET_ADD, 1, 5},    // a sixth is refused
        {99, LOGSET_REMOVE, 1, 5},                            // not attached
        {11, LOGSET_REMOVE, 0, 4},
    };
    for (const auto &st : steps) {
        EXPECT_EQ(logset_update(&set, st.fd, st.kind), st.refused) << st.fd;
        EXPECT_EQ(set.count, st.count_after) << st.fd;
    }
    // The later entries moved down, with their open flags.
    EXPECT_EQ(set.fd[0], 10);
    EXPECT_EQ(set.fd[1], 12);
    EXPECT_EQ(set.fd[3], 14);
    EXPECT_EQ(set.open[3], 1);
}

TEST_F(LogSet, AttachedKmclLogStartsInTheLookOfTheStream)
{
    struct {
        const char *name;
        const char *before;
        const char *head;
    } cases[] = {
        {"lines mode", "{res}", "{kmcl}\n{res}{sf}{ul off}"},
        {"bold error", "{err}{bf}", "{kmcl}\n{err}{bf}{ul off}"},
        {"as-is", "{asis}", "{kmcl}\n{txt}{sf}{ul off}{asis}\n"},
        // The paragraph's first line holds no text yet: what follows starts
        // at its own indent, the first-line one.
        {"paragraph", "{p 4 8 2}", "{kmcl}\n{txt}{sf}{ul off}{p 4 8 2}\n"},
        {"hanging paragraph", "{p 0 4}", "{kmcl}\n{txt}{sf}{ul off}{p 0 4 0}\n"},
    };
    for (const auto &c : cases) {
        write("{kmcl}\n{txt}{sf}{ul off}");
        write(c.before);
        int fd = open_file("k.kmcl");
        ASSERT_EQ(kmcl_log_attach(fd, LOG_ATTACH), 0);
        EXPECT_EQ(slurp("k.kmcl"), c.head) << c.name;
        ASSERT_EQ(kmcl_log_attach(fd, LOG_DETACH_NOFLUSH), 0);
        write("\n{kmcl}\n");
    }
}

TEST_F(LogSet, KmclCopyGoesInBuffersAndLongWritesAtOnce)
{
    int fd = open_file("k.kmcl");
    ASSERT_EQ(kmcl_log_attach(fd, LOG_ATTACH), 0);
    const std::string head = slurp("k.kmcl");
    write("{txt}abc\n");
    EXPECT_EQ(slurp("k.kmcl"), head);                 // still in the buffer
    std::string big(600, 'x');
    write(big);
    EXPECT_EQ(slurp("k.kmcl"), head + "{txt}abc\n" + big);
    // Detaching writes the buffer out first, then the state directives.
    write("{res}tail");
    ASSERT_EQ(kmcl_log_attach(fd, LOG_DETACH), 0);
    std::string all = slurp("k.kmcl");
    EXPECT_EQ(all.substr(0, head.size() + 9 + 600 + 9), head + "{txt}abc\n" + big + "{res}tail");
    EXPECT_EQ(all.substr(head.size() + 9 + 600 + 9, 7), "{kmcl}\n");
    // Detaching again is refused, and locked logs refuse every change.
    EXPECT_EQ(kmcl_log_attach(fd, LOG_DETACH), 1);
    s->logs_locked = 1;
    EXPECT_EQ(kmcl_log_attach(fd, LOG_ATTACH), 1);
    EXPECT_EQ(kmcl_text_log_attach(s, fd, LOG_ATTACH), 1);
    s->logs_locked = 0;
}

TEST_F(LogSet, TextLogGetsPlainLinesWithLf)
{
    int fd = open_file("t.log");
    ASSERT_EQ(kmcl_text_log_attach(s, fd, LOG_ATTACH), 0);
    EXPECT_EQ(slurp("t.log"), "");                    // nothing written on attaching
    write("{txt}a {res}{bf:b}\n{hline 5}\n");
    kmcl_flush(s);
    EXPECT_EQ(slurp("t.log"), "a b\n-----\n");
    ASSERT_EQ(kmcl_text_log_attach(s, fd, LOG_DETACH), 0);
    write("gone\n");
    kmcl_flush(s);
    EXPECT_EQ(slurp("t.log"), "a b\n-----\n");
}

TEST_F(LogSet, DirectTextWrites)
{
    EXPECT_EQ(kmcl_text_log_write("nothing attached", 1), 0);
    int fd = open_file("t.log");
    ASSERT_EQ(kmcl_text_log_attach(s, fd, LOG_ATTACH), 0);
    interp.output_level = 2;
    interp.quiet_level = 0;
    write("pending\n");                               // gathered in the buffer first
    EXPECT_EQ(slurp("t.log"), "");
    EXPECT_EQ(kmcl_text_log_write(". cmd", 1), 0);
    EXPECT_EQ(kmcl_text_log_write("x", 0), 0);
    EXPECT_EQ(slurp("t.log"), "pending\n. cmd\nx");
}

TEST_F(LogSet, FailedFileStopsAndIsReportedOnceOthersGoOn)
{
    int bad = ::open("/dev/full", O_WRONLY);
    if (bad < 0)
        GTEST_SKIP() << "no /dev/full";
    fds.push_back(bad);
    int good = open_file("t.log");
    ASSERT_EQ(kmcl_text_log_attach(s, bad, LOG_ATTACH), 0);
    ASSERT_EQ(kmcl_text_log_attach(s, good, LOG_ATTACH), 0);
    write("one\n");
    kmcl_flush(s);
    write("two\n");
    kmcl_flush(s);
    EXPECT_EQ(slurp("t.log"), "one\ntwo\n");
    EXPECT_EQ(s->text_logs.count, 2);                 // still counts towards five
    EXPECT_EQ(s->text_logs.open[0], 0);
    EXPECT_EQ(s->text_logs.open[1], 1);
    EXPECT_EQ(kmcl_log_take_failure(), bad);
    EXPECT_EQ(kmcl_log_take_failure(), -1);
    // A direct write stops at the failed file's predecessor only when that
    // one is open: the failed one is skipped.
    EXPECT_EQ(logset_write(&s->text_logs, "z", 1), 0);
    EXPECT_EQ(slurp("t.log"), "one\ntwo\nz");
}

}  // namespace

// The Kavu file table: line reading with its line ends and limits, slot
// limits, modes, the sticky I/O error, and writes after reads on an "rw"
// handle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kavu/vm/kv_files.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

// Gives each test a directory of its own and closes whatever slots the test left open, because the
// file table is global and outlives a test.
struct KvFiles : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/kvfilesXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        // Runs over the whole table, so kv_fh_close is also called for slots that were never
        // opened or are closed already. The files are closed before their directory is removed.
        for (int i = 0; i < KV_FILE_SLOTS; ++i) kv_fh_close(i);
        std::string cmd = "rm -rf " + dir;
        (void)std::system(cmd.c_str());
    }
    std::string make(const char *name, const std::string &bytes)
    {
        const std::string p = dir + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is returned. Binary mode keeps "\r" and "\n" as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Every line of the file as kv_fget_line hands them out, then the
    // final code.
    std::vector<std::string> lines(int slot, int *last)
    {
        std::vector<std::string> out;
        std::vector<char> buf(KV_LINE_MAX);
        for (;;) {
            // A result of zero or more is the number of bytes in buf, line end included; a
            // negative one is the code that ends the reading. The count is used to build the
            // string, so no terminator is relied on.
            const int r = kv_fget_line(slot, buf.data());
            if (r < 0) {
                *last = r;
                return out;
            }
            out.emplace_back(buf.data(), static_cast<size_t>(r));
        }
    }
};

TEST_F(KvFiles, LinesKeepTheirOwnLineEnds)
{
    // Besides the three line ends, the cases cover the length limit: 40,000 characters come back
    // as 32,768 without a line end and then the remaining 7,232 with theirs. With exactly 32,768
    // characters the "\n" becomes a line by itself.
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo\nthree\rlast", {"one\r\n", "two\n", "three\r", "last"}},
        {std::string(511, 'a') + "\r\nnext\n", {std::string(511, 'a') + "\r\n", "next\n"}},
        {std::string(510, 'a') + "\r\r\n", {std::string(510, 'a') + "\r", "\r\n"}},
        {std::string(40000, 'x') + "\n", {std::string(32768, 'x'), std::string(40000 - 32768, 'x') + "\n"}},
        {std::string(32768, 'y') + "\n", {std::string(32768, 'y'), "\n"}},
        {"\n\n", {"\n", "\n"}},
        {"", {}},
    };
    // A "\r" that ends one refill of the read-ahead and a "\n" that begins
    // the next are one line end; a lone "\r" there is a line end of its own.
    std::vector<std::string> filler;
    std::string head;
    // Stops while at least ten bytes of the first buffer remain free, so that rest below is large
    // enough for rest - 1 to leave a nonempty run of b's.
    while (head.size() + 100 < static_cast<size_t>(KV_FILE_BUFFER) - 10) {
        filler.push_back(std::string(99, 'a') + "\n");
        head += filler.back();
    }
    // With rest more bytes after head, the next byte has index KV_FILE_BUFFER - 1, the last one of
    // the first refill.
    const size_t rest = static_cast<size_t>(KV_FILE_BUFFER) - 1 - head.size();
    std::vector<std::string> crlf = filler, crcr = filler;
    crlf.push_back(std::string(rest, 'b') + "\r\n");
    crlf.push_back("next\n");
    // One b fewer puts the first "\r" at the last byte but one and the second at the last byte.
    // The first ends its line alone; the second belongs to the "\n" in the next refill.
    crcr.push_back(std::string(rest - 1, 'b') + "\r");
    crcr.push_back("\r\n");
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } boundary[] = {
        {head + std::string(rest, 'b') + "\r\nnext\n", crlf},
        {head + std::string(rest - 1, 'b') + "\r\r\n", crcr},
    };
    for (const auto &k : boundary) {
        // Checks the construction itself: if the "\r" lay elsewhere, the lines could still match
        // without a line end ever crossing a refill.
        ASSERT_EQ(k.bytes[static_cast<size_t>(KV_FILE_BUFFER) - 1], '\r');
        const std::string p = make("b.txt", k.bytes);
        const int slot = kv_fopen(p.c_str(), "r", false, true);
        ASSERT_GE(slot, 0);
        int last = 0;
        EXPECT_EQ(lines(slot, &last), k.lines);
        EXPECT_EQ(last, -1);
        kv_fh_close(slot);
    }
    for (const auto &k : cases) {
        const std::string p = make("l.txt", k.bytes);
        const int slot = kv_fopen(p.c_str(), "r", false, true);
        ASSERT_GE(slot, 0);
        int last = 0;
        EXPECT_EQ(lines(slot, &last), k.lines) << k.bytes.substr(0, 20);
        EXPECT_EQ(last, -1);
        // The end code is also kept in the slot's record, which is read here before the slot is
        // closed.
        EXPECT_EQ(kv_files[slot]->status, -1);
        kv_fh_close(slot);
    }
}

TEST_F(KvFiles, SlotsModesAndCodes)
{
    const std::string p = make("a.txt", "abc\n");
    std::vector<int> slots;
    // Fills the table, slots 0 to 49, so that the next open has nowhere to go. After slot 7 is
    // closed it is the only free one and must be the one handed out.
    for (int i = 0; i < KV_FILE_SLOTS; ++i) slots.push_back(kv_fopen(p.c_str(), "r", false, true));
    EXPECT_EQ(slots.front(), 0);
    EXPECT_EQ(slots.back(), 49);
    EXPECT_EQ(kv_fopen(p.c_str(), "r", false, true), -3611);
    kv_fh_close(7);
    EXPECT_EQ(kv_fopen(p.c_str(), "r", false, true), 7);
    for (int i = 0; i < KV_FILE_SLOTS; ++i) kv_fh_close(i);
    // Modes are case sensitive, and "w" refuses a file that exists already: a.txt was made above,
    // so the answer is -602 and not a slot.
    EXPECT_EQ(kv_fopen(p.c_str(), "W", false, true), -3603);
    EXPECT_EQ(kv_fopen(p.c_str(), "w", false, true), -602);
    EXPECT_EQ(kv_fopen((dir + "/none.txt").c_str(), "r", false, true), -601);
    const int r = kv_fopen(p.c_str(), "r", false, true);
    std::vector<char> buf(KV_LINE_MAX);
    EXPECT_EQ(kv_fwrite(r, "x", 1), -3621);
    // KV_FILE_SLOTS is one past the last slot number, the smallest number that is too large.
    EXPECT_EQ(kv_fget_line(KV_FILE_SLOTS, buf.data()), -3601);
    const int w = kv_fopen((dir + "/new.txt").c_str(), "w", false, true);
    EXPECT_EQ(kv_fget_line(w, buf.data()), -3622);
    EXPECT_EQ(kv_files[w]->status, -3622);
    EXPECT_EQ(kv_file_size(p.c_str()), 4);
    EXPECT_EQ(kv_file_size(""), -3602);
    EXPECT_EQ(kv_ser_status_to_rc(10), 3598);
    EXPECT_EQ(kv_ser_status_to_rc(11), -3999);
}

TEST_F(KvFiles, ReadWriteHandleWritesAfterTheLineRead)
{
    const std::string p = make("rw.txt", "first\nsecond\nthird\n");
    const int slot = kv_fopen(p.c_str(), "rw", false, true);
    ASSERT_GE(slot, 0);
    std::vector<char> buf(KV_LINE_MAX);
    EXPECT_EQ(kv_fget_line(slot, buf.data()), 6);
    // The read-ahead may have taken in more than the line handed out, but the write must land at
    // byte 6, right after "first\n". The new text has the length of the old word, so the rest of
    // the file shows whether anything else moved.
    EXPECT_EQ(kv_fwrite(slot, "SECOND", 6), 6);
    kv_fh_close(slot);
    EXPECT_EQ(slurp(p), "first\nSECOND\nthird\n");
    // A missing file is created; an existing one keeps its bytes.
    const std::string q = dir + "/made.txt";
    const int s2 = kv_fopen(q.c_str(), "rw", false, true);
    ASSERT_GE(s2, 0);
    kv_fh_close(s2);
    EXPECT_EQ(slurp(q), "");
}

TEST_F(KvFiles, AFailedWriteMakesEveryLaterWriteFail)
{
    // On Linux this device accepts an open and fails writes for lack of space, which gives a write
    // error without filling a disk.
    const int slot = kv_fopen("/dev/full", "a", false, true);
    if (slot < 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(kv_fwrite(slot, "abc", 3), -691);
    EXPECT_TRUE(kv_files[slot]->error);
    EXPECT_EQ(kv_fwrite(slot, "d", 1), -691);
    // Writing no bytes succeeds even with the error flag set.
    EXPECT_EQ(kv_fwrite(slot, "", 0), 0);
}

TEST_F(KvFiles, StatementLevelClosing)
{
    const std::string p = make("c.txt", "x\n");
    const int32_t saved = kv_stmt_level;
    // The two files are opened while the level is 3, which is what the closing calls below select
    // by. The old level is put back at the end because the variable is global.
    kv_stmt_level = 3;
    const int a = kv_fopen(p.c_str(), "r", false, true), b = kv_fopen(p.c_str(), "r", false, true);
    kv_files[a]->autoclose = 1;
    // With true only the file marked autoclose goes; with false the remaining file of that level
    // goes too.
    kv_files_close_level(3, true);
    EXPECT_EQ(kv_files[a], nullptr);
    EXPECT_NE(kv_files[b], nullptr);
    kv_files_close_level(3, false);
    EXPECT_EQ(kv_files[b], nullptr);
    kv_stmt_level = saved;
}

}  // namespace

TEST_F(KvFiles, LinesInTheReadAheadAreHandedOutInPlace)
{
    // A line lying whole in the read-ahead points into it; one crossing a
    // refill is assembled in the caller's buffer; both read the same bytes.
    std::string bytes;
    while (bytes.size() + 50 < static_cast<size_t>(KV_FILE_BUFFER)) bytes += std::string(49, 'a') + "\n";
    // The loop stops with 1 to 50 bytes of the buffer left, so the 102-byte line that follows must
    // cross into the next refill.
    const size_t first_lines = bytes.size() / 50;
    bytes += std::string(100, 'c') + "\r\nend";
    const std::string p = make("ref.txt", bytes);
    const int slot = kv_fopen(p.c_str(), "r", false, true);
    ASSERT_GE(slot, 0);
    std::vector<char> buf(KV_LINE_MAX);
    const char *line = nullptr;
    for (size_t i = 0; i < first_lines; ++i) {
        ASSERT_EQ(kv_fget_line_ref(slot, buf.data(), &line), 50);
        // A pointer other than the caller's buffer shows that the line was not copied.
        ASSERT_NE(line, buf.data());
        ASSERT_EQ(std::string(line, 50), std::string(49, 'a') + "\n");
    }
    EXPECT_EQ(kv_fget_line_ref(slot, buf.data(), &line), 102);
    EXPECT_EQ(line, buf.data());
    EXPECT_EQ(std::string(line, 102), std::string(100, 'c') + "\r\n");
    EXPECT_EQ(kv_fget_line_ref(slot, buf.data(), &line), 3);
    EXPECT_EQ(std::string(line, 3), "end");
    EXPECT_EQ(kv_fget_line_ref(slot, buf.data(), &line), -1);
    kv_fh_close(slot);
}

TEST_F(KvFiles, CarriageReturnsAfterBytesTakenOtherwise)
{
    // The read-ahead's carriage returns are looked for once; bytes taken
    // from the read-ahead by another read (as fread() does) move past one,
    // and the next line still ends at the following one.
    const std::string p = make("cr.txt", "ab\ncd\ref\rgh\r\nij\n");
    const int slot = kv_fopen(p.c_str(), "r", false, true);
    ASSERT_GE(slot, 0);
    std::vector<char> buf(KV_LINE_MAX);
    ASSERT_EQ(kv_fget_line(slot, buf.data()), 3);
    EXPECT_EQ(std::string(buf.data(), 3), "ab\n");
    // Moves the read position from byte 3 to byte 7, past the "\r" at byte 5. A remembered
    // position of that "\r" now lies behind the reader, so the search has to go on to the one at
    // byte 8.
    kv_files[slot]->consumed += 4;  // "cd\re" read past the first "\r"
    const char *want[] = {"f\r", "gh\r\n", "ij\n"};
    for (const char *w : want) {
        const int r = kv_fget_line(slot, buf.data());
        ASSERT_GT(r, 0);
        EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(r)), w);
    }
    EXPECT_EQ(kv_fget_line(slot, buf.data()), -1);
    kv_fh_close(slot);
}

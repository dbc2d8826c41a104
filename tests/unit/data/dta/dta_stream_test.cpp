/*
 * Runs the dtaio stream calls against real files under /tmp and compares returned counts,
 * positions and bytes with what was put in. Read tests lay the file down with put_file and compare
 * with the same string in memory; write tests close the stream before slurp reads the file,
 * because bytes may wait in the buffer until then. The two tests of failed writes share
 * failing_stream, which swaps the descriptor under an open stream. Failures show as a negative
 * return code, with the positive code kept in io->err.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/dta/dta_stream.h"
#include "kernel/interp/core/files/file_open.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The process id keeps parallel runs apart; within one run only the tag does, so each test needs
// its own.
std::string temp_path(const char *tag)
{
    return "/tmp/korva_dtaio_" + std::to_string(getpid()) + "_" + tag;
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string slurp(const std::string &p)
{
    std::string s;
    FILE *f = std::fopen(p.c_str(), "rb");
    if (!f) return s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
}

void put_file(const std::string &p, const std::string &bytes)
{
    FILE *f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(DtaStream, CapacityIsRoundedToKilobytes)
{
    // Small requests are raised to 1024 and larger ones rounded down: 70000 holds 68 whole
    // kilobytes, so 69632, while 65536 is exactly 64 and stays.
    struct { int64_t ask, got; } cases[] = {{100, 1024}, {0, 1024}, {70000, 69632}, {65536, 65536}};
    for (auto c : cases) {
        dtaio *io = dtaio_create(c.ask);
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(io->cap, c.got) << c.ask;
        EXPECT_EQ(dtaio_close(io), 0);
    }
}

TEST(DtaStream, MoveBackAndOverwriteInWindow)
{
    std::string p = temp_path("w");
    // Starting from -1 makes the check for 0 prove that the open call stored a result.
    int rc = -1;
    dtaio *io = dtaio_open(p.c_str(), FOPEN_WRITE | FOPEN_REPLACE | FOPEN_QUIET, 100, 1, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(dtaio_write(io, "0123456789", 10), 10);
    // The overwrite covers offsets 2 to 4 and leaves the position at 5, yet close must still keep
    // the tail "56789" that lies beyond it.
    EXPECT_EQ(dtaio_seek(io, 2, 0), 2);
    EXPECT_EQ(dtaio_write(io, "abc", 3), 3);
    EXPECT_EQ(dtaio_tell(io), 5);
    EXPECT_EQ(dtaio_close(io), 0);
    EXPECT_EQ(slurp(p), "01abc56789");
    std::remove(p.c_str());
}

TEST(DtaStream, ReadsAcrossBufferRefillsAndSeeks)
{
    std::string p = temp_path("r");
    std::string bytes;
    // 7 is odd, so the low byte runs through all 256 values before repeating, and a read starting
    // a few bytes off compares unequal.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 7));
    put_file(p, bytes);
    int rc = -1;
    dtaio *io = dtaio_open(p.c_str(), FOPEN_QUIET, 1024, 1, &rc);
    ASSERT_EQ(rc, 0);
    std::vector<char> got(3000);
    EXPECT_EQ(dtaio_read(io, got.data(), 3000), 3000);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data(), 3000), 0);
    EXPECT_EQ(dtaio_tell(io), 3000);
    // Inside the window only the position changes.
    EXPECT_EQ(dtaio_seek(io, 2500, 0), 2500);
    // Offset 0 from the current position (third argument 1) reports the position without moving
    // it.
    EXPECT_EQ(dtaio_seek(io, 0, 1), 2500);
    char b[8];
    EXPECT_EQ(dtaio_read(io, b, 8), 8);
    EXPECT_EQ(std::memcmp(b, bytes.data() + 2500, 8), 0);
    // Outside it the descriptor moves.
    EXPECT_EQ(dtaio_seek(io, 100, 0), 100);
    EXPECT_EQ(dtaio_get_record(io, b, 8), 8);
    EXPECT_EQ(std::memcmp(b, bytes.data() + 100, 8), 0);
    // With 2 the offset counts from the end: 5000 - 10 = 4990. The next read asks for 100 and gets
    // the 10 bytes left.
    EXPECT_EQ(dtaio_seek(io, -10, 2), 4990);
    EXPECT_EQ(dtaio_read(io, got.data(), 100), 10);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 4990, 10), 0);
    // At the end of the file a read gives 0 bytes and no error.
    EXPECT_EQ(dtaio_read(io, b, 8), 0);
    EXPECT_EQ(io->err, 0);
    EXPECT_EQ(dtaio_close(io), 0);
    std::remove(p.c_str());
}

TEST(DtaStream, LargeReadTakesTheBufferedBytesThenReadsStraight)
{
    std::string p = temp_path("bigread");
    std::string bytes;
    for (int i = 0; i < 9000; ++i) bytes.push_back(static_cast<char>(i * 13 + 1));
    put_file(p, bytes);
    int rc = -1;
    dtaio *io = dtaio_open(p.c_str(), FOPEN_QUIET, 1024, 1, &rc);
    ASSERT_EQ(rc, 0);
    std::vector<char> got(9000);
    // 10 bytes fill the buffer; 4000 then take its other 1,014 bytes and
    // the rest from the file; small reads continue behind them.
    EXPECT_EQ(dtaio_read(io, got.data(), 10), 10);
    EXPECT_EQ(dtaio_read(io, got.data() + 10, 4000), 4000);
    EXPECT_EQ(dtaio_tell(io), 4010);
    EXPECT_EQ(dtaio_get_record(io, got.data() + 4010, 7), 7);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data(), 4017), 0);
    EXPECT_EQ(dtaio_seek(io, 3000, 0), 3000);
    // This leaves the position at 5000, so 4000 of the 9000 bytes remain for the read of 8000
    // below.
    EXPECT_EQ(dtaio_read(io, got.data(), 2000), 2000);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 3000, 2000), 0);
    // A large read past the end gives what is there.
    EXPECT_EQ(dtaio_read(io, got.data(), 8000), 4000);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 5000, 4000), 0);
    EXPECT_EQ(dtaio_read(io, got.data(), 2000), 0);
    EXPECT_EQ(io->err, 0);
    EXPECT_EQ(dtaio_close(io), 0);
    std::remove(p.c_str());
}

TEST(DtaStream, LargeWriteGoesStraightToTheFile)
{
    std::string p = temp_path("big");
    int rc = -1;
    dtaio *io = dtaio_open(p.c_str(), FOPEN_WRITE | FOPEN_REPLACE | FOPEN_QUIET, 1024, 1, &rc);
    ASSERT_EQ(rc, 0);
    std::string big(5000, 'x');
    EXPECT_EQ(dtaio_write(io, "ab", 2), 2);
    // The block exceeds the 1024-byte buffer, and the waiting "ab" must reach the file before it
    // or the order on disk is wrong.
    EXPECT_EQ(dtaio_write(io, big.data(), 5000), 5000);
    EXPECT_EQ(dtaio_put_record(io, "cd", 2), 2);
    EXPECT_EQ(dtaio_tell(io), 5004);
    EXPECT_EQ(dtaio_close(io), 0);
    EXPECT_EQ(slurp(p), "ab" + big + "cd");
    std::remove(p.c_str());
}

// A stream opened for writing with delete-on-failure whose descriptor is
// then open for reading only, so that every write fails.
dtaio *failing_stream(const std::string &p)
{
    int rc = -1;
    dtaio *io = dtaio_open(p.c_str(), FOPEN_WRITE | FOPEN_REPLACE | FOPEN_QUIET, 1024, 1, &rc);
    EXPECT_EQ(rc, 0);
    // ASSERT macros need a void function, so a failed open is passed on as null and callers assert
    // on it.
    if (!io) return nullptr;
    io->delete_on_failure = 1;
    close(io->fd);
    io->fd = open(p.c_str(), O_RDONLY);
    return io;
}

TEST(DtaStream, FailedWriteIsStickyAndDeletesOnClose)
{
    std::string p = temp_path("fail");
    dtaio *io = failing_stream(p);
    ASSERT_NE(io, nullptr);
    // Being larger than the buffer, this write reaches the descriptor at once, so the failure
    // shows in its own return value.
    std::string big(4096, 'y');
    EXPECT_EQ(dtaio_write(io, big.data(), 4096), -693);
    EXPECT_EQ(io->err, 693);
    {
        // Capture begins after the first failure, so only the later calls are held to repeating
        // the error silently.
        err_capture cap;
        EXPECT_EQ(dtaio_write(io, "z", 1), -693);
        EXPECT_EQ(dtaio_read(io, big.data(), 1), -693);
        EXPECT_EQ(dtaio_seek(io, 0, 0), -693);
        EXPECT_EQ(dtaio_flush(io), -693);
        EXPECT_EQ(cap.text(), "");
    }
    EXPECT_EQ(dtaio_close(io), 0);
    struct stat st;
    EXPECT_NE(stat(p.c_str(), &st), 0);
}

// The same failure on a device written in place: the node stays.
TEST(DtaStream, FailedWriteToADeviceKeepsItsNode)
{
    std::string p = temp_path("device");
    // A leftover node would make mknod fail and the test would be skipped as if the right were
    // missing.
    unlink(p.c_str());
    if (mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no right to make a device node";
    dtaio *io = failing_stream(p);
    ASSERT_NE(io, nullptr);
    std::string big(4096, 'y');
    EXPECT_EQ(dtaio_write(io, big.data(), 4096), -693);
    EXPECT_EQ(dtaio_close(io), 0);
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    // The type is checked too, since a regular file put in the node's place would also pass stat.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    unlink(p.c_str());
}

TEST(DtaStream, QuietStreamPrintsNothing)
{
    // Here rc starts at 0, so 601 can only come from the call.
    int rc = 0;
    err_capture cap;
    dtaio *io = dtaio_open("/nonexistent/dir/file.dta", 0, 1024, 0, &rc);
    EXPECT_EQ(io, nullptr);
    EXPECT_EQ(rc, 601);
    EXPECT_EQ(cap.text(), "");
}

TEST(DtaStream, BytesReverse)
{
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bytes_reverse(b, 1);
    EXPECT_EQ(b[0], 1);
    bytes_reverse(b, 2);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 1);
    // The array is now 2, 1, 3 to 8, so reversing all eight bytes ends in 1, 2.
    bytes_reverse2(b, 8);
    unsigned char want[8] = {8, 7, 6, 5, 4, 3, 1, 2};
    EXPECT_EQ(std::memcmp(b, want, 8), 0);
}

}  // namespace

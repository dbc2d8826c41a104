// The display-list buffer: blocks, spilling, rewinding, refilling across
// block boundaries, seeking, reads past the end and the spill file itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/interp/core/files/path_rules.h"
#include "tests/unit/graphics/dlist/dl_test_util.h"

namespace {

void record_bytes(gr_device *dev, int n)
{
    for (int i = 0; i < n; ++i) gr_put_u8(dev, i & 0xff);
}

TEST(DlBuffer, ShortListStaysInMemory)
{
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
    record_bytes(d.get(), 1000);
    EXPECT_FALSE(dl_reopen(&d->dl));
    EXPECT_EQ(d->dl.spilled, 0);
    struct stat sb {};
    ASSERT_EQ(::stat(d->dl.spill_path, &sb), 0);
    EXPECT_EQ(sb.st_size, 0);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(dl_read_u8(&d->dl), i & 0xff);
    EXPECT_EQ(dl_read_u8(&d->dl), -1);
    EXPECT_EQ(d->dl.status, DL_STATUS_PAST_END);
}

TEST(DlBuffer, ExactBlockEndingWithSingleByteSpillsOneBlock)
{
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
    record_bytes(d.get(), DL_BLOCK_SIZE);
    EXPECT_EQ(d->dl.spilled, DL_BLOCK_SIZE);
    EXPECT_EQ(d->dl.len, 0);
    EXPECT_FALSE(dl_reopen(&d->dl));
    for (int i = 0; i < DL_BLOCK_SIZE; ++i) ASSERT_EQ(dl_read_u8(&d->dl), i & 0xff) << i;
    EXPECT_EQ(dl_read_u8(&d->dl), -1);
    // Reading on after the end keeps failing the same way.
    EXPECT_EQ(dl_read_i32(&d->dl), -1);
    EXPECT_EQ(dl_read_i64(&d->dl), 0);
    EXPECT_EQ(dl_read_double(&d->dl), -1.0);
    EXPECT_EQ(d->dl.status, DL_STATUS_PAST_END);
}

TEST(DlBuffer, NoValueStraddlesTwoBlocks)
{
    // Cases: bytes already in the block before a value of width w.
    struct Case { int fill; int width; bool new_block; };
    const Case cases[] = {
        {DL_BLOCK_SIZE - 3, 2, false}, {DL_BLOCK_SIZE - 2, 2, true},
        {DL_BLOCK_SIZE - 5, 4, false}, {DL_BLOCK_SIZE - 4, 4, true},
        {DL_BLOCK_SIZE - 9, 8, false}, {DL_BLOCK_SIZE - 8, 8, true},
    };
    for (const Case &c : cases) {
        dl_test_device d;
        ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
        record_bytes(d.get(), c.fill);
        if (c.width == 2) gr_put_i16(d.get(), -2);
        if (c.width == 4) gr_put_i32(d.get(), -4);
        if (c.width == 8) gr_put_double(d.get(), 8.5);
        EXPECT_EQ(d->dl.spilled, c.new_block ? c.fill : 0) << c.fill;
        EXPECT_EQ(d->dl.total, c.fill + c.width);
        ASSERT_FALSE(dl_reopen(&d->dl));
        for (int i = 0; i < c.fill; ++i) ASSERT_EQ(dl_read_u8(&d->dl), i & 0xff);
        if (c.width == 2) EXPECT_EQ(dl_read_i16(&d->dl), -2);
        if (c.width == 4) EXPECT_EQ(dl_read_i32(&d->dl), -4);
        if (c.width == 8) EXPECT_EQ(dl_read_double(&d->dl), 8.5);
        EXPECT_EQ(d->dl.status, DL_STATUS_GOOD);
    }
}

TEST(DlBuffer, ManyBlocksReadBackAcrossRefills)
{
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        gr_put_u8(d.get(), 7);
        gr_put_i32(d.get(), i);
    }
    EXPECT_GT(d->dl.spilled, 0);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_FALSE(dl_reopen(&d->dl));
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(dl_read_u8(&d->dl), 7);
            ASSERT_EQ(dl_read_i32(&d->dl), i);
        }
        EXPECT_EQ(dl_read_u8(&d->dl), -1);
    }
}

TEST(DlBuffer, SeekInsideAndOutsideTheBlock)
{
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
    // 4-byte values at offsets 0, 4, 8, ... never meet a block end exactly
    // at a value, so offset 4k holds k.
    const int n = 30000;
    for (int i = 0; i < n; ++i) gr_put_i32(d.get(), i);
    ASSERT_FALSE(dl_reopen(&d->dl));
    // In the block now loaded: only the position moves.
    const int32_t end_before = d->dl.file_end;
    ASSERT_EQ(dl_seek(&d->dl, 400, 0), 0);
    EXPECT_EQ(d->dl.file_end, end_before);
    EXPECT_EQ(dl_read_i32(&d->dl), 100);
    EXPECT_EQ(dl_seek(&d->dl, 0, 1), 404);
    // Far outside: a reload starting 8,192 bytes before the target.
    const int32_t target = 4 * 25000;
    ASSERT_EQ(dl_seek(&d->dl, target, 0), 0);
    EXPECT_EQ(d->dl.pos, DL_BLOCK_SIZE / 2);
    EXPECT_EQ(dl_read_i32(&d->dl), 25000);
    EXPECT_EQ(dl_seek(&d->dl, 0, 7), -1);
}

TEST(DlBuffer, ReadWhileRecordingIsRefused)
{
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
    gr_put_u8(d.get(), 1);
    EXPECT_EQ(dl_read_u8(&d->dl), -1);
    EXPECT_EQ(d->dl.status, DL_STATUS_NOT_READING);
}

TEST(DlBuffer, NoRecordWritesNothing)
{
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
    d->st.no_record = 1;
    gr_put_i32(d.get(), 5);
    EXPECT_EQ(d->dl.total, 0);
    gr_put_u8(nullptr, 1);   // a null device is ignored
}

TEST(DlBuffer, SpillFileIsPrivateAndGoneAfterFree)
{
    // A file already holding the first name makes the buffer take the next.
    if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
    char taken[PATH_BUF_SIZE];
    ASSERT_EQ(temp_filename(taken, 'G', 41, 0, sizeof taken), 0);
    const int fd = ::open(taken, O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    dl_test_device d;
    ASSERT_EQ(dl_begin_record(&d->dl, 41), 0);
    char next[PATH_BUF_SIZE];
    ASSERT_EQ(temp_filename(next, 'G', 42, 0, sizeof next), 0);
    EXPECT_STREQ(d->dl.spill_path, next);
    struct stat sb {};
    ASSERT_EQ(::lstat(d->dl.spill_path, &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    // A second graph on the device keeps and rewinds the same file.
    record_bytes(d.get(), DL_BLOCK_SIZE + 10);
    ASSERT_EQ(dl_begin_record(&d->dl, 41), 0);
    EXPECT_STREQ(d->dl.spill_path, next);
    EXPECT_EQ(d->dl.spilled, 0);
    const std::string path = d->dl.spill_path;
    dl_free(&d->dl);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(dl_reopen(&d->dl));
    ::unlink(taken);
}

}  // namespace

TEST(DlBuffer, ListPastTheOffsetRangeIsLostNotWrapped)
{
    // Stream offsets are 32-bit: a value that would end past the largest
    // offset loses the list (as a failed write does) instead of wrapping
    // the offset; the next graph records again.
    struct Case { int32_t room; int width; bool kept; };
    const Case cases[] = {{4, 4, true}, {3, 4, false}, {8, 8, true}, {7, 8, false}, {1, 1, true}, {0, 1, false}};
    for (const Case &c : cases) {
        dl_test_device d;
        ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
        d->dl.total = INT32_MAX - c.room;
        if (c.width == 1) gr_put_u8(d.get(), 7);
        else if (c.width == 4) gr_put_i32(d.get(), 7);
        else gr_put_double(d.get(), 7.0);
        EXPECT_EQ(d->dl.mode, c.kept ? DL_MODE_RECORD : DL_MODE_LOST) << c.room << " " << c.width;
        EXPECT_GE(d->dl.total, 0);
        ASSERT_EQ(dl_begin_record(&d->dl, 0), 0);
        gr_put_u8(d.get(), 9);
        EXPECT_FALSE(dl_reopen(&d->dl));
        EXPECT_EQ(dl_read_u8(&d->dl), 9);
    }
}

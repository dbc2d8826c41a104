/*
 * Tests a line reader and writer on real files in a temporary tree supplied by the fixture.
 * Opening, writing and closing return true on failure, while reading returns a count or code: 0 at
 * the end of the file and -1 on error. One record is reused for several files in turn, so each
 * successful open is paired with a close before the next. Text written in one step is read back in
 * a later one to see what reached the file.
 */
#include "kernel/interp/core/files/textline_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/programs/fs_fixture.h"

namespace {

using TextlineReader = temp_tree;

// Every line textline_read_line returns with a buffer of size bytes.
std::vector<std::string> lines_of(textline_reader *r, int size)
{
    std::vector<std::string> out;
    std::vector<char> buf(static_cast<size_t>(size));
    // Stops at the end of the file and on an error alike, as both are below 1. Building each
    // string from the count rather than the terminator keeps zero bytes in the comparison.
    for (int n; (n = textline_read_line(r, buf.data(), size)) > 0;) out.emplace_back(buf.data(), static_cast<size_t>(n));
    return out;
}

TEST_F(TextlineReader, EveryLineEndBecomesOneLineFeed)
{
    // A carriage return and a line feed next to each other count as one line end in either order,
    // while two equal characters count as two. The last line gains a line feed even when the file
    // has none.
    struct {
        const char *bytes;
        std::vector<std::string> lines;
    } rows[] = {
        {"a\r\nb\n", {"a\n", "b\n"}},
        {"a\n\rb", {"a\n", "b\n"}},
        {"a\rb", {"a\n", "b\n"}},
        {"a\r\rb\n\nc", {"a\n", "\n", "b\n", "\n", "c\n"}},
        {"last", {"last\n"}},
        {"", {}},
    };
    for (auto &row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
        write("f.txt", row.bytes);
        textline_reader r;
        ASSERT_FALSE(textline_open(&r, at("f.txt").c_str(), TEXTLINE_READ, 0));
        EXPECT_EQ(lines_of(&r, 64), row.lines);
        char buf[8];
        EXPECT_EQ(textline_read_line(&r, buf, sizeof buf), 0);   // the end stays the end
        // Counts the bytes taken from the file, not those delivered: "a\r\nb\n" gives 5 although
        // the lines hold 4.
        EXPECT_EQ(r.consumed, static_cast<int>(std::string(row.bytes).size()));
        EXPECT_FALSE(textline_close(&r));
        EXPECT_TRUE(textline_close(&r));   // closed already
    }
}

TEST_F(TextlineReader, LongLinesComeInPiecesOrAreSkipped)
{
    // Against a buffer of 128 bytes the first line is too long, and the third, with 127
    // characters, fits exactly beside the terminator.
    write("long.txt", std::string(200, 'x') + "\nnext\n" + std::string(127, 'y') + "\nend");
    textline_reader r;
    ASSERT_FALSE(textline_open(&r, at("long.txt").c_str(), TEXTLINE_READ, 0));
    char buf[128];
    EXPECT_EQ(textline_read_line(&r, buf, sizeof buf), 127);
    // What is left is 200 - 127 = 73 characters plus the line feed.
    EXPECT_EQ(textline_read_line(&r, buf, sizeof buf), 74);
    EXPECT_EQ(std::string(buf), std::string(73, 'x') + "\n");
    textline_close(&r);

    ASSERT_FALSE(textline_open(&r, at("long.txt").c_str(), TEXTLINE_READ, 0));
    // Here the result is a verdict and not a length: 2 for a line that was cut, 1 for a whole
    // line, 0 at the end. The line feed is not stored.
    EXPECT_EQ(textline_read_nonblank(&r, buf, sizeof buf), 2);   // the rest is skipped
    EXPECT_EQ(textline_read_nonblank(&r, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "next");
    // A line that just fills the buffer is still whole.
    EXPECT_EQ(textline_read_nonblank(&r, buf, sizeof buf), 1);
    EXPECT_EQ(std::string(buf), std::string(127, 'y'));
    EXPECT_EQ(textline_read_nonblank(&r, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "end");
    EXPECT_EQ(textline_read_nonblank(&r, buf, sizeof buf), 0);
    textline_close(&r);
}

TEST_F(TextlineReader, WritingKindsAndFailures)
{
    textline_reader r;
    EXPECT_TRUE(textline_open(&r, at("missing.txt").c_str(), TEXTLINE_READ, 0));
    // The failed open leaves -1 as the descriptor, and the read that follows must report an error
    // rather than an end of file.
    EXPECT_EQ(r.fd, -1);
    char buf[16];
    EXPECT_EQ(textline_read_line(&r, buf, sizeof buf), -1);

    ASSERT_FALSE(textline_open(&r, at("new.txt").c_str(), TEXTLINE_WRITE, 0));
    EXPECT_EQ(textline_read_line(&r, buf, sizeof buf), -1);   // not a reading kind
    EXPECT_FALSE(textline_write(&r, "ab\r\n", 4));
    EXPECT_FALSE(textline_close(&r));
    // An existing file is not opened for writing.
    EXPECT_TRUE(textline_open(&r, at("new.txt").c_str(), TEXTLINE_WRITE, 1));

    ASSERT_FALSE(textline_open(&r, at("new.txt").c_str(), TEXTLINE_APPEND, 0));
    EXPECT_FALSE(textline_write(&r, "c", 1));
    textline_close(&r);
    ASSERT_FALSE(textline_open(&r, at("new.txt").c_str(), TEXTLINE_READ, 0));
    // The appended "c" follows the stored "\r\n", which reads back as one line feed, so two lines
    // result.
    EXPECT_EQ(lines_of(&r, 16), (std::vector<std::string>{"ab\n", "c\n"}));
    textline_close(&r);
    // Appending needs an existing file.
    EXPECT_TRUE(textline_open(&r, at("other.txt").c_str(), TEXTLINE_APPEND, 0));

    // A failed write puts the record in the error state: later writes fail
    // and closing reports it.
    ASSERT_FALSE(textline_open(&r, "/dev/full", TEXTLINE_APPEND, 0));
    // On Linux /dev/full can be opened, but writing to it fails for lack of space.
    EXPECT_TRUE(textline_write(&r, "x", 1));
    EXPECT_TRUE(textline_write(&r, "y", 1));
    EXPECT_TRUE(textline_close(&r));
}

}  // namespace

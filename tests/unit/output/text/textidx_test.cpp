// The file line store: numbering, fetching in any order (from the start,
// the end and the last line fetched), the record size limit, emptying,
// removing the last line, and the temporary file's life.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/output/text/textidx.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// The tail of 0 to 6 letters varies the record length, so a wrongly computed file position would
// show up as wrong text.
std::string line_text(int n) { return "line " + std::to_string(n) + std::string(static_cast<size_t>(n % 7), 'x'); }

std::string fetched(textidx *t, int n)
{
    const uint8_t *p = textidx_line(t, n);
    if (!p) return "<none>";
    return std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(t->line_length));
}

bool file_exists(const textidx *t)
{
    char name[PATH_BUF_SIZE];
    // Rebuilds the file name from the letter and the store's number, without touching the store's
    // descriptor.
    if (temp_filename(name, 'i', t->number, 0) != 0) return false;
    struct stat st;
    return stat(name, &st) == 0;
}

TEST(TextIdx, LinesComeBackByNumberInAnyOrder)
{
    textidx *t = textidx_new();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fetched(t, 1), "<none>");   // an empty store has no line 1
    for (int n = 1; n <= 200; ++n) {
        const std::string s = line_text(n);
        // Append returns the new line's number, counted from 1.
        ASSERT_EQ(textidx_append(t, s.data(), static_cast<int32_t>(s.size())), n);
    }
    EXPECT_EQ(textidx_count(t), 200);
    // Forwards, backwards, jumps near the start, the end and the cursor,
    // and the same line twice (read again from the file).
    const int order[] = {1, 2, 3, 200, 199, 100, 101, 99, 150, 150, 7, 190, 1, 200};
    for (int n : order) EXPECT_EQ(fetched(t, n), line_text(n)) << n;
    for (int n : {0, -1, 201}) EXPECT_EQ(fetched(t, n), "<none>") << n;
    textidx_free(t);
}

TEST(TextIdx, RecordLimitEmptyRecordsAndReset)
{
    textidx *t = textidx_new();
    ASSERT_NE(t, nullptr);
    const std::string biggest(TEXTIDX_LINE_CAP, 'a'), too_big(TEXTIDX_LINE_CAP + 1, 'b');
    // A record one byte over the limit returns 0 and uses up no number: the next append still gets
    // 1.
    EXPECT_EQ(textidx_append(t, too_big.data(), static_cast<int32_t>(too_big.size())), 0);
    EXPECT_EQ(textidx_append(t, biggest.data(), static_cast<int32_t>(biggest.size())), 1);
    EXPECT_EQ(textidx_append(t, "", 0), 2);
    EXPECT_EQ(textidx_append(t, "z", 1), 3);
    EXPECT_EQ(fetched(t, 1), biggest);
    // An empty record is a real line with a non-null pointer, unlike a missing one.
    EXPECT_EQ(fetched(t, 2), "");
    EXPECT_EQ(fetched(t, 3), "z");
    EXPECT_FALSE(textidx_reset(t));
    EXPECT_EQ(textidx_count(t), 0);
    EXPECT_EQ(fetched(t, 1), "<none>");
    // Numbering starts again at 1 after the reset.
    EXPECT_EQ(textidx_append(t, "again", 5), 1);
    EXPECT_EQ(fetched(t, 1), "again");
    textidx_free(t);
}

TEST(TextIdx, RemovingTheLastLineLetsTheNextAppendReplaceIt)
{
    textidx *t = textidx_new();
    ASSERT_NE(t, nullptr);
    for (const std::string s : {"one", "two", "three"}) textidx_append(t, s.data(), static_cast<int32_t>(s.size()));
    EXPECT_EQ(fetched(t, 3), "three");
    textidx_remove_last(t);
    EXPECT_EQ(textidx_count(t), 2);
    EXPECT_EQ(fetched(t, 3), "<none>");
    // The replacement is longer than the old line, and the lines before it must survive.
    EXPECT_EQ(textidx_append(t, "THREE!", 6), 3);
    EXPECT_EQ(fetched(t, 3), "THREE!");
    EXPECT_EQ(fetched(t, 2), "two");
    EXPECT_EQ(fetched(t, 1), "one");
    textidx_free(t);
}

TEST(TextIdx, TheFileIsReopenedWhenClosedAndDeletedWithTheStore)
{
    textidx *t = textidx_new();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(file_exists(t));
    textidx_append(t, "kept", 4);
    ::close(t->fd);
    // A descriptor of -1 tells the store that its file is closed; the next fetch opens it again,
    // and the earlier content must still be there.
    t->fd = -1;
    EXPECT_EQ(fetched(t, 1), "kept");
    EXPECT_EQ(textidx_append(t, "more", 4), 2);
    textidx *other = textidx_new();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->number, t->number);
    // The copy keeps the number readable after the store is freed. file_exists uses nothing else
    // from it.
    textidx t_copy = *t;
    textidx_free(t);
    EXPECT_FALSE(file_exists(&t_copy));
    EXPECT_TRUE(file_exists(other));
    textidx_free(other);
    textidx_free(nullptr);
}

}  // namespace

// The output stream: split writes, the header, wrapping, the line-buffer
// bounds, the "more" pause, file lines and freeing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

using lines = std::vector<std::string>;

struct stream_fixture : ::testing::Test {
    kmcl_capture cap;
    kmcl_stream *s = nullptr;
    void SetUp() override { s = kmcl_capture_stream(&cap); }
    void TearDown() override
    {
        if (s)
            kmcl_stream_free(s);
    }
    void write(const std::string &t) { kmcl_write(s, t.data(), (int32_t)t.size()); }
};

using KmclStream = stream_fixture;

TEST_F(KmclStream, WritesSplitAcrossDirectivesAndHeader)
{
    write("{km");
    write("cl}\nhello\n");
    write("{");
    write("txt}x\n");
    write("{bf:ab");
    write("c}\n");
    EXPECT_EQ(cap.lines, (lines{"hello", "x", "abc"}));
    ASSERT_EQ(cap.records.size(), 3u);
    const uint8_t *r = cap.records[2].data();
    EXPECT_EQ(kmcl_u16(kmcl_line_runs(r) + 4), 2 | KMCL_ST_BOLD);
}

TEST_F(KmclStream, HeaderSwitchesBackFromAsIs)
{
    write("{asis}\n{bf}a{b}\n");
    write("{kmcl}\n");
    write("{bf:c}\n");
    EXPECT_EQ(cap.lines, (lines{"{bf}a{b}", "c"}));
    EXPECT_EQ(s->mode, (uint32_t)KMCL_MODE_LINES);
}

TEST_F(KmclStream, LongRunsWrapWithContinuationMarker)
{
    write(std::string(100, 'a') + "\n");
    EXPECT_EQ(cap.lines, (lines{std::string(79, 'a'), "> " + std::string(21, 'a')}));
}

// One wrapping rule at every line size, the widest (255) included: a long
// run fills the first line to the line size and each continuation line
// ("> " and the rest) to the line size as well; a rule is one full line; a
// paragraph line whose words fill the line size exactly stays one line.
TEST_F(KmclStream, LinesAreFullAtEveryLineSize)
{
    auto text_of = [](int n) {
        std::string t;
        for (int i = 0; i < n; i++)
            t += (char)('a' + i % 26);
        return t;
    };
    // The lines a run of n characters must give at width w.
    auto expected = [](const std::string &t, int w) {
        lines out{t.substr(0, (size_t)w)};
        for (size_t at = (size_t)w; at < t.size(); at += (size_t)w - 2)
            out.push_back("> " + t.substr(at, (size_t)w - 2));
        return out;
    };
    for (int w : {40, 79, 120, 200, 250, 254, 255}) {
        for (int n : {w - 1, w, w + 1, 2 * w - 3, 2 * w - 2, 2 * w - 1, 3 * w}) {
            SCOPED_TRACE("line size " + std::to_string(w) + ", " + std::to_string(n) + " characters");
            kmcl_capture c;
            kmcl_stream *k = kmcl_capture_stream(&c, w);
            ASSERT_NE(k, nullptr);
            const std::string t = text_of(n);
            kmcl_write(k, (t + "\n").data(), (int32_t)t.size() + 1);
            kmcl_write(k, "{hline}\n", 8);
            kmcl_stream_free(k);
            lines want = expected(t, w);
            want.push_back(std::string((size_t)w, '-'));
            EXPECT_EQ(c.lines, want);
            ASSERT_EQ(c.records.size(), c.lines.size());
            for (size_t i = 0; i < c.records.size(); i++)
                EXPECT_EQ(kmcl_line_text_length(c.records[i].data()), (int)c.lines[i].size());
        }
        SCOPED_TRACE("paragraph at line size " + std::to_string(w));
        kmcl_capture c;
        kmcl_stream *k = kmcl_capture_stream(&c, w);
        ASSERT_NE(k, nullptr);
        const std::string para = "{p 0 0 0 " + std::to_string(w) + "}\n" + std::string((size_t)w - 5, 'x') +
                                 " abcd efgh\n{p_end}\n";
        kmcl_write(k, para.data(), (int32_t)para.size());
        kmcl_stream_free(k);
        EXPECT_EQ(c.lines, (lines{std::string((size_t)w - 5, 'x') + " abcd", "efgh"}));
    }
}

TEST_F(KmclStream, WideCharactersWrapByColumns)
{
    s->line_width = 40;
    std::string cjk;
    for (int i = 0; i < 25; i++)
        cjk += "\xE4\xB8\xAD";  // two columns each
    write(cjk + "\n");
    ASSERT_EQ(cap.lines.size(), 2u);
    EXPECT_EQ(cap.lines[0].size(), 20u * 3);
}

// A line needing more than 255 text bytes or 255 style runs is broken, so
// the record stays exact and no buffer overflows.
TEST_F(KmclStream, LineBuffersAreBounded)
{
    s->line_width = 255;
    std::string multi;
    for (int i = 0; i < 200; i++)
        multi += "\xC3\xA9";  // 400 bytes, 200 columns
    write(multi + "\n");
    ASSERT_GE(cap.records.size(), 2u);
    size_t total = 0;
    for (auto &rec : cap.records) {
        int len = kmcl_line_text_length(rec.data());
        EXPECT_LE(len, KMCL_TEXT_MAX);
        EXPECT_EQ((size_t)len, std::string(kmcl_line_text(rec.data())).size());
        total += (size_t)len;
    }
    EXPECT_EQ(cap.lines[0].size() % 2, 0u);  // never cut inside a character
    EXPECT_EQ(total, 400u + 2 * (cap.records.size() - 1));

    cap.lines.clear();
    cap.records.clear();
    std::string runs;
    for (int i = 0; i < 150; i++)
        runs += "{bf}a{sf}b";
    write(runs + "\n");
    ASSERT_EQ(cap.records.size(), 2u);
    for (auto &rec : cap.records) {
        EXPECT_LE(kmcl_u16(kmcl_line_runs(rec.data())), KMCL_RUNS_MAX - 1);
        EXPECT_EQ(kmcl_line_size(rec.data()), (int)rec.size());
    }
    EXPECT_EQ(cap.lines[0].size() + cap.lines[1].size() - 2, 300u);
}

TEST_F(KmclStream, RecordLayout)
{
    write("{help x:ab}{marker m}cd\n");
    ASSERT_EQ(cap.records.size(), 1u);
    const uint8_t *r = cap.records[0].data();
    int link_block = 1 + 4 + 2 + 2;  // count, record with target "x", end mark
    EXPECT_EQ(kmcl_u16(r + 2), 12 + link_block);
    EXPECT_EQ(kmcl_u16(r + 4), 12 + link_block + 3);  // "m", NUL, NUL
    EXPECT_EQ(kmcl_u16(r + 6), kmcl_u16(r + 4) + 1);
    int text_off = kmcl_u16(r + 6);
    EXPECT_EQ(kmcl_u16(r + 8) % 8, 0);
    EXPECT_GT(kmcl_u16(r + 8), text_off + 4);
    EXPECT_EQ(r[11], 5);
    int n = kmcl_u16(r + kmcl_u16(r + 8));
    EXPECT_EQ(n, 1);  // link run, then text run
    EXPECT_EQ(kmcl_line_size(r), kmcl_u16(r + 8) + 4 * n + 9);
    EXPECT_STREQ(kmcl_line_text(r), "abcd");
}

TEST_F(KmclStream, MorePause)
{
    s->page_length = 3;
    cap.more_key = 'l';
    for (int i = 0; i < 4; i++)
        write("x\n");
    EXPECT_EQ(cap.more_count, 2);  // after the third line, then after the next one
    // "l" left the count at the page: the next line pauses again; a blank
    // then gives a full page.
    cap.more_key = ' ';
    write("y\n");
    EXPECT_EQ(cap.more_count, 3);
    for (int i = 0; i < 3; i++)
        write("y\n");
    EXPECT_EQ(cap.more_count, 4);

    interp.break_flag = 0;
    cap.more_key = 'q';
    for (int i = 0; i < 3; i++)
        write("z\n");
    EXPECT_EQ(interp.break_flag, interp.breaks_enabled);
    EXPECT_EQ(interp.break_flag, 1);
    interp.break_flag = 0;
    interp.pending_break = 0;
}

TEST_F(KmclStream, FileLinesAcrossCalls)
{
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, "a\r", 2);
    EXPECT_EQ(cr, 1);
    kmcl_write_lines(&cr, s, "\nb\n", 3);
    kmcl_write_crlf(&cr, s, "{x}\r\n", 5);
    EXPECT_EQ(cap.lines, (lines{"a", "b", "{x}"}));
}

TEST_F(KmclStream, FlushShowsPartialLineAndFreeDropsIt)
{
    write("part");
    kmcl_flush(s);
    EXPECT_EQ(cap.partial, "part");
    EXPECT_TRUE(cap.lines.empty());
    kmcl_stream_free(s);
    s = nullptr;
    EXPECT_TRUE(cap.lines.empty());
    EXPECT_EQ(cap.freed, 1);
}

TEST_F(KmclStream, DeepNestingShowsAsWritten)
{
    std::string deep;
    for (int i = 0; i < 20000; i++)
        deep += "{bf:";
    deep += "x";
    for (int i = 0; i < 20000; i++)
        deep += "}";
    write(deep + "\n");
    ASSERT_FALSE(cap.lines.empty());
    EXPECT_EQ(cap.lines[0].substr(0, 4), "{bf:");
}

TEST_F(KmclStream, WriteTextEscapesBraces)
{
    kmcl_write_text(s, "{bf}x}", 6);
    write("\n");
    EXPECT_EQ(cap.lines, (lines{"{bf}x}"}));
}

TEST(KmclMeasure, TextWidth)
{
    const char *t1 = "{bf:abc}", *t2 = "\xC3\xA9", *t3 = "ab{break}cde";
    EXPECT_EQ(kmcl_text_width(t1, t1 + 8, 0), 3);
    EXPECT_EQ(kmcl_text_width(t2, t2 + 2, 0), 1);
    EXPECT_EQ(kmcl_text_width(t3, t3 + 12, 0), 5);
    EXPECT_EQ(kmcl_text_width(t1, t1, 0), 0);
}

TEST(KmclEndLine, EndsTheCurrentStreamsLine)
{
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    kmcl_write(interp.current_stream, "echo", 4);
    kmcl_end_line(0);
    kmcl_write(interp.current_stream, "next\n", 5);
    EXPECT_EQ(kmcl_capture_end(&cap), (lines{"echo", "next"}));
}

}  // namespace

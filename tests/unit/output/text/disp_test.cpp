// Display primitives: gating by the quiet level, styles by output level,
// repeated characters, string values and highlights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/strl_gso.h"
#include "kernel/docs/dd_echo.h"
#include "kernel/data/store/strval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "tests/unit/thread_clock.h"

namespace {

using lines = std::vector<std::string>;

struct DispTest : ::testing::Test {
    kmcl_capture cap;
    uint8_t saved_output = 0, saved_quiet = 0;
    void SetUp() override
    {
        saved_output = interp.output_level;
        saved_quiet = interp.quiet_level;
        interp.output_level = 0;
        interp.quiet_level = 0;
        interp.break_flag = 0;
        kmcl_capture_begin(&cap);
    }
    void TearDown() override
    {
        if (cap.stream)
            kmcl_capture_end(&cap);
        interp.output_level = saved_output;
        interp.quiet_level = saved_quiet;
    }
    lines end() { return kmcl_capture_end(&cap); }
    uint16_t first_style(size_t line = 0)
    {
        uint16_t st = 0;
        xlit_lookup(kmcl_line_runs(cap.records.at(line).data()), 0, &st);
        return st;
    }
};

TEST_F(DispTest, QuietLevelsGateOutput)
{
    struct {
        int quiet, level;
        bool shows;
    } cases[] = {
        {5, 4, false}, {5, 3, false}, {3, 0, false}, {3, 1, false},
        {3, 3, true},  {3, 4, true},  {0, 0, true},  {2, 1, false}, {2, 2, true},
    };
    for (auto &c : cases) {
        interp.quiet_level = (uint8_t)c.quiet;
        interp.output_level = (uint8_t)c.level;
        interp.break_flag = 7;
        EXPECT_EQ(disp_text("x\n"), 7);
        EXPECT_EQ(disp_kmcl("{bf:y}\n"), 7);
        interp.break_flag = 0;
    }
    interp.quiet_level = 0;
    lines got = end();
    size_t shown = 0;
    for (auto &c : cases)
        shown += c.shows ? 2 : 0;
    EXPECT_EQ(got.size(), shown);
}

TEST_F(DispTest, StyleDirectiveFollowsLevel)
{
    struct {
        int level;
        uint16_t cls;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {4, 5}};
    for (auto &c : cases) {
        interp.output_level = (uint8_t)c.level;
        disp_text("t\n");
    }
    end();
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(first_style(i) & KMCL_ST_CLASS, cases[i].cls) << i;
}

TEST_F(DispTest, StyleWrittenOnlyWhenItChanges)
{
    kmcl_stream *s = interp.current_stream;
    disp_text("a");
    EXPECT_EQ(s->style & KMCL_ST_CLASS, 1);
    s->style = (uint16_t)((s->style & ~KMCL_ST_CLASS) | 1);
    // A second result finds the class equal and writes no directive: a
    // style changed by hand in between stays.
    s->style |= KMCL_ST_BOLD;
    disp_text("b\n");
    end();
    ASSERT_EQ(cap.records.size(), 1u);
    EXPECT_EQ(kmcl_u16(kmcl_line_runs(cap.records[0].data())), 1);  // two runs: plain, bold
}

TEST_F(DispTest, TextIsEscapedKmclIsNot)
{
    disp_text("{bf}x\n");
    disp_kmcl("{bf:y}\n");
    disp_text_nostyle("{z}\n");
    EXPECT_EQ(end(), (lines{"{bf}x", "y", "{z}"}));
}

TEST_F(DispTest, RepeatedCharacters)
{
    disp_repeat_char(' ', 20);
    disp_text("|\n");
    disp_repeat_char('-', 600);
    disp_newline();
    disp_repeat_char('x', 0);
    disp_repeat_char('x', -3);
    disp_char('a');
    disp_char(' ');
    disp_char('{');
    disp_char('\n');
    lines got = end();
    ASSERT_EQ(got.size(), 10u);  // 600 dashes wrap over 8 lines
    EXPECT_EQ(got[0], std::string(20, ' ') + "|");
    EXPECT_EQ(got[1], std::string(79, '-'));
    EXPECT_EQ(got[9], "a {");
}

TEST_F(DispTest, ErrorKmclHighlightAndEcho)
{
    interp.output_level = 0;
    disp_error_kmcl("bad\n");
    EXPECT_EQ(interp.output_level, 3);
    disp_hilite(2, "{bf:h}");
    disp_hilite(1, "{x}");
    disp_newline();
    interp.output_level = 0;
    EXPECT_EQ(disp_command_echo(". list\n"), 0);
    EXPECT_EQ(interp.output_level, 0);
    // The echo is gated by the level in force when it is asked for.
    interp.quiet_level = 3;
    EXPECT_EQ(disp_command_echo(". hidden\n"), 0);
    interp.quiet_level = 0;
    lines got = end();
    EXPECT_EQ(got, (lines{"bad", "h^{x}^", ". list"}));
    EXPECT_EQ(first_style(0) & KMCL_ST_CLASS, 4);
    EXPECT_EQ(first_style(1) & KMCL_ST_CLASS, 7);
    EXPECT_EQ(first_style(2) & KMCL_ST_CLASS, 5);
}

TEST_F(DispTest, CommandEchoLeavesOutTheClosingCodeTag)
{
    // The closing tag of a dynamic-document code block (blanks allowed
    // after the slash) is not echoed: it only ends the line in progress.
    // An abbreviation of it is a line like any other.
    interp.output_level = 0;
    disp_text("pending");
    EXPECT_EQ(disp_command_echo("<</dd_do>>"), 0);
    EXPECT_EQ(disp_command_echo("<</ dd_do>>"), 0);
    EXPECT_EQ(disp_command_echo(". shown\n"), 0);
    EXPECT_EQ(disp_command_echo("<</dd_d>>\n"), 0);
    lines got = end();
    EXPECT_EQ(got, (lines{"pending", "", ". shown", "<</dd_d>>"}));
}

TEST_F(DispTest, StringValues)
{
    strval shortv = strval_alloc(-1, GSO_TEXT, 6, "a\r\nb\n");
    disp_strval(shortv, 0);
    strval_free(-1, shortv);
    const char withnul[] = {'a', 'b', 0, 'c'};
    strval longv = strval_alloc(-1, GSO_TEXT, 3001, std::string(3000, 'x').c_str());
    strval nulv = reinterpret_cast<strval>(gso_alloc(GSO_TEXT, 4, withnul));
    disp_strval(nulv, 0);
    disp_newline();
    disp_strval(longv, 1);
    disp_newline();
    strval_free(-1, nulv);
    strval_free(-1, longv);
    strval kv = strval_alloc(-1, GSO_TEXT, 11, "{bf:k}\r{x}");
    disp_strval(kv, 1);
    disp_newline();
    strval_free(-1, kv);
    lines got = end();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], "a");
    EXPECT_EQ(got[1], "b");
    EXPECT_EQ(got[2], "ab");
    EXPECT_EQ(got.back(), "{x}");
    EXPECT_EQ(got[got.size() - 2], "k");
}

TEST_F(DispTest, StatusNotesStayOffTheResults)
{
    interp.netdebug = 0;
    interp.debug = 0;
    disp_status_note("working", 0);
    disp_http_note("fetching", 0);
    EXPECT_TRUE(end().empty());
}

TEST_F(DispTest, StatusNotesReachResultsWhileDebugging)
{
    interp.debug = 1;
    disp_http_note("fetching", 0);
    interp.debug = 0;
    EXPECT_EQ(end(), (lines{"fetching"}));
}

}  // namespace

// A text far wider than the line is cut into full lines of the line width,
// those after the first with "> " (a character of two columns never
// split), measured once rather than once per line it fills: 4,000,000
// columns come out in about 50,000 lines at once (remeasuring the rest
// after each line took minutes).
TEST_F(DispTest, LongTextWrapsInOnePass)
{
    const int width = cap.stream->line_width;
    ASSERT_GT(width, 2);
    const struct {
        std::string text;
        size_t columns;
    } cases[] = {
        {std::string(4000000, 'x'), 4000000},
        {std::string(4000000, ' ') + "y", 4000001},
        {[] { std::string s; for (int i = 0; i < 1000000; ++i) s += "\xe4\xb8\xad"; return s; }(), 2000000},
    };
    for (const auto &c : cases) {
        kmcl_capture_end(&cap);
        cap = kmcl_capture{};
        kmcl_capture_begin(&cap);
        const double start = test_thread_seconds();
        disp_text((c.text + "\n").c_str());
        lines got = end();
        EXPECT_LT(test_thread_seconds() - start, 20.0);
        size_t total = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const size_t w = static_cast<size_t>(ustr_display_width(got[i].c_str(), -1, 0));
            // A line that goes on shows with "> ".
            const size_t mark = i > 0 && got[i].compare(0, 2, "> ") == 0 ? 2 : 0;
            EXPECT_EQ(mark, i > 0 ? 2u : 0u) << i;
            if (i + 1 < got.size()) EXPECT_GE(w + 1, static_cast<size_t>(width)) << i;
            EXPECT_LE(w, static_cast<size_t>(width)) << i;
            total += w - mark;
        }
        EXPECT_GE(got.size(), c.columns / width);
        EXPECT_EQ(total, c.columns);
        cap = kmcl_capture{};
        kmcl_capture_begin(&cap);
    }
}

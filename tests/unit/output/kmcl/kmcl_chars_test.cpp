// Character names in plain text, graph text widths, style-run lookup and
// the two-column and paragraph settings kept in the stream.
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_hooks.h"

namespace {

TEST(KmclChars, PlainTextExpansion)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"x{c a'}y", "x\xC3\xA1y"},
        {"{c TLC}", "+"},
        {"{c  RT }", "|"},
        {"{char a'}", "{char a'}"},
        {"{c zz}", "{c zz}"},
        {"{c -(}", "{c -(}"},
        {"{c 0x80}", "\xE2\x82\xAC"},
        {"{c 65}{c 'g}", "A`"},
        {"{c {c e'}}", "{c \xC3\xA9}"},
        {"{c         e'}", "\xC3\xA9"},     // the name with its blanks: 11 bytes
        {"{c          e'}", "{c          e'}"},  // 12 bytes: left as written
    };
    for (auto &c : cases) {
        std::string out((size_t)XLIT_MAX + 1, '\0');
        xlit_to_cp1252(out.data(), c.in);
        EXPECT_STREQ(out.c_str(), c.out) << c.in;
    }
    EXPECT_EQ(kmcl_char_name_table("e'", 2), 233);
    EXPECT_EQ(kmcl_char_name_table("-(", 2), 0);
    EXPECT_EQ(kmcl_char_name_table("0", 1), 0);
    EXPECT_EQ(kmcl_char_name_table("0xff", 4), 255);
}

TEST(KmclChars, WidthEstimate)
{
    EXPECT_EQ(kmcl_width_estimate("AA"), 130);
    EXPECT_EQ(kmcl_width_estimate("\xC3\xA9"), 53);
    EXPECT_EQ(kmcl_width_estimate(" "), 29);
    EXPECT_EQ(kmcl_width_estimate("\xFF"), 66);                     // invalid byte
    // No Latin-1 code: the upper-half widths of its bytes E2 82 AC.
    EXPECT_EQ(kmcl_width_estimate("\xE2\x82\xAC"), 53 + 66 + 66);
    interp.use_console_font_length = 1;
    EXPECT_DOUBLE_EQ(kmcl_font_metrics("A{c e'}"), 65 + 53);
    interp.use_console_font_length = 0;
    // Without the graph fonts the measurement renders the KMCL first (the
    // directive takes no width) and measures with the table.
    auto *fonts = output_hook.graph_text_width;
    output_hook.graph_text_width = nullptr;
    EXPECT_NEAR(kmcl_measure_text("{bf:AA}"), 130, 1e-9);
    output_hook.graph_text_width = fonts;
}

// With the graph fonts the rendered line goes to them: its text without
// the directives, its runs with their styles; when they cannot be had the
// table stands in.
std::string measured_text;
uint16_t measured_style;
int fonts_answer;
int fake_fonts(const uint8_t *line, double *width)
{
    measured_text.assign(kmcl_line_text(line), (size_t)kmcl_line_text_length(line));
    xlit_lookup(kmcl_line_runs(line), 1, &measured_style);
    *width = fonts_answer == 0 ? 42.5 : 0;
    return fonts_answer;
}

TEST(KmclChars, MeasurementInTheGraphFonts)
{
    auto *kept = output_hook.graph_text_width;
    output_hook.graph_text_width = fake_fonts;
    struct {
        int answer;
        double width;
    } cases[] = {{0, 42.5}, {1, 65 * 3}};
    for (const auto &c : cases) {
        fonts_answer = c.answer;
        measured_text.clear();
        measured_style = 0;
        EXPECT_NEAR(kmcl_measure_text("A{bf:AA}"), c.width, 1e-9) << c.answer;
        EXPECT_EQ(measured_text, "AAA");
        EXPECT_TRUE(measured_style & KMCL_ST_BOLD);
    }
    output_hook.graph_text_width = kept;
}

TEST(KmclChars, StyleRunLookup)
{
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap);
    kmcl_write(s, "ab{bf:cd}e\n", 11);
    kmcl_stream_free(s);
    const uint8_t *runs = kmcl_line_runs(cap.records.at(0).data());
    uint16_t st = 99;
    EXPECT_EQ(xlit_lookup(runs, 0, &st), 2);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(xlit_lookup(runs, 3, &st), 4);
    EXPECT_EQ(st, 2 | KMCL_ST_BOLD);
    EXPECT_EQ(xlit_lookup(runs, 4, &st), 5);
    EXPECT_EQ(xlit_lookup(runs, 5, &st), 0);
    EXPECT_EQ(st, 0);
}

TEST(KmclLayout, TwoColumnAndParagraphSettings)
{
    struct {
        const char *kmcl;
        int want[5];
    } cases[] = {
        {"{synoptset 20 tabbed}", {7, 27, 29, 2, -2}},
        {"{synoptset notes}", {9, 29, 31, 2, -4}},
        {"{synoptset}", {5, 27, 29, 2, 0}},
        {"{synoptset 250}", {1, 31, 35, 0, 2}},
        {"{p2colset 31 5 35 0}", {1, 31, 35, 0, 2}},
        {"{p2colset 0 10 12 3 -0}", {1, 10, 12, 3, 0}},
        {"{p2colset 5 10 12 3 -5}", {1, 31, 35, 0, 2}},
        {"{p2colset 5 10 12 3}{p2colreset}", {1, 31, 35, 0, 2}},
    };
    for (auto &c : cases) {
        kmcl_capture cap;
        kmcl_stream *s = kmcl_capture_stream(&cap);
        kmcl_write(s, c.kmcl, (int32_t)std::char_traits<char>::length(c.kmcl));
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(s->p2col[i], c.want[i]) << c.kmcl << " field " << i;
        kmcl_stream_free(s);
    }

    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap);
    kmcl_write(s, "{p 70 70}", 9);
    EXPECT_EQ(s->mode, (uint32_t)KMCL_MODE_PARA);
    EXPECT_EQ(s->next_indent, 59);
    EXPECT_EQ(s->line_width, 79);
    kmcl_write(s, "{p_end}{p 0 0 0 30}", 19);
    EXPECT_EQ(s->line_width, 40);
    kmcl_write(s, "{p_end}{pstd}", 13);
    EXPECT_EQ(s->line_width, 77);
    kmcl_write(s, "{p_end}", 7);
    EXPECT_EQ(s->line_width, 79);
    kmcl_stream_free(s);
}

}  // namespace

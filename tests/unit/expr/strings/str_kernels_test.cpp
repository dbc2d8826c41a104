// Kernels that other code calls directly: the in-place blank collapser,
// the wildcard match of NUL-terminated names, and the line copy behind
// kmcl2txt(), which copies at most its buffer whatever a record's size
// field says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/strings/str_names.h"
#include "kernel/expr/unicode/ustr_funcs.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "tests/unit/thread_clock.h"

namespace {

TEST(StrKernels, TextItrimInPlace)
{
    struct row {
        const char *in, *out;
    } rows[] = {
        {"  a   b  c", "  a b c"}, {"a  b   ", "a b   "}, {"   ", "   "}, {"", ""}, {"ab", "ab"}, {" a b ", " a b "},
    };
    for (const row &r : rows) {
        std::vector<char> t(r.in, r.in + std::strlen(r.in) + 1);
        text_itrim(t.data());
        EXPECT_STREQ(t.data(), r.out) << r.in;
    }
}

TEST(StrKernels, WildcardMatchOfNames)
{
    struct row {
        const char *text, *pattern;
        bool match;
    } rows[] = {
        {"abc", "a*", true},   {"a", "a?", false},     {"", "*", true},          {"abc", "", false},
        {"a*c", "a\\*c", true}, {"abc", "a\\*c", false}, {"a\\*", "a\\*", true},    {"a\\b", "a\\b", true},
        {"\xC3\xA9", "?", true}, {"\xC3\xA9", "??", false}, {"x\xFF", "x?", true},    {"price", "p*e", true},
        {"ab", "a**b", true},  {"ab", "*b*", true},      {"aXbXc", "a*b*c", true}, {"abc", "a*d", false},
    };
    for (const row &r : rows) {
        EXPECT_EQ(ustr_wildcard_match(r.text, -1, r.pattern, -1), r.match) << r.text << " " << r.pattern;
        EXPECT_EQ(wildcard_match_value(r.text, static_cast<int64_t>(std::strlen(r.text)), r.pattern,
                                       static_cast<int64_t>(std::strlen(r.pattern))),
                  r.match)
            << r.text << " " << r.pattern;
    }
    // The lengths bound NUL-terminated texts.
    EXPECT_TRUE(ustr_wildcard_match("abcdef", 3, "abc", 3));
    EXPECT_TRUE(ustr_wildcard_match("abcdef", 3, "a*", -1));
    // Many stars against a long text that almost matches take no time.
    const std::string text(4000, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*b";
    const double t0 = test_thread_seconds();
    EXPECT_FALSE(ustr_wildcard_match(text.c_str(), -1, pattern.c_str(), -1));
    EXPECT_LT(test_thread_seconds() - t0, 1.0);
}

// A record whose size field claims more than any buffer: the copy stops
// at the buffer, and a text that would lie beyond it is not read.
TEST(StrKernels, Kmcl2txtCopiesAtMostItsBuffer)
{
    std::vector<uint8_t> forged(60000, 'z');
    auto put16 = [&](size_t at, int v) {
        forged[at] = static_cast<uint8_t>(v & 0xFF);
        forged[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0, 60000);       // the record's size
    put16(6, 100);         // the text offset
    forged[11] = 5 + 1;    // the text length plus one
    std::memcpy(&forged[100], "hello", 5);
    kmcl2txt_line line;
    kmcl2txt_device(&line, forged.data(), KMCL_EV_LINE);
    EXPECT_EQ(line.size, KMCL2TXT_LINE_BUF);
    int len = 0;
    const char *t = kmcl2txt_text(&line, &len);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t, static_cast<size_t>(len)), "hello");
    put16(6, 3300);
    kmcl2txt_device(&line, forged.data(), KMCL_EV_LINE);
    EXPECT_EQ(kmcl2txt_text(&line, &len), nullptr);
    // Other events leave the copy alone.
    kmcl2txt_line none;
    kmcl2txt_device(&none, forged.data(), KMCL_EV_FLUSHED);
    EXPECT_EQ(none.size, 0);
}

// A line at the maximal width with a style run for every character.
TEST(StrKernels, Kmcl2txtOfTheWidestLine)
{
    strval_pools_start(2);
    std::string kmcl, plain;
    for (int i = 0; i < 254; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        kmcl += i % 2 ? "{bf}" : "{it}";
        kmcl += c;
        plain += c;
    }
    kmcl += "{sf}";
    // Count what the stream hands its device: one full line of 254 bytes
    // with about 254 runs.
    kmcl2txt_line seen;
    kmcl_stream *st = kmcl_stream_new(1);
    ASSERT_NE(st, nullptr);
    st->line_width = 254;
    st->line_callback = kmcl2txt_device;
    st->device_data = &seen;
    kmcl_write(st, kmcl.data(), static_cast<int32_t>(kmcl.size()));
    kmcl_write(st, "\n", 1);
    kmcl_stream_free(st);
    EXPECT_GE(seen.rec[kmcl_u16(seen.rec + 8)], 250);
    EXPECT_EQ(kmcl_line_text_length(seen.rec), 254);
    strval in = strval_make(0, STRVAL_TEXT, static_cast<int64_t>(kmcl.size()) + 1, kmcl.data());
    strval out = bif_kmcl2txt(0, in);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(strval_data(out), static_cast<size_t>(strval_length(out))), plain);
    strval_free(0, in);
    strval_free(0, out);
}

}  // namespace

// Encoding conversion: the cached converter into UTF-8 with its error
// modes, conversion out of UTF-8, UTF-16 buffers, ISO-8859-1, directories,
// the function locale and locale names.
#include "kernel/expr/unicode/ustr_convert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"

namespace {

// The conversion into UTF-8 as a string; "<fail>" for -1.
std::string from(const char *cp, const std::string &src, int32_t mode)
{
    char name[80];
    std::strcpy(name, cp);
    const int64_t n = ustr_convert_from(name, src.data(), static_cast<int64_t>(src.size()), nullptr, 0, mode);
    if (n < 0) return "<fail>";
    std::string out(static_cast<size_t>(n) + 1, '\0');
    if (ustr_convert_from(name, src.data(), static_cast<int64_t>(src.size()), out.data(), n + 1, mode) != n)
        return "<fail>";
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string to(const char *cp, const std::string &src, int32_t mode)
{
    const int64_t n = ustr_convert_to(cp, src.data(), static_cast<int64_t>(src.size()), nullptr, 0, mode);
    if (n < 0) return "<fail>";
    std::string out(static_cast<size_t>(n) + 1, '\0');
    if (ustr_convert_to(cp, src.data(), static_cast<int64_t>(src.size()), out.data(), n + 1, mode) != n) return "<fail>";
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(UstrConvert, TheCachedConverterAndItsModes)
{
    char latin1[] = "latin1";
    ASSERT_NE(ustr_converter(latin1, 1), nullptr);
    const int64_t opens = conv_cache->opens;
    // The same name and mode: no new converter; another mode: the same
    // converter with the new handler.
    EXPECT_EQ(from("latin1", "\xE9" "A", 1), "\xC3\xA9" "A");
    EXPECT_EQ(from("latin1", "\xE9" "A", 1), "\xC3\xA9" "A");
    EXPECT_EQ(from("latin1", "\xE9", 2), "\xC3\xA9");
    EXPECT_EQ(conv_cache->opens, opens);
    EXPECT_EQ(conv_cache->to_mode, 2);
    // Another name closes the first converter.
    EXPECT_EQ(from("utf-16be", std::string("\0A", 2), 1), "A");
    EXPECT_EQ(conv_cache->opens, opens + 1);
    EXPECT_STREQ(conv_cache->name, "utf-16be");
    // An unknown name fails and leaves the cached converter in place.
    EXPECT_EQ(from("no-such-code-page", "x", 1), "<fail>");
    EXPECT_STREQ(conv_cache->name, "utf-16be");
    // The four modes on a byte the code page cannot decode.
    EXPECT_EQ(from("utf-8", "A\xFF", 1), "A\xEF\xBF\xBD");
    EXPECT_EQ(from("utf-8", "A\xFF", 2), "A");
    EXPECT_EQ(from("utf-8", "A\xFF", 3), "<fail>");
    EXPECT_EQ(from("utf-8", "A\xFF", 4), "A%XFF");
    EXPECT_EQ(from("utf-8", "A\xFF", 99), "A\xEF\xBF\xBD");
}

TEST(UstrConvert, LongCodePageNamesAreCut)
{
    // A name of 70 bytes is cut to its first 59, in the caller's buffer too.
    char name[80];
    std::memset(name, 'x', 70);
    name[70] = 0;
    EXPECT_EQ(ustr_converter(name, 1), nullptr);
    EXPECT_EQ(std::strlen(name), 59u);
    char ok[80] = "latin1";
    EXPECT_NE(ustr_converter(ok, 1), nullptr);
}

TEST(UstrConvert, OutOfUtf8)
{
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC";
    EXPECT_EQ(to("latin1", e + euro, 1), "\xE9\x1A");
    EXPECT_EQ(to("latin1", e + euro, 2), "\xE9");
    EXPECT_EQ(to("latin1", e + euro, 3), "<fail>");
    EXPECT_EQ(to("latin1", e + euro, 4), "\xE9\\u20AC");
    EXPECT_EQ(to("ascii", "\xF0\x9F\x98\x80", 4), "\\U0001F600");
    // One invalid sequence arrives as one U+FFFD.
    EXPECT_EQ(to("latin1", "a\xC0\x80" "b", 4), "a\\uFFFDb");
    EXPECT_EQ(to("no-such-code-page", "x", 1), "<fail>");
    char *q = ustr_to_latin1_new(euro.data(), -1);
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "?");
    xfree(q);
    q = ustr_to_latin1_new("", 0);
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "");
    xfree(q);
    char buf[8];
    EXPECT_EQ(ustr_to_latin1((e + euro).c_str(), -1, buf, sizeof buf, 0), 1);
    EXPECT_EQ(buf[0], '\xE9');
}

TEST(UstrConvert, Utf16Buffers)
{
    EXPECT_EQ(ustr_wide_len("a\xC3\xA9\xF0\x9F\x98\x80", -1), 4);
    EXPECT_EQ(ustr_wide_len("\xC0\x80", -1), 1);
    char16_t *w = ustr_to_wide("a\xC3\xA9");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], u'a');
    EXPECT_EQ(w[1], 0xE9);
    EXPECT_EQ(w[2], 0);
    char *back = ustr_from_wide(w);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, "a\xC3\xA9");
    xfree(back);
    // A UTF-8 form of exactly size - 1 bytes fits; one byte more does not.
    char out[4];
    EXPECT_EQ(ustr_from_wide_buf(w, out, 4), 0);
    EXPECT_STREQ(out, "a\xC3\xA9");
    EXPECT_EQ(ustr_from_wide_buf(w, out, 3), -1);
    xfree(w);
    char16_t units[3];
    EXPECT_EQ(ustr_to_wide_buf("ab", units, 3), 0);
    EXPECT_EQ(units[2], 0);
    EXPECT_EQ(ustr_to_wide_buf("abc", units, 3), -1);
    EXPECT_EQ(ustr_to_wide_buf(nullptr, units, 3), -1);
    EXPECT_EQ(ustr_to_wide_buf("a", units, 0), -1);
    const char16_t smile[] = {0xD83D, 0xDE00};
    char big[8];
    EXPECT_EQ(ustr_from_wide_n(smile, 2, big, sizeof big), 4);
    EXPECT_EQ(std::string(big, 4), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ustr_from_wide_n(smile, 2, big, 2), 4);
}

TEST(UstrConvert, Directories)
{
    char tmpl[] = "/tmp/korva_mkdir_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(ustr_mkdir(dir.c_str()), 0);
    struct stat st {};
    EXPECT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(ustr_mkdir(dir.c_str()), -1);
    rmdir(dir.c_str());
    rmdir(tmpl);
}

TEST(UstrConvert, FunctionLocaleAndLocaleNames)
{
    char saved[FUNCTION_LOCALE_MAX + 1];
    std::strcpy(saved, function_locale);
    EXPECT_EQ(ustr_copy_locale("de_DE"), 0);
    EXPECT_STREQ(function_locale, "de_DE");
    EXPECT_EQ(ustr_copy_locale(std::string(157, 'x').c_str()), -1);
    EXPECT_EQ(ustr_copy_locale(nullptr), -1);
    EXPECT_STREQ(function_locale, "de_DE");
    EXPECT_EQ(ustr_copy_locale(std::string(156, 'x').c_str()), 0);
    ustr_copy_locale(saved);
    char out[64];
    const int64_t n = ustr_locale_display("fr_CA", out, sizeof out);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), "French (Canada)");
    const int64_t m = ustr_language_display("fr_CA", out, sizeof out);
    ASSERT_GT(m, 0);
    EXPECT_EQ(std::string(out, static_cast<size_t>(m)), "French");
}

}  // namespace

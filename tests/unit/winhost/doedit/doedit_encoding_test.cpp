// The do-file editor's UTF-8 test and conversion to UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/winhost/doedit/doedit_encoding.h"

namespace {

TEST(DoEditEncoding, WellFormedUtf8)
{
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii\r\n", true},
        {"caf\xC3\xA9", true},                 // ends in a two-byte character
        {"\xE2\x82\xAC", true},                // euro sign
        {"\xF0\x9F\x98\x80", true},            // above the BMP
        {"caf\xE9", false},                    // a Latin-1 byte
        {"\xC3", false},                       // cut at the end
        {"\xE2\x82", false},
        {"\xC0\xAF", false},                   // overlong
        {"\xE0\x80\xAF", false},               // overlong three bytes
        {"\xED\xA0\x80", false},               // an encoded surrogate
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {"\x80", false},                       // a lone continuation byte
        {std::string("a\0b", 3), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(doedit_is_valid_utf8(c.text.data(), (int64_t)c.text.size()), c.valid) << c.text;
}

TEST(DoEditEncoding, ConvertsWithoutCutting)
{
    int64_t len = -7;
    char *out = doedit_convert_to_utf8("caf\xE9", 4, &len, "windows-1252");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "caf\xC3\xA9");
    EXPECT_EQ(len, 5);
    std::free(out);
    // Up to the NUL.
    out = doedit_convert_to_utf8("\x80 x", -1, &len, "windows-1252");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "\xE2\x82\xAC x");
    std::free(out);
    // A long text converts whole, every character of it.
    const std::string big(300000, '\xE9');
    out = doedit_convert_to_utf8(big.data(), (int64_t)big.size(), &len, "windows-1252");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(len, 600000);
    EXPECT_EQ(std::strlen(out), 600000u);
    EXPECT_EQ(std::string(out + 599998), "\xC3\xA9");
    std::free(out);
    // Shift JIS: two bytes become three.
    out = doedit_convert_to_utf8("\x82\xA0", 2, &len, "shift_jis");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "\xE3\x81\x82");
    std::free(out);
    EXPECT_EQ(doedit_convert_to_utf8("x", 1, &len, "no-such-encoding"), nullptr);
    EXPECT_EQ(doedit_convert_to_utf8("", 0, &len, "windows-1252"), nullptr);
    EXPECT_EQ(doedit_convert_to_utf8(nullptr, 3, &len, "windows-1252"), nullptr);
}

}  // namespace

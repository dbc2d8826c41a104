// Where UTF-8 stops in a do-file's text, the offered encodings and the
// conversion into UTF-8, checked against hand-computed UTF-8 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "kernel/winhost/doedit/doedit_encoding.h"

TEST(DoEditEncoding, FirstInvalidSequence)
{
    const struct {
        const char *name;
        std::string text;
        int64_t at;
    } cases[] = {
        {"empty", "", -1},
        {"pure ASCII", "display \"hello\"\r\n* comment\n", -1},
        {"valid two- and three-byte characters", "caf\xc3\xa9 \xe2\x82\xac", -1},
        {"one stray 0xE9", "caf\xe9 au lait", 3},
        {"a lead byte cut at the end", "ok\xe2\x82", 2},
        {"a lone continuation byte", "a\x80z", 1},
        {"an overlong form", "x\xc0\xaf", 1},
        {"a surrogate encoded", "ab\xed\xa0\x80", 2},
        {"an embedded zero byte is valid", std::string("a\0b\xff", 4), 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(doedit_utf8_invalid_at(c.text.data(), c.text.size()), c.at) << c.name;
}

TEST(DoEditEncoding, Conversions)
{
    const struct {
        const char *name, *encoding;
        std::string in;
        bool ok;
        std::string out;
    } cases[] = {
        {"Latin-1 e acute", "windows-1252", "caf\xe9", true, "caf\xc3\xa9"},
        {"the euro sign of windows-1252", "windows-1252", "\x80", true, "\xe2\x82\xac"},
        {"ISO Latin 9 euro", "iso-8859-15", "\xa4", true, "\xe2\x82\xac"},
        {"Shift JIS hiragana a", "shift_jis", "\x82\xa0", true, "\xe3\x81\x82"},
        {"Cyrillic", "windows-1251", "\xc0", true, "\xd0\x90"},
        {"Mac Roman", "macroman", "\x8e", true, "\xc3\xa9"},
        {"an unknown encoding", "no-such-encoding", "abc", false, ""},
        {"nothing to convert", "windows-1252", "", false, ""},
    };
    for (const auto &c : cases) {
        std::string out = "stale";
        EXPECT_EQ(doedit_convert_to_utf8(c.in.data(), (int64_t)c.in.size(), c.encoding, out), c.ok) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
    // A negative length reads up to the first zero byte.
    std::string out;
    EXPECT_TRUE(doedit_convert_to_utf8("caf\xe9\0tail", -1, "windows-1252", out));
    EXPECT_EQ(out, "caf\xc3\xa9");
}

// A long text whose UTF-8 is three times its length converts whole: the
// output is sized from the converter, never cut at a fixed multiple.
TEST(DoEditEncoding, LongConversionIsNotCut)
{
    std::string in, want;
    for (int i = 0; i < 300000; ++i) {
        in += (i % 7 == 6) ? '\n' : '\x80';
        want += (i % 7 == 6) ? std::string("\n") : std::string("\xe2\x82\xac");
    }
    std::string out;
    ASSERT_TRUE(doedit_convert_to_utf8(in.data(), (int64_t)in.size(), "windows-1252", out));
    EXPECT_EQ(out.size(), want.size());
    EXPECT_TRUE(out == want);
    EXPECT_EQ(doedit_utf8_invalid_at(out.data(), out.size()), -1);

    // UTF-16 little-endian: two bytes become three for each CJK character.
    std::string u16, want16;
    for (int i = 0; i < 100000; ++i) {
        u16 += "\x2d\x4e";   // U+4E2D
        want16 += "\xe4\xb8\xad";
    }
    ASSERT_TRUE(doedit_convert_to_utf8(u16.data(), (int64_t)u16.size(), "utf-16le", out));
    EXPECT_TRUE(out == want16);
}

TEST(DoEditEncoding, TablesAreWhole)
{
    ASSERT_EQ(doedit_open_encoding_count, 12);
    EXPECT_STREQ(doedit_open_encodings[0].encoding, "windows-1252");
    EXPECT_STREQ(doedit_open_encodings[5].encoding, "shift_jis");
    EXPECT_STREQ(doedit_open_encodings[11].encoding, "macroman");
    ASSERT_EQ(doedit_encoding_row_count, 75);
    EXPECT_STREQ(doedit_encoding_rows[0].encoding, "cp864");
    EXPECT_STREQ(doedit_encoding_rows[74].name, "Western (Windows Latin 1)");
    std::set<std::string> names;
    for (int i = 0; i < doedit_encoding_row_count; ++i) {
        const doedit_encoding_row &r = doedit_encoding_rows[i];
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        // Every alias list holds the converter name itself, in lower case.
        std::istringstream words(r.aliases);
        std::string w, lower = r.encoding;
        bool has = false;
        for (char &ch : lower) ch = (char)std::tolower((unsigned char)ch);
        while (words >> w) {
            has = has || w == lower;
            for (char ch : w) EXPECT_FALSE(std::isupper((unsigned char)ch)) << r.aliases;
        }
        EXPECT_TRUE(has) << r.name;
    }
    EXPECT_EQ(doedit_last_open_encoding, "windows-1252");
    EXPECT_EQ(doedit_last_convert_encoding, "");
}

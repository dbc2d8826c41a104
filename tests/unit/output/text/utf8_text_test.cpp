/*
 * Checks the UTF-8 text functions on byte strings that mix valid characters, wide characters and
 * broken sequences. The first groups cover decoding, byte positions and display columns; the later
 * ones cover trimming, repair, escaping and name building, which produce new text under size
 * limits. Three units must be kept apart throughout: bytes for offsets and buffer sizes,
 * characters for counts, and columns for display. A length of -1 means the text runs to its NUL.
 * Most tests walk a table of rows, with SCOPED_TRACE naming the row that failed.
 */
#include "kernel/output/text/utf8_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Byte strings written with escapes; an explicit length keeps embedded NULs.
struct seq_case {
    const char *name;
    std::string bytes;
    int64_t chars;    // ustr_len
    int64_t valid;    // ustr_count_chars
    int64_t invalid;  // invalid sequences
    int64_t width;    // display width
    int first_len;    // ustr_char_len of the first character
};

TEST(Utf8Decode, CountsWidthsAndSpans)
{
    // A broken sequence counts as one character of one column. In "mixed", a, U+4E2D, b and a lone
    // lead byte make 4 characters, 3 valid and 1 invalid, and 1 + 2 + 1 + 1 = 5 columns. The first
    // length follows the lead byte as far as continuation bytes are present: 2 for the overlong C0
    // 80, but 1 for E4 followed by a letter.
    const seq_case cases[] = {
        {"ascii", "abc", 3, 3, 0, 3, 1},
        {"e acute", "\xC3\xA9", 1, 1, 0, 1, 2},
        {"cjk wide", "\xE4\xB8\xAD", 1, 1, 0, 2, 3},
        {"replacement char narrow", "\xEF\xBF\xBD", 1, 1, 0, 1, 3},
        {"below wide range", "\xE2\xB9\xBF", 1, 1, 0, 1, 3},   // U+2E7F
        {"start of wide range", "\xE2\xBA\x80", 1, 1, 0, 2, 3}, // U+2E80
        {"four byte", "\xF0\x9F\x98\x80", 1, 1, 0, 2, 4},
        {"overlong nul", "\xC0\x80", 1, 0, 1, 1, 2},
        {"above max", "\xF4\x90\x80\x80", 1, 0, 1, 1, 4},
        {"five byte form", "\xF8\x88\x80\x80\x80", 1, 0, 1, 1, 5},
        {"three lone bytes", "\xFF\xFE\x80", 3, 0, 3, 3, 1},
        {"truncated at end", "\xE4\xB8", 1, 0, 1, 1, 2},
        {"surrogate", "\xED\xA0\x80", 1, 0, 1, 1, 3},
        {"broken then letter", "\xE4" "A", 2, 1, 1, 2, 1},
        {"overlong three byte", "\xE0\x80\x80", 1, 0, 1, 1, 3},
        {"smallest three byte", "\xE0\xA0\x80", 1, 1, 0, 1, 3},
        {"noncharacter valid", "\xEF\xBF\xBE", 1, 1, 0, 2, 3},
        {"mixed", "a\xE4\xB8\xAD" "b\xC3", 4, 3, 1, 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const char *s = c.bytes.data();
        int64_t n = (int64_t)c.bytes.size();
        // A start value no count can have reveals a call that fails to store its result.
        int64_t bad = -7;
        EXPECT_EQ(ustr_count_chars(s, n, &bad), c.valid);
        EXPECT_EQ(bad, c.invalid);
        EXPECT_EQ(ustr_len(s, n), c.chars);
        EXPECT_EQ(ustr_len(s, -1), c.chars);  // no NULs inside: same via NUL end
        EXPECT_EQ(ustr_display_width(s, n, 0), c.width);
        EXPECT_EQ(ustr_char_len(s), c.first_len);
    }
}

TEST(Utf8Decode, NullAndEmpty)
{
    // Null answers differ by function: the valid count and the width give 0, while the length
    // functions give -1. The invalid count is still written, so the 5 must become 0.
    int64_t bad = 5;
    EXPECT_EQ(ustr_count_chars(nullptr, 3, &bad), 0);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(ustr_len(nullptr, 3), -1);
    EXPECT_EQ(ustr_len("", -1), 0);
    EXPECT_EQ(ustr_display_width(nullptr, 3, 0), 0);
    EXPECT_EQ(ustr_char_len(nullptr), -1);
    EXPECT_EQ(ustr_starts_with_letter(nullptr, -1), -1);
    EXPECT_EQ(ustr_starts_with_letter("", -1), 0);
}

TEST(Utf8Decode, EscapedNulTakesTwoColumns)
{
    // The last argument chooses whether a NUL is charged two columns, giving 1 + 2 + 1 = 4. With
    // only 2 columns to fill, the NUL no longer fits after the a, so one byte is returned; with 3
    // it does.
    const char s[] = {'a', '\0', 'b'};
    EXPECT_EQ(ustr_len(s, 3), 3);
    EXPECT_EQ(ustr_display_width(s, 3, 0), 3);
    EXPECT_EQ(ustr_display_width(s, 3, 1), 4);
    EXPECT_EQ(ustr_bytes_for_columns(s, 3, 2, 1), 1);
    EXPECT_EQ(ustr_bytes_for_columns(s, 3, 3, 1), 2);
}

TEST(Utf8Decode, NextCharAndStartsWithLetter)
{
    int32_t cp = 99;
    int nb = 99;
    EXPECT_EQ(ustr_next_char("\xE4\xB8\xAD!", -1, &cp, &nb), 0);
    EXPECT_EQ(cp, 0x4E2D);
    EXPECT_EQ(nb, 3);
    // After a broken sequence the step is a single byte, although ustr_char_len gives 2 for the
    // same bytes.
    EXPECT_EQ(ustr_next_char("\xC0\x80", -1, &cp, &nb), -1);
    EXPECT_EQ(cp, -1);
    EXPECT_EQ(nb, 1);
    // Null text sets the byte count to 0 but leaves the code point untouched, so the 42 must
    // survive.
    cp = 42;
    EXPECT_EQ(ustr_next_char(nullptr, -1, &cp, &nb), -1);
    EXPECT_EQ(nb, 0);
    EXPECT_EQ(cp, 42);

    EXPECT_EQ(ustr_starts_with_letter("\xC3\xA9t\xC3\xA9", -1), 1);
    EXPECT_EQ(ustr_starts_with_letter("9a", -1), 0);
    // Text whose first character cannot be decoded gives -1, which sets it apart from 0 for a
    // valid character that is no letter.
    EXPECT_EQ(ustr_starts_with_letter("\xFF" "a", -1), -1);
}

TEST(Utf8Decode, CharAt)
{
    // a, U+4E2D, invalid byte, b
    const char *s = "a\xE4\xB8\xAD\xFF" "b";
    EXPECT_EQ(ustr_char_at(s, -1, 0), 'a');
    EXPECT_EQ(ustr_char_at(s, -1, 1), 0x4E2D);
    // A broken sequence inside the text reads as U+FFFD, while a bad index gives -1.
    EXPECT_EQ(ustr_char_at(s, -1, 2), 0xFFFD);
    EXPECT_EQ(ustr_char_at(s, -1, 3), 'b');
    EXPECT_EQ(ustr_char_at(s, -1, 4), 'b');  // one past: the last character read
    EXPECT_EQ(ustr_char_at(s, -1, 5), -1);
    EXPECT_EQ(ustr_char_at(s, -1, -1), -1);
    EXPECT_EQ(ustr_char_at("a\xFF", -1, 2), -1);  // last one read was invalid
    EXPECT_EQ(ustr_char_at("", -1, 0), -1);
    EXPECT_EQ(ustr_char_at(nullptr, -1, 0), -1);
}

TEST(Utf8Positions, OffsetsAndCharacterBounds)
{
    const char *s = "a\xE4\xB8\xAD" "b";  // offsets: a 0, U+4E2D 1..3, b 4
    EXPECT_EQ(ustr_char_offset(s, -1, 0), 0);
    EXPECT_EQ(ustr_char_offset(s, -1, 1), 1);
    EXPECT_EQ(ustr_char_offset(s, -1, 2), 4);
    // Index 3 is one past the last character and gives the byte length; larger indexes give the
    // same 5.
    EXPECT_EQ(ustr_char_offset(s, -1, 3), 5);
    EXPECT_EQ(ustr_char_offset(s, -1, 9), 5);
    EXPECT_EQ(ustr_char_offset(s, -1, -1), -1);

    // Any byte of a character leads to its first and last byte: offsets 1, 2 and 3 all give 1 and
    // 3. The terminating NUL at offset 5 belongs to no character.
    struct { int64_t p, pos, end; } rows[] = {
        {0, 0, 0}, {1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {4, 4, 4}, {5, -1, -1}, {-1, -1, -1},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.p);
        EXPECT_EQ(ustr_byte_pos(s, r.p, -1), r.pos);
        EXPECT_EQ(ustr_char_end(s, r.p, -1), r.end);
    }
}

TEST(Utf8Positions, InvalidSequenceEndsAtItsFirstByte)
{
    const char *s = "x\xC0\x80y";  // the invalid two-byte sequence at 1..2
    // The start is found from either byte of the broken pair, yet its end is reported as that same
    // first byte.
    EXPECT_EQ(ustr_byte_pos(s, 2, -1), 1);
    EXPECT_EQ(ustr_char_end(s, 1, -1), 1);
    EXPECT_EQ(ustr_char_end(s, 2, -1), 1);
    // A valid character followed by a stray continuation byte: the stray byte
    // stands alone.
    const char *t = "\xC3\xA9\x80";
    EXPECT_EQ(ustr_byte_pos(t, 2, -1), 2);
    EXPECT_EQ(ustr_char_end(t, 1, -1), 1);
}

TEST(Utf8Positions, LeftAdjust)
{
    const char *s = "\xE4\xB8\xAD\xE6\x96\x87";  // two three-byte characters
    // The result is the last byte of the last character that is complete at the given offset.
    // Offset 4 falls inside the second character, so the answer is 2, the end of the first.
    // Offsets past the end are held to the final byte.
    EXPECT_EQ(ustr_left_adjust(s, 1, -1), -1);
    EXPECT_EQ(ustr_left_adjust(s, 2, -1), 2);
    EXPECT_EQ(ustr_left_adjust(s, 4, -1), 2);
    EXPECT_EQ(ustr_left_adjust(s, 5, -1), 5);
    EXPECT_EQ(ustr_left_adjust(s, 9, -1), 5);
    EXPECT_EQ(ustr_left_adjust(s, -1, -1), -1);
    EXPECT_EQ(ustr_left_adjust("", 0, -1), -1);
    EXPECT_EQ(ustr_left_adjust("ab", 0, -1), 0);
}

TEST(Utf8Columns, ColumnWalks)
{
    const char *s = "a\xE4\xB8\xAD" "b";  // widths 1, 2, 1
    // Columns count from 1, and U+4E2D covers columns 2 and 3. For n = 2, bytes_for stays at 1
    // because half a wide character does not fit, whereas end_first gives 3, the last byte of the
    // character covering that column. Past the end, bytes_for, end_first and col_start give the
    // byte length 5.
    struct { int64_t n, bytes_for, end_first, char_at, col_start; } rows[] = {
        {0, 0, 0, -1, -1},
        {1, 1, 0, 1, 0},
        {2, 1, 3, 2, 1},
        {3, 4, 3, 2, 1},
        {4, 5, 4, 3, 4},
        {5, 5, 5, -1, 5},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(ustr_bytes_for_columns(s, -1, r.n, 0), r.bytes_for);
        EXPECT_EQ(ustr_end_of_first_cols(s, -1, r.n), r.end_first);
        EXPECT_EQ(ustr_char_at_column(s, r.n), r.char_at);
        EXPECT_EQ(ustr_col_char_start(s, r.n), r.col_start);
        // Both functions agree except at 0, where this one reports -1 for no column.
        EXPECT_EQ(ustr_col_last_byte(s, r.n), r.n == 0 ? -1 : r.end_first);
    }
}

TEST(Utf8Columns, StartOfLastColumns)
{
    const char *wide2 = "\xE4\xB8\xAD\xE6\x96\x87";  // width 4
    // Three columns have room for only one whole wide character, so the start is the same as for
    // two columns.
    EXPECT_EQ(ustr_start_of_last_cols(wide2, -1, 3), 3);
    EXPECT_EQ(ustr_start_of_last_cols(wide2, -1, 2), 3);
    EXPECT_EQ(ustr_start_of_last_cols(wide2, -1, 4), 0);
    EXPECT_EQ(ustr_start_of_last_cols(wide2, -1, 0), -1);
    EXPECT_EQ(ustr_start_of_last_cols("abcdef", -1, 2), 4);
}

TEST(Utf8Columns, PadColumns)
{
    char out[16];
    // The width is in columns, not bytes: this text takes 3 of the 5, so two blanks are added. The
    // last argument is 1 to put them in front and 0 to put them behind.
    ASSERT_EQ(ustr_pad_columns("\xE4\xB8\xAD" "a", 5, out, sizeof out, 1), 0);
    EXPECT_STREQ(out, "  \xE4\xB8\xAD" "a");
    ASSERT_EQ(ustr_pad_columns("ab", 4, out, sizeof out, 0), 0);
    EXPECT_STREQ(out, "ab  ");
    // Text already wider than the field is copied whole; padding never cuts.
    ASSERT_EQ(ustr_pad_columns("abcdef", 3, out, sizeof out, 1), 0);
    EXPECT_STREQ(out, "abcdef");
    EXPECT_EQ(ustr_pad_columns("ab", 4, out, 4, 0), -1);  // needs 5 with the NUL
    EXPECT_EQ(ustr_pad_columns("ab", 4, out, 5, 0), 0);
}

TEST(Utf8Columns, CutColumns)
{
    char out[64];
    // A width of 4 columns and a buffer of one byte are both refused.
    EXPECT_EQ(ustr_cut_columns("abcdefghij", -1, out, sizeof out, 4, '~'), -1);
    EXPECT_EQ(ustr_cut_columns("abcdefghij", -1, out, 1, 8, '~'), -1);

    ASSERT_EQ(ustr_cut_columns("short", -1, out, sizeof out, 8, '~'), 0);
    EXPECT_STREQ(out, "short");

    // Head of 4 columns, marker, tail of the last 3 columns.
    ASSERT_EQ(ustr_cut_columns("abcdefghijklmnop", -1, out, sizeof out, 8, '~'), 0);
    EXPECT_STREQ(out, "abcd~nop");
    EXPECT_EQ(ustr_display_width(out, -1, 0), 8);

    // Wide characters never split; the result stays within w columns.
    const char *cjk = "\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82\xE4\xB8\x83\xE4\xB8\x84\xE4\xB8\x85";
    // The six characters take 12 columns. The first one, the marker and the last two make 2 + 1 +
    // 4 = 7.
    ASSERT_EQ(ustr_cut_columns(cjk, -1, out, sizeof out, 7, '~'), 0);
    EXPECT_LE(ustr_display_width(out, -1, 0), 7);
    EXPECT_EQ(std::string(out), "\xE4\xB8\x80~\xE4\xB8\x84\xE4\xB8\x85");

    // Buffer too small for the head: characters before byte size-2, marker.
    char small[4];
    // With 4 bytes, two characters fit ahead of the marker and the NUL.
    ASSERT_EQ(ustr_cut_columns("abcdefghijklmnop", -1, small, sizeof small, 8, '~'), 0);
    EXPECT_STREQ(small, "ab~");
    // Not cut but too long for the buffer: same rule, never split a character.
    char tiny[4];
    // The text is only 3 columns wide, but needs 5 bytes with its NUL. The wide character would
    // run past byte 2, so it is dropped whole.
    ASSERT_EQ(ustr_cut_columns("a\xE4\xB8\x80", -1, tiny, sizeof tiny, 8, '~'), 0);
    EXPECT_STREQ(tiny, "a~");

    // Head fits, tail is shortened to whole characters within the buffer.
    char mid[8];
    // Four bytes of head, the marker and the NUL leave two bytes for the tail, so the p is lost.
    ASSERT_EQ(ustr_cut_columns("abcdefghijklmnop", -1, mid, sizeof mid, 8, '~'), 0);
    EXPECT_STREQ(mid, "abcd~no");
}

TEST(Utf8Trim, LeftAndRight)
{
    // ltrim is the offset of the first byte kept and rtrim the length kept from the start; neither
    // accounts for the other. In the first row 2 and 4 leave bytes 2 and 3, the text ab.
    struct { const char *s; int64_t ltrim, rtrim; } rows[] = {
        {"  ab  ", 2, 4},
        {"\t\xE3\x80\x80" "x", 4, 5},              // TAB and U+3000 ideographic space
        {"x\xC2\xA0", 0, 1},                       // trailing no-break space
        {"   ", 3, 0},
        {"", 0, 0},
        {"\xFF  ", 0, 1},                          // invalid first byte stops left trim
        {"a \xFF  ", 0, 3},                        // and right trim, after the blanks
        {"a  \xC3", 0, 4},                         // trailing lone lead byte stops right trim
        {"a \xE4\xB8", 0, 4},                      // truncated sequence stops right trim
        {"ab\xE2\x80\x83", 0, 2},                  // U+2003 em space
        {"a\xE4\xB8\xAD ", 0, 4},                  // wide character before a blank stays
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(ustr_ltrim_pos(r.s, -1), r.ltrim);
        EXPECT_EQ(ustr_rtrim_len(r.s, -1), r.rtrim);
    }
    EXPECT_EQ(ustr_ltrim_pos(nullptr, -1), -1);
    EXPECT_EQ(ustr_rtrim_len(nullptr, -1), -1);
}

TEST(Utf8Repair, ReplacementChar)
{
    // Four bytes hold a character of up to three bytes and its NUL. That is why the four-byte
    // replacement falls back to U+FFFD.
    char r[4];
    // Null asks for the default U+FFFD, whereas an empty string is a real choice that deletes
    // broken sequences. Only the first character of a longer string is used.
    struct { const char *repl; const char *want; int len; } rows[] = {
        {nullptr, "\xEF\xBF\xBD", 3},
        {"", "", 0},
        {"?x", "?", 1},
        {"\xC3\xA9z", "\xC3\xA9", 2},
        {"\xFFz", "\xEF\xBF\xBD", 3},
        {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", 3},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.want);
        EXPECT_EQ(ustr_replacement_char(row.repl, r), row.len);
        EXPECT_STREQ(r, row.want);
    }
}

TEST(Utf8Repair, FixInvalid)
{
    const char *s = "a\xFF" "b\xC0\x80" "c";  // two invalid sequences, 6 bytes
    char out[32];
    struct { const char *repl; const char *want; } rows[] = {
        {nullptr, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
        {"", "abc"},
        {"?", "a?b?c"},
        {"\xF0\x9F\x98\x80", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.want);
        // Without an output buffer the call returns a size to allocate. It may exceed what the
        // result needs, hence the test for at least the length plus the NUL.
        int64_t need = ustr_fix_invalid(s, -1, nullptr, 0, r.repl);
        EXPECT_GE(need, (int64_t)std::strlen(r.want) + 1);
        // Filling the buffer first ensures that the NUL found by the comparison was written by the
        // call.
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(ustr_fix_invalid(s, -1, out, sizeof out, r.repl), (int64_t)std::strlen(r.want));
        EXPECT_STREQ(out, r.want);
    }
    EXPECT_EQ(ustr_fix_invalid(nullptr, 3, out, sizeof out, nullptr), -1);
    EXPECT_EQ(ustr_fix_invalid("", -1, out, sizeof out, nullptr), -1);

    // A buffer smaller than the size to allocate is filled whole pieces at a
    // time, up to its last byte, and never beyond.
    char buf[6] = {'Z', 'Z', 'Z', 'Z', 'Q', 'Q'};
    EXPECT_EQ(ustr_fix_invalid(s, -1, buf, 3, nullptr), 1);  // "a", then U+FFFD does not fit
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(buf[1], '\0');
    EXPECT_EQ(buf[3], 'Z');
    EXPECT_EQ(ustr_fix_invalid(s, -1, buf, 4, nullptr), 4);  // "a" and U+FFFD fill it: no NUL
    // This result has no NUL, so the returned count is the only way to know where it ends.
    EXPECT_EQ(std::string(buf, 4), "a\xEF\xBF\xBD");
    EXPECT_EQ(buf[4], 'Q');
}

TEST(Utf8Repair, FixInvalidNew)
{
    int64_t n = 0;
    const char *clean = "abc\xC3\xA9";
    // Valid text comes back as the caller's own pointer, which must not go to xfree. Only a
    // different pointer is a new allocation for the caller to release.
    EXPECT_EQ(ustr_fix_invalid_new(clean, -1, nullptr, &n, -1), clean);  // same pointer
    EXPECT_EQ(n, 5);

    char *fixed = ustr_fix_invalid_new("x\xFFy", -1, "?", &n, -1);
    ASSERT_NE(fixed, nullptr);
    EXPECT_STREQ(fixed, "x?y");
    EXPECT_EQ(n, 3);
    xfree(fixed);

    // A size limit shortens the result and keeps it terminated.
    fixed = ustr_fix_invalid_new("x\xFFyzzz", -1, "?", &n, 3);
    ASSERT_NE(fixed, nullptr);
    EXPECT_STREQ(fixed, "x?");
    // The limit of 3 includes the NUL, so two characters remain.
    EXPECT_EQ(n, 2);
    xfree(fixed);

    n = 0;
    EXPECT_EQ(ustr_fix_invalid_new(nullptr, -1, nullptr, &n, -1), nullptr);
    EXPECT_EQ(n, -1);
    xfree(nullptr);
}

TEST(Utf8Escape, EscapeU)
{
    char out[2048];
    // The third argument is the starting character, counted from 1. Code points up to FFFF take
    // four hex digits and larger ones eight; a broken byte is written as the escape for U+FFFD.
    ASSERT_EQ(ustr_escape_u("a\xE4\xB8\xAD\xFF\xF0\x9F\x98\x80", -1, 1, out), 0);
    EXPECT_STREQ(out, "\\u0061\\u4e2d\\ufffd\\U0001f600");
    ASSERT_EQ(ustr_escape_u("abc", -1, 3, out), 0);
    EXPECT_STREQ(out, "\\u0063");
    // A start past the last character fails, as does 0, since counting begins at 1.
    EXPECT_EQ(ustr_escape_u("abc", -1, 4, out), -1);
    EXPECT_EQ(ustr_escape_u("abc", -1, 0, out), -1);
    EXPECT_EQ(ustr_escape_u("", -1, 1, out), -1);
    // At most 200 characters are escaped.
    std::string many(300, 'z');
    ASSERT_EQ(ustr_escape_u(many.c_str(), -1, 1, out), 0);
    // Each z becomes a backslash, a u and four digits, 6 characters in all.
    EXPECT_EQ(std::strlen(out), 200u * 6);
}

TEST(Utf8Escape, EscapeRange)
{
    char out[32];
    int64_t next = 0, width = 0;
    int kind = 0;
    // Kind 0 means the character was copied, 1 that it was escaped by code point, and 2 that its
    // broken bytes were escaped one by one. Width measures the text produced, while next is an
    // offset in the source: the two bytes C0 80 give 8 columns and next 2.
    struct { const char *s; const char *want; int kind; int64_t width, next; } rows[] = {
        {"A", "A", 0, 1, 1},
        {" ", " ", 0, 1, 1},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD", 0, 2, 3},
        {"\t", "\\u9", 1, 3, 1},
        {"\xC2\xA0", "\\ua0", 1, 4, 2},            // no-break space is not graphic
        {"\xE2\x80\x8B", "\\u200b", 1, 6, 3},      // format character
        {"\xC0\x80", "\\xc0\\x80", 2, 8, 2},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.want);
        ASSERT_EQ(ustr_escape_range(r.s, 0, -1, out, sizeof out, &next, &width, &kind), 0);
        EXPECT_STREQ(out, r.want);
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(width, r.width);
        EXPECT_EQ(next, r.next);
    }
    // Too small a buffer: nothing copied, the needed length returned.
    char small[4] = "zz";
    // Two byte escapes of four characters each make the 8 returned.
    EXPECT_EQ(ustr_escape_range("\xC0\x80", 0, -1, small, sizeof small, &next, &width, &kind), 8);
    EXPECT_STREQ(small, "zz");
    // Starting at the end of the text fails, but the outputs are still set: kind -1, next at the
    // start offset and width 0.
    EXPECT_EQ(ustr_escape_range("ab", 2, -1, out, sizeof out, &next, &width, &kind), -1);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(width, 0);
}

TEST(Utf8Names, NameChars)
{
    char out[400];
    // Digits are dropped until a letter or underscore has been taken, then kept. Everything else
    // vanishes, broken bytes included, and a text with nothing to keep gives -1 and an empty
    // result.
    struct { const char *s; int rc; const char *want; } rows[] = {
        {"12 ab-c_d", 0, "abc_d"},
        {"_x 1", 0, "_x1"},
        {"\xC3\xA9t\xC3\xA9 2", 0, "\xC3\xA9t\xC3\xA9" "2"},
        {"123 -- !", -1, ""},
        {"a\xFF" "b", 0, "ab"},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(ustr_name_chars(r.s, out), r.rc);
        EXPECT_STREQ(out, r.want);
    }
    EXPECT_EQ(ustr_name_chars("", out), -1);
    EXPECT_EQ(ustr_name_chars(nullptr, out), -1);
    // The room is 320 bytes: a two-byte letter that would cross it is left out.
    std::string s(319, 'a');
    s += "\xC3\xA9" "b";
    ASSERT_EQ(ustr_name_chars(s.c_str(), out), 0);
    // The b would add only one byte, yet it is missing too: copying stops at the first character
    // that does not fit.
    EXPECT_EQ(std::strlen(out), 319u);
}

TEST(Utf8Names, MakeName)
{
    // Room for 32 characters of up to four bytes each, plus the NUL.
    char out[129];
    // Unlike ustr_name_chars, this function puts an underscore in place of each unusable
    // character, so positions are kept. The prefix flag adds one more only before a leading digit;
    // a.b c gets none.
    struct { const char *s; int prefix; const char *want; } rows[] = {
        {"1 ab", 1, "_1_ab"},
        {"1 ab", 0, "1_ab"},
        {"a.b c", 1, "a_b_c"},
        {"x\xFFy", 0, "x_y"},
        {"\xC3\xA9t\xC3\xA9", 0, "\xC3\xA9t\xC3\xA9"},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.s);
        ASSERT_EQ(ustr_make_name(r.s, out, r.prefix), 0);
        EXPECT_STREQ(out, r.want);
    }
    std::string forty(40, 'q');
    ASSERT_EQ(ustr_make_name(forty.c_str(), out, 0), 0);
    EXPECT_EQ(std::string(out), std::string(32, 'q'));
    // 32 four-byte letters (U+20000) fill the whole 128-byte budget.
    std::string ext;
    for (int i = 0; i < 40; ++i) ext += "\xF0\xA0\x80\x80";
    // The 40 letters take 160 bytes, of which the first 128 are kept.
    ASSERT_EQ(ustr_make_name(ext.c_str(), out, 0), 0);
    EXPECT_EQ(std::string(out), ext.substr(0, 128));
    // Symbols that are not letters give one "_" each.
    std::string emoji;
    for (int i = 0; i < 40; ++i) emoji += "\xF0\x9F\x98\x80";
    ASSERT_EQ(ustr_make_name(emoji.c_str(), out, 0), 0);
    EXPECT_EQ(std::string(out), std::string(32, '_'));
    EXPECT_EQ(ustr_make_name("", out, 0), -1);
    EXPECT_EQ(ustr_make_name(nullptr, out, 0), -1);
}

}  // namespace

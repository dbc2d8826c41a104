// UTF-8 text layer. One decoding rule serves every function here:
//  - a byte below 0x80 is a character;
//  - E1..EC followed by two continuation bytes, and C2..DF followed by one,
//    are the common multi-byte forms and are decoded inline;
//  - anything else goes through the general reader, which reads the number
//    of continuation bytes the lead byte announces and accepts only one to
//    three of them, all present, not over-long, not a surrogate and not above
//    U+10FFFF. An invalid sequence spans the lead byte and the continuation
//    bytes directly after it (at most as many as announced).
#include "kernel/output/text/utf8_text.h"

#include <unicode/uchar.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a byte pointer and a length into characters one at a time, and builds counts, byte
// positions, column cuts, trimming, repair and escaping on that. Forward scans decode at an offset
// and advance by the returned n, which is at least 1, so a scan ends even in damaged text. Work
// that starts at a byte inside the text goes through char_start, and the right trim through
// decode_back; both look back over a bounded number of bytes. A null text is rejected before its
// length is resolved, and no state outlives a call. Columns come from char_width alone, which
// keeps the cutting functions in step with ustr_display_width.
struct u8char {
    int32_t cp;  // code point, -1 for an invalid sequence
    int n;       // bytes the character spans
    // Tells U+0000, a valid character with cp 0, apart from an invalid sequence, so callers test
    // this before they use cp.
    bool valid;
};

inline bool is_cont(unsigned char b) { return b >= 0x80 && b <= 0xBF; }
// C0, C1 and F8 to FD count as leads although no valid character starts with them; their
// continuation bytes are then grouped with them into one invalid sequence.
inline bool is_lead(unsigned char b) { return b >= 0xC0 && b <= 0xFD; }

// Continuation bytes a byte announces.
inline int announced(unsigned char b)
{
    if (b < 0xC0) return 0;  // ASCII and lone continuation bytes
    if (b <= 0xDF) return 1;
    if (b <= 0xEF) return 2;
    if (b <= 0xF7) return 3;
    if (b <= 0xFB) return 4;
    if (b <= 0xFD) return 5;
    return 0;  // FE, FF
}

// Needs avail of at least 1. Continuation bytes are counted first, within both the announced
// number and the bytes left, and only a complete sequence is assembled. E2 82 41 stops after one
// continuation byte and gives an invalid span of 2, so the 41 is read next as a character of its
// own.
u8char decode_general(const unsigned char *s, int64_t avail)
{
    unsigned char b = s[0];
    int want = announced(b);
    int room = want;
    if (room > avail - 1) room = (int)(avail - 1);
    int k = 0;
    while (k < room && is_cont(s[1 + k])) ++k;
    if (want >= 1 && want <= 3 && k == want) {
        // Indexed by the number of continuation bytes: the payload bits of the lead byte, and the
        // smallest code point that needs this length. C0 80 assembles to 0, below 0x80, and is
        // refused as over-long.
        static const unsigned char lead_mask[4] = {0, 0x1F, 0x0F, 0x07};
        static const int32_t shortest[4] = {0, 0x80, 0x800, 0x10000};
        int32_t cp = b & lead_mask[want];
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        for (int i = 1; i <= want; ++i) cp = (cp << 6) | (s[i] & 0x3F);
        if (cp >= shortest[want] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF)
            return {cp, want + 1, true};
    }
    // Spans the lead byte and the continuation bytes found, even when the sequence was complete
    // but its value was refused: ED A0 80 is one invalid sequence of 3 bytes. A lone continuation
    // byte announces nothing and spans 1.
    return {-1, k + 1, false};
}

// Reads the character at s; avail (at least 1) bytes remain before the end.
inline u8char decode(const unsigned char *s, int64_t avail)
{
    unsigned char b = s[0];
    if (b < 0x80) return {b, 1, true};
    // This range leaves out E0, which can be over-long, and ED, which can encode surrogates, so
    // the value needs no check here. Widening it would let such sequences through; a failed test
    // falls to the general reader, which finds the span.
    if (b >= 0xE1 && b <= 0xEC && avail >= 3 && is_cont(s[1]) && is_cont(s[2]))
        return {((b & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F), 3, true};
    if (b >= 0xC2 && b <= 0xDF && avail >= 2 && is_cont(s[1]))
        return {((b & 0x1F) << 6) | (s[1] & 0x3F), 2, true};
    return decode_general(s, avail);
}

// Width is a plain threshold, not a table lookup: code points from U+2E80 up take two columns, the
// rest one, combining marks included. U+FFFD is exempt so that a replaced invalid sequence keeps
// its width of one.
inline int char_width(const u8char &c, int escaped_nul)
{
    if (!c.valid) return 1;
    if (c.cp >= 0x2E80 && c.cp != 0xFFFD) return 2;
    if (c.cp == 0 && escaped_nul) return 2;
    return 1;
}

// A negative length requires a NUL-terminated text, and s must not be null here. With an explicit
// length, NUL bytes inside the text are ordinary characters.
inline int64_t resolve_len(const char *s, int64_t len)
{
    return len < 0 ? (int64_t)std::strlen(s) : len;
}

inline const unsigned char *U(const char *s) { return reinterpret_cast<const unsigned char *>(s); }

bool is_letter(int32_t cp) { return (U_GET_GC_MASK(cp) & U_GC_L_MASK) != 0; }
// Decimal digits of any script qualify, but not other numeric characters such as superscript two
// or Roman numerals.
bool is_digit(int32_t cp) { return u_charType(cp) == U_DECIMAL_DIGIT_NUMBER; }

// White space for trimming: the White_Space property or a horizontal blank.
bool is_trim_white(int32_t cp)
{
    return cp == 0x09 || u_isUWhiteSpace(cp) || u_charType(cp) == U_SPACE_SEPARATOR;
}

// Space separators are not graphic, so ustr_escape_range has to admit the plain blank itself; a
// no-break space is escaped. Private-use characters fall to the default and count as graphic.
bool is_graphic(int32_t cp)
{
    switch (u_charType(cp)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return false;
    default:
        return true;
    }
}

// Start of the character holding byte p: back from a continuation byte over
// at most five bytes to a lead byte whose announced bytes reach p.
int64_t char_start(const unsigned char *s, int64_t p)
{
    if (!is_cont(s[p])) return p;
    for (int64_t q = p - 1; q >= 0 && q >= p - 5; --q) {
        if (is_cont(s[q])) continue;
        // Only the announced length is compared, not validity. In E2 82 AC, byte 2 finds the lead
        // at 0, and 0 + 2 reaches it. In 41 82 the search stops at 41, and the stray byte is its
        // own start.
        if (is_lead(s[q]) && q + announced(s[q]) >= p) return q;
        break;
    }
    return p;
}

// Reads the character that ends just before offset p (p > 0).
u8char decode_back(const unsigned char *s, int64_t p, int64_t *start)
{
    unsigned char b = s[p - 1];
    *start = p - 1;
    if (b < 0x80) return {b, 1, true};
    // A lead byte directly before p has none of its continuation bytes, so it is invalid on its
    // own.
    if (b >= 0xC0) return {-1, 1, false};
    int64_t i = p - 1;
    int n = 0;
    // Five is the largest number any lead byte announces, so a longer run of continuation bytes
    // need not be walked.
    while (i >= 0 && is_cont(s[i]) && n < 5) {
        --i;
        ++n;
    }
    if (i < 0 || !is_lead(s[i])) return {-1, 1, false};
    int want = announced(s[i]);
    if (want == n) {
        // The length given ends at p, so bytes at or after p cannot change the result.
        u8char c = decode(s + i, n + 1);
        *start = i;
        if (c.valid && c.n == n + 1) return c;
        return {-1, n + 1, false};
    }
    // The sequence is cut short: the lead byte and its n continuation bytes form one invalid span,
    // as in a forward scan.
    if (want > n) {
        *start = i;
        return {-1, n + 1, false};
    }
    // The lead byte announces fewer bytes than were found, so the last one is a stray continuation
    // byte: for C3 A9 A9 only the final A9 is returned, as invalid.
    return {-1, 1, false};
}

}  // namespace

// ---------------------------------------------------------------------------
// Counting and decoding

int64_t ustr_count_chars(const char *s, int64_t len, int64_t *invalid)
{
    // Set before the null test so that the caller gets a defined count for a null text too.
    if (invalid) *invalid = 0;
    if (!s) return 0;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    int64_t valid = 0, bad = 0;
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        if (c.valid) ++valid;
        else ++bad;
        i += c.n;
    }
    if (invalid) *invalid = bad;
    return valid;
}

int64_t ustr_len(const char *s, int64_t len)
{
    if (!s) return -1;
    int64_t bad = 0;
    int64_t valid = ustr_count_chars(s, len, &bad);
    // An invalid sequence counts once whatever its span: 61 E2 82 62 gives 2 + 1 = 3.
    return valid + bad;
}

int64_t ustr_display_width(const char *s, int64_t len, int escaped_nul)
{
    if (!s) return 0;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    int64_t w = 0;
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        w += char_width(c, escaped_nul);
        i += c.n;
    }
    return w;
}

int ustr_next_char(const char *s, int64_t len, int32_t *cp, int *nbytes)
{
    if (!s) {
        if (nbytes) *nbytes = 0;
        return -1;
    }
    len = resolve_len(s, len);
    if (len == 0) {
        if (nbytes) *nbytes = 0;
        return -1;
    }
    u8char c = decode(U(s), len);
    if (!c.valid) {
        if (cp) *cp = -1;
        // Unlike decode, this reports one byte for an invalid sequence, not its span, so a caller
        // stepping by nbytes meets the following continuation bytes one by one.
        if (nbytes) *nbytes = 1;
        return -1;
    }
    if (cp) *cp = c.cp;
    if (nbytes) *nbytes = c.n;
    return 0;
}

int ustr_char_len(const char *s)
{
    if (!s) return -1;
    int64_t len = (int64_t)std::strlen(s);
    if (len == 0) return 0;
    return decode(U(s), len).n;
}

int ustr_starts_with_letter(const char *s, int64_t len)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    if (len == 0) return 0;
    u8char c = decode(U(s), len);
    if (!c.valid) return -1;
    return is_letter(c.cp) ? 1 : 0;
}

// When k equals the number of characters the value of the last character
// read is returned (its code point, or -1 when it is invalid or the text is
// empty); callers rely on this to look at the final character cheaply.
int32_t ustr_char_at(const char *s, int64_t len, int64_t k)
{
    if (!s || k < 0) return -1;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    int64_t idx = 0;
    int32_t last = -1;
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        if (idx == k) return c.valid ? c.cp : 0xFFFD;
        last = c.valid ? c.cp : -1;
        ++idx;
        i += c.n;
    }
    // For "ab", k = 1 and k = 2 both give 'b' and k = 3 gives -1. An invalid final sequence reads
    // as U+FFFD at its own index but as -1 at the index after it.
    return idx == k ? last : -1;
}

// ---------------------------------------------------------------------------
// Byte positions

int64_t ustr_char_offset(const char *s, int64_t len, int64_t k)
{
    if (k < 0 || !s) return -1;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    int64_t idx = 0;
    for (int64_t i = 0; i < len;) {
        if (idx == k) return i;
        i += decode(t + i, len - i).n;
        ++idx;
    }
    // An index at or past the end gives len rather than an error; ustr_escape_u relies on this to
    // notice a text that is too short.
    return len;
}

int64_t ustr_byte_pos(const char *s, int64_t p, int64_t len)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    if (p < 0 || p >= len) return -1;
    return char_start(U(s), p);
}

int64_t ustr_char_end(const char *s, int64_t p, int64_t len)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    if (p < 0 || p >= len) return -1;
    int64_t st = char_start(U(s), p);
    u8char c = decode(U(s) + st, len - st);
    // For an invalid sequence the end is its first byte, not the last byte of its span.
    return c.valid ? st + c.n - 1 : st;
}

// Returns the last byte of a character at or before p. In 61 E2 82 AC, p = 2 lies inside the
// second character, which starts at 1, so the result is 0. It is -1 when no whole character ends
// by p.
int64_t ustr_left_adjust(const char *s, int64_t p, int64_t len)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    if (p < 0 || len == 0) return -1;
    if (p >= len) return len - 1;
    if (ustr_char_end(s, p, len) == p) return p;
    if (p == 0) return -1;
    return ustr_byte_pos(s, p, len) - 1;
}

int64_t ustr_whole_prefix(const char *s, int64_t len, int64_t n)
{
    if (!s || n <= 0) return 0;
    len = resolve_len(s, len);
    if (n >= len) return len;
    int64_t p = 0;
    while (p < len) {
        int32_t cp = 0;
        int nb = 0;
        ustr_next_char(s + p, len - p, &cp, &nb);
        // A character crossing n is left out entirely: 61 E2 82 AC 62 with n = 3 keeps 1 byte,
        // because the second character would end at 4. Invalid bytes pass singly, as
        // ustr_next_char reports them.
        if (nb <= 0 || p + nb > n) break;
        p += nb;
    }
    return p;
}

int64_t ustr_whole_suffix(const char *s, int64_t len, int64_t n)
{
    if (!s) return 0;
    len = resolve_len(s, len);
    if (n >= len) return 0;
    if (n <= 0) return len;
    int64_t p = 0;
    // Drops whole characters from the front until at most n bytes remain. For 61 E2 82 AC 62 and n
    // = 3 the rest shrinks from 5 to 4 to 1, and the offset is 4.
    while (p < len && len - p > n) {
        int32_t cp = 0;
        int nb = 0;
        ustr_next_char(s + p, len - p, &cp, &nb);
        if (nb <= 0) break;
        p += nb;
    }
    return p;
}

// ---------------------------------------------------------------------------
// Display columns

int64_t ustr_char_at_column(const char *s, int64_t c)
{
    if (!s || c <= 0) return -1;
    int64_t len = (int64_t)std::strlen(s);
    const unsigned char *t = U(s);
    int64_t w = 0, idx = 0;
    for (int64_t i = 0; i < len;) {
        u8char ch = decode(t + i, len - i);
        ++idx;
        w += char_width(ch, 0);
        // The result is a character index counted from 1. Both columns of a wide character give
        // the same index, and a column beyond the text gives -1.
        if (w >= c) return idx;
        i += ch.n;
    }
    return -1;
}

int64_t ustr_bytes_for_columns(const char *s, int64_t len, int64_t n, int escaped_nul)
{
    if (!s || n <= 0) return 0;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    int64_t w = 0;
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        int cw = char_width(c, escaped_nul);
        // A wide character that would cross the limit is not counted, so the prefix may be one
        // column narrower than n: two wide characters with n = 3 give the bytes of the first only.
        if (w + cw > n) return i;
        w += cw;
        i += c.n;
    }
    return len;
}

namespace {
// The character at which the running width reaches column c: its first and
// last byte; false when the text is narrower than c.
bool column_char(const unsigned char *t, int64_t len, int64_t c, int64_t *first, int64_t *last)
{
    int64_t w = 0;
    for (int64_t i = 0; i < len;) {
        u8char ch = decode(t + i, len - i);
        w += char_width(ch, 0);
        if (w >= c) {
            *first = i;
            *last = i + ch.n - 1;
            return true;
        }
        i += ch.n;
    }
    return false;
}
}  // namespace

// The offset is that of the last byte, not a length. A wide character straddling column n is
// included whole, unlike in ustr_bytes_for_columns.
int64_t ustr_end_of_first_cols(const char *s, int64_t len, int64_t n)
{
    if (!s || n < 1) return 0;
    len = resolve_len(s, len);
    int64_t first, last;
    return column_char(U(s), len, n, &first, &last) ? last : len;
}

int64_t ustr_start_of_last_cols(const char *s, int64_t len, int64_t n)
{
    if (!s || n <= 0) return -1;
    len = resolve_len(s, len);
    int64_t width = ustr_display_width(s, len, 0);
    if (n >= width) return 0;
    // Starts just after the character that reaches column width - n: "abcd" with n = 2 gives 1 + 1
    // = 2. If a wide character straddles that column it is skipped, so the tail has at most n
    // columns.
    return 1 + ustr_end_of_first_cols(s, len, width - n);
}

int64_t ustr_col_last_byte(const char *s, int64_t c)
{
    if (!s || c < 1) return -1;
    int64_t len = (int64_t)std::strlen(s);
    int64_t first, last;
    return column_char(U(s), len, c, &first, &last) ? last : len;
}

int64_t ustr_col_char_start(const char *s, int64_t c)
{
    if (!s || c < 1) return -1;
    int64_t len = (int64_t)std::strlen(s);
    int64_t first, last;
    return column_char(U(s), len, c, &first, &last) ? first : len;
}

int ustr_pad_columns(const char *s, int64_t w, char *out, int64_t size, int side)
{
    if (!s || !out || size <= 0) return -1;
    int64_t len = (int64_t)std::strlen(s);
    int64_t width = ustr_display_width(s, len, 0);
    int64_t pad = width < w ? w - width : 0;
    // The size has to cover text, blanks and NUL; nothing is written when it does not. A text
    // already w columns or wider gets no blanks and is copied uncut.
    if (len + pad + 1 > size) return -1;
    if (side == 1) {
        std::memset(out, ' ', (size_t)pad);
        std::memmove(out + pad, s, (size_t)len);
    } else {
        std::memmove(out, s, (size_t)len);
        std::memset(out + len, ' ', (size_t)pad);
    }
    out[len + pad] = '\0';
    return 0;
}

namespace {
// Output for a text that does not fit the buffer: the characters before the
// one holding byte size-2, then the marker.
void cut_to_buffer(const char *s, int64_t len, char *out, int64_t size, char marker)
{
    // Byte size - 2 is the last place the marker can take with a NUL after it. Moving back to a
    // character start keeps the text before it whole. The text must be longer than size - 1 bytes,
    // or this offset may lie outside it.
    int64_t keep = char_start(U(s), size - 2);
    (void)len;
    std::memmove(out, s, (size_t)keep);
    out[keep] = marker;
    out[keep + 1] = '\0';
}
}  // namespace

int ustr_cut_columns(const char *s, int64_t len, char *out, int64_t size, int64_t w, char marker)
{
    if (!s || !out || w <= 4 || size <= 1) return -1;
    len = resolve_len(s, len);
    int64_t width = ustr_display_width(s, len, 0);
    bool whole = width <= w;
    int64_t head = 0, tail = 0;
    if (!whole) {
        // Half the columns go to the head, one to the marker and the rest to the tail. Ten letters
        // "abcdefghij" with w = 6 keep 3 bytes in front and 6 - 3 - 1 = 2 columns at the end,
        // giving "abc", marker, "ij". The head is measured again because a wide character may
        // leave it a column short, which the tail then gains.
        head = ustr_bytes_for_columns(s, len, w / 2, 0);
        int64_t head_w = ustr_display_width(s, head, 0);
        tail = ustr_start_of_last_cols(s, len, w - head_w - 1);
        if (tail < 0) return -1;
        if (head > tail) whole = true;
    }
    if (whole) {
        if (len <= size - 1) {
            std::memmove(out, s, (size_t)len);
            out[len] = '\0';
        } else {
            cut_to_buffer(s, len, out, size, marker);
        }
        return 0;
    }
    // Head and marker must fit; otherwise fall back to the buffer cut.
    if (head + 1 > size - 1) {
        cut_to_buffer(s, len, out, size, marker);
        return 0;
    }
    // The tail keeps its start and loses whole characters at its end when
    // the buffer cannot hold all of it.
    int64_t room = size - 1 - head - 1;
    int64_t tail_len = len - tail;
    if (tail_len > room) {
        const unsigned char *t = U(s) + tail;
        int64_t i = 0;
        while (i < tail_len) {
            int n = decode(t + i, tail_len - i).n;
            if (i + n > room) break;
            i += n;
        }
        tail_len = i;
    }
    std::memmove(out, s, (size_t)head);
    out[head] = marker;
    std::memmove(out + head + 1, s + tail, (size_t)tail_len);
    out[head + 1 + tail_len] = '\0';
    return 0;
}

// ---------------------------------------------------------------------------
// White space

int64_t ustr_ltrim_pos(const char *s, int64_t len)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        // An invalid sequence is not white space and ends the trimming; a text of white space only
        // gives len.
        if (!c.valid || !is_trim_white(c.cp)) return i;
        i += c.n;
    }
    return len;
}

int64_t ustr_rtrim_len(const char *s, int64_t len)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    const unsigned char *t = U(s);
    int64_t p = len;
    while (p > 0) {
        int64_t start;
        // Reading backwards touches only the trimmed end and the character that stops it, not the
        // whole text.
        u8char c = decode_back(t, p, &start);
        if (!c.valid || !is_trim_white(c.cp)) break;
        p = start;
    }
    return p;
}

// ---------------------------------------------------------------------------
// Repair of invalid sequences

int ustr_replacement_char(const char *repl, char out[4])
{
    static const char fffd[] = "\xEF\xBF\xBD";
    // An empty replacement means that invalid sequences are deleted. A null one, or one whose
    // first character is invalid or takes four bytes, gives U+FFFD.
    if (repl && repl[0] == '\0') {
        out[0] = '\0';
        return 0;
    }
    if (repl) {
        int64_t len = (int64_t)std::strlen(repl);
        u8char c = decode(U(repl), len);
        if (c.valid && c.n <= 3) {
            std::memcpy(out, repl, (size_t)c.n);
            out[c.n] = '\0';
            return c.n;
        }
    }
    std::memcpy(out, fffd, 4);
    return 3;
}

int64_t ustr_fix_invalid(const char *s, int64_t len, char *out, int64_t size, const char *repl)
{
    if (!s) return -1;
    len = resolve_len(s, len);
    if (len <= 0 || size < 0) return -1;
    char r[4];
    int rl = ustr_replacement_char(repl, r);
    int64_t bad = 0;
    ustr_count_chars(s, len, &bad);
    // An upper bound including the NUL: each invalid sequence takes at least one byte and is
    // replaced by rl bytes. 61 FF 62 with U+FFFD needs 3 + 2 + 1 = 6; a longer invalid span makes
    // the real result shorter.
    int64_t need = len + (rl - 1) * bad + 1;
    if (!out || size == 0) return need;
    // With less than the needed size, text may fill the whole buffer, and the NUL is written only
    // if a byte is left. Callers must go by the returned length.
    int64_t room = size >= need ? size - 1 : size;
    const unsigned char *t = U(s);
    int64_t w = 0;
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        const char *piece = c.valid ? s + i : r;
        int64_t n = c.valid ? c.n : rl;
        if (w + n > room) break;
        std::memcpy(out + w, piece, (size_t)n);
        w += n;
        i += c.n;
    }
    if (w < size) out[w] = '\0';
    return w;
}

char *ustr_fix_invalid_new(const char *s, int64_t len, const char *repl, int64_t *out_len,
                           int64_t size_limit)
{
    if (out_len) *out_len = -1;
    if (!s) return nullptr;
    len = resolve_len(s, len);
    int64_t bad = 0;
    ustr_count_chars(s, len, &bad);
    if (bad == 0) {
        if (out_len) *out_len = len;
        // The caller gets its own pointer back and must compare it with s before calling xfree.
        return const_cast<char *>(s);
    }
    int64_t size = ustr_fix_invalid(s, len, nullptr, 0, repl);
    if (size < 0) return nullptr;
    // A negative limit means none. Otherwise the allocation is held to size_limit bytes: a limit
    // of 10 gives a size of 9 plus the NUL.
    if (size_limit >= 0 && size >= size_limit) size = size_limit - 1;
    if (size < 0) size = 0;
    char *buf = static_cast<char *>(std::malloc((size_t)size + 1));
    if (!buf) return nullptr;
    int64_t n = 0;
    if (size > 0) {
        // Passing the room as the buffer size keeps every write, and the
        // NUL below, inside the size + 1 bytes allocated.
        n = ustr_fix_invalid(s, len, buf, size, repl);
        if (n < 0) {
            std::free(buf);
            return nullptr;
        }
    }
    buf[n] = '\0';
    if (out_len) *out_len = n;
    return buf;
}

void xfree(void *p) { std::free(p); }

// ---------------------------------------------------------------------------
// Escapes and names

int ustr_escape_u(const char *s, int64_t len, int64_t first, char out[2048])
{
    if (!s || !out || first <= 0) return -1;
    len = resolve_len(s, len);
    if (len == 0) return -1;
    // first counts from 1, whereas character offsets count from 0.
    int64_t start = ustr_char_offset(s, len, first - 1);
    if (start >= len) return -1;  // fewer than first characters
    std::memset(out, 0, 2048);
    const unsigned char *t = U(s);
    int64_t w = 0;
    int done = 0;
    // The longest escape is 10 bytes, so 200 characters take at most 2000 and leave room for the
    // NUL; raising the limit requires a larger buffer.
    for (int64_t i = start; i < len && done < 200; ++done) {
        u8char c = decode(t + i, len - i);
        if (!c.valid) w += std::snprintf(out + w, (size_t)(2048 - w), "\\ufffd");
        else if (c.cp <= 0xFFFF) w += std::snprintf(out + w, (size_t)(2048 - w), "\\u%04x", (unsigned)c.cp);
        else w += std::snprintf(out + w, (size_t)(2048 - w), "\\U%08x", (unsigned)c.cp);
        i += c.n;
    }
    return 0;
}

// Handles one character per call; a caller walks a range by passing *next back as start. end is an
// offset from s, not a length. The result is 0 when the piece was written, -1 for bad arguments or
// an empty range, and otherwise the piece's byte length when out is null or too small.
int ustr_escape_range(const char *s, int64_t start, int64_t end, char *out, int64_t size,
                      int64_t *next, int64_t *width, int *kind)
{
    if (kind) *kind = -1;
    if (next) *next = start;
    if (width) *width = 0;
    if (!s || start < 0) return -1;
    end = resolve_len(s, end);
    if (start >= end) return -1;
    u8char c = decode(U(s) + start, end - start);
    char buf[32];
    int64_t n = 0;
    int k;
    int64_t wdt;
    if (!c.valid) {
        // Each byte of the span becomes four characters, so E2 82 prints as \xe2\x82, 8 columns
        // wide. The longest span, 6 bytes, takes 24 of the 32 in buf.
        for (int i = 0; i < c.n; ++i)
            n += std::snprintf(buf + n, sizeof buf - (size_t)n, "\\x%02x", (unsigned)(unsigned char)s[start + i]);
        k = 2;
        wdt = n;
    } else if (c.cp == 0x20 || is_graphic(c.cp)) {
        std::memcpy(buf, s + start, (size_t)c.n);
        n = c.n;
        buf[n] = '\0';
        k = 0;
        wdt = char_width(c, 0);
    } else {
        n = std::snprintf(buf, sizeof buf, "\\u%x", (unsigned)c.cp);
        k = 1;
        wdt = n;
    }
    if (kind) *kind = k;
    if (width) *width = wdt;
    // Set before the size test, so the position moves on even when the piece was only measured.
    if (next) *next = start + c.n;
    if (!out || n >= size) return (int)n;
    std::memcpy(out, buf, (size_t)n);
    out[n] = '\0';
    return 0;
}

int ustr_name_chars(const char *s, char *out)
{
    if (!s || !out || s[0] == '\0') return -1;
    // Room is in bytes without the NUL, so out must hold 321 bytes.
    const int room = 320;
    std::memset(out, 0, room + 1);
    int64_t len = (int64_t)std::strlen(s);
    const unsigned char *t = U(s);
    int w = 0;
    for (int64_t i = 0; i < len;) {
        u8char c = decode(t + i, len - i);
        if (c.valid && (is_letter(c.cp) || is_digit(c.cp))) {
            // Only digits before the first kept character are dropped: "1a2" becomes "a2", but
            // "_1" stays, since the underscore has already been kept.
            bool skip = w == 0 && is_digit(c.cp);
            if (!skip) {
                if (w + c.n > room) break;
                std::memcpy(out + w, s + i, (size_t)c.n);
                w += c.n;
            }
        } else if (c.valid && c.cp == '_') {
            if (w + 1 > room) break;
            out[w++] = '_';
        }
        // Digits and spaces before the first kept character, and every other
        // character or invalid sequence, are dropped.
        i += c.n;
    }
    return w > 0 ? 0 : -1;
}

// Replaces what ustr_name_chars would drop: "2nd run" with digit_prefix becomes "_2nd_run". An
// invalid sequence becomes one underscore whatever its span. out must hold 129 bytes, and the
// added prefix counts towards the 32 characters.
int ustr_make_name(const char *s, char *out, int digit_prefix)
{
    if (!s || !out || s[0] == '\0') return -1;
    const int budget = 128;
    int w = 0, chars = 0;
    if (digit_prefix && s[0] >= '0' && s[0] <= '9') {
        out[w++] = '_';
        chars = 1;
    }
    int64_t len = (int64_t)std::strlen(s);
    const unsigned char *t = U(s);
    for (int64_t i = 0; i < len && chars < 32 && w < budget;) {
        u8char c = decode(t + i, len - i);
        if (c.valid && (is_letter(c.cp) || is_digit(c.cp))) {
            if (w + c.n > budget) break;
            std::memcpy(out + w, s + i, (size_t)c.n);
            w += c.n;
        } else {
            out[w++] = '_';
        }
        ++chars;
        i += c.n;
    }
    out[w] = '\0';
    return 0;
}

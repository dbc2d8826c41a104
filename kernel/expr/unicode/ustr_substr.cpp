// Unicode built-ins: substrings by characters, columns or bytes, trimming
// of white space, repair of invalid UTF-8, and reversal.
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_funcs.h"
#include "kernel/output/text/utf8_text.h"

namespace {

// Substrings and trims are worked out as two byte offsets into s, and this helper makes a value of
// the same type from the bytes a up to but not including b. Callers must keep 0 <= a <= b <=
// length. bif_usubstr and bif_udsubstr hand over to substr_of where bytes can stand for characters
// or columns, and bif_ustrleft and bif_ustrright are built on bif_usubstr. Repair and reversal
// produce new text instead of a range.
strval bytes_of(int k, strval s, int64_t a, int64_t b) { return str_of_type(k, strval_type(s), strval_data(s) + a, b - a); }

}  // namespace

strval bif_usubstr(int k, strval s, double n1, double n2)
{
    const char *d = strval_data(s);
    const int64_t h = strval_length(s);
    int64_t p = ustr_int_arg(n1), c = ustr_int_arg(n2);
    // Single-byte characters throughout: the byte substring.
    if (bytes_are_ascii(d, h)) return substr_of(k, strval_type(s), d, h, p, c);
    const int64_t m = ustr_len(d, h);
    // As many characters as bytes means that each one is a single byte, invalid bytes included, so
    // the byte substring gives the same answer.
    if (h == m) return substr_of(k, strval_type(s), d, h, p, c);
    if (p == 0 || p < -m || p > m || c <= 0) return str_empty(k, strval_type(s));
    if (p < 0) p += m + 1;
    // With m = 5, p = -2 has become 4; c = 3 then gives 3 + 3 = 6, held to 5, so characters 4 and
    // 5 are taken.
    const int64_t last = std::min(p - 1 + std::min(m, c), m);
    return bytes_of(k, s, ustr_char_offset(d, h, p - 1), ustr_char_offset(d, h, last));
}

strval bif_ustrleft(int k, strval s, double n) { return bif_usubstr(k, s, 1, n); }

strval bif_ustrright(int k, strval s, double n)
{
    const int64_t L = ustr_len(strval_data(s), strval_length(s));
    const int64_t c = ustr_int_arg(n);
    // A start of -c beyond the first character would give the empty value, so a count of L or more
    // asks for the whole text instead. Zero and negative counts go through here and end up empty.
    if (c < L) return bif_usubstr(k, s, static_cast<double>(-c), static_cast<double>(c));
    return bif_usubstr(k, s, 1, static_cast<double>(L));
}

strval bif_udsubstr(int k, strval s, double n1, double n2)
{
    const char *d = strval_data(s);
    const int64_t h = strval_length(s);
    int64_t p = ustr_int_arg(n1);
    const int64_t c = ustr_int_arg(n2);
    if (bytes_are_ascii(d, h) || ustr_display_width(d, h, 0) == h) return substr_of(k, strval_type(s), d, h, p, c);
    const int64_t m = ustr_len(d, h);
    if (c <= 0 || p == 0 || p < -m) return str_empty(k, strval_type(s));
    if (p < 0) p += m + 1;
    if (p > m) return str_empty(k, strval_type(s));
    const int64_t a = ustr_char_offset(d, h, p - 1);
    // The start counts characters but the length counts display columns, so the end is measured
    // from byte a with a different layer function and b is relative to a.
    const int64_t b = ustr_bytes_for_columns(d + a, h - a, c, 0);
    return bytes_of(k, s, a, a + b);
}

strval bif_ubsubstr(int k, strval s, double n1, double n2)
{
    const char *d = strval_data(s);
    const int64_t h = strval_length(s);
    int64_t p = ustr_int_arg(n1);
    const int64_t count = std::max<int64_t>(ustr_int_arg(n2), 0);
    if (p == 0) return str_empty(k, strval_type(s));
    if (p < 0) {
        // With h = 5, p = -5 becomes 1 while p = -6 lies before the value and gives the empty one.
        if (h + p < 0) return str_empty(k, strval_type(s));
        p += h + 1;
    }
    if (p > h) return str_empty(k, strval_type(s));
    const int64_t n = std::min(h - p + 1, count);
    if (n <= 0) return str_empty(k, strval_type(s));
    const int64_t start = p - 1;
    int64_t end = start + n;
    // A character that starts in the range and goes on past it is left out.
    if (end < h && (static_cast<unsigned char>(d[end]) & 0xC0) == 0x80) {
        // For the bytes 61 C3 A9, p = 1 and a count of 2, end is 2 and falls on A9. The lead is at
        // offset 1, so end moves back to 1 and just the "a" is returned.
        const int64_t lead = ustr_byte_pos(d, end, h);
        if (lead > start) end = lead;
    }
    return bytes_of(k, s, start, end);
}

strval bif_ustrltrim(int k, strval s)
{
    const int64_t L = strval_length(s);
    const int64_t a = ustr_ltrim_pos(strval_data(s), L);
    // A negative offset from the layer is taken as 0, which keeps the whole value.
    return bytes_of(k, s, a < 0 ? 0 : a, L);
}

strval bif_ustrrtrim(int k, strval s)
{
    const int64_t b = ustr_rtrim_len(strval_data(s), strval_length(s));
    return bytes_of(k, s, 0, b < 0 ? 0 : b);
}

strval bif_ustrtrim(int k, strval s)
{
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    int64_t a = ustr_ltrim_pos(d, L);
    if (a < 0) a = 0;
    // The right trim looks at what the left trim kept, so b counts from a and the two cuts cannot
    // cross.
    const int64_t b = ustr_rtrim_len(d + a, L - a);
    return bytes_of(k, s, a, a + (b < 0 ? 0 : b));
}

strval bif_ustrfix(int k, strval s, strval r)
{
    const int64_t L = strval_length(s);
    if (L == 0) return str_empty(k, strval_type(s));
    // The replacement comes from the first four bytes of r.
    char repl[5] = {};
    // The fifth byte stays zero, so the replacement is terminated even when all four bytes are
    // filled.
    if (r) std::memcpy(repl, strval_data(r), static_cast<size_t>(std::min<int64_t>(strval_length(r), 4)));
    int64_t n = -1;
    char *fixed = ustr_fix_invalid_new(strval_data(s), L, r ? repl : nullptr, &n, -1);
    if (!fixed) return nullptr;
    strval out = str_of_type(k, strval_type(s), fixed, n);
    // The layer may hand back the value's own bytes, which must not be freed here; another pointer
    // is a buffer this function has to release, after out has been made from it.
    if (fixed != strval_data(s)) xfree(fixed);
    return out;
}

strval bif_ustrreverse(int k, strval s)
{
    icu::UnicodeString u;
    uni_from_utf8(u, strval_data(s), static_cast<int32_t>(strval_length(s)));
    if (u.isBogus()) return str_empty(k, strval_type(s));
    // ICU keeps surrogate pairs in order, so characters above U+FFFF survive, but a combining mark
    // ends up before its base letter.
    u.reverse();
    return ustr_unicode_result(k, s, u, true);
}

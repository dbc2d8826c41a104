// Unicode built-ins: the rules every member shares, and the members that
// measure text or translate between characters, display columns and bytes.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/expr/unicode/ustr_funcs.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/mem_block.h"

// ---- the common rules ------------------------------------------------------------------

const char *ustr_locale_arg(strval loc, char *buf, int64_t size)
{
    // The result points either to function_locale or into buf, so buf must outlive every use of it
    // and the caller must not free it.
    if (!loc || strval_length(loc) == 0) return function_locale;
    strval_copy_n(buf, loc, size);
    // A value that begins with a NUL has a length above zero yet copies as an empty name, so the
    // fallback is needed a second time.
    return buf[0] ? buf : function_locale;
}

strval ustr_layer_result(int k, strval s, const char *bytes, int64_t n, bool cut_text)
{
    int type = strval_type(s);
    // For the five bytes "ab", NUL, "cd" of a text value, cut_text gives the two-byte text "ab"
    // and its absence a five-byte binary value. A binary s skips the scan and keeps all its bytes.
    if (type == STRVAL_TEXT && n > 0) {
        const void *nul = std::memchr(bytes, 0, static_cast<size_t>(n));
        if (nul) {
            if (cut_text)
                n = static_cast<const char *>(nul) - bytes;
            else
                type = STRVAL_BINARY;
        }
    }
    return str_of_type(k, type, bytes, n);
}

strval ustr_unicode_result(int k, strval s, const icu::UnicodeString &u, bool cut_text)
{
    if (u.isBogus()) return str_empty(k, strval_type(s));
    // A UTF-16 unit needs at most three UTF-8 bytes, since a surrogate pair takes four for its two
    // units. Three times the length is therefore a safe upper bound: with a limit of 2045 bytes,
    // up to 681 units take the short path without an intermediate buffer.
    if (cut_text && strval_type(s) == STRVAL_TEXT && 3 * static_cast<int64_t>(u.length()) <= STRVAL_SHORT_MAX) {
        // A short value reads its text up to the first NUL: the cut.
        strval r = strval_take(k);
        if (!r) return nullptr;
        if (uni_utf8_into(u, r + 1, static_cast<int32_t>(STRVAL_SHORT_MAX) + 1) >= 0) return r;
        // A negative result from uni_utf8_into leaves r unusable, so it goes back to its pool and
        // the general path below builds the value instead.
        strval_free(k, r);
    }
    int32_t n = -1;
    char *b = uni_to_utf8(u, &n);
    if (!b) return str_empty(k, strval_type(s));
    strval r = ustr_layer_result(k, s, b, n, cut_text);
    delete[] b;
    return r;
}

// ---- lengths and columns ---------------------------------------------------------------

double bif_ustrlen(strval s)
{
    int64_t bad = 0;
    const int64_t valid = ustr_count_chars(strval_data(s), strval_length(s), &bad);
    // The layer returns the valid characters and counts the invalid ones in bad, so the sum counts
    // both kinds.
    return static_cast<double>(valid + bad);
}

double bif_ustrinvalidcnt(strval s)
{
    int64_t bad = 0;
    ustr_count_chars(strval_data(s), strval_length(s), &bad);
    return static_cast<double>(bad);
}

double bif_udstrlen(strval s) { return static_cast<double>(ustr_display_width(strval_data(s), strval_length(s), 0)); }

strval bif_stringleftcol(int k, strval s, double n)
{
    const int32_t w = ustr_int_arg(n);
    // Zero or negative widths give zero bytes, and so the empty value, without a call to the
    // layer.
    const int64_t b = w > 0 ? ustr_bytes_for_columns(strval_data(s), strval_length(s), w, 0) : 0;
    return str_of_type(k, strval_type(s), strval_data(s), b);
}

strval bif_stringrightcol(int k, strval s, double n)
{
    const int64_t L = strval_length(s);
    // g is the byte offset at which the last columns begin, so the result runs from there to the
    // end of the value. A negative g gives the empty value.
    const int64_t g = ustr_start_of_last_cols(strval_data(s), L, ustr_int_arg(n));
    if (g < 0) return str_empty(k, strval_type(s));
    return str_of_type(k, strval_type(s), strval_data(s) + g, L - g);
}

double bif_stringcharidxofcol(strval s, double n)
{
    int owned = 0;
    // strval_cstr may have to make a copy, which it reports in owned; that copy must be freed
    // after the search. The text is read up to its first NUL.
    const char *t = strval_cstr(s, &owned);
    if (!t) return -1;
    const int64_t r = ustr_char_at_column(t, ustr_int_arg(n));
    if (owned) mem_free(const_cast<char *>(t));
    return static_cast<double>(r);
}

// ---- byte positions --------------------------------------------------------------------

namespace {

// A 1-based byte position through one of the 0-based layer functions.
template <int64_t (*F)(const char *, int64_t, int64_t)>
double byte_position(strval s, double n)
{
    // The subtraction is done in 64 bits because n may be as low as -2^31, where a 32-bit one
    // would overflow. Position 1 goes in as offset 0, an offset of 0 comes back as 1, and a
    // negative offset becomes -1.
    const int64_t p = F(strval_data(s), static_cast<int64_t>(ustr_int_arg(n)) - 1, strval_length(s));
    return p >= 0 ? static_cast<double>(p + 1) : -1;
}

}  // namespace

double bif_byte_to_charlead(strval s, double n) { return byte_position<ustr_byte_pos>(s, n); }
double bif_byte_to_charend(strval s, double n) { return byte_position<ustr_char_end>(s, n); }
double bif_byteleftadj(strval s, double n) { return byte_position<ustr_left_adjust>(s, n); }

// ---- classes of the first character and of the value --------------------------------------

double bif_isascii(strval s)
{
    const unsigned char *d = reinterpret_cast<const unsigned char *>(strval_data(s));
    const int64_t L = strval_length(s);
    for (int64_t i = 0; i < L; ++i)
        if (d[i] >= 0x80) return 0;
    // An empty value skips the loop and counts as ASCII.
    return 1;
}

double bif_uisletter(strval s) { return ustr_starts_with_letter(strval_data(s), strval_length(s)); }

double bif_uisdigit(strval s)
{
    int32_t cp = 0;
    int bytes = 0;
    // A failure that used no bytes, as with nothing to read, gives 0; one that did use bytes gives
    // -1, which keeps a bad first character apart from a plain non-digit.
    if (ustr_next_char(strval_data(s), strval_length(s), &cp, &bytes) != 0) return bytes == 0 ? 0 : -1;
    // The Unicode class decides, so decimal digits of other scripts count, while a superscript two
    // does not.
    return u_charType(cp) == U_DECIMAL_DIGIT_NUMBER ? 1 : 0;
}

double bif_stristext(strval s) { return strval_type(s) == STRVAL_BINARY ? 0 : 1; }
double bif_strisbinary(strval s) { return strval_type(s) == STRVAL_BINARY ? 1 : 0; }

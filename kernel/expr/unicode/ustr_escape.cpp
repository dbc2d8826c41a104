// Unicode built-ins: escapes both ways, byte dumps, names made from text,
// conversion between code pages, and the plain text of
// KMCL.
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/expr/unicode/ustr_funcs.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

// Implements built-in functions that turn a string value into escapes, byte dumps, names, text in
// another code page or the plain text of KMCL. Each result is put together in a local or measured
// buffer and then wrapped by text_of or str_of_type. The escape and name functions answer input
// they cannot use with strval_take(k), while conversion and KMCL give an empty value of the
// input's type and return null only when an allocation fails. Both code page directions share
// converted(), and the KMCL path runs a stream whose callback stores a line record that is read
// after the stream is gone.
constexpr double MISS = 0x1p1023;
constexpr int ENC_ROOM = 5287;   // a code page name: its first 5,286 bytes

strval text_of(int k, const char *t, int64_t n) { return str_of_type(k, STRVAL_TEXT, t, n); }
strval text_of(int k, const char *t) { return text_of(k, t, static_cast<int64_t>(std::strlen(t))); }

// A number truncated toward zero to 32 bits; missing and out-of-range
// values give -2^31.
int32_t truncated(double x)
{
    // The negated comparison also catches NaN, which fails every comparison. The bounds allow for
    // the fraction: 2147483647.9 still gives 2147483647.
    if (!(x < MISS) || x <= -2147483649.0 || x >= 2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(x));
}

}  // namespace

strval bif_ustrtohex(int k, strval s, double n)
{
    int32_t first = truncated(n);
    // Missing values arrive as -2^31, so they start at 1 just like zero and negative numbers.
    if (first < 1) first = 1;
    char out[2048];
    if (ustr_escape_u(strval_data(s), strval_length(s), first, out) != 0) return strval_take(k);
    return text_of(k, out);
}

strval bif_ustrunescape(int k, strval s)
{
    const char *d = strval_data(s);
    int64_t L = strval_length(s);
    // Only the text before the first NUL byte is read.
    if (const void *nul = std::memchr(d, 0, static_cast<size_t>(L))) L = static_cast<const char *>(nul) - d;
    if (L == 0) return strval_take(k);
    // Text outside the escapes is taken byte by byte, each byte the code
    // point of its value.
    icu::UnicodeString in;
    // The cast through unsigned char keeps a byte such as 0xE9 at U+00E9; a signed char would be
    // extended to 0xFFE9.
    for (int64_t i = 0; i < L; ++i) in.append(static_cast<char16_t>(static_cast<unsigned char>(d[i])));
    icu::UnicodeString u = in.unescape();
    // ICU returns an empty string for a malformed escape, so this covers that case too.
    if (u.isEmpty()) return strval_take(k);
    const char16_t *p = u.getBuffer();
    const int32_t n = u.length();
    for (int32_t i = 0; i < n; ++i) {
        if (U16_IS_LEAD(p[i]) && i + 1 < n && U16_IS_TRAIL(p[i + 1])) {
            ++i;
            continue;
        }
        // A surrogate without its partner has no UTF-8 form, and the converter would quietly
        // substitute it, so the whole text is given up.
        if (U16_IS_SURROGATE(p[i])) return strval_take(k);
    }
    char out[2048];
    const int64_t m = ustr_from_wide_n(p, n, out, 2045);
    // m is the full length even when the text did not fit, so a result over 2,044 bytes is
    // refused, not cut.
    if (m < 0 || m > 2044) return strval_take(k);
    return text_of(k, out, m);
}

strval bif_uchar(int k, double n)
{
    const int32_t cp = ustr_int_arg(n);
    // The single byte of this value is the terminating NUL of the literal.
    if (cp == 0) return strval_make(k, STRVAL_BINARY, 1, "");
    if (cp < 1 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return strval_take(k);
    char b[4];
    int m;
    if (cp < 0x80) {
        b[0] = static_cast<char>(cp);
        m = 1;
    } else if (cp < 0x800) {
        b[0] = static_cast<char>(0xC0 | (cp >> 6));
        b[1] = static_cast<char>(0x80 | (cp & 0x3F));
        m = 2;
    } else if (cp < 0x10000) {
        // For U+20AC the three bytes are E2, 82 and AC: the top 4 bits, the middle 6 and the low
        // 6.
        b[0] = static_cast<char>(0xE0 | (cp >> 12));
        b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (cp & 0x3F));
        m = 3;
    } else {
        b[0] = static_cast<char>(0xF0 | (cp >> 18));
        b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<char>(0x80 | (cp & 0x3F));
        m = 4;
    }
    return text_of(k, b, m);
}

strval bif_tobytes(int k, strval s, int hex)
{
    const unsigned char *d = reinterpret_cast<const unsigned char *>(strval_data(s));
    // The decimal form takes 5 characters a byte, so 200 bytes fill 1,000 of out and leave one for
    // the NUL. Byte 65 gives \d065 or \x41.
    const int64_t n = std::min<int64_t>(strval_length(s), 200);
    char out[1001];
    int64_t w = 0;
    for (int64_t i = 0; i < n; ++i)
        w += std::snprintf(out + w, sizeof out - static_cast<size_t>(w), hex ? "\\x%02x" : "\\d%03d", d[i]);
    return text_of(k, out, w);
}

strval bif_printablebytes(int k, strval s)
{
    const unsigned char *d = reinterpret_cast<const unsigned char *>(strval_data(s));
    const int64_t L = strval_length(s);
    // These widths must agree with what put writes, because the limits below are worked out from
    // them.
    auto width = [&](int64_t i) { return d[i] >= 0x20 && d[i] <= 0x7F ? 1 : 4; };
    char out[2046];
    int64_t w = 0, i = 0;
    auto put = [&](int64_t j) {
        if (d[j] >= 0x20 && d[j] <= 0x7F)
            out[w++] = static_cast<char>(d[j]);
        else
            w += std::snprintf(out + w, 5, "\\x%02x", d[j]);
    };
    // Stops at 2,043 characters so that two dots still fit.
    for (; i < L && w + width(i) <= 2043; ++i) put(i);
    if (i < L) {
        int64_t rest = 0;
        // Counting ends once the rest is surely too long, so a huge input is not scanned to its
        // end.
        for (int64_t j = i; j < L && rest <= 2045; ++j) rest += width(j);
        // The rest may use the two places kept for the dots. With w at 2,043, two plain bytes are
        // written out, but three are replaced by "..".
        if (rest <= 2043 - w + 2) {
            for (; i < L; ++i) put(i);
        } else {
            out[w++] = '.';
            out[w++] = '.';
        }
    }
    return text_of(k, out, w);
}

strval bif_ustrtoname(int k, strval s, int prefix)
{
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    if (L == 0) return strval_take(k);
    const int64_t cut = ustr_char_offset(d, L, 32);
    // ustr_make_name takes no length, so it gets a NUL-terminated copy of just this part.
    std::string first32(d, static_cast<size_t>(cut));
    char out[129];
    if (ustr_make_name(first32.c_str(), out, prefix) != 0) return strval_take(k);
    return text_of(k, out);
}

namespace {

// s converted by convert (into or out of UTF-8) for the code page named by
// the first 5,286 bytes of enc, in the error mode: a value of s's type.
// convert is called once for the length and once into a buffer of it.
template <typename F>
strval converted(int k, strval s, strval enc, double mode, F convert)
{
    // The name is a local copy because ustr_converter may shorten it in place.
    char name[ENC_ROOM];
    strval_copy_n(name, enc, sizeof name);
    const int32_t m = ustr_int_arg(mode);
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    const int64_t n = convert(name, d, L, nullptr, 0, m);
    // Failure and an empty result look the same to the caller. The upper bound keeps n + 1 within
    // 32 bits.
    if (n <= 0 || n > 2147483646) return str_empty(k, strval_type(s));
    std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<size_t>(n) + 1]);
    if (!buf) return nullptr;
    // The converters hold back one byte of the size, so n + 1 gives them room for all n.
    const int64_t got = convert(name, d, L, buf.get(), n + 1, m);
    if (got <= 0 || got > n) return str_empty(k, strval_type(s));
    return str_of_type(k, strval_type(s), buf.get(), got);
}

}  // namespace

// The two converters differ in whether the name is const; the template parameter of converted
// accepts both.
strval bif_ustrfrom(int k, strval s, strval enc, double mode) { return converted(k, s, enc, mode, ustr_convert_from); }
strval bif_ustrto(int k, strval s, strval enc, double mode) { return converted(k, s, enc, mode, ustr_convert_to); }

// ---- the plain text of KMCL ---------------------------------------------------------------

int32_t kmcl2txt_device(void *data, const void *line, int32_t event)
{
    if (event != KMCL_EV_LINE || !line) return 0;
    kmcl2txt_line *l = static_cast<kmcl2txt_line *>(data);
    // A longer record is cut to the buffer. Each line event overwrites the one before, so the last
    // line received is what remains.
    const int size = std::min(kmcl_line_size(static_cast<const uint8_t *>(line)), KMCL2TXT_LINE_BUF);
    std::memcpy(l->rec, line, static_cast<size_t>(size));
    l->size = size;
    return 0;
}

const char *kmcl2txt_text(const kmcl2txt_line *l, int *len)
{
    *len = 0;
    if (l->size < 12) return nullptr;
    const int off = kmcl_u16(l->rec + 6);
    const int n = kmcl_line_text_length(l->rec);
    // The text must start after the first 12 bytes and end within the stored part: with size 40
    // and offset 20, a length of 20 passes and 21 does not.
    if (n <= 0 || off < 12 || off + n > l->size) return nullptr;
    *len = n;
    // The pointer leads into l->rec, so it is valid only as long as l is.
    return reinterpret_cast<const char *>(l->rec) + off;
}

strval bif_kmcl2txt(int k, strval s)
{
    const int64_t L = strval_length(s);
    if (L == 0) return str_empty(k, strval_type(s));
    std::unique_ptr<kmcl2txt_line> line(new (std::nothrow) kmcl2txt_line());
    if (!line) return nullptr;
    kmcl_stream *st = kmcl_stream_new(1);
    if (!st) return nullptr;
    st->line_width = 254;
    st->line_callback = kmcl2txt_device;
    st->event_callback = kmcl2txt_device;
    // The stream gets a bare pointer; line keeps ownership and must outlive the stream.
    st->device_data = line.get();
    kmcl_write(st, strval_data(s), static_cast<int32_t>(std::min<int64_t>(L, INT32_MAX)));
    kmcl_write(st, "\n", 1);
    // The stream can go before the text is read, because the callback copied the record into line.
    kmcl_stream_free(st);
    int len = 0;
    const char *text = kmcl2txt_text(line.get(), &len);
    if (!text) return str_empty(k, strval_type(s));
    return str_of_type(k, strval_type(s), text, len);
}

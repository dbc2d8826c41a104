// Numeric display formatting: a double and a format text become the
// characters to show, left in the shared display buffer.
#include "kernel/output/text/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/output/output_hooks.h"
#include "kernel/output/text/utf8_text.h"

numfmt_state numfmt;
thread_local uint8_t numfmt_point_only = 0;

namespace {

// Widest field any format may ask for: the largest width of a display
// format. Wider requests are held to it so a field always fits the buffer.
constexpr int kMaxField = 2045;
// Work buffers for one number's text (digits, point, exponent, separators).
constexpr int kBody = 96;

// The missing values are the doubles from 2^1023 up (".", ".a" to ".z" and
// the values between them, their code in bits 40 to 47); written as "not
// below" so that a NaN is never taken for a number.
inline bool is_missing(double v) { return !(v < 0x1p1023); }

// The significant digits of |x| and its decimal exponent E, the value being
// 0.d1d2... x 10^E. 19 digits are exact; the rest are zeros so that a
// rounding to more digits changes nothing.
struct value_digits {
    char d[48];
    int E;
};

void digits_of(double ax, value_digits *g)
{
    g->E = dfmt_sig_digits(ax, g->d);
    std::memset(g->d + 19, '0', 47 - 19);
    g->d[47] = '\0';
}

// Rounds the digit string half up to n significant digits.
void round_digits(value_digits *g, int n)
{
    if (n < 1) n = 1;
    if (n >= 47) return;
    if (g->d[n] >= '5') {
        int i = n - 1;
        while (i >= 0 && g->d[i] == '9') g->d[i--] = '0';
        if (i >= 0) {
            ++g->d[i];
        } else {
            g->d[0] = '1';
            for (int k = 1; k < n; ++k) g->d[k] = '0';
            ++g->E;
        }
    }
    std::memset(g->d + n, '0', static_cast<size_t>(47 - n));
}

// Groups the integer digits of body (no sign) with "," by threes.
void group_digits(const char *body, char *out)
{
    size_t ilen = std::strspn(body, "0123456789");
    size_t o = 0;
    for (size_t i = 0; i < ilen; ++i) {
        if (i > 0 && (ilen - i) % 3 == 0) out[o++] = ',';
        out[o++] = body[i];
    }
    std::strcpy(out + o, body + ilen);
}

// Writes the finished field: right-justified, blanks, the sign position
// ("-" or a blank) and the body, total characters wide; left-justified, a
// "-" only for a negative value, the body, then blanks up to total.
void put_field_n(char *out, int just, int total, bool neg, const char *body, size_t blen)
{
    size_t o = 0;
    if (just >= 0) {
        int pad = total - 1 - static_cast<int>(blen);
        for (int i = 0; i < pad; ++i) out[o++] = ' ';
        out[o++] = neg ? '-' : ' ';
        std::memcpy(out + o, body, blen);
        o += blen;
    } else {
        if (neg) out[o++] = '-';
        std::memcpy(out + o, body, blen);
        o += blen;
        while (static_cast<int>(o) < total) out[o++] = ' ';
    }
    out[o] = '\0';
}

void put_field(char *out, int just, int total, bool neg, const char *body)
{
    put_field_n(out, just, total, neg, body, std::strlen(body));
}

// Pads a text that has no sign position of its own to total characters.
void pad_text(char *out, int just, int total, const char *text)
{
    int len = static_cast<int>(std::strlen(text));
    int pad = total > len ? total - len : 0;
    size_t o = 0;
    if (just >= 0)
        for (int i = 0; i < pad; ++i) out[o++] = ' ';
    std::memcpy(out + o, text, static_cast<size_t>(len));
    o += static_cast<size_t>(len);
    if (just < 0)
        for (int i = 0; i < pad; ++i) out[o++] = ' ';
    out[o] = '\0';
}

void swap_point_comma(char *s)
{
    for (; *s; ++s) {
        if (*s == '.')
            *s = ',';
        else if (*s == ',')
            *s = '.';
    }
}

// The general fit of a value in width w (0 decimals). On success body gets
// the number without its sign and *len its length with the sign position.
bool general_fit(int w, bool sep, const value_digits &in, char *body, int *len)
{
    value_digits g = in;
    int E = g.E;
    int P = (E >= 0) ? w - 2 : w + E - 2;
    if (sep && E > 3) {
        P -= (E - 1) / 3;
        if (P < 1) return false;
    }
    if (P < std::max(w - 6, 2)) return false;
    if (E > 0 && P < E) return false;
    round_digits(&g, P);
    int E2 = g.E;
    if (E2 > P) return false;

    char ipart[kBody];
    int ilen = E2 > 0 ? E2 : 0;
    std::memcpy(ipart, g.d, static_cast<size_t>(ilen));
    ipart[ilen] = '\0';
    size_t itext = static_cast<size_t>(ilen);   // length of ipart
    if (sep && E2 > 3) {
        char grouped[kBody];
        group_digits(ipart, grouped);
        const size_t glen = std::strlen(grouped);
        if (static_cast<int>(glen) <= w - 1) {
            std::memcpy(ipart, grouped, glen + 1);
            itext = glen;
        }
    }
    int fstart = ilen;
    int fend = P;
    while (fend > fstart && g.d[fend - 1] == '0') --fend;
    int flen = fend - fstart;
    int zeros = (E2 < 0) ? -E2 : 0;
    int L = 1 + static_cast<int>(itext) + (flen > 0 ? 1 + zeros + flen : 0);
    if (L > w) return false;

    size_t o = itext;
    std::memcpy(body, ipart, o);
    if (flen > 0) {
        body[o++] = '.';
        for (int i = 0; i < zeros; ++i) body[o++] = '0';
        std::memcpy(body + o, g.d + fstart, static_cast<size_t>(flen));
        o += static_cast<size_t>(flen);
    }
    body[o] = '\0';
    *len = L;
    return true;
}

// Exponential notation of a value for width w and decimals d: body gets
// "d.ddde+XX" and *field the width of a right-justified field (at least 8).
void exp_body(int w, int d, const value_digits &in, char *body, int *field)
{
    int a = std::max(w, 8);
    value_digits g = in;
    int t = (in.E - 1 >= 100 || in.E - 1 <= -100) ? 1 : 0;
    int n = 0;
    for (int pass = 0; pass < 2; ++pass) {
        int b = a - 7 - t;
        n = (d > 0 && d < b) ? d : b;
        if (n < 0) n = 0;
        g = in;
        round_digits(&g, n + 1);
        int t2 = (g.E - 1 >= 100 || g.E - 1 <= -100) ? 1 : 0;
        if (t2 == t) break;
        t = t2;  // the rounding carried into a three-digit exponent
    }
    int e = g.E - 1;
    size_t o = 0;
    body[o++] = g.d[0];
    body[o++] = '.';
    std::memcpy(body + o, g.d + 1, static_cast<size_t>(n));
    o += static_cast<size_t>(n);
    std::snprintf(body + o, kBody - o, "e%c%02d", e >= 0 ? '+' : '-', e >= 0 ? e : -e);
    *field = a;
}

// The whole exponential field: right-justified a + extra wide, or
// left-justified up to w + extra.
void exp_field(char *out, const number_format &f, int w, int d, bool neg, const value_digits &g)
{
    char body[kBody];
    int a;
    exp_body(w, d, g, body, &a);
    put_field(out, f.justification, (f.justification >= 0 ? a : w) + f.extra, neg, body);
}

// General fit in width v within the format's width w: the fit with no
// separators (exponential with 0 decimals when it fails), separators put in
// afterwards when the format asks for them and they still fit in w, then
// the whole padded to w.
void fit_in(char *out, const number_format &f, int w, int v, bool neg, const value_digits &g)
{
    char body[kBody];
    char core[kBody * 2];
    int len;
    if (general_fit(v, false, g, body, &len)) {
        if (f.thousands == 'c') {
            char grouped[kBody];
            group_digits(body, grouped);
            if (1 + static_cast<int>(std::strlen(grouped)) <= w) std::strcpy(body, grouped);
        }
    } else {
        int a;
        exp_body(v, 0, g, body, &a);
    }
    if (f.justification >= 0) {
        core[0] = neg ? '-' : ' ';
        std::strcpy(core + 1, body);
    } else {
        core[0] = '\0';
        if (neg) std::strcpy(core, "-");
        std::strcat(core, body);
    }
    pad_text(out, f.justification, w + f.extra, core);
}

void general_digits(char *out, const number_format &f, bool neg, const value_digits &g)
{
    int w = std::max(f.width, 4);
    int d = std::min(f.decimals, w - 2);
    d = std::max(d, 2);
    int E = g.E;
    bool exponential = false;
    if (E <= 0) {
        int need = d - E + 2;
        if (d > w - 6) {
            if (need <= w)
                fit_in(out, f, w, need, neg, g);
            else if (E >= -6)
                fit_in(out, f, w, w, neg, g);
            else
                exponential = true;
        } else {
            if (E >= -4 && need <= w)
                fit_in(out, f, w, need, neg, g);
            else
                exponential = true;
        }
    } else if (E <= w - 2) {
        fit_in(out, f, w, std::max(std::min(w, d + 2), E + 2), neg, g);
    } else {
        exponential = true;
    }
    if (!exponential) return;
    // d significant digits: a field of d + 6 (d + 7 with a three-digit
    // exponent) and 0 decimals, padded to w.
    int t = (E - 1 >= 100 || E - 1 <= -100) ? 1 : 0;
    char body[kBody];
    char core[kBody * 2];
    int a;
    exp_body(d + 6 + t, 0, g, body, &a);
    if (f.justification >= 0) {
        core[0] = neg ? '-' : ' ';
        std::strcpy(core + 1, body);
    } else {
        core[0] = '\0';
        if (neg) std::strcpy(core, "-");
        std::strcat(core, body);
    }
    pad_text(out, f.justification, w + f.extra, core);
}

// Puts thousands separators into a right-justified printed number when its
// leading blanks make room for them; false (text unchanged) otherwise.
bool insert_separators(char *s)
{
    size_t nb = std::strspn(s, " ");
    const char *p = s + nb;
    bool sign = (*p == '-' || *p == '+');
    const char *digits = p + (sign ? 1 : 0);
    int nd = static_cast<int>(std::strspn(digits, "0123456789"));
    int seps = (nd - 1) / 3;
    if (seps <= 0 || static_cast<int>(nb) < seps) return false;
    char out[kBody * 2];
    size_t o = 0;
    for (size_t i = 0; i < nb - static_cast<size_t>(seps); ++i) out[o++] = ' ';
    if (sign) out[o++] = *p;
    for (int i = 0; i < nd; ++i) {
        if (i > 0 && (nd - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    std::strcpy(out + o, digits + nd);
    std::strcpy(s, out);
    return true;
}

// Moves a printed number to the left of its w-wide field.
void move_left(char *s, int w)
{
    size_t nb = std::strspn(s, " ");
    size_t len = std::strlen(s + nb);
    std::memmove(s, s + nb, len + 1);
    while (len > 0 && s[len - 1] == ' ') s[--len] = '\0';
    while (static_cast<int>(len) < w) s[len++] = ' ';
    s[len] = '\0';
}

void fixed(char *out, const number_format &f, double x, bool neg, const value_digits &g)
{
    int w = f.width;
    int d = f.decimals;
    if (g.E > 0) {
        int needed = g.E + d + (d > 0 ? 1 : 0) + (neg ? 1 : 0);
        if (needed > w) {
            if (needed > 8) {
                exp_field(out, f, w, d, neg, g);
                if (f.decimal_comma) swap_point_comma(out);
                return;
            }
            w = needed;
        }
    }
    // At most 26 integer digits reach here (larger values went exponential),
    // and at most 26 decimals: the text fits.
    char text[kBody * 2];
    if (f.thousands == 'c') {
        std::snprintf(text, sizeof text, "%*.*f", w, d, x);
        insert_separators(text);
        if (f.justification < 0) move_left(text, w);
        if (f.decimal_comma) swap_point_comma(text);
    } else if (f.decimal_comma) {
        if (f.leading_zeros)
            std::snprintf(text, sizeof text, "%0*.*f", w, d, x);
        else
            std::snprintf(text, sizeof text, "%*.*f", w, d, x);
        swap_point_comma(text);
        if (f.justification < 0) move_left(text, w);
    } else if (f.leading_zeros) {
        std::snprintf(text, sizeof text, "%0*.*f", w, d, x);
    } else {
        std::snprintf(text, sizeof text, "%*.*f", f.justification < 0 ? -w : w, d, x);
    }
    // The width beyond 26 shows as blanks in front (right) or behind (left).
    if (f.justification < 0) {
        size_t len = std::strlen(text);
        std::memcpy(out, text, len);
        for (int i = 0; i < f.extra; ++i) out[len++] = ' ';
        out[len] = '\0';
    } else {
        int i = 0;
        for (; i < f.extra; ++i) out[i] = ' ';
        std::strcpy(out + i, text);
    }
}

const char kHex[] = "0123456789abcdef";

void byte_image(char *out, const unsigned char *bytes, int n, bool high_first)
{
    for (int i = 0; i < n; ++i) {
        unsigned char b = bytes[high_first ? n - 1 - i : i];
        out[2 * i] = kHex[b >> 4];
        out[2 * i + 1] = kHex[b & 15];
    }
    out[2 * n] = '\0';
}

void hex_image(char *out, double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mant = bits & ((1ull << 52) - 1);
    size_t o = 0;
    out[o++] = (bits >> 63) ? '-' : '+';
    out[o++] = biased ? '1' : '0';
    out[o++] = '.';
    for (int i = 12; i >= 0; --i) out[o++] = kHex[(mant >> (4 * i)) & 15];
    if (biased >= 1023)
        std::snprintf(out + o, 8, "X+%03x", biased - 1023);
    else
        std::snprintf(out + o, 8, "X-%03x", 1023 - biased);
}

// Writes text as a string in the width and side of the string format sfmt
// ("%12s", "%-12s"), measured in display columns; a wider text is not cut.
void string_field(char *out, const char *sfmt, const char *text)
{
    int w = std::atoi(sfmt + 1);
    int just = w < 0 ? -1 : 1;
    if (w < 0) w = -w;
    if (w > kMaxField) w = kMaxField;
    size_t len = std::strlen(text);
    if (len > static_cast<size_t>(DISPLAY_BUFFER_SIZE - kMaxField - 1))
        len = static_cast<size_t>(DISPLAY_BUFFER_SIZE - kMaxField - 1);
    int64_t cols = ustr_display_width(text, static_cast<int64_t>(len), 0);
    if (cols < 0) cols = static_cast<int64_t>(len);
    int pad = w > cols ? static_cast<int>(w - cols) : 0;
    size_t o = 0;
    if (just > 0)
        for (int i = 0; i < pad; ++i) out[o++] = ' ';
    std::memmove(out + o, text, len);
    o += len;
    if (just < 0)
        for (int i = 0; i < pad; ++i) out[o++] = ' ';
    out[o] = '\0';
}

void missing_text(char *out, double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    int code = static_cast<int>((bits >> 40) & 0xFF);
    bool between = (bits & 0xFFFFFFFFFFull) != 0;
    size_t o = 0;
    out[o++] = '.';
    if (code > 26) {
        out[o++] = 'z';
        out[o++] = '_';
    } else {
        if (code > 0) out[o++] = static_cast<char>('a' + code - 1);
        if (between) out[o++] = '_';
    }
    out[o] = '\0';
}

// Reads an optionally signed run of digits, saturating at a large bound.
const char *read_int(const char *p, int32_t *out)
{
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = (*p == '-');
        ++p;
    }
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 100000000) v = v * 10 + (*p - '0');
        ++p;
    }
    *out = static_cast<int32_t>(neg ? -v : v);
    return p;
}


}  // namespace

namespace {

const uint64_t kPow10[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                             100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                             10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                             100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};
const char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr int kNoDigits = -100000;

// The 19 significant digits of ax as printf's "%.18e" rounds them, as the
// integer *q (10^18 <= *q < 10^19), returning E as dfmt_sig_digits does;
// kNoDigits outside the range where they come from integer arithmetic.
int sig_digits_q(double ax, uint64_t *q_out)
{
    // |x| = m * 2^e2. Over most of the range the 19 digits come from one
    // 128-bit product m * 10^k, shifted right by -e2 and rounded to nearest
    // (ties to even, as printf rounds).
    uint64_t bits;
    std::memcpy(&bits, &ax, 8);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int e2 = biased - 1075;
    const uint64_t *p10 = kPow10;
    if (biased != 0 && e2 < 0 && e2 >= -66) {
        // 10^k * m must fit in 128 bits: k <= 22.
        int d10 = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398120));
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int k = 18 - d10;
            if (k < 0 || k > 22) break;
            const unsigned __int128 p = k <= 19 ? static_cast<unsigned __int128>(p10[k])
                                                : static_cast<unsigned __int128>(p10[19]) * p10[k - 19];
            const unsigned __int128 n = p * m;
            const int sh = -e2;
            const unsigned __int128 q128 = n >> sh;
            if (q128 < p10[18]) {
                --d10;
                continue;
            }
            if (q128 >= p10[19]) {
                ++d10;
                continue;
            }
            uint64_t q = static_cast<uint64_t>(q128);
            const unsigned __int128 rem = n & ((static_cast<unsigned __int128>(1) << sh) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (sh - 1);
            if (rem > half || (rem == half && (q & 1))) ++q;
            int E = d10 + 1;
            if (q == p10[19]) {
                q = p10[18];
                ++E;
            }
            *q_out = q;
            return E;
        }
    } else if (biased != 0 && e2 >= 0 && e2 <= 10) {
        const uint64_t n = m << e2;   // below 2^63: at most 19 digits, exact
        int digits = 1;
        while (digits < 19 && n >= p10[digits]) ++digits;
        *q_out = n * p10[19 - digits];
        return digits;
    }
    return kNoDigits;
}

// Eight digits of v < 10^8 at o, by pairs in 32-bit arithmetic.
inline void write8(uint32_t v, char *o)
{
    for (int i = 6; i >= 0; i -= 2) {
        const uint32_t r = v % 100;
        v /= 100;
        o[i] = kPairs[2 * r];
        o[i + 1] = kPairs[2 * r + 1];
    }
}

// The nd digits of a < 10^nd (leading zeros included) at o.
inline void write_digits(uint64_t a, int nd, char *o)
{
    int i = nd;
    while (i > 8) {
        write8(static_cast<uint32_t>(a % 100000000), o + i - 8);
        a /= 100000000;
        i -= 8;
    }
    uint32_t v = static_cast<uint32_t>(a);
    for (; i >= 2; i -= 2) {
        const uint32_t r = v % 100;
        v /= 100;
        o[i - 2] = kPairs[2 * r];
        o[i - 1] = kPairs[2 * r + 1];
    }
    if (i == 1) o[0] = static_cast<char>('0' + v);
}

}  // namespace

int dfmt_sig_digits(double ax, char *out)
{
    uint64_t q = 0;
    const int E = sig_digits_q(ax, &q);
    if (E != kNoDigits) {
        write_digits(q, 19, out);
        return E;
    }
    // to_chars gives exactly the text of printf's "%.18e".
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::scientific, 18);
    *r.ptr = '\0';
    int n = 0;
    const char *p = buf;
    out[n++] = *p++;
    if (*p == '.') ++p;
    while (*p >= '0' && *p <= '9' && n < 19) out[n++] = *p++;
    while (n < 19) out[n++] = '0';
    while (*p && *p != 'e') ++p;
    const int e = (*p == 'e') ? std::atoi(p + 1) : 0;
    return e + 1;
}

void number_format_parse(number_format *out, const char *format)
{
    number_format f{};
    f.justification = 1;
    f.thousands = ' ';
    const char *p = format ? format : "";
    if (*p == '%') ++p;
    if (*p == '-') {
        f.justification = -1;
        ++p;
    }
    if (*p == '0') {
        f.leading_zeros = 1;
        ++p;
    }
    p = read_int(p, &f.width);
    if (*p == '.') {
        ++p;
    } else if (*p == ',') {
        f.own_comma = 1;
        f.decimal_comma = 1;
        ++p;
    }
    p = read_int(p, &f.decimals);
    f.type = *p;
    if (*p) ++p;
    if (*p == 'c') f.thousands = 'c';

    if (f.width < 0) f.width = 0;
    if (f.decimals < 0) f.decimals = 0;
    if (f.width > kMaxField) f.width = kMaxField;
    if (f.width > 26) {
        f.extra = f.width - 26;
        f.width = 26;
    }
    if (f.decimals > f.width) f.decimals = 0;
    if (f.type != 'f' || f.thousands == 'c') f.leading_zeros = 0;
    if (numfmt.dp_comma && !numfmt_point_only) f.decimal_comma = 1;
    *out = f;
}

const char *dfmt_number(const char *format, double x, int string_flag)
{
    return dfmt_number_into(numfmt.display_buffer, format, x, string_flag);
}

char *dfmt_number_into(char *out, const char *format, double x, int string_flag)
{
    if (!format) format = "%9.0g";
    if (x == 0) x = 0.0;  // a negative zero prints like zero

    if (format[0] == '%' && format[1] == '2' && format[2] == '1' && format[3] == 'x') {
        hex_image(out, x);
        return out;
    }
    if (format[0] == '%' && format[1] == '1' && format[2] == '6' &&
        (format[3] == 'H' || format[3] == 'L')) {
        unsigned char b[8];
        std::memcpy(b, &x, 8);
        byte_image(out, b, 8, format[3] == 'H');
        return out;
    }
    if (format[0] == '%' && format[1] == '8' && (format[2] == 'H' || format[2] == 'L')) {
        float fv = static_cast<float>(x);
        unsigned char b[4];
        std::memcpy(b, &fv, 4);
        byte_image(out, b, 4, format[2] == 'H');
        return out;
    }
    if (is_missing(x)) {
        char text[8];
        missing_text(text, x);
        return dfmt_text_field(out, format, text);
    }
    const char *q = format[0] == '%' ? format + 1 : format;
    if (*q == '-' || *q == '~') ++q;
    if (*q == 'd' || *q == 't') {
        if (output_hook.date_value)
            return output_hook.date_value(out, format, x);
        return dfmt_number_into(out, "%9.0g", x, 0);
    }

    number_format f;
    number_format_parse(&f, format);
    return dfmt_number_prepared(out, f, x);
}

bool dfmt_number_prepare(const char *format, number_format *out)
{
    if (!format || format[0] != '%') return false;
    const char *q = format + 1;
    if (*q == '-' || *q == '~') ++q;
    if (*q == 'd' || *q == 't') return false;
    if ((q[0] == '2' && q[1] == '1' && q[2] == 'x') || (q[0] == '1' && q[1] == '6' && (q[2] == 'H' || q[2] == 'L')) ||
        (q[0] == '8' && (q[1] == 'H' || q[1] == 'L')))
        return false;
    number_format_parse(out, format);
    return true;
}

char *dfmt_number_prepared(char *out, const number_format &f, double x)
{
    if (x == 0) x = 0.0;
    bool neg = x < 0;
    // A whole number that fits a plain general format is its digits: the
    // general fit below would give the same text.
    if (f.type == 'g' && f.decimals == 0 && f.thousands != 'c' && f.width >= 4 && std::fabs(x) < 1e15 &&
        x == std::trunc(x)) {
        char body[24];
        const std::to_chars_result r = std::to_chars(body, body + sizeof body - 1, static_cast<int64_t>(std::fabs(x)));
        *r.ptr = '\0';
        if (r.ptr - body <= f.width - 2) {
            put_field_n(out, f.justification, f.width + f.extra, neg, body, static_cast<size_t>(r.ptr - body));
            return out;
        }
    }
    value_digits g;
    digits_of(std::fabs(x), &g);

    if (f.type == 'f') {
        fixed(out, f, x, neg, g);
        return out;
    }
    if (f.type == 'g' && f.decimals > 0) {
        general_digits(out, f, neg, g);
    } else if (f.type == 'g') {
        char body[kBody];
        int len;
        if (general_fit(f.width, f.thousands == 'c', g, body, &len) ||
            (f.thousands == 'c' && general_fit(f.width, false, g, body, &len)))
            put_field_n(out, f.justification, f.width + f.extra, neg, body, static_cast<size_t>(len - 1));
        else
            exp_field(out, f, f.width, 0, neg, g);
    } else {
        exp_field(out, f, f.width, f.decimals, neg, g);
    }
    if (f.decimal_comma) swap_point_comma(out);
    return out;
}

namespace {

// The general fit of general_fit (no separators) written straight from the
// significant digits: out gets "-" for a negative value and the body,
// which is what the right-justified field shows after its leading blanks;
// returns the length, or -1 where general_fit fails (the caller then takes
// the whole formatter's way). The value is 0.d1d2... x 10^E; its 19 digits
// come either as the integer q (have_q) or as the text digits19.
int fit_trimmed(int w, bool have_q, uint64_t q, const char *digits19, int E, bool neg, char *out)
{
    const int P = E >= 0 ? w - 2 : w + E - 2;
    if (P < std::max(w - 6, 2)) return -1;
    if (E > 0 && P < E) return -1;
    // The digits rounded half up to P significant ones, as round_digits
    // does: only the digit after the last kept one decides.
    char d[48];
    int nd = 19;   // digits in d; those beyond are zeros
    int E2 = E;
    if (have_q) {
        if (P < 19) {
            const uint64_t unit = kPow10[19 - P];
            uint64_t a = q / unit;
            if (q - a * unit >= unit / 2) ++a;
            if (a == kPow10[P]) {
                a = kPow10[P - 1];
                ++E2;
            }
            nd = P;
            q = a;
        }
        write_digits(q, nd, d);
    } else {
        std::memcpy(d, digits19, 19);
        if (P < 19) {
            nd = P;
            if (d[P] >= '5') {
                int i = P - 1;
                while (i >= 0 && d[i] == '9') d[i--] = '0';
                if (i >= 0) {
                    ++d[i];
                } else {
                    d[0] = '1';
                    ++E2;
                }
            }
        }
    }
    if (E2 > P) return -1;
    const int ilen = E2 > 0 ? E2 : 0;
    int fend = std::min(P, nd);
    while (fend > ilen && d[fend - 1] == '0') --fend;
    const int flen = fend > ilen ? fend - ilen : 0;
    const int zeros = E2 < 0 ? -E2 : 0;
    const int L = 1 + ilen + (flen > 0 ? 1 + zeros + flen : 0);
    if (L > w) return -1;
    int o = 0;
    if (neg) out[o++] = '-';
    const int icopy = std::min(ilen, nd);
    std::memcpy(out + o, d, static_cast<size_t>(icopy));
    o += icopy;
    for (int i = icopy; i < ilen; ++i) out[o++] = '0';
    if (flen > 0) {
        out[o++] = '.';
        for (int i = 0; i < zeros; ++i) out[o++] = '0';
        std::memcpy(out + o, d + ilen, static_cast<size_t>(flen));
        o += flen;
    }
    return o;
}

}  // namespace

size_t dfmt_number_trimmed(char *out, const number_format &f, double x)
{
    if (f.type == 'g' && f.justification >= 0 && f.thousands != 'c' && !f.decimal_comma) {
        if (x == 0) x = 0.0;
        const bool neg = x < 0;
        const double ax = std::fabs(x);
        if (f.decimals == 0) {
            if (f.width >= 4 && ax < 1e15 && x == std::trunc(x)) {
                // The digits go straight after the sign; a text too wide
                // is written over by the ways below.
                const size_t o = neg ? 1 : 0;
                out[0] = '-';
                const std::to_chars_result r = std::to_chars(out + o, out + o + 24, static_cast<int64_t>(ax));
                const size_t n = static_cast<size_t>(r.ptr - (out + o));
                if (static_cast<int>(n) <= f.width - 2) return o + n;
            }
            uint64_t q = 0;
            char d[20];
            int E = sig_digits_q(ax, &q);
            const bool have_q = E != kNoDigits;
            if (!have_q) E = dfmt_sig_digits(ax, d);
            const int n = fit_trimmed(f.width, have_q, q, d, E, neg, out);
            if (n >= 0) return static_cast<size_t>(n);
        } else {
            // The choice of general_digits between a general fit in a
            // narrower width and exponential notation.
            const int w = std::max(f.width, 4);
            int dd = std::min(f.decimals, w - 2);
            dd = std::max(dd, 2);
            uint64_t q = 0;
            char d[20];
            int E = sig_digits_q(ax, &q);
            const bool have_q = E != kNoDigits;
            if (!have_q) E = dfmt_sig_digits(ax, d);
            int v = -1;
            if (E <= 0) {
                const int need = dd - E + 2;
                if (dd > w - 6) {
                    if (need <= w)
                        v = need;
                    else if (E >= -6)
                        v = w;
                } else if (E >= -4 && need <= w) {
                    v = need;
                }
            } else if (E <= w - 2) {
                v = std::max(std::min(w, dd + 2), E + 2);
            }
            if (v > 0) {
                const int n = fit_trimmed(v, have_q, q, d, E, neg, out);
                if (n >= 0) return static_cast<size_t>(n);
            }
        }
    }
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_prepared(buf, f, x);
    const char *p = buf;
    while (*p == ' ') ++p;
    const size_t n = std::strlen(p);
    std::memcpy(out, p, n);
    return n;
}

char *dfmt_number_to(char *dest, const char *format, double x)
{
    numfmt_keep keep;
    dfmt_number(format, x, 0);
    std::strcpy(dest, numfmt.display_buffer);
    return dest;
}

char *dfmt_buffer_field(char *dest, size_t n)
{
    size_t len = std::strlen(numfmt.display_buffer);
    if (len > n - 1) len = n - 1;
    std::memcpy(dest, numfmt.display_buffer, len);
    dest[len] = '\0';
    return dest;
}

char *dfmt_number_field(char *dest, size_t n, const char *format, double x)
{
    if (n == 0) return dest;
    numfmt_keep keep;
    dfmt_number(format, x, 0);
    return dfmt_buffer_field(dest, n);
}

char *dfmt_text_field(char *out, const char *format, const char *text)
{
    char sfmt[16];
    if (output_hook.string_like)
        output_hook.string_like(format, sfmt, 0);
    else
        std::strcpy(sfmt, "%9s");
    string_field(out, sfmt, text);
    return out;
}

int dfmt_field_width(const char *format)
{
    int32_t w;
    read_int(format[0] == '%' ? format + 1 : format, &w);
    if (w <= 0 || w > kMaxField) w = kMaxField;
    return w;
}

int dfmt_widen_for(char *format, int width)
{
    if (!format) return 0;
    if (width > kMaxField) width = kMaxField;
    number_format f;
    number_format_parse(&f, format);
    if (f.width + f.extra >= width) return 0;
    if (f.type != 'e' && f.type != 'f' && f.type != 'g') return 0;
    // At most "%2045,26g" and the "c".
    char text[32];
    int n = std::snprintf(text, sizeof text, f.own_comma ? "%%%d,%d%c" : "%%%d.%d%c", width,
                          f.decimals, f.type);
    if (f.thousands == 'c' && n > 0 && n < static_cast<int>(sizeof text) - 1) std::strcat(text, "c");
    std::strcpy(format, text);
    return 1;
}

// The classic (byte) string functions of expressions.
#include "kernel/expr/strings/str_classic.h"

#include <algorithm>
#include <cstring>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Byte-level trimming, case changes, searching, replacement, word picking, range and list tests
// and plurals over strval values. Functions that keep the length edit a fresh copy through
// changed_copy, those that keep one stretch of the argument go through part, and itrim, subinstr
// and plural work out the result's size before filling it. The strval arguments are neither
// written nor released here, and a null from an allocation goes straight back to the caller.
// bif_proper and text_itrim differ: they edit the caller's buffer in place. MISS is the bound from
// which a numeric argument counts as missing.
constexpr double MISS = 0x1p1023;

inline bool is_text(strval s) { return strval_type(s) == STRVAL_TEXT; }

// The type of a value built from two arguments: binary when either is.
inline int joint_type(strval a, strval b)
{
    return (is_text(a) && is_text(b)) ? STRVAL_TEXT : STRVAL_BINARY;
}

}  // namespace

// ---- substrings and copies ---------------------------------------------------------

strval substr_bytes(int k, strval s, int64_t p, int64_t c)
{
    return substr_of(k, strval_type(s), strval_data(s), strval_length(s), p, c);
}

strval bif_substr(int k, strval s, double n1, double n2)
{
    // A missing count becomes 2147483647, which substr_of then cuts to the bytes that are left.
    // For "abcde" with n1 = -3 and n2 = 2 the start is 5 + 1 - 3 = 3 and the result is "cd".
    return substr_of(k, strval_type(s), strval_data(s), strval_length(s), str_pos_arg(n1), str_pos_arg(n2));
}

namespace {

// A copy of s whose bytes f changes.
template <typename F>
strval changed_copy(int k, strval s, F f)
{
    const int64_t L = strval_length(s);
    strval r = str_of_type(k, strval_type(s), strval_data(s), L);
    if (!r) return nullptr;
    char *d = const_cast<char *>(strval_data(r));
    // f works on the copy, so s keeps its bytes. It must leave the length alone, and it gets L = 0
    // for an empty s.
    f(d, L);
    return r;
}

// The bytes of s from offset a to b (exclusive) as a value of s's type.
strval part(int k, strval s, int64_t a, int64_t b) { return str_of_type(k, strval_type(s), strval_data(s) + a, b - a); }

int64_t leading_blanks(const char *d, int64_t L)
{
    int64_t i = 0;
    while (i < L && d[i] == ' ') ++i;
    return i;
}

// from is the floor of the scan: for an all-blank string, whose leading blanks end at L, the end
// equals from, so part gets a length of 0 and not a negative one.
int64_t trailing_end(const char *d, int64_t from, int64_t L)
{
    while (L > from && d[L - 1] == ' ') --L;
    return L;
}

}  // namespace

strval bif_lower(int k, strval s)
{
    // Bytes above 127 fail one of the two comparisons whether char is signed or not, so multibyte
    // characters pass through unchanged.
    return changed_copy(k, s, [](char *d, int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            if (d[i] >= 'A' && d[i] <= 'Z') d[i] = static_cast<char>(d[i] + 32);
    });
}

strval bif_upper(int k, strval s)
{
    return changed_copy(k, s, [](char *d, int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            if (d[i] >= 'a' && d[i] <= 'z') d[i] = static_cast<char>(d[i] - 32);
    });
}

strval bif_ltrim(int k, strval s)
{
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    return part(k, s, leading_blanks(d, L), L);
}

strval bif_rtrim(int k, strval s)
{
    const char *d = strval_data(s);
    return part(k, s, 0, trailing_end(d, 0, strval_length(s)));
}

strval bif_trim(int k, strval s)
{
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    const int64_t a = leading_blanks(d, L);
    return part(k, s, a, trailing_end(d, a, L));
}

strval bif_itrim(int k, strval s)
{
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    const int64_t a = leading_blanks(d, L);
    const int64_t b = trailing_end(d, a, L);
    // Leading blanks i = a, trailing blanks j = L - b; in the core a blank
    // followed by another blank goes.
    int64_t dropped = 0;
    // d[p + 1] stays inside the core: when a < b the byte at b - 1 is no blank, so the second test
    // is not reached there. For "  x   y " a is 2, b is 7 and two of the three middle blanks are
    // counted, leaving 6 bytes.
    for (int64_t p = a; p < b; ++p)
        if (d[p] == ' ' && d[p + 1] == ' ') ++dropped;
    // Empty and all-blank strings also leave here, because a equals b for them.
    if (dropped == 0) return part(k, s, 0, L);
    strval r = str_of_type(k, strval_type(s), nullptr, L - dropped);
    if (!r) return nullptr;
    char *o = const_cast<char *>(strval_data(r));
    int64_t n = 0;
    // The condition must stay the exact opposite of the counting loop's, since r has room for L -
    // dropped bytes only.
    for (int64_t p = 0; p < L; ++p)
        if (!(p >= a && p < b && d[p] == ' ' && d[p + 1] == ' ')) o[n++] = d[p];
    return r;
}

void bif_proper(char *bytes, int64_t n)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    for (int64_t i = 0; i < n && bytes[i] != 0; ++i) {
        char &c = bytes[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        // The byte before i has already been recased, but letter accepts both cases, so the start
        // of a run is still found. "o'NEIL" becomes "O'Neil" and "2nd" becomes "2Nd", because any
        // byte that is not a letter ends a run.
        if ((i == 0 || !letter(bytes[i - 1])) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}

strval bif_reverse(int k, strval s)
{
    return changed_copy(k, s, [](char *d, int64_t n) { std::reverse(d, d + n); });
}

// ---- positions ------------------------------------------------------------------------------

double bif_strpos(strval s1, strval s2)
{
    const int64_t L1 = strval_length(s1), L2 = strval_length(s2);
    // Tested before s2, so two empty strings give 0 and not 1.
    if (L1 == 0) return 0;
    if (L2 == 0) return 1;
    const char *d1 = strval_data(s1);
    // The search goes by lengths, so zero bytes inside a binary value are compared like any
    // others.
    const void *at = memmem(d1, static_cast<size_t>(L1), strval_data(s2), static_cast<size_t>(L2));
    return at ? static_cast<double>(static_cast<const char *>(at) - d1 + 1) : 0;
}

double bif_strrpos(strval s1, strval s2)
{
    const int64_t L1 = strval_length(s1), L2 = strval_length(s2);
    if (L1 == 0) return 0;
    if (L2 == 0) return static_cast<double>(L1);
    const char *d1 = strval_data(s1), *d2 = strval_data(s2);
    // Starts at the last offset where s2 still fits; a longer s2 makes it negative and the result
    // 0. For "banana" and "an" the scan starts at 4, matches at 3 and returns 4.
    for (int64_t p = L1 - L2; p >= 0; --p)
        if (d1[p] == d2[0] && std::memcmp(d1 + p, d2, static_cast<size_t>(L2)) == 0) return static_cast<double>(p + 1);
    return 0;
}

double bif_indexnot(strval s1, strval s2)
{
    const int64_t L1 = strval_length(s1), L2 = strval_length(s2);
    const char *d1 = strval_data(s1), *d2 = strval_data(s2);
    bool in[256] = {};
    // The cast keeps the index within 0 to 255 where char is signed.
    for (int64_t i = 0; i < L2; ++i) in[static_cast<unsigned char>(d2[i])] = true;
    for (int64_t p = 0; p < L1; ++p)
        if (!in[static_cast<unsigned char>(d1[p])]) return static_cast<double>(p + 1);
    return 0;
}

// ---- replacement and words ---------------------------------------------------------------

strval bif_subinstr(int k, strval s, strval s1, strval s2, double n, int word)
{
    const int64_t L = strval_length(s), L1 = strval_length(s1), L2 = strval_length(s2);
    if (L1 == 0 || n < 0) return s;
    // A missing n lifts the limit, and a fraction is cut, so 0.5 replaces nothing. The cap at
    // 9.2e18 keeps the conversion within int64_t.
    const int64_t limit = n < MISS ? static_cast<int64_t>(std::min(n, 9.2e18)) : INT64_MAX;
    const char *d = strval_data(s), *d1 = strval_data(s1), *d2 = strval_data(s2);
    const bool s2_blank_end = L2 > 0 && d2[L2 - 1] == ' ';
    // One scan with the rules of both passes; out is null while counting.
    auto scan = [&](char *out) {
        int64_t taken = 0, o = 0;
        bool word_start = true;
        for (int64_t p = 0; p < L;) {
            bool take = taken < limit && d[p] == d1[0] && p + L1 <= L &&
                        std::memcmp(d + p, d1, static_cast<size_t>(L1)) == 0;
            // In word mode s1 must begin at a word start and be followed by a blank or the end of
            // s.
            if (take && word) take = word_start && (p + L1 == L || d[p + L1] == ' ');
            if (take) {
                if (out) std::memcpy(out + o, d2, static_cast<size_t>(L2));
                o += L2;
                p += L1;
                ++taken;
                // Whether the next byte starts a word depends on the replacement just made, not on
                // the bytes of s it replaced.
                word_start = s2_blank_end;
            } else {
                if (out) out[o] = d[p];
                ++o;
                word_start = d[p] == ' ';
                ++p;
            }
        }
        return taken;
    };
    // The first pass counts and the second writes with the same rules, so both take the same
    // matches. Replacing "ab" by "x" in "ab ab" gives t = 2 and a length of 5 + 2 * (1 - 2) = 3.
    const int64_t t = scan(nullptr);
    if (t == 0) return s;
    const int64_t len = L + t * (L2 - L1);
    const int type = joint_type(s, s2);
    if (len == 0) return str_empty(k, is_text(s) ? STRVAL_TEXT : STRVAL_BINARY);
    strval r = str_of_type(k, type, nullptr, len);
    if (!r) return nullptr;
    scan(const_cast<char *>(strval_data(r)));
    return r;
}

strval bif_word(int k, strval s, double n)
{
    const int type = strval_type(s);
    const int32_t w = dbl_to_long(n);
    if (w == 0 || w < -2147483647 || w > 2147483620) return str_empty(k, type);
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    int64_t seen = 0;
    if (w > 0) {
        for (int64_t p = 0; p < L;) {
            while (p < L && d[p] == ' ') ++p;
            if (p == L) break;
            int64_t e = p;
            while (e < L && d[e] != ' ') ++e;
            if (++seen == w) return part(k, s, p, e);
            p = e;
        }
    } else {
        for (int64_t e = L; e > 0;) {
            while (e > 0 && d[e - 1] == ' ') --e;
            if (e == 0) break;
            int64_t p = e;
            while (p > 0 && d[p - 1] != ' ') --p;
            // Counts from the right, so -1 is the last word. For "one two three" and -2, "three"
            // is seen first and then offsets 4 to 7, "two".
            if (++seen == -static_cast<int64_t>(w)) return part(k, s, p, e);
            e = p;
        }
    }
    return str_empty(k, type);
}

double bif_wordcount(strval s)
{
    const char *d = strval_data(s);
    const int64_t L = strval_length(s);
    double n = 0;
    for (int64_t p = 0; p < L; ++p)
        if (d[p] != ' ' && (p == 0 || d[p - 1] == ' ')) ++n;
    return n;
}

double bif_inrange_str(strval s, strval a, strval b)
{
    if (strval_length(s) == 0) return 0;
    // An empty bound leaves its side open, and a bound equal to s lies inside the range.
    if (strval_length(a) > 0 && strval_order(a, s) > 0) return 0;
    if (strval_length(b) > 0 && strval_order(s, b) > 0) return 0;
    return 1;
}

double bif_inlist_str(const strval *values, int count)
{
    for (int i = 1; i < count; ++i)
        if (strval_order(values[0], values[i]) == 0) return 1;
    return 0;
}

// ---- plural and the decimal point ----------------------------------------------------------

strval plural_apply(int k, int form, strval s, strval s2)
{
    if (form == 1) return s;
    const int64_t L = strval_length(s);
    const char *d = strval_data(s);
    auto joined = [&](int type, const char *tail, int64_t m) -> strval {
        strval r = str_of_type(k, type, nullptr, L + m);
        if (!r) return nullptr;
        char *o = const_cast<char *>(strval_data(r));
        std::memcpy(o, d, static_cast<size_t>(L));
        std::memcpy(o + L, tail, static_cast<size_t>(m));
        return r;
    };
    if (!s2) return joined(strval_type(s), "s", 1);
    const int64_t L2 = strval_length(s2);
    const char *d2 = strval_data(s2);
    // "+es" appends what follows the sign, so "glass" gives "glasses".
    if (L2 > 0 && d2[0] == '+') return joined(joint_type(s, s2), d2 + 1, L2 - 1);
    if (L2 > 0 && d2[0] == '-') {
        const int64_t m = L2 - 1;
        // "-s" turns "cats" into "cat"; an ending that does not match, or a lone "-", leaves s as
        // it is.
        if (m >= 1 && m <= L && std::memcmp(d + L - m, d2 + 1, static_cast<size_t>(m)) == 0)
            return part(k, s, 0, L - m);
        return s;
    }
    // With no sign in front, s2 is itself the plural, even when it is empty.
    return s2;
}

strval bif_plural(int k, double n, strval s, strval s2)
{
    return plural_apply(k, (n == 1 || n == -1) ? 1 : 2, s, s2);
}

strval bif_strsubdp(int k, strval s)
{
    if (!numfmt.dp_comma) return s;
    return changed_copy(k, s, [](char *d, int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            if (d[i] == '.') d[i] = ',';
    });
}

void text_itrim(char *text)
{
    if (!text) return;
    char *p = text;
    while (*p == ' ') ++p;
    // o never gets ahead of p, so only bytes already read are overwritten.
    char *o = p;
    while (*p) {
        if (*p == ' ') {
            // Only the byte after the blanks tells whether the run is internal or trailing, so its
            // start is kept until then.
            char *run = p;
            while (*p == ' ') ++p;
            if (*p == 0) {
                // A trailing run stays as it is.
                std::memmove(o, run, static_cast<size_t>(p - run) + 1);
                // The move took the NUL along with the run, so the text is already terminated: "a
                // b  " has become "a b  ".
                return;
            }
            *o++ = ' ';
            continue;
        }
        *o++ = *p++;
    }
    *o = 0;
}

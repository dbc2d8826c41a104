// Soundex codes, name making and wildcard matching.
#include "kernel/expr/strings/str_names.h"

#include <cmath>
#include <cstring>

#include "kernel/output/text/utf8_text.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int SCRATCH = 2048;   // the scratch copy: 2,047 bytes and a NUL

// The classic Soundex digit classes of A to Z; 0 for letters without a code.
constexpr char SOUNDEX_DIGITS[] = "01230120022455012623010202";

strval new_text(int k, const char *t) { return strval_make(k, STRVAL_TEXT, static_cast<int64_t>(std::strlen(t)) + 1, t); }

bool name_special(unsigned char c)
{
    return c == ' ' || std::strchr("\\\"'.!@#$%^&*()-+=[]{}:;,~<>?/|", c) != nullptr;
}

}  // namespace

strval bif_soundex(int k, strval s, int nara)
{
    char text[SCRATCH];
    strval_copy_n(text, s, SCRATCH);
    char code[5] = {};
    int n = 0;
    char last = 0;
    for (const char *p = text; *p && n < 4; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') continue;
        const char digit = SOUNDEX_DIGITS[c - 'A'];
        if (n == 0) {
            code[n++] = c;
            last = digit;
            continue;
        }
        if (digit == last) continue;
        if (digit != '0') code[n++] = digit;
        if (!(nara && (c == 'H' || c == 'W'))) last = digit;
    }
    if (n == 0) return strval_take(k);
    while (n < 4) code[n++] = '0';
    return new_text(k, code);
}

strval bif_strtoname(int k, strval s, double p)
{
    char text[SCRATCH + 1];
    strval_copy_n(text + 1, s, SCRATCH);
    char *t = text + 1;
    if (std::strlen(t) > 32) t[32] = 0;
    // p cut to a 32-bit integer; missing and out-of-range values count as
    // not 0.
    const bool prefix_on = !(p < MISS && p > -2147483649.0 && p < 2147483648.0 && std::trunc(p) == 0);
    const bool prefixed = prefix_on && t[0] >= '0' && t[0] <= '9';
    const size_t had = std::strlen(t);
    for (char *q = t; *q; ++q)
        if (name_special(static_cast<unsigned char>(*q))) *q = '_';
    if (prefixed) {
        --t;
        t[0] = '_';
        if (had == 32) t[32] = 0;
    }
    return new_text(k, t);
}

// ---- wildcard matching ---------------------------------------------------------------

namespace {

// The pattern element at pattern[j] against the data at data[i]: true with
// the bytes each side consumed.
bool element_matches(const char *data, int64_t n, int64_t i, const char *pattern, int64_t m, int64_t j, int64_t *di,
                     int64_t *pj)
{
    const char c = pattern[j];
    if (c == '\\' && j + 1 < m && (pattern[j + 1] == '*' || pattern[j + 1] == '?' || pattern[j + 1] == '\\')) {
        *pj = 2;
        *di = 1;
        return data[i] == pattern[j + 1];
    }
    if (c == '?') {
        int32_t cp = 0;
        int bytes = 1;
        if (ustr_next_char(data + i, n - i, &cp, &bytes) != 0 || bytes < 1) bytes = 1;
        *pj = 1;
        *di = bytes;
        return true;
    }
    *pj = 1;
    *di = 1;
    return data[i] == c;
}

// Between two stars every element matches a position in one way only, so
// one way back (to the last star, one byte further on) finds every match.
bool match_from(const char *data, int64_t n, const char *pattern, int64_t m)
{
    int64_t i = 0, j = 0;
    int64_t star_j = -1, star_i = 0;
    for (;;) {
        if (j < m && pattern[j] == '*') {
            while (j < m && pattern[j] == '*') ++j;
            if (j == m) return true;
            star_j = j;
            star_i = i;
            continue;
        }
        if (j == m && i == n) return true;
        if (j < m && i < n) {
            int64_t di, pj;
            if (element_matches(data, n, i, pattern, m, j, &di, &pj)) {
                i += di;
                j += pj;
                continue;
            }
        }
        if (star_j < 0 || star_i >= n) return false;
        i = ++star_i;
        j = star_j;
    }
}

}  // namespace

bool wildcard_match_value(const char *data, int64_t data_len, const char *pattern, int64_t pattern_len)
{
    if (data_len == pattern_len && std::memcmp(data, pattern, static_cast<size_t>(data_len)) == 0) return true;
    return match_from(data, data_len, pattern, pattern_len);
}

bool ustr_wildcard_match(const char *text, int64_t text_len, const char *pattern, int64_t pattern_len)
{
    if (!text || !pattern) return false;
    const int64_t n = text_len < 0 ? static_cast<int64_t>(std::strlen(text))
                                   : static_cast<int64_t>(strnlen(text, static_cast<size_t>(text_len)));
    const int64_t m = pattern_len < 0 ? static_cast<int64_t>(std::strlen(pattern))
                                      : static_cast<int64_t>(strnlen(pattern, static_cast<size_t>(pattern_len)));
    if (n == m && std::memcmp(text, pattern, static_cast<size_t>(n)) == 0) return true;
    return match_from(text, n, pattern, m);
}

double bif_match(strval s, strval pattern)
{
    return wildcard_match_value(strval_data(s), strval_length(s), strval_data(pattern), strval_length(pattern)) ? 1 : 0;
}

// The classic string functions of expressions. They work on bytes: every
// position, length and count is a byte count, a blank is the byte 32 alone,
// and case changes touch only A-Z and a-z. They serve ASCII text and binary
// strLs alike: a result built from an argument s has s's type (binary or
// text), and an empty result is the empty value of that type.
//
// k is the evaluating thread's string pool. A kernel that makes a value
// returns null only when memory ran out. Some return an argument itself
// (plural, subinstr and subinword when nothing is replaced, strsubdp under
// a period decimal point): the caller must not release it twice.
#pragma once
#include <cstdint>
#include <cstring>

#include "kernel/data/store/strval.h"

// A position or count argument as an integer: missing gives 2^31 - 1,
// values beyond the 32-bit range its ends, others truncated toward zero.
inline int64_t str_pos_arg(double x)
{
    if (!(x < 0x1p1023)) return 2147483647;
    if (x < -2147483648.0) return -2147483648LL;
    if (x > 2147483647.0) return 2147483647;
    return static_cast<int64_t>(x);
}

// The empty value of a result type (text: a short empty text; binary: a
// long binary value of length 0).
inline strval str_empty(int k, int type)
{
    return type == STRVAL_TEXT ? strval_take(k) : strval_make(k, STRVAL_BINARY, 0, nullptr);
}
// A new value of the type holding n bytes.
inline strval str_of_type(int k, int type, const char *bytes, int64_t n)
{
    if (n <= 0) return str_empty(k, type);
    return strval_make(k, type, type == STRVAL_TEXT ? n + 1 : n, bytes);
}

// substr(s, n1, n2) and its kernel over integer positions (p < 0 counts
// from the end; c bytes at most).
strval bif_substr(int k, strval s, double n1, double n2);
strval substr_bytes(int k, strval s, int64_t p, int64_t c);
// The same over the L bytes at d, for a result of the given type.
inline strval substr_of(int k, int type, const char *d, int64_t L, int64_t p, int64_t c)
{
    if (c < 0) c = 0;
    if (p < 0) {
        p = L + 1 + p;
        if (p < 1) return str_empty(k, type);
    }
    if (p == 0 || p > L) return str_empty(k, type);
    const int64_t count = c < L - p + 1 ? c : L - p + 1;
    return str_of_type(k, type, d + p - 1, count);
}
// True when every one of the n bytes is below 0x80: eight bytes at a time,
// the last eight read again from the end rather than byte by byte.
inline bool bytes_are_ascii(const char *d, int64_t n)
{
    uint64_t any = 0, w;
    if (n >= 8) {
        for (int64_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&w, d + i, sizeof w);
            any |= w;
        }
        std::memcpy(&w, d + n - 8, sizeof w);
        any |= w;
    } else {
        for (int64_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(d[i]);
    }
    return (any & 0x8080808080808080ull) == 0;
}

strval bif_lower(int k, strval s);
strval bif_upper(int k, strval s);
strval bif_ltrim(int k, strval s);
strval bif_rtrim(int k, strval s);
strval bif_trim(int k, strval s);
strval bif_itrim(int k, strval s);
// Proper case of the first n bytes of a text in place (stopping at a NUL):
// every run of ASCII letters begins with a capital, the rest lower case.
void bif_proper(char *bytes, int64_t n);
strval bif_reverse(int k, strval s);

double bif_strpos(strval s1, strval s2);
double bif_strrpos(strval s1, strval s2);
double bif_indexnot(strval s1, strval s2);
// subinstr(s, s1, s2, n) (word 0) and subinword (word 1).
strval bif_subinstr(int k, strval s, strval s1, strval s2, double n, int word);
strval bif_word(int k, strval s, double n);
double bif_wordcount(strval s);
double bif_inrange_str(strval s, strval a, strval b);
// inlist(s, a1, ..., ak): values[0] is s.
double bif_inlist_str(const strval *values, int count);

// plural(n, s [, s2]); s2 null for the two-argument form.
strval bif_plural(int k, double n, strval s, strval s2);
// The plural of s for form 1 (n is 1 or -1) or 2 (any other n).
strval plural_apply(int k, int form, strval s, strval s2);
strval bif_strsubdp(int k, strval s);

// Collapses internal runs of blanks of a NUL-terminated text in place;
// leading blanks stay and so does a trailing run.
void text_itrim(char *text);

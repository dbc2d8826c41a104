// The Unicode string functions of expressions: the character-based
// counterparts of the classic byte functions, and the locale-sensitive
// functions over the Unicode layer (uni_layer.h).
//
// Common rules: a string argument is read over all its bytes (a binary
// value's NUL bytes too) unless a member reads its text up to the first
// NUL. Position, count and mode arguments are 32-bit integers (missing and
// values above the range give 2^31 - 1, values below it -2^31, others are
// truncated toward zero). A locale argument names the locale; an absent
// one (null here) or an empty one means function_locale. A string result
// has the type of the first string argument unless a member says
// otherwise, an empty result is the empty value of that type. Invalid
// UTF-8 counts as one character one column wide. Nothing prints and no
// member stops the evaluation: failures give 0, -1, -1001 or the empty
// string; a null result means that memory ran out.
#pragma once
#include <unicode/utypes.h>

#include <cstdint>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/data/store/strval.h"

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

// ---- lengths, columns and byte positions ----

double bif_ustrlen(strval s);
double bif_ustrinvalidcnt(strval s);
double bif_udstrlen(strval s);
strval bif_stringleftcol(int k, strval s, double n);
strval bif_stringrightcol(int k, strval s, double n);
double bif_stringcharidxofcol(strval s, double n);
double bif_byte_to_charlead(strval s, double n);
double bif_byte_to_charend(strval s, double n);
double bif_byteleftadj(strval s, double n);
double bif_isascii(strval s);
double bif_uisletter(strval s);
double bif_uisdigit(strval s);
double bif_stristext(strval s);
double bif_strisbinary(strval s);

// ---- substrings, trimming, repair and reversal ----

strval bif_usubstr(int k, strval s, double n1, double n2);
strval bif_ustrleft(int k, strval s, double n);
strval bif_ustrright(int k, strval s, double n);
strval bif_udsubstr(int k, strval s, double n1, double n2);
// n2 bytes from byte n1, never ending inside a character that starts in
// the range; also the display cut of the dataset store.
strval bif_ubsubstr(int k, strval s, double n1, double n2);
strval bif_ustrltrim(int k, strval s);
strval bif_ustrrtrim(int k, strval s);
strval bif_ustrtrim(int k, strval s);
// r null: the one-argument form (U+FFFD).
strval bif_ustrfix(int k, strval s, strval r);
strval bif_ustrreverse(int k, strval s);

// ---- escapes, byte dumps, names, encodings and KMCL text ----

// n: the first character (below 1, missing or outside the 32-bit range:
// the first); the one-argument form passes 1.
strval bif_ustrtohex(int k, strval s, double n);
strval bif_ustrunescape(int k, strval s);
strval bif_uchar(int k, double n);
// hex: the two-argument form with a non-zero n (missing counts).
strval bif_tobytes(int k, strval s, int hex);
strval bif_printablebytes(int k, strval s);
// prefix: digits at the start get "_" before them.
strval bif_ustrtoname(int k, strval s, int prefix);
strval bif_ustrfrom(int k, strval s, strval enc, double mode);
strval bif_ustrto(int k, strval s, strval enc, double mode);
strval bif_kmcl2txt(int k, strval s);

// The call's own copy of the last line record kmcl2txt()'s stream
// finished: at most the buffer, whatever the record's size field says.
constexpr int KMCL2TXT_LINE_BUF = 3216;
struct kmcl2txt_line {
    uint8_t rec[KMCL2TXT_LINE_BUF];
    int size = 0;   // bytes copied, 0 before the first line
};
// The stream's device: a finished line is copied into the kmcl2txt_line
// that data points at; other events are ignored.
int32_t kmcl2txt_device(void *data, const void *line, int32_t event);
// The text part of the copied record and its length; null when there is
// none or it does not lie wholly within the copied bytes.
const char *kmcl2txt_text(const kmcl2txt_line *l, int *len);

// ---- case, title case, normalisation and words ----

strval bif_ustrupper(int k, strval s, strval loc);
strval bif_ustrlower(int k, strval s, strval loc);
strval bif_ustrtitle(int k, strval s, strval loc);
strval bif_ustrnormalize(int k, strval s, strval form);
double bif_ustrwordcount(strval s, strval loc);
strval bif_ustrword(int k, strval s, double n, strval loc);
strval bif_wordbreaklocale(int k, strval loc, double type);

// ---- collation and sort keys ----

// The seven collation options: strength, case first, case level,
// normalisation, numeric, alternate, French.
constexpr int COLLATE_OPTIONS = 7;

double bif_ustrcompare(strval s1, strval s2, strval loc);
double bif_ustrcompareex(strval s1, strval s2, strval loc, const double *options);
strval bif_ustrsortkey(int k, strval s, strval loc);
strval bif_ustrsortkeyex(int k, strval s, strval loc, const double *options);
strval bif_collatorversion(int k, strval loc);
strval bif_collatorlocale(int k, strval loc, double type);

// ---- search, replace and regular expressions ----

double bif_ustrpos(strval s1, strval s2, double n);
// n missing: the whole of s1.
double bif_ustrrpos(strval s1, strval s2, double n);
// n missing: every occurrence.
strval bif_ustrreplace(int k, strval s1, strval s2, strval s3, double n);
// noc: non-zero (missing counts) for case-insensitive matching.
double bif_ustrregexm(strval s, strval re, double noc);
strval bif_ustrregexrf(int k, strval s, strval re, strval repl, double noc);
strval bif_ustrregexra(int k, strval s, strval re, strval repl, double noc);
strval bif_ustrregexs(int k, double n);

// ---- shared by the members ----

// The common number rule.
inline int32_t ustr_int_arg(double x) { return static_cast<int32_t>(str_pos_arg(x)); }
// A locale argument copied into buf (size bytes, cut at a NUL); null or
// empty gives function_locale.
const char *ustr_locale_arg(strval loc, char *buf, int64_t size);
// A value of s's type from a layer result: a text result ends at its first
// NUL (cut_text) or becomes binary when it holds one (!cut_text).
strval ustr_layer_result(int k, strval s, const char *bytes, int64_t n, bool cut_text);
// The same from an ICU string (the empty value when it is bogus): a text
// result that ends at its first NUL is written straight into a short value
// when it fits one.
strval ustr_unicode_result(int k, strval s, const icu::UnicodeString &u, bool cut_text);

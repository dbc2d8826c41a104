// The Unicode layer over ICU, shared by the Unicode string functions of the
// expression language and of Kavu: conversion between UTF-8 and ICU
// strings, locales, the kept collator with its options, comparison and
// sort keys, case mapping and title case with kept break iterators,
// search and replacement, one process-wide regular-expression matcher,
// words by the locale's word-break rules, and normalisation.
//
// Texts are UTF-8 bytes with an int32 length (negative: up to the NUL).
// String results are new NUL-terminated blocks from new[] (release with
// delete[]) with their byte length through an out-parameter that is -1 on
// failure (uni_word leaves it untouched). Invalid UTF-8 reads as one U+FFFD
// per invalid sequence of the kernel's UTF-8 rule. Positions that cross the
// layer count UTF-16 code units, 1-based on the way out. Nothing prints;
// the kept objects are process-wide and unlocked: the layer runs on the
// kernel's main thread only.
#pragma once
#include <unicode/utypes.h>

#include <cstdint>

U_NAMESPACE_BEGIN
class BreakIterator;
class Collator;
class Locale;
class Normalizer2;
class RegexMatcher;
class UnicodeString;
U_NAMESPACE_END

struct UConverter;

constexpr int32_t UNI_FAILED = -1001;   // every failure of a comparison
constexpr int UNI_LOCALE_MAX = 156;     // bytes of a canonical locale name

// Regular-expression flags.
constexpr uint32_t UNI_REGEX_NOCASE = 2;
// The steps of one search of the kept matcher, in ICU's time-limit units
// (each some thousands of the matcher's steps): a search that needs more
// finds nothing.
constexpr int32_t UNI_REGEX_STEP_LIMIT = 2000;

// The kept objects.
struct uni_state {
    UConverter *utf8 = nullptr;          // "utf-8", opened on first use
    uint8_t utf8_failed = 0;
    icu::Collator *collator = nullptr;
    char collator_name[UNI_LOCALE_MAX + 4] = {};
    uint8_t collator_defaults = 1;       // 0 once an attribute was set
    int64_t collators_made = 0;          // read by tests
    icu::BreakIterator *title_iter = nullptr;
    icu::BreakIterator *word_iter = nullptr;
    icu::RegexMatcher *matcher = nullptr;
    icu::UnicodeString *pattern = nullptr;   // the matcher's pattern text
    uint32_t flags = 0;                      // the matcher's flags
    icu::UnicodeString *subject = nullptr;   // the text the matcher works on
    int64_t compiles = 0;                    // patterns compiled so far
    const icu::Normalizer2 *normalizer[6] = {};
    // The last locale made from a name: a name asked for once per
    // observation is canonicalised once.
    char locale_name[UNI_LOCALE_MAX + 4] = {};
    icu::Locale *locale = nullptr;           // null: none made yet
};
extern uni_state uni;

// --- conversion and locales ---

// s read into out (bogus when no converter can be had).
void uni_from_utf8(icu::UnicodeString &out, const char *s, int32_t len);
// A new UTF-8 text of u (NUL characters counted in *out_len); null, -1
// for a bogus string or a failed conversion.
char *uni_to_utf8(const icu::UnicodeString &u, int32_t *out_len);
// The UTF-8 text of u written into out (size bytes, the text and a NUL):
// its byte length, or -1 when it does not fit or cannot be converted.
int32_t uni_utf8_into(const icu::UnicodeString &u, char *out, int32_t size);
// The locale of a name: null or empty means function_locale; ICU's
// canonical form of at most 156 bytes. Bogus when it cannot be had.
void uni_locale(icu::Locale &out, const char *name);
// The same locale, kept by the layer until another name is asked for; null
// when it is bogus.
const icu::Locale *uni_locale_kept(const char *name);

// --- collation ---

// The kept collator for the locale with its default attributes: reused
// when name is the kept name and no attribute was set. 0 or -1.
int uni_collator_for_locale(const char *name);
// The same, then the seven options applied (see uni_compare_ex).
int uni_collator_with_options(const char *name, int32_t strength, int32_t case_first, int32_t case_level,
                              int32_t normalization, int32_t numeric, int32_t alternate, int32_t french);
// Drops the kept collator; the defaults flag is set again.
void uni_collator_reset();
// -1, 0 or 1 as s1 sorts before, equal to or after s2; UNI_FAILED on any
// failure (the kept collator is then dropped).
int32_t uni_compare(const char *s1, int32_t len1, const char *s2, int32_t len2, const char *locale);
// With options: strength 1 primary, 2 secondary, 4 quaternary, 5
// identical, other tertiary; case_first 1 upper, 2 lower, other off;
// case_level, normalization, numeric and french 1 on, other off; alternate
// 1 shifted, other non-ignorable. A -1 keeps the locale's default only
// while every option before it was -1 too.
int32_t uni_compare_ex(const char *s1, int32_t len1, const char *s2, int32_t len2, const char *locale,
                       int32_t strength, int32_t case_first, int32_t case_level, int32_t normalization,
                       int32_t numeric, int32_t alternate, int32_t french);
// The sort key of s; *out_len counts the key's terminating zero byte.
char *uni_sortkey(const char *s, int32_t len, const char *locale, int32_t *out_len);
char *uni_sortkey_ex(const char *s, int32_t len, const char *locale, int32_t *out_len, int32_t strength,
                     int32_t case_first, int32_t case_level, int32_t normalization, int32_t numeric,
                     int32_t alternate, int32_t french);

// --- case ---

// Full case mapping for the locale: upper when upper is 1, else lower.
char *uni_case_map(const char *s, int32_t len, const char *locale, int32_t *out_len, int upper);
// Title case: words from the kept title iterator of the locale (ICU's own
// when it cannot be had), letter rules of the locale made from the name
// exactly as given.
char *uni_title(const char *s, int32_t len, const char *locale, int32_t *out_len);
// The same two into an ICU string, for callers that convert it
// themselves: 0, or -1 (out bogus) when the locale or the text cannot be
// had.
int uni_case_map_string(icu::UnicodeString &out, const char *s, int32_t len, const char *locale, int upper);
int uni_title_string(icu::UnicodeString &out, const char *s, int32_t len, const char *locale);
// Makes *slot a title (kind 1) or word (other kind) break iterator for the
// locale, keeping the one there when its valid locale is that locale. 0 or
// -1 (the old one stays).
int uni_break_for_locale(const char *locale, icu::BreakIterator **slot, int kind);

// --- search and replacement ---

// 1-based position of sub in s: forward from unit n - 1, or the last one
// lying within the first n units; -1 when none, for an empty sub or an
// unreadable text.
int32_t uni_find(const char *s, int32_t slen, int32_t n, const char *sub, int32_t sublen, int forward);
// s with every (all != 0) or the first count occurrences of old replaced.
char *uni_subinstr(const char *s, int32_t slen, const char *old_text, int32_t oldlen, const char *new_text,
                   int32_t newlen, int all, int32_t count, int32_t *out_len);

// --- regular expressions ---

// 0 when the kept matcher holds the pattern with these flags (reused when
// both are equal, else compiled anew); -1 (no matcher left) when it does
// not compile or cannot be read.
int uni_regex_compile(const char *pattern, int32_t len, uint32_t flags);
// Gives the kept matcher s as its subject; 0, or -1 when s cannot be read.
int uni_regex_set_text(const char *s, int32_t len);
// s with the first or every match replaced (ICU's replacement syntax).
char *uni_regex_replace(const char *s, int32_t slen, const char *pattern, int32_t patlen, const char *replacement,
                        int32_t replen, int all, int case_insensitive, int32_t *out_len);

// --- words and normalisation ---

// Stretches between word boundaries that are not empty after trimming
// U+0020 and ICU's white space; -1 on failure.
int32_t uni_word_count(const char *s, int32_t len, const char *locale);
// The n-th such stretch, trimmed (n < 0 from the end); null when none.
char *uni_word(const char *s, int32_t len, const char *locale, int32_t n, int32_t *out_len);
// s in form 1 NFC, 2 NFD, 3 NFKC, 4 NFKD, 5 NFKC_Casefold.
char *uni_normalize(const char *s, int32_t len, int32_t form, int32_t *out_len);

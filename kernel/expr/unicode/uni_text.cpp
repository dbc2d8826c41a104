// The Unicode layer, first half: conversion between UTF-8 and ICU strings,
// locales, the kept collator with its options, comparison, sort keys, case
// mapping and title case with the kept break iterators.
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cstring>
#include <new>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/output/text/utf8_text.h"

// Reads UTF-8 into ICU strings, writes them back, and compares, keys and case-maps texts by a
// locale's rules. Input passes through uni_from_utf8 into a UnicodeString, which is bogus on
// failure; mapped text leaves through uni_to_utf8 as a new[] block, while a sort key is written by
// the collator straight into such a block. The object below holds the converter, locale, collator
// and break iterators that calls share, so preparing one for a new locale replaces what an earlier
// call left. The comparison and sort-key functions prepare the collator first and hand the result
// code to a common helper, which does the work or drops the collator.
uni_state uni;

namespace {

UConverter *utf8_converter()
{
    // A failed open is remembered, so later calls return null at once instead of trying again for
    // each text.
    if (!uni.utf8 && !uni.utf8_failed) {
        UErrorCode err = U_ZERO_ERROR;
        uni.utf8 = ucnv_open("utf-8", &err);
        if (U_FAILURE(err)) {
            if (uni.utf8) ucnv_close(uni.utf8);
            uni.utf8 = nullptr;
            uni.utf8_failed = 1;
        }
    }
    return uni.utf8;
}

// A new[] block of n bytes and a NUL; null when memory ran out.
char *new_block(int32_t n) { return new (std::nothrow) char[static_cast<size_t>(n) + 1]; }

// Sets the length to -1 and yields null in one expression, so each early return of uni_to_utf8
// reports failure in both places.
char *failed(int32_t *out_len)
{
    if (out_len) *out_len = -1;
    return nullptr;
}

}  // namespace

// ---- conversion and locales ---------------------------------------------------------

void uni_from_utf8(icu::UnicodeString &out, const char *s, int32_t len)
{
    UConverter *cnv = utf8_converter();
    // A null text is bogus even with length 0; an empty text needs a non-null pointer.
    if (!cnv || !s) {
        out.setToBogus();
        return;
    }
    int64_t n = len < 0 ? static_cast<int64_t>(std::strlen(s)) : len;
    // ICU may read one invalid sequence as several U+FFFD: the kernel's
    // rule decides, so invalid sequences are replaced first.
    int64_t bad = 0;
    ustr_count_chars(s, n, &bad);
    char *fixed = nullptr;
    if (bad > 0) {
        int64_t m = -1;
        fixed = ustr_fix_invalid_new(s, n, nullptr, &m, -1);
        if (!fixed) {
            out.setToBogus();
            return;
        }
        // From here s points into the repaired copy, so that block may be released only after the
        // UnicodeString has been built from it.
        s = fixed;
        n = m;
    }
    UErrorCode err = U_ZERO_ERROR;
    out = icu::UnicodeString(s, static_cast<int32_t>(n), cnv, err);
    if (fixed) xfree(fixed);
    if (U_FAILURE(err)) out.setToBogus();
}

char *uni_to_utf8(const icu::UnicodeString &u, int32_t *out_len)
{
    UConverter *cnv = utf8_converter();
    if (!cnv || u.isBogus()) return failed(out_len);
    // A UTF-16 unit gives at most three UTF-8 bytes (a pair four).
    const int64_t room = 3 * static_cast<int64_t>(u.length());
    // The limit leaves space for the NUL in an int32 capacity: 715827882 units need 2147483646
    // bytes and still pass, one unit more fails. An empty string gets a one-byte block and length
    // 0, not null.
    if (room > 2147483646) return failed(out_len);
    char *b = new_block(static_cast<int32_t>(room));
    if (!b) return failed(out_len);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = u.extract(b, static_cast<int32_t>(room) + 1, cnv, err);
    if (U_FAILURE(err) || n > room) {
        delete[] b;
        return failed(out_len);
    }
    b[n] = 0;
    if (out_len) *out_len = n;
    return b;
}

namespace {

// The buffer holds 156 bytes and a NUL. A canonical form of exactly 157 bytes fills it without a
// terminator, which ICU reports only as a warning, so that case is tested apart from the errors;
// without the test createFromName would read past the end.
void make_locale(icu::Locale &out, const char *name)
{
    char canon[UNI_LOCALE_MAX + 1];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = uloc_canonicalize(name, canon, static_cast<int32_t>(sizeof canon), &err);
    if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING || n > UNI_LOCALE_MAX) {
        out.setToBogus();
        return;
    }
    out = icu::Locale::createFromName(canon);
}

}  // namespace

// The result points at an object that the next call with another name overwrites in place, so a
// caller that needs the locale for longer must copy it.
const icu::Locale *uni_locale_kept(const char *name)
{
    // The default is put in before the comparison with the kept name, so a change of
    // function_locale is noticed on the next call with an empty name.
    if (!name || !*name) name = function_locale;
    if (std::strlen(name) >= sizeof uni.locale_name) {
        // Too long to be a locale's name, and too long to keep.
        static icu::Locale bogus;
        // The canonical form is worked out again on each such call, and the name kept in uni stays
        // as it was.
        make_locale(bogus, name);
        return bogus.isBogus() ? nullptr : &bogus;
    }
    if (!uni.locale || std::strcmp(name, uni.locale_name) != 0) {
        if (!uni.locale) uni.locale = new icu::Locale();
        if (!uni.locale) return nullptr;
        make_locale(*uni.locale, name);
        // The name is recorded even when the locale came out bogus, so repeating a bad name fails
        // without canonicalising it again. The length test above guarantees that it fits with its
        // NUL.
        std::strcpy(uni.locale_name, name);
    }
    return uni.locale->isBogus() ? nullptr : uni.locale;
}

int32_t uni_utf8_into(const icu::UnicodeString &u, char *out, int32_t size)
{
    UConverter *cnv = utf8_converter();
    if (!cnv || u.isBogus() || !out || size < 1) return -1;
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = u.extract(out, size, cnv, err);
    // The NUL must fit too: a text of 5 bytes needs size 6, and with size 5 ICU fills the buffer,
    // only warns, and the answer is -1. After a failure out may hold part of the text.
    if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING || n >= size) return -1;
    return n;
}

void uni_locale(icu::Locale &out, const char *name)
{
    const icu::Locale *l = uni_locale_kept(name);
    if (l)
        out = *l;
    else
        out.setToBogus();
}

// ---- collation -------------------------------------------------------------------------

void uni_collator_reset()
{
    delete uni.collator;
    uni.collator = nullptr;
    uni.collator_name[0] = 0;
    uni.collator_defaults = 1;
}

int uni_collator_for_locale(const char *name)
{
    const bool named = name && *name;
    // Only an explicit name can match. An empty one builds a new collator each time, since the
    // locale it stands for may have changed. The flag matters as much as the name: a collator with
    // altered attributes would sort by the options of an earlier call.
    if (named && uni.collator && uni.collator_defaults && std::strcmp(name, uni.collator_name) == 0) return 0;
    icu::Locale loc;
    uni_locale(loc, name);
    if (loc.isBogus()) return -1;
    UErrorCode err = U_ZERO_ERROR;
    icu::Collator *c = icu::Collator::createInstance(loc, err);
    if (U_FAILURE(err) || !c) {
        delete c;
        return -1;
    }
    ++uni.collators_made;
    // The old collator is dropped only once the new one exists, so a failure above leaves it in
    // place. The reset also sets the defaults flag, which is true of the fresh collator.
    uni_collator_reset();
    uni.collator = c;
    // An explicit name is kept as given, not in canonical form, because the test at the top
    // compares it with the caller's spelling. For an empty name the resolved one is kept, so a
    // later call that spells it out can reuse this collator.
    const char *kept = named ? name : loc.getName();
    std::strncpy(uni.collator_name, kept, sizeof uni.collator_name - 1);
    uni.collator_name[sizeof uni.collator_name - 1] = 0;
    return 0;
}

namespace {

// Every value but 1 means off, including a -1 that is no longer skipped.
UColAttributeValue on_off(int32_t v) { return v == 1 ? UCOL_ON : UCOL_OFF; }

}  // namespace

// The order of the table is part of the behaviour, because the first option applied ends the
// skipping of -1. With numeric 1 and all others -1, strength to normalization keep the locale's
// defaults, numeric is turned on, and then alternate is set to non-ignorable and french to off.
int uni_collator_with_options(const char *name, int32_t strength, int32_t case_first, int32_t case_level,
                              int32_t normalization, int32_t numeric, int32_t alternate, int32_t french)
{
    if (uni_collator_for_locale(name) != 0 || !uni.collator) return -1;
    const struct {
        UColAttribute attr;
        int32_t given;
        UColAttributeValue value;
    } options[] = {
        {UCOL_STRENGTH, strength,
         strength == 1   ? UCOL_PRIMARY
         : strength == 2 ? UCOL_SECONDARY
         : strength == 4 ? UCOL_QUATERNARY
         : strength == 5 ? UCOL_IDENTICAL
                         : UCOL_TERTIARY},
        {UCOL_CASE_FIRST, case_first,
         case_first == 1 ? UCOL_UPPER_FIRST : case_first == 2 ? UCOL_LOWER_FIRST : UCOL_OFF},
        {UCOL_CASE_LEVEL, case_level, on_off(case_level)},
        {UCOL_NORMALIZATION_MODE, normalization, on_off(normalization)},
        {UCOL_NUMERIC_COLLATION, numeric, on_off(numeric)},
        {UCOL_ALTERNATE_HANDLING, alternate, alternate == 1 ? UCOL_SHIFTED : UCOL_NON_IGNORABLE},
        {UCOL_FRENCH_COLLATION, french, on_off(french)},
    };
    for (const auto &o : options) {
        // Leading options of -1 keep the locale's defaults.
        if (uni.collator_defaults && o.given == -1) continue;
        UErrorCode err = U_ZERO_ERROR;
        uni.collator->setAttribute(o.attr, o.value, err);
        // Cleared before the error check, so a collator whose options were only partly applied is
        // not reused as a default one.
        uni.collator_defaults = 0;
        if (U_FAILURE(err)) return -1;
    }
    return 0;
}

namespace {

// prepared is the result of the collator set-up. Only a failed set-up drops the collator; an
// unreadable text or a failed comparison returns UNI_FAILED and leaves it for the next call.
int32_t compare_with_kept(const char *s1, int32_t len1, const char *s2, int32_t len2, int prepared)
{
    if (prepared != 0) {
        uni_collator_reset();
        return UNI_FAILED;
    }
    if (!uni.collator) return UNI_FAILED;
    icu::UnicodeString a, b;
    uni_from_utf8(a, s1, len1);
    if (a.isBogus()) return UNI_FAILED;
    uni_from_utf8(b, s2, len2);
    if (b.isBogus()) return UNI_FAILED;
    UErrorCode err = U_ZERO_ERROR;
    UCollationResult r = uni.collator->compare(a, b, err);
    if (U_FAILURE(err)) return UNI_FAILED;
    switch (r) {
    case UCOL_LESS: return -1;
    case UCOL_EQUAL: return 0;
    case UCOL_GREATER: return 1;
    default: return UNI_FAILED;
    }
}

char *sortkey_with_kept(const char *s, int32_t len, int32_t *out_len, int prepared)
{
    if (out_len) *out_len = -1;
    if (prepared != 0) {
        uni_collator_reset();
        return nullptr;
    }
    if (!uni.collator) return nullptr;
    icu::UnicodeString u;
    uni_from_utf8(u, s, len);
    if (u.isBogus()) return nullptr;
    // With no buffer ICU only returns the size of the key, its final zero byte included; the
    // second call writes it. A key of size 5 gets a block of 6 bytes, length 5 and one more NUL
    // behind it.
    int32_t n = uni.collator->getSortKey(u, nullptr, 0);
    if (n < 0 || n > 2147483646) return nullptr;
    char *b = new_block(n);
    if (!b) return nullptr;
    int32_t m = uni.collator->getSortKey(u, reinterpret_cast<uint8_t *>(b), n + 1);
    if (m < 0 || m > n) {
        delete[] b;
        return nullptr;
    }
    b[m] = 0;
    if (out_len) *out_len = m;
    return b;
}

}  // namespace

int32_t uni_compare(const char *s1, int32_t len1, const char *s2, int32_t len2, const char *locale)
{
    return compare_with_kept(s1, len1, s2, len2, uni_collator_for_locale(locale));
}

int32_t uni_compare_ex(const char *s1, int32_t len1, const char *s2, int32_t len2, const char *locale,
                       int32_t strength, int32_t case_first, int32_t case_level, int32_t normalization,
                       int32_t numeric, int32_t alternate, int32_t french)
{
    const int prepared = uni_collator_with_options(locale, strength, case_first, case_level, normalization,
                                                   numeric, alternate, french);
    return compare_with_kept(s1, len1, s2, len2, prepared);
}

char *uni_sortkey(const char *s, int32_t len, const char *locale, int32_t *out_len)
{
    return sortkey_with_kept(s, len, out_len, uni_collator_for_locale(locale));
}

char *uni_sortkey_ex(const char *s, int32_t len, const char *locale, int32_t *out_len, int32_t strength,
                     int32_t case_first, int32_t case_level, int32_t normalization, int32_t numeric,
                     int32_t alternate, int32_t french)
{
    const int prepared = uni_collator_with_options(locale, strength, case_first, case_level, normalization,
                                                   numeric, alternate, french);
    return sortkey_with_kept(s, len, out_len, prepared);
}

// ---- case ------------------------------------------------------------------------------

int uni_case_map_string(icu::UnicodeString &u, const char *s, int32_t len, const char *locale, int upper)
{
    const icu::Locale *loc = uni_locale_kept(locale);
    if (!loc) {
        u.setToBogus();
        return -1;
    }
    uni_from_utf8(u, s, len);
    if (u.isBogus()) return -1;
    if (upper == 1)
        u.toUpper(*loc);
    else
        u.toLower(*loc);
    return 0;
}

char *uni_case_map(const char *s, int32_t len, const char *locale, int32_t *out_len, int upper)
{
    if (out_len) *out_len = -1;
    icu::UnicodeString u;
    if (uni_case_map_string(u, s, len, locale, upper) != 0) return nullptr;
    return uni_to_utf8(u, out_len);
}

int uni_break_for_locale(const char *locale, icu::BreakIterator **slot, int kind)
{
    const icu::Locale *kept = uni_locale_kept(locale);
    if (!kept) return -1;
    const icu::Locale loc = *kept;
    if (*slot) {
        UErrorCode err = U_ZERO_ERROR;
        // This is the locale ICU found data for, which can be more general than the one requested;
        // in that case the iterator is made anew.
        icu::Locale valid = (*slot)->getLocale(ULOC_VALID_LOCALE, err);
        if (U_FAILURE(err)) return -1;
        if (valid == loc) return 0;
    }
    UErrorCode err = U_ZERO_ERROR;
    icu::BreakIterator *it =
        kind == 1 ? icu::BreakIterator::createTitleInstance(loc, err) : icu::BreakIterator::createWordInstance(loc, err);
    if (U_FAILURE(err) || !it) {
        delete it;
        return -1;
    }
    // The old iterator goes only after the new one was created, so on failure the slot still holds
    // a usable object. Pointers taken from the slot earlier are invalid after this.
    delete *slot;
    *slot = it;
    return 0;
}

// A missing iterator is not an error here: toTitle accepts null and opens its own. Only an
// unreadable text fails. With an empty locale the two parts differ, as word boundaries follow
// function_locale and letters follow ICU's root rules; null is turned into "" because ICU would
// take its own default locale for a null name.
int uni_title_string(icu::UnicodeString &u, const char *s, int32_t len, const char *locale)
{
    uni_from_utf8(u, s, len);
    if (u.isBogus()) return -1;
    icu::BreakIterator *it = uni_break_for_locale(locale, &uni.title_iter, 1) == 0 ? uni.title_iter : nullptr;
    // The letter rules come from the name as given: no canonical form and
    // no default in place of an empty name.
    icu::Locale rules(locale ? locale : "");
    u.toTitle(it, rules);
    return 0;
}

char *uni_title(const char *s, int32_t len, const char *locale, int32_t *out_len)
{
    if (out_len) *out_len = -1;
    icu::UnicodeString u;
    if (uni_title_string(u, s, len, locale) != 0) return nullptr;
    return uni_to_utf8(u, out_len);
}

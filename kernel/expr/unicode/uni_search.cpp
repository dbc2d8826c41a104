// The Unicode layer, second half: search, replacement, the process-wide
// regular-expression matcher, words by the locale's word-break rules, and
// normalisation.
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <new>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"

// ---- search and replacement -----------------------------------------------------------

int32_t uni_find(const char *s, int32_t slen, int32_t n, const char *sub, int32_t sublen, int forward)
{
    icu::UnicodeString hay, needle;
    uni_from_utf8(hay, s, slen);
    uni_from_utf8(needle, sub, sublen);
    if (hay.isBogus() || needle.isBogus() || needle.isEmpty()) return -1;
    const int32_t len = hay.length();
    int32_t at;
    if (forward == 1) {
        // A start before the first character is the first (n - 1 is taken
        // only when it cannot overflow).
        int32_t start = n < 1 ? 0 : n - 1;
        if (start > len) start = len;
        at = hay.indexOf(needle, start);
    } else {
        int32_t within = n < 0 ? 0 : n > len ? len : n;
        at = hay.lastIndexOf(needle, 0, within);
    }
    return at < 0 ? -1 : at + 1;
}

char *uni_subinstr(const char *s, int32_t slen, const char *old_text, int32_t oldlen, const char *new_text,
                   int32_t newlen, int all, int32_t count, int32_t *out_len)
{
    if (out_len) *out_len = -1;
    icu::UnicodeString u, from, to;
    uni_from_utf8(u, s, slen);
    if (u.isBogus()) return nullptr;
    uni_from_utf8(from, old_text, oldlen);
    if (from.isBogus()) return nullptr;
    uni_from_utf8(to, new_text, newlen);
    if (to.isBogus()) return nullptr;
    if (from.isEmpty()) return uni_to_utf8(u, out_len);
    if (all) {
        u.findAndReplace(from, to);
    } else if (count > 0) {
        // The end of the count-th occurrence, each search starting after
        // the previous one; every occurrence before it is replaced.
        int32_t end = 0, found = 0;
        for (int32_t at = u.indexOf(from, 0); at >= 0 && found < count; at = u.indexOf(from, end)) {
            end = at + from.length();
            ++found;
        }
        if (found > 0) u.findAndReplace(0, end, from, to);
    }
    return uni_to_utf8(u, out_len);
}

// ---- regular expressions ----------------------------------------------------------------

namespace {

void drop_matcher()
{
    delete uni.matcher;
    uni.matcher = nullptr;
    delete uni.pattern;
    uni.pattern = nullptr;
    uni.flags = 0;
}

// ICU's matcher backtracks for as long as a pattern asks ("^(a+)+$" on a
// run of a's that ends in another character doubles its work with every
// a): each match gives up after a budget of steps, as the classic matcher
// does (no match), and at Break, which the matcher's callback takes in
// while it works. The callback comes every few thousand steps.
UBool U_CALLCONV regex_keep_going(const void *, int32_t)
{
    win_poll_now();
    return interp.break_flag == 0;
}

}  // namespace

int uni_regex_compile(const char *pattern, int32_t len, uint32_t flags)
{
    icu::UnicodeString p;
    uni_from_utf8(p, pattern, len);
    if (p.isBogus()) return -1;
    if (uni.matcher && uni.pattern && *uni.pattern == p && uni.flags == flags) return 0;
    drop_matcher();
    UErrorCode err = U_ZERO_ERROR;
    icu::RegexMatcher *m = new icu::RegexMatcher(p, flags, err);
    if (!m) return -1;
    if (U_SUCCESS(err)) m->setTimeLimit(UNI_REGEX_STEP_LIMIT, err);
    if (U_SUCCESS(err)) m->setMatchCallback(regex_keep_going, nullptr, err);
    if (U_FAILURE(err)) {
        delete m;
        return -1;
    }
    icu::UnicodeString *kept = new icu::UnicodeString(p);
    if (!kept) {
        delete m;
        return -1;
    }
    ++uni.compiles;
    uni.matcher = m;
    uni.pattern = kept;
    uni.flags = flags;
    return 0;
}

namespace {

// The subject lives outside any call: the matcher refers to it.
bool keep_subject(const char *s, int32_t len)
{
    if (!uni.subject) {
        uni.subject = new icu::UnicodeString();
        if (!uni.subject) return false;
    }
    uni_from_utf8(*uni.subject, s, len);
    if (uni.subject->isBogus()) return false;
    uni.matcher->reset(*uni.subject);
    return true;
}

}  // namespace

int uni_regex_set_text(const char *s, int32_t len)
{
    if (!uni.matcher) return -1;
    return keep_subject(s, len) ? 0 : -1;
}

char *uni_regex_replace(const char *s, int32_t slen, const char *pattern, int32_t patlen, const char *replacement,
                        int32_t replen, int all, int case_insensitive, int32_t *out_len)
{
    if (out_len) *out_len = -1;
    icu::UnicodeString repl;
    uni_from_utf8(repl, replacement, replen);
    if (repl.isBogus()) return nullptr;
    if (uni_regex_compile(pattern, patlen, case_insensitive ? UNI_REGEX_NOCASE : 0) != 0) return nullptr;
    if (!keep_subject(s, slen)) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    icu::UnicodeString r = all ? uni.matcher->replaceAll(repl, err) : uni.matcher->replaceFirst(repl, err);
    // A search stopped by its budget or by Break replaces nothing: the
    // text comes back as it was, as when nothing matches.
    if (err == U_REGEX_TIME_OUT || err == U_REGEX_STOPPED_BY_CALLER) return uni_to_utf8(*uni.subject, out_len);
    if (U_FAILURE(err)) return nullptr;
    return uni_to_utf8(r, out_len);
}

// ---- words and normalisation -------------------------------------------------------------

namespace {

// ICU's trimming: U+0020 and its Java-style white space.
bool trimmed_away(UChar32 c) { return c == 0x20 || u_isWhitespace(c); }

// The stretch [a, b) of u trimmed; empty when nothing is left.
icu::UnicodeString trimmed(const icu::UnicodeString &u, int32_t a, int32_t b)
{
    while (a < b && trimmed_away(u.char32At(a))) a = u.moveIndex32(a, 1);
    while (b > a) {
        int32_t p = u.moveIndex32(b, -1);
        if (!trimmed_away(u.char32At(p))) break;
        b = p;
    }
    return icu::UnicodeString(u, a, b - a);
}

bool has_word(const icu::UnicodeString &u, int32_t a, int32_t b)
{
    for (int32_t i = a; i < b; i = u.moveIndex32(i, 1))
        if (!trimmed_away(u.char32At(i))) return true;
    return false;
}

// The word iterator for the locale, set to u; null on failure.
icu::BreakIterator *words_of(const icu::UnicodeString &u, const char *locale)
{
    if (uni_break_for_locale(locale, &uni.word_iter, 2) != 0) return nullptr;
    uni.word_iter->setText(u);
    return uni.word_iter;
}

}  // namespace

int32_t uni_word_count(const char *s, int32_t len, const char *locale)
{
    icu::UnicodeString u;
    uni_from_utf8(u, s, len);
    if (u.isBogus()) return -1;
    icu::BreakIterator *it = words_of(u, locale);
    if (!it) return -1;
    int32_t n = 0;
    for (int32_t a = it->first(), b = it->next(); b != icu::BreakIterator::DONE; a = b, b = it->next())
        if (has_word(u, a, b)) ++n;
    return n;
}

char *uni_word(const char *s, int32_t len, const char *locale, int32_t n, int32_t *out_len)
{
    if (n == 0) return nullptr;
    icu::UnicodeString u;
    uni_from_utf8(u, s, len);
    if (u.isBogus()) return nullptr;
    icu::BreakIterator *it = words_of(u, locale);
    if (!it) return nullptr;
    // The count is taken in 64 bits: -n of the most negative index does not
    // fit in 32.
    int64_t seen = 0;
    const int64_t want = n > 0 ? n : -static_cast<int64_t>(n);
    if (n > 0) {
        for (int32_t a = it->first(), b = it->next(); b != icu::BreakIterator::DONE; a = b, b = it->next())
            if (has_word(u, a, b) && ++seen == want) return uni_to_utf8(trimmed(u, a, b), out_len);
    } else {
        for (int32_t b = it->last(), a = it->previous(); a != icu::BreakIterator::DONE; b = a, a = it->previous())
            if (has_word(u, a, b) && ++seen == want) return uni_to_utf8(trimmed(u, a, b), out_len);
    }
    return nullptr;
}

char *uni_normalize(const char *s, int32_t len, int32_t form, int32_t *out_len)
{
    if (out_len) *out_len = -1;
    if (form < 1 || form > 5) return nullptr;
    if (!uni.normalizer[form]) {
        UErrorCode err = U_ZERO_ERROR;
        const icu::Normalizer2 *n = nullptr;
        switch (form) {
        case 1: n = icu::Normalizer2::getNFCInstance(err); break;
        case 2: n = icu::Normalizer2::getNFDInstance(err); break;
        case 3: n = icu::Normalizer2::getNFKCInstance(err); break;
        case 4: n = icu::Normalizer2::getNFKDInstance(err); break;
        default: n = icu::Normalizer2::getNFKCCasefoldInstance(err); break;
        }
        if (U_FAILURE(err) || !n) return nullptr;
        uni.normalizer[form] = n;
    }
    icu::UnicodeString u;
    uni_from_utf8(u, s, len);
    if (u.isBogus()) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    icu::UnicodeString r = uni.normalizer[form]->normalize(u, err);
    if (U_FAILURE(err)) return nullptr;
    return uni_to_utf8(r, out_len);
}

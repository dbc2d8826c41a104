// Unicode built-ins: case mapping and title case by locale, normalisation,
// words by the locale's word-break rules; collation and sort keys.
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include <cstring>
#include <memory>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/expr/unicode/ustr_funcs.h"

namespace {

// Case mapping, normalisation, word splitting, comparison and sort keys hand a value's bytes and
// full length, with a locale name, to the uni_ layer and wrap what comes back as a new value.
// Results take three routes: an ICU string goes through ustr_unicode_result, a heap buffer is
// copied and deleted by from_layer or key_text, and a number is returned as it is. The members
// that report on a break iterator or a collator build that ICU object for the one call.
// service_locale reads the locale from it, and an object that could not be built ends as the empty
// string.
constexpr int CASE_LOCALE_ROOM = 2048;   // ustrupper(), ustrlower(), ustrtitle()
constexpr int LOCALE_ROOM = 5287;        // every other locale argument

// A layer result as a value of s's type; the empty value on failure.
strval from_layer(int k, strval s, char *b, int32_t n, bool cut_text)
{
    if (!b) return str_empty(k, strval_type(s));
    // The value needs its own copy of the bytes, because the buffer is released on the next line
    // with delete[], which requires that the layer allocated it with new[].
    strval r = ustr_layer_result(k, s, b, n, cut_text);
    delete[] b;
    return r;
}

// With upper 1 the text goes to upper case, with 0 to lower. An empty locale falls back to
// function_locale here, while bif_ustrtitle keeps it as the root locale.
strval case_map(int k, strval s, strval loc, int upper)
{
    // ustr_locale_arg may return a pointer into this buffer, so it has to live until the layer
    // call is over.
    char name[CASE_LOCALE_ROOM];
    icu::UnicodeString u;
    uni_case_map_string(u, strval_data(s), static_cast<int32_t>(strval_length(s)), ustr_locale_arg(loc, name, sizeof name),
                        upper);
    return ustr_unicode_result(k, s, u, true);
}

strval text_of(int k, const char *t) { return str_of_type(k, STRVAL_TEXT, t, static_cast<int64_t>(std::strlen(t))); }

// The locale of an argument for a call of its own.
bool locale_of(strval loc, icu::Locale &out)
{
    // Once uni_locale has built the Locale object, the name buffer may go out of scope.
    char name[LOCALE_ROOM];
    uni_locale(out, ustr_locale_arg(loc, name, sizeof name));
    return !out.isBogus();
}

// The valid (type 1) or actual (type 2) locale of an ICU service object.
template <typename T>
strval service_locale(int k, const T *object, double type)
{
    // The fraction is dropped before the test, so 1.9 asks for the valid locale and 2.5 for the
    // actual one, while 0.9 and 3 give the empty string.
    const int32_t t = ustr_int_arg(type);
    // A null object is accepted, which lets bif_collatorlocale pass on a failed collator_of
    // without a test of its own.
    if (!object || (t != 1 && t != 2)) return strval_take(k);
    UErrorCode err = U_ZERO_ERROR;
    icu::Locale l = object->getLocale(t == 1 ? ULOC_VALID_LOCALE : ULOC_ACTUAL_LOCALE, err);
    if (U_FAILURE(err) || l.isBogus()) return strval_take(k);
    // getName() points into the local l, so the text has to be copied before l is destroyed.
    return text_of(k, l.getName());
}

// Null means that the locale was bogus or that ICU could not create the collator. The caller owns
// the result and must test it before use.
std::unique_ptr<icu::Collator> collator_of(strval loc)
{
    icu::Locale l;
    if (!locale_of(loc, l)) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    // The pointer is owned before err is looked at, so an object that comes back along with an
    // error is still freed.
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(l, err));
    if (U_FAILURE(err)) return nullptr;
    return c;
}

// The options follow the common number rule: 2.7 becomes 2 and a missing option becomes
// 2147483647. o must point to at least COLLATE_OPTIONS values.
int32_t option(const double *o, int i) { return ustr_int_arg(o[i]); }

}  // namespace

// ---- case and title case -----------------------------------------------------------------

strval bif_ustrupper(int k, strval s, strval loc) { return case_map(k, s, loc, 1); }
strval bif_ustrlower(int k, strval s, strval loc) { return case_map(k, s, loc, 0); }

strval bif_ustrtitle(int k, strval s, strval loc)
{
    // A given locale is used as given, an empty one too (the root
    // locale's letter rules); an absent one is function_locale.
    char name[CASE_LOCALE_ROOM];
    const char *l = function_locale;
    if (loc) l = strval_copy_n(name, loc, sizeof name);
    icu::UnicodeString u;
    uni_title_string(u, strval_data(s), static_cast<int32_t>(strval_length(s)), l);
    return ustr_unicode_result(k, s, u, true);
}

// ---- normalisation -----------------------------------------------------------------------------

strval bif_ustrnormalize(int k, strval s, strval form)
{
    char f[100];
    // A longer form is cut to 99 bytes, which cannot create a false match because the longest name
    // has five. The comparison is exact, so "NFC" in capitals gives the empty value.
    strval_copy_n(f, form, sizeof f);
    static const char *const names[] = {"nfc", "nfd", "nfkc", "nfkd", "nfkcc"};
    // The number passed to the layer is the place in names plus one, so "nfkc" at index 2 gives 3
    // and 0 is left for no match. Reordering the table would change which form is applied.
    int which = 0;
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(f, names[i]) == 0) which = i + 1;
    if (which == 0) return str_empty(k, strval_type(s));
    int32_t n = -1;
    char *b = uni_normalize(strval_data(s), static_cast<int32_t>(strval_length(s)), which, &n);
    // A text result that holds a NUL becomes binary here instead of being cut, unlike the results
    // of the case functions.
    return from_layer(k, s, b, n, false);
}

// ---- words -----------------------------------------------------------------------------------------

double bif_ustrwordcount(strval s, strval loc)
{
    char name[LOCALE_ROOM];
    return uni_word_count(strval_data(s), static_cast<int32_t>(strval_length(s)), ustr_locale_arg(loc, name, sizeof name));
}

strval bif_ustrword(int k, strval s, double n, strval loc)
{
    const int32_t w = ustr_int_arg(n);
    // Missing has to be caught on n itself, because ustr_int_arg has already turned it into
    // 2147483647, which looks like an ordinary word number. A fraction such as 0.5 truncates to 0
    // and gives the empty value too, while negative numbers go on to the layer.
    if (!(n < 0x1p1023) || w == 0) return str_empty(k, strval_type(s));
    char name[LOCALE_ROOM];
    int32_t len = -1;
    char *b = uni_word(strval_data(s), static_cast<int32_t>(strval_length(s)), ustr_locale_arg(loc, name, sizeof name), w,
                       &len);
    return from_layer(k, s, b, len, false);
}

strval bif_wordbreaklocale(int k, strval loc, double type)
{
    icu::Locale l;
    if (!locale_of(loc, l)) return strval_take(k);
    UErrorCode err = U_ZERO_ERROR;
    // The iterator is created just to ask which locale ICU chose for word rules; no text is set on
    // it. It must stay alive until service_locale returns.
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(l, err));
    if (U_FAILURE(err)) return strval_take(k);
    return service_locale(k, it.get(), type);
}

// ---- collation and sort keys ------------------------------------------------------------------

double bif_ustrcompare(strval s1, strval s2, strval loc)
{
    char name[LOCALE_ROOM];
    return uni_compare(strval_data(s1), static_cast<int32_t>(strval_length(s1)), strval_data(s2),
                       static_cast<int32_t>(strval_length(s2)), ustr_locale_arg(loc, name, sizeof name));
}

double bif_ustrcompareex(strval s1, strval s2, strval loc, const double *o)
{
    char name[LOCALE_ROOM];
    // The seven options go over by position, in the order given at COLLATE_OPTIONS, as they do in
    // bif_ustrsortkeyex.
    return uni_compare_ex(strval_data(s1), static_cast<int32_t>(strval_length(s1)), strval_data(s2),
                          static_cast<int32_t>(strval_length(s2)), ustr_locale_arg(loc, name, sizeof name), option(o, 0),
                          option(o, 1), option(o, 2), option(o, 3), option(o, 4), option(o, 5), option(o, 6));
}

namespace {

// The key's bytes before its terminating zero byte, as a text value.
strval key_text(int k, char *key)
{
    if (!key) return strval_take(k);
    // Measuring with strlen works because an ICU sort key has no zero byte before its terminator.
    // The value is text even when s is binary.
    strval r = text_of(k, key);
    delete[] key;
    return r;
}

}  // namespace

strval bif_ustrsortkey(int k, strval s, strval loc)
{
    char name[LOCALE_ROOM];
    // The layer reports the key's length here, but key_text finds the end by the terminator
    // instead.
    int32_t n = -1;
    return key_text(k, uni_sortkey(strval_data(s), static_cast<int32_t>(strval_length(s)),
                                   ustr_locale_arg(loc, name, sizeof name), &n));
}

strval bif_ustrsortkeyex(int k, strval s, strval loc, const double *o)
{
    char name[LOCALE_ROOM];
    int32_t n = -1;
    return key_text(k, uni_sortkey_ex(strval_data(s), static_cast<int32_t>(strval_length(s)),
                                      ustr_locale_arg(loc, name, sizeof name), &n, option(o, 0), option(o, 1),
                                      option(o, 2), option(o, 3), option(o, 4), option(o, 5), option(o, 6)));
}

strval bif_collatorversion(int k, strval loc)
{
    std::unique_ptr<icu::Collator> c = collator_of(loc);
    if (!c) return strval_take(k);
    UVersionInfo v;
    c->getVersion(v);
    // ICU writes the version as dotted numbers without trailing zero fields but with at least two,
    // so the bytes 153, 112, 0, 0 read "153.112".
    char text[U_MAX_VERSION_STRING_LENGTH + 1];
    u_versionToString(v, text);
    return text_of(k, text);
}

strval bif_collatorlocale(int k, strval loc, double type)
{
    std::unique_ptr<icu::Collator> c = collator_of(loc);
    return service_locale(k, c.get(), type);
}

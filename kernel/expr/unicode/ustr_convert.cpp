// Encoding conversion over ICU converters, and the function locale.
#include "kernel/expr/unicode/ustr_convert.h"

#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/output/text/utf8_text.h"

// Converts text through ICU converters, between UTF-8 and UTF-16, a named code page or ISO-8859-1,
// and holds the function locale. Text that comes in as UTF-8 first passes through repaired(), then
// goes to ICU with its length capped by clamp32. A converter is opened for the one call by
// open_converter, except in ustr_converter, which keeps a single one in conv_cache together with
// its name and error mode. Functions that return new text run the conversion twice, first without
// a buffer for the length and then into an allocation of that size.
char function_locale[FUNCTION_LOCALE_MAX + 1] = {};
conv_cache_rec *conv_cache = nullptr;

namespace {

// Only the upper side is capped, so a length of -1, which tells ICU to read up to the NUL, passes
// unchanged, while 3,000,000,000 becomes 2,147,483,647.
int32_t clamp32(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

// A converter for the call, closed with the scope.
struct open_converter {
    UConverter *cnv = nullptr;
    // A name ICU cannot open leaves cnv null, so users of the struct test c.cnv before the first
    // conversion.
    explicit open_converter(const char *name)
    {
        UErrorCode err = U_ZERO_ERROR;
        cnv = ucnv_open(name, &err);
        if (U_FAILURE(err)) {
            if (cnv) ucnv_close(cnv);
            cnv = nullptr;
        }
    }
    ~open_converter()
    {
        if (cnv) ucnv_close(cnv);
    }
};

// The UTF-8 text with every invalid sequence replaced by one U+FFFD, so
// that ICU sees the sequences the kernel's own rule finds: s itself when
// it holds none. *fixed receives the copy to free, or null.
const char *repaired(const char *s, int64_t *len, char **fixed)
{
    *fixed = nullptr;
    // The length is settled here and handed back, so callers pass ICU an explicit length even when
    // they were given -1.
    if (*len < 0) *len = static_cast<int64_t>(std::strlen(s));
    int64_t bad = 0;
    ustr_count_chars(s, *len, &bad);
    if (bad == 0) return s;
    int64_t n = -1;
    char *f = ustr_fix_invalid_new(s, *len, nullptr, &n, -1);
    if (!f) return nullptr;
    // *fixed stays null when the result is s itself; otherwise the caller's xfree would release
    // text it does not own.
    if (f != s) *fixed = f;
    *len = n;
    return f;
}

// A converter's answer: a buffer that was too small is no failure.
bool ok(UErrorCode err) { return U_SUCCESS(err) || err == U_BUFFER_OVERFLOW_ERROR; }

}  // namespace

// ---- UTF-16 -------------------------------------------------------------------

int64_t ustr_wide_len(const char *s, int64_t len)
{
    open_converter c("utf-8");
    if (!c.cnv || !s) return -1;
    char *fixed;
    const char *t = repaired(s, &len, &fixed);
    if (!t) return -1;
    UErrorCode err = U_ZERO_ERROR;
    // Without a buffer ICU reports an overflow but still returns the full length, which ok()
    // accepts. A character above U+FFFF counts as two units.
    int32_t n = ucnv_toUChars(c.cnv, nullptr, 0, t, clamp32(len), &err);
    xfree(fixed);
    return ok(err) ? n : -1;
}

int64_t ustr_from_wide_n(const char16_t *w, int64_t units, char *out, int64_t size)
{
    open_converter c("utf-8");
    if (!c.cnv || !w) return -1;
    UErrorCode err = U_ZERO_ERROR;
    // A result of exactly size bytes succeeds without a NUL, so callers must go by the returned
    // length.
    int32_t n = ucnv_fromUChars(c.cnv, out, out ? clamp32(size) : 0, w, clamp32(units), &err);
    return ok(err) ? n : -1;
}

char16_t *ustr_to_wide(const char *s)
{
    open_converter c("utf-8");
    if (!c.cnv || !s) return nullptr;
    int64_t len = -1;
    char *fixed;
    const char *t = repaired(s, &len, &fixed);
    if (!t) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c.cnv, nullptr, 0, t, clamp32(len), &err);
    char16_t *w = nullptr;
    // A failed measurement or allocation leaves w null and falls through, so that the repaired
    // copy is still freed below.
    if (ok(err)) w = static_cast<char16_t *>(std::malloc((static_cast<size_t>(n) + 1) * sizeof(char16_t)));
    if (w) {
        // The measuring call left an overflow error here, and ICU functions return at once when
        // handed a failure code.
        err = U_ZERO_ERROR;
        ucnv_toUChars(c.cnv, w, n + 1, t, clamp32(len), &err);
        if (U_FAILURE(err)) {
            std::free(w);
            w = nullptr;
        }
    }
    xfree(fixed);
    return w;
}

int ustr_to_wide_buf(const char *s, char16_t *out, int64_t size)
{
    if (!s || !out || size <= 0) return -1;
    // Clearing comes before the steps that can fail, so out reads as empty text if no converter
    // opens.
    std::memset(out, 0, static_cast<size_t>(size) * sizeof(char16_t));
    open_converter c("utf-8");
    if (!c.cnv) return -1;
    int64_t len = -1;
    char *fixed;
    const char *t = repaired(s, &len, &fixed);
    if (!t) return -1;
    UErrorCode err = U_ZERO_ERROR;
    // One unit is held back for the NUL: with size 5 a text of 4 units fits and one of 5 is an
    // overflow error.
    int32_t n = ucnv_toUChars(c.cnv, out, clamp32(size - 1), t, clamp32(len), &err);
    xfree(fixed);
    if (U_FAILURE(err) || n > size - 1) {
        // ICU may have written the start of a text that does not fit; the caller gets an empty
        // text rather than a cut one.
        out[0] = 0;
        return -1;
    }
    out[n] = 0;
    return 0;
}

char *ustr_from_wide(const char16_t *w)
{
    open_converter c("utf-8");
    if (!c.cnv || !w) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(c.cnv, nullptr, 0, w, -1, &err);
    if (!ok(err)) return nullptr;
    char *s = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
    if (!s) return nullptr;
    // Reset for the same reason as in ustr_to_wide: the overflow from measuring would make the
    // second call do nothing.
    err = U_ZERO_ERROR;
    ucnv_fromUChars(c.cnv, s, n + 1, w, -1, &err);
    if (U_FAILURE(err)) {
        std::free(s);
        return nullptr;
    }
    s[n] = 0;
    return s;
}

int ustr_from_wide_buf(const char16_t *w, char *out, int64_t size)
{
    if (!w || !out || size <= 0) return -1;
    std::memset(out, 0, static_cast<size_t>(size));
    open_converter c("utf-8");
    if (!c.cnv) return -1;
    UErrorCode err = U_ZERO_ERROR;
    // Here an overflow is a real failure, so the test below uses U_FAILURE and not ok().
    int32_t n = ucnv_fromUChars(c.cnv, out, clamp32(size - 1), w, -1, &err);
    if (U_FAILURE(err) || n > size - 1) {
        out[0] = 0;
        return -1;
    }
    out[n] = 0;
    return 0;
}

int ustr_mkdir(const char *path)
{
    if (!path || !path[0]) return -1;
    // A directory that already exists also gives -1, and missing parent directories are not made.
    return ::mkdir(path, 0777) == 0 ? 0 : -1;
}

// ---- code pages -----------------------------------------------------------------

int ustr_set_to_mode(UConverter *cnv, int32_t mode)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverterToUCallback cb = UCNV_TO_U_CALLBACK_SUBSTITUTE;
    const void *context = nullptr;
    switch (mode) {
    case CONV_SKIP: cb = UCNV_TO_U_CALLBACK_SKIP; break;
    case CONV_STOP: cb = UCNV_TO_U_CALLBACK_STOP; break;
    // In this mode an unconvertible byte 0x81 comes out as %X81.
    case CONV_ESCAPE: cb = UCNV_TO_U_CALLBACK_ESCAPE; context = UCNV_ESCAPE_ICU; break;
    default: break;
    }
    ucnv_setToUCallBack(cnv, cb, context, nullptr, nullptr, &err);
    return U_FAILURE(err) ? -1 : 0;
}

int ustr_set_from_mode(UConverter *cnv, int32_t mode)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverterFromUCallback cb = UCNV_FROM_U_CALLBACK_SUBSTITUTE;
    const void *context = nullptr;
    switch (mode) {
    case CONV_SKIP: cb = UCNV_FROM_U_CALLBACK_SKIP; break;
    case CONV_STOP: cb = UCNV_FROM_U_CALLBACK_STOP; break;
    case CONV_ESCAPE: cb = UCNV_FROM_U_CALLBACK_ESCAPE; context = UCNV_ESCAPE_C; break;
    default: break;
    }
    ucnv_setFromUCallBack(cnv, cb, context, nullptr, nullptr, &err);
    return U_FAILURE(err) ? -1 : 0;
}

UConverter *ustr_converter(char *name, int32_t mode)
{
    if (!conv_cache) {
        conv_cache = new (std::nothrow) conv_cache_rec();
        if (!conv_cache) return nullptr;
    }
    if (!name) return nullptr;
    // The cut keeps the name within c.name for the strcpy below, and makes a long name match its
    // cached form on the next call.
    if (std::strlen(name) > static_cast<size_t>(CONV_NAME_MAX)) name[CONV_NAME_MAX] = 0;
    conv_cache_rec &c = *conv_cache;
    // The match is exact, so "UTF-8" and "utf-8" count as different names and replace each other
    // in the cache.
    if (c.cnv && std::strcmp(c.name, name) == 0) {
        if (c.to_mode == mode) return c.cnv;
        // If the mode cannot be set, the whole entry is dropped, so the next call opens a new
        // converter instead of using one whose mode is unknown.
        if (ustr_set_to_mode(c.cnv, mode) != 0) {
            ucnv_close(c.cnv);
            c.cnv = nullptr;
            c.name[0] = 0;
            c.to_mode = -1;
            return nullptr;
        }
        c.to_mode = mode;
        return c.cnv;
    }
    UErrorCode err = U_ZERO_ERROR;
    // The new converter is opened and given its mode before the cached one is touched, so an
    // unknown name leaves the cache as it was.
    UConverter *cnv = ucnv_open(name, &err);
    if (U_FAILURE(err) || !cnv) {
        if (cnv) ucnv_close(cnv);
        return nullptr;
    }
    if (ustr_set_to_mode(cnv, mode) != 0) {
        ucnv_close(cnv);
        return nullptr;
    }
    ++c.opens;
    std::strcpy(c.name, name);
    // This ends the life of the pointer returned for the previous name. Callers must neither close
    // the result nor keep it across a call with another name.
    if (c.cnv) ucnv_close(c.cnv);
    c.cnv = cnv;
    c.to_mode = mode;
    return cnv;
}

int64_t ustr_convert_from(char *name, const char *src, int64_t srclen, char *out, int64_t size, int32_t mode)
{
    UConverter *cnv = ustr_converter(name, mode);
    if (!cnv || !src) return -1;
    UErrorCode err = U_ZERO_ERROR;
    // Null out, or a size of 1 or less, gives no room, and the call then only measures.
    const int32_t room = out && size > 0 ? clamp32(size - 1) : 0;
    int32_t n = ucnv_toAlgorithmic(UCNV_UTF8, cnv, room ? out : nullptr, room, src,
                                   srclen < 0 ? -1 : clamp32(srclen), &err);
    return ok(err) ? n : -1;
}

int64_t ustr_convert_to(const char *name, const char *src, int64_t srclen, char *out, int64_t size, int32_t mode)
{
    if (!name || !src) return -1;
    open_converter c(name);
    if (!c.cnv || ustr_set_from_mode(c.cnv, mode) != 0) return -1;
    char *fixed;
    // A U+FFFD put in by the repair is itself subject to the mode: with CONV_STOP it fails the
    // conversion if the code page lacks it.
    const char *t = repaired(src, &srclen, &fixed);
    if (!t) return -1;
    UErrorCode err = U_ZERO_ERROR;
    const int32_t room = out && size > 0 ? clamp32(size - 1) : 0;
    int32_t n = ucnv_fromAlgorithmic(c.cnv, UCNV_UTF8, room ? out : nullptr, room, t, clamp32(srclen), &err);
    xfree(fixed);
    return ok(err) ? n : -1;
}

int64_t ustr_to_latin1(const char *s, int64_t len, char *out, int64_t size, char substitute)
{
    if (!s) return -1;
    open_converter c("ISO-8859-1");
    if (!c.cnv) return -1;
    UErrorCode err = U_ZERO_ERROR;
    if (substitute) {
        ucnv_setSubstChars(c.cnv, &substitute, 1, &err);
        // ICU does nothing here if the call before it failed, so one check of err below covers
        // both. With "?" the text "a€b" becomes "a?b"; with 0 it becomes "ab".
        ucnv_setFromUCallBack(c.cnv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    } else {
        ucnv_setFromUCallBack(c.cnv, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &err);
    }
    if (U_FAILURE(err)) return -1;
    char *fixed;
    const char *t = repaired(s, &len, &fixed);
    if (!t) return -1;
    const int32_t room = out && size > 0 ? clamp32(size - 1) : 0;
    int32_t n = ucnv_fromAlgorithmic(c.cnv, UCNV_UTF8, room ? out : nullptr, room, t, clamp32(len), &err);
    xfree(fixed);
    return ok(err) ? n : -1;
}

char *ustr_to_latin1_new(const char *s, int64_t len)
{
    int64_t n = ustr_to_latin1(s, len, nullptr, 0, '?');
    if (n < 0) return nullptr;
    // The zeroed extra byte is the NUL, since the conversion writes at most n bytes.
    char *out = static_cast<char *>(std::calloc(static_cast<size_t>(n) + 1, 1));
    if (!out) return nullptr;
    if (n == 0) return out;
    int64_t m = ustr_to_latin1(s, len, out, n + 1, '?');
    if (m < 0 || m >= n + 1) {
        std::free(out);
        return nullptr;
    }
    return out;
}

// ---- the function locale and locale names -------------------------------------------

int ustr_copy_locale(const char *name)
{
    // The check comes before the copy, so a refused name leaves the old one in place. An empty
    // name is accepted.
    if (!name || std::strlen(name) > static_cast<size_t>(FUNCTION_LOCALE_MAX)) return -1;
    std::strcpy(function_locale, name);
    return 0;
}

namespace {

// The English name of the locale (language: of its language) in UTF-8.
int64_t display_name(const char *name, char *out, int64_t size, bool language)
{
    // ICU would take a null name as its default locale.
    if (!name) return -1;
    icu::UnicodeString u;
    const icu::Locale l(name);
    if (language)
        l.getDisplayLanguage(icu::Locale::getEnglish(), u);
    else
        l.getDisplayName(icu::Locale::getEnglish(), u);
    if (u.isBogus()) return -1;
    // The buffer of a UnicodeString need not end in a NUL, so the length is passed along.
    return ustr_from_wide_n(u.getBuffer(), u.length(), out, size);
}

}  // namespace

int64_t ustr_locale_display(const char *name, char *out, int64_t size) { return display_name(name, out, size, false); }
int64_t ustr_language_display(const char *name, char *out, int64_t size) { return display_name(name, out, size, true); }

// Encoding conversion over ICU converters, and the function locale.
//
// The kernel keeps its text in UTF-8. These functions convert it to and
// from UTF-16 (char16_t units), to and from any code page ICU knows by name
// (with a one-entry cache of the last converter into UTF-8 and four error
// modes per direction) and to ISO-8859-1; they make directories from UTF-8
// paths and name locales in English. None prints: failure is -1 or null.
//
// function_locale is the locale name the locale-sensitive Unicode functions
// of both languages use when their caller names none: the value of the
// setting locale_functions, set at start-up and by `set locale_functions`.
#pragma once
#include <cstdint>

struct UConverter;

constexpr int FUNCTION_LOCALE_MAX = 156;  // bytes of a locale name
constexpr int CONV_NAME_MAX = 59;         // bytes of a cached code page name

extern char function_locale[FUNCTION_LOCALE_MAX + 1];

// The cached converter into UTF-8: made on first use; owns its converter.
struct conv_cache_rec {
    UConverter *cnv = nullptr;
    char name[CONV_NAME_MAX + 1] = {};
    int32_t to_mode = -1;   // the to-Unicode error mode last set, -1 none
    int64_t opens = 0;      // converters opened so far (read by tests)
};
extern conv_cache_rec *conv_cache;

// Error modes of either direction: 1 substitute, 2 skip, 3 stop, 4 escape
// (into UTF-8 "%X" and two hex digits per byte; out of UTF-8 "\u" and four
// or "\U" and eight upper-case hex digits); any other number as 1.
enum conv_error_mode : int32_t {
    CONV_SUBSTITUTE = 1,
    CONV_SKIP = 2,
    CONV_STOP = 3,
    CONV_ESCAPE = 4,
};

// --- UTF-16 ---

// UTF-16 units of a UTF-8 text (len < 0: up to its NUL); -1 when no
// converter can be opened.
int64_t ustr_wide_len(const char *s, int64_t len);
// UTF-8 length of the whole conversion of units UTF-16 units, also when it
// does not fit; out (size bytes) holds it when it fits. -1 without a
// converter.
int64_t ustr_from_wide_n(const char16_t *w, int64_t units, char *out, int64_t size);
// A new NUL-terminated UTF-16 text (free with xfree); null on failure.
char16_t *ustr_to_wide(const char *s);
// 0 with out (size units) cleared and filled, NUL-terminated; -1 for a null
// argument, size <= 0 or a conversion error (a text that does not fit).
int ustr_to_wide_buf(const char *s, char16_t *out, int64_t size);
// A new NUL-terminated UTF-8 text (free with xfree); null on failure.
char *ustr_from_wide(const char16_t *w);
// As ustr_to_wide_buf the other way; size in bytes.
int ustr_from_wide_buf(const char16_t *w, char *out, int64_t size);
// Makes the directory of a UTF-8 path (mode 0777 under the umask); 0, or
// -1 with errno set.
int ustr_mkdir(const char *path);

// --- code pages ---

// The cached converter for the code page name (cut to 59 bytes in the
// caller's buffer too) with the to-Unicode mode installed; null on failure.
UConverter *ustr_converter(char *name, int32_t mode);
int ustr_set_to_mode(UConverter *cnv, int32_t mode);
int ustr_set_from_mode(UConverter *cnv, int32_t mode);
// src (srclen < 0: up to its NUL) from the code page into UTF-8 in out
// (size bytes; room for size - 1; null asks for the length only). The
// UTF-8 length, also when out is too small, or -1. The caller writes the
// NUL.
int64_t ustr_convert_from(char *name, const char *src, int64_t srclen, char *out, int64_t size, int32_t mode);
// UTF-8 src into the code page, by the same rules; a fresh converter per
// call. Invalid UTF-8 arrives as one U+FFFD per invalid sequence.
int64_t ustr_convert_to(const char *name, const char *src, int64_t srclen, char *out, int64_t size, int32_t mode);
// UTF-8 into ISO-8859-1: a character it lacks becomes the substitute byte,
// or is dropped when that byte is 0. The length, or -1.
int64_t ustr_to_latin1(const char *s, int64_t len, char *out, int64_t size, char substitute);
// A new NUL-terminated ISO-8859-1 text with "?" for the characters it
// lacks (free with xfree); null on failure.
char *ustr_to_latin1_new(const char *s, int64_t len);

// --- the function locale and locale names ---

// Copies name into function_locale; -1 (no change) for null or a name
// longer than 156 bytes.
int ustr_copy_locale(const char *name);
// The English display name of a locale (of its language), UTF-8 in out;
// its length, or -1.
int64_t ustr_locale_display(const char *name, char *out, int64_t size);
int64_t ustr_language_display(const char *name, char *out, int64_t size);

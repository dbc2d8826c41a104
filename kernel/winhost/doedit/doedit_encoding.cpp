// The do-file editor's text conversions.
#include "kernel/winhost/doedit/doedit_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/expr/unicode/ustr_convert.h"

// Checks bytes for strict UTF-8 and converts text in a named encoding into a new heap buffer. The
// check takes the sequence length from the lead byte, gathers the payload bits and tests the
// resulting code point, stopping at the first bad sequence. The conversion calls ustr_convert_from
// twice, first to count the output and then to write it. The two functions share no state.
bool doedit_is_valid_utf8(const char *text, int64_t length)
{
    const unsigned char *s = (const unsigned char *)text;
    int64_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int need;
        uint32_t cp, min;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // A sequence cut by the end of the text.
        if (i + need >= length)
            return false;
        for (int k = 1; k <= need; ++k) {
            const unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 gives code point 0, below 0x800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += need + 1;
    }
    return true;
}

// The result comes from malloc, so the caller frees it; null means no text was made, and
// out_length is then left untouched.
char *doedit_convert_to_utf8(const char *bytes, int64_t length, int64_t *out_length, const char *encoding)
{
    if (!bytes || !encoding || !*encoding)
        return nullptr;
    if (length < 0)
        length = (int64_t)std::strlen(bytes);
    if (length == 0)
        return nullptr;
    // The converter cuts its name buffer; it gets a copy.
    char name[64];
    std::snprintf(name, sizeof name, "%s", encoding);
    const int64_t need = ustr_convert_from(name, bytes, length, nullptr, 0, CONV_SUBSTITUTE);
    if (need <= 0)
        return nullptr;
    char *out = (char *)std::malloc((size_t)need + 1);
    if (!out)
        return nullptr;
    std::snprintf(name, sizeof name, "%s", encoding);
    const int64_t got = ustr_convert_from(name, bytes, length, out, need + 1, CONV_SUBSTITUTE);
    // One byte beyond need was allocated, so the closing zero fits only while got stays within
    // need.
    if (got <= 0 || got > need) {
        std::free(out);
        return nullptr;
    }
    out[got] = 0;
    if (out_length)
        *out_length = got;
    return out;
}

// Display fitting of string values and their C-text view.
#include "kernel/expr/strings/strval_fit.h"

#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/mem_block.h"

namespace {

// Turns values into display text: a kept NUL byte becomes two characters, and text that is too
// wide ends in "..". Both fitting modes only measure, returning how many bytes to keep;
// strval_fit_width then builds the text from that count. strval_printable takes the full width
// from strval_print_width and passes it on as the limit, while strval_cstr stands apart and
// borrows or copies the raw bytes.
constexpr int64_t FIT_WIDTH_MAX = 2147483644;
constexpr int64_t PRINT_WIDTH_MAX = 2147483641;

// Byte mode: walk adding 2 per NUL and 1 per other byte; stop before a byte
// once the total reaches w - 2 with more than two bytes left, moving the cut
// back to the start of the character it falls in.
int64_t fit_bytes(const char *d, int64_t len, int64_t w, int64_t *count, bool *has_nul, bool *cut)
{
    int64_t total = 0, i = 0;
    *has_nul = *cut = false;
    for (; i < len; i++) {
        // Two places are held for the dots, but given up when at most two bytes remain. With w 5,
        // "abcdef" is cut at 3 and shown as "abc..", while "abcde" is kept whole.
        if (total >= w - 2 && len - i > 2) {
            *cut = true;
            break;
        }
        if (d[i] == '\0') {
            total += 2;
            *has_nul = true;
        } else {
            total += 1;
        }
    }
    if (*cut && i < len && (static_cast<unsigned char>(d[i]) & 0xC0) == 0x80) {
        // The bytes from back to i were already counted, so their share is taken off again to keep
        // the count in step with the kept bytes.
        int64_t back = ustr_byte_pos(d, i, len);
        for (int64_t j = back; j < i; j++)
            total -= d[j] == '\0' ? 2 : 1;
        i = back;
    }
    *count = total;
    return i;
}

// The shown form of the first kept bytes, with ".." when cut.
std::string shown(const char *d, int64_t kept, bool cut)
{
    std::string s;
    for (int64_t i = 0; i < kept; i++) {
        if (d[i] == '\0')
            s += "\\0";
        else
            s += d[i];
    }
    if (cut)
        s += "..";
    return s;
}

}  // namespace

int64_t strval_count_nuls(const char *start, const char *end)
{
    int64_t n = 0;
    for (const char *p = start; p < end; p++)
        n += *p == '\0';
    return n;
}

int64_t strval_fit_columns(const char *start, const char *end, int64_t w, int64_t *count, bool *has_nul,
                           bool *cut)
{
    int64_t len = end - start;
    *cut = false;
    if (ustr_display_width(start, len, 1) <= w) {
        int64_t nuls = strval_count_nuls(start, end);
        *count = len + nuls;
        *has_nul = nuls > 0;
        return len;
    }
    // w - 2 leaves room for the dots; strval_fit_width's lower bound of 3 leaves at least one
    // column for text.
    int64_t b = ustr_bytes_for_columns(start, len, w - 2, 1);
    int64_t nuls = strval_count_nuls(start, start + b);
    *count = b + nuls;
    *has_nul = nuls > 0;
    *cut = true;
    return b;
}

int strval_fit_width(strval *out, strval v, int64_t w, int byte_mode)
{
    const char *d = strval_data(v);
    int64_t len = strval_length(v);
    if (w < 3)
        w = 3;
    if (w > FIT_WIDTH_MAX)
        w = FIT_WIDTH_MAX;
    int rc = 0;
    for (int attempt = 0; attempt < 2; attempt++) {
        int64_t count = 0, kept;
        bool has_nul = false, cut = false;
        if (byte_mode)
            kept = fit_bytes(d, len, w, &count, &has_nul, &cut);
        else
            kept = strval_fit_columns(d, d + len, w, &count, &has_nul, &cut);
        std::string s = shown(d, kept, cut);
        strval r = strval_make(-1, STRVAL_TEXT, static_cast<int64_t>(s.size()) + 1, s.data());
        if (r) {
            *out = r;
            return rc;
        }
        // rc stays 1 even if the second try succeeds, so the caller learns that the text may be
        // shorter than asked.
        rc = 1;
        if (w > 80)
            w = 80;
    }
    *out = strval_empty();
    return 1;
}

int strval_printable(strval *out, strval v)
{
    *out = nullptr;
    const char *d = strval_data(v);
    const int64_t len = strval_length(v);
    if (len <= 0 || strval_count_nuls(d, d + len) == 0) return 0;
    int64_t width = 0;
    strval_print_width(v, &width);
    return strval_fit_width(out, v, width, 0);
}

int strval_print_width(strval v, int64_t *width)
{
    int64_t len = strval_length(v);
    if (len < 0)
        return 1;
    const char *d = strval_data(v);
    int64_t total = 0;
    for (int64_t i = 0; i < len; i++) {
        // Keeps the total within 2,147,483,647: it is at most 2,147,483,643 when first past the
        // limit, and then grows by 2 for the dots or by up to 4 for two last NULs.
        if (total > PRINT_WIDTH_MAX && len - i > 2) {
            int64_t back = ustr_byte_pos(d, i, len);
            for (int64_t j = back; j < i; j++)
                total -= d[j] == '\0' ? 2 : 1;
            total += 2;
            break;
        }
        total += d[i] == '\0' ? 2 : 1;
    }
    *width = total;
    return 0;
}

const char *strval_cstr(strval v, int *owned)
{
    *owned = 0;
    const char *d = strval_data(v);
    if (strval_type(v) == STRVAL_TEXT)
        return d;
    int64_t len = strval_length(v);
    // A NUL inside already ends the C text, so no copy is made; the view then stops at the first
    // one and points into v's own bytes.
    if (std::memchr(d, '\0', static_cast<size_t>(len)) != nullptr)
        return d;
    char *copy = static_cast<char *>(mem_alloc(static_cast<size_t>(len) + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, d, static_cast<size_t>(len));
    copy[len] = '\0';
    *owned = 1;
    return copy;
}

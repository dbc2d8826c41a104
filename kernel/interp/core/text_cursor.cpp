// The word-wrapping text cursor; see text_cursor.h.
#include "kernel/interp/core/text_cursor.h"

#include <unicode/utf8.h>

#include <cstring>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/text_trim.h"

namespace {

// Puts the cursor on the next line's first byte (blanks skipped) and
// returns the bytes left from there.
int64_t skip_to_line(text_cursor *c)
{
    const char *p = c->start + c->length;
    while (*p == ' ') ++p;
    c->start = p;
    c->length = 0;
    return static_cast<int64_t>(std::strlen(p));
}

// End of the line before position e (e > 0 and p[0] not a blank): after
// the last non-blank byte.
int64_t trim_back(const char *p, int64_t e)
{
    return static_cast<int64_t>(text_trim_right_view(std::string_view(p, static_cast<size_t>(e))).size());
}

// The line of a text whose rest (rest bytes from p, p[0] not a blank) is
// longer than w bytes: broken at a blank within the first w bytes, else cut
// at w bytes (hard) or carried to the end of its first word.
int64_t break_line(const char *p, int64_t rest, int64_t w, int hard)
{
    if (p[w] == ' ') return trim_back(p, w);
    int64_t k = w - 1;
    while (k > 0 && p[k] != ' ') --k;
    if (k > 0) return trim_back(p, k);
    if (!hard) {
        int64_t e = w;
        while (e < rest && p[e] != ' ') ++e;
        return e;
    }
    // A cut inside a character moves back to its first byte; a first
    // character wider than the width is taken whole.
    int32_t e = static_cast<int32_t>(w);
    U8_SET_CP_START(reinterpret_cast<const uint8_t *>(p), 0, e);
    if (e > 0) return e;
    int32_t one = 0;
    U8_FWD_1(reinterpret_cast<const uint8_t *>(p), one, rest);
    return one;
}

}  // namespace

int32_t text_cursor_next_word(text_cursor *c, int64_t width, int hard)
{
    const int64_t rest = skip_to_line(c);
    if (rest == 0 || width < 1) return 0;
    const int64_t len = rest <= width ? rest : break_line(c->start, rest, width, hard);
    c->length = static_cast<int32_t>(len);
    return c->length;
}

int32_t text_cursor_next_word2(text_cursor *c, int64_t width, int hard)
{
    const int64_t rest = skip_to_line(c);
    if (rest == 0 || width < 1) return 0;
    int64_t len = rest;
    if (ustr_display_width(c->start, rest, 0) > width)
        len = break_line(c->start, rest, ustr_bytes_for_columns(c->start, rest, width, 0), hard);
    c->length = static_cast<int32_t>(len);
    return c->length;
}

void text_wrap_words(char *out, int64_t n, int64_t width, const char *text, int hard)
{
    out[0] = '\0';
    if (n < 1) return;
    text_cursor c = text_cursor_new(text);
    for (int64_t i = 0; i < n; ++i)
        if (text_cursor_next_word(&c, width, hard) == 0) return;
    std::memcpy(out, c.start, static_cast<size_t>(c.length));
    out[c.length] = '\0';
}

int text_cursor_count_lines(const char *text, int64_t width)
{
    text_cursor c = text_cursor_new(text);
    text_cursor_next_word(&c, width, 1);
    int n = 1;
    while (text_cursor_next_word(&c, width, 1) > 0) ++n;
    return n;
}

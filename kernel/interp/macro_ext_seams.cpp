// Services the extended macro functions read from other subsystems.
#include "kernel/interp/macro_ext_seams.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/varname.h"
#include "kernel/output/disp.h"

namespace {

int64_t utf8_char_bytes(const char *s)
{
    unsigned char c = static_cast<unsigned char>(*s);
    int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    for (int i = 1; i < n; i++)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;  // an invalid byte counts as one character
    return n;
}

}  // namespace

const char *storage_type_name(storage_type t)
{
    static char buf[16];
    switch (t) {
    case ST_DOUBLE: case ST_OLD_DOUBLE: return "double";
    case ST_FLOAT: case ST_OLD_FLOAT: return "float";
    case ST_LONG: case ST_OLD_LONG: return "long";
    case ST_INT: case ST_OLD_INT: return "int";
    case ST_BYTE: case ST_OLD_BYTE: return "byte";
    case ST_STRL: case ST_FILEPOS: return "strL";  // the file-position code holds strL keys
    default:
        std::snprintf(buf, sizeof buf, "str%d", static_cast<int>(t));
        return buf;
    }
}

// ---- matrices: no matrix exists --------------------------------------------

// ---- line breaking -------------------------------------------------------------

void text_cursor_next_word2(text_cursor *c, int64_t width, int break_words)
{
    const char *t = c->text;
    int64_t n = static_cast<int64_t>(std::strlen(t));
    int64_t p = c->pos;
    while (p < n && t[p] == ' ')
        p++;
    c->start = p;
    if (p >= n) {
        c->length = 0;
        c->pos = n;
        return;
    }
    int64_t last_break = -1;  // end of the last whole word that fits
    int64_t q = p;
    while (q < n && q - p < width) {
        if (t[q] == ' ' && q > p)
            last_break = q;
        q += utf8_char_bytes(t + q);
    }
    int64_t end;
    if (q >= n) {
        end = n;
    } else if (t[q] == ' ') {
        end = q;
    } else if (last_break > 0) {
        end = last_break;
    } else if (break_words) {
        end = q;
    } else {
        end = q;  // a word longer than the width: through to its end
        while (end < n && t[end] != ' ')
            end++;
    }
    while (end > p && t[end - 1] == ' ')
        end--;
    c->length = end - p;
    c->pos = end;
}

void text_wrap_words(char *out, int64_t piece, int64_t width, const char *text, int break_words)
{
    text_cursor c{text, 0, 0, 0};
    out[0] = '\0';
    for (int64_t i = 0; i < piece; i++) {
        text_cursor_next_word2(&c, width, break_words);
        if (c.length == 0)
            return;
    }
    std::memcpy(out, text + c.start, static_cast<size_t>(c.length));
    out[c.length] = '\0';
}

// ---- sersets and the dataset label ---------------------------------------------

int serset_query_points(parse_ctx *, char *out)
{
    // No serset exists without the graph subsystem.
    out[0] = '\0';
    return err_not_found("serset");
}

const char *data_label_get() { return interp.data_label; }

// The desktop's entries to display formats, number texts and UTF-8 text.
#include "include/korva/host/format.h"

#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/winhost/window/gui_status.h"

int host_fmt_parse(const char *text, int mode, fmt_spec *out) { return fmt_parse(text, mode, out) ? 1 : 0; }

int host_fmt_kind(const char *text) { return fmt_kind(text); }

char *host_fmt_bcal_name(char *out, const char *text) { return bcal_format_name(out, text); }

int host_fmt_decimal_comma() { return numfmt.dp_comma ? 1 : 0; }

char *host_fmt_count(char *buffer, uint64_t value) { return uint_text(buffer, value); }

int64_t host_utf8_count_chars(const char *s, int64_t len, int64_t *invalid)
{
    return ustr_count_chars(s, len, invalid);
}

char *host_utf8_fix_invalid(const char *s, int64_t len, const char *repl, int64_t *out_len, int64_t size_limit)
{
    return ustr_fix_invalid_new(s, len, repl, out_len, size_limit);
}

void host_utf8_free(void *p) { xfree(p); }

void host_utf8_to_utf16(std::u16string *out, const char *text) { gui_cstring_from_utf8(out, text, 0); }

// The desktop's entries to display formats, number texts and UTF-8 text.
#include "include/korva/host/format.h"

#include <cstring>
#include <unicode/locid.h>

#include "kernel/expr/dates/bcal_names.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/winhost/window/gui_status.h"

// Lets the windows format numbers and measure UTF-8 text with the kernel's own routines, so that a
// window shows a value as the kernel would. The UTF-8 entries take a byte pointer with a length
// and forward both. Some number entries fill a caller's buffer through a bare pointer, which must
// have room for HOST_FMT_TEXT_BUF bytes; host_fmt_number wraps the same formatter and returns a
// string instead.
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

int host_utf8_next_char(const char *s, int64_t len, int32_t *cp, int *nbytes)
{
    return ustr_next_char(s, len, cp, nbytes);
}

int host_utf8_starts_with_letter(const char *s, int64_t len) { return ustr_starts_with_letter(s, len); }

int64_t host_utf8_length(const char *s, int64_t len) { return ustr_len(s, len); }

// The last argument is fixed at 0 here and in host_utf8_bytes_for_columns, so widths measured by
// one agree with cuts made by the other. Change both together.
int64_t host_utf8_display_width(const char *s, int64_t len) { return ustr_display_width(s, len, 0); }

int64_t host_utf8_bytes_for_columns(const char *s, int64_t len, int64_t n)
{
    return ustr_bytes_for_columns(s, len, n, 0);
}

std::string host_fmt_number(double x, const char *format)
{
    // dfmt_number_to is told no size, so the string is given the full display buffer length before
    // the call.
    std::string out(DISPLAY_BUFFER_SIZE, '\0');
    dfmt_number_to(out.data(), format, x);
    // Drops the unused zero bytes after the text: for "1.50" the string shrinks from
    // DISPLAY_BUFFER_SIZE to 4 characters. Without this, size() would still report the whole
    // buffer.
    out.resize(std::strlen(out.c_str()));
    return out;
}

static_assert(HOST_FMT_TEXT_BUF == DISPLAY_BUFFER_SIZE, "the door's text buffer is the display buffer");

char *host_fmt_number_to(char *dest, const char *format, double x) { return dfmt_number_to(dest, format, x); }

char *host_fmt_value_labeled(char *dest, const char *format, double x, const vlab_set *set)
{
    return dfmt_value_labeled_to(dest, format, x, set);
}

int host_fmt_fit_width(const char *text, int64_t n, int64_t width, std::string &out)
{
    // Emptied first, so a failed call leaves no text from an earlier one in out.
    out.clear();
    strval value = strval_make(-1, STRVAL_BINARY, n, text);
    // Nothing has been made yet at this point, so returning 1 leaves nothing to free.
    if (!value) return 1;
    strval shown = nullptr;
    const int rc = strval_fit_width(&shown, value, width, 0);
    // Copies by the stored length and not up to a zero byte, so zero bytes inside the text are
    // kept. It has to come before shown is freed below.
    if (rc == 0) out.assign(strval_data(shown), (size_t)strval_length(shown));
    // Success and failure both pass through here to release the values, so a new return placed
    // above would leak them.
    strval_free(-1, value);
    strval_free(-1, shown);
    return rc;
}

std::string host_fmt_locale()
{
    icu::Locale loc;
    uni_locale(loc, nullptr);
    // ICU marks a locale it could not set up as bogus; the caller sees that as an empty name.
    return loc.isBogus() ? std::string() : std::string(loc.getName());
}

// ---- the Data Editor's clipboard --------------------------------------------

void host_fmt_widen(char *out, const char *format) { fmt_widen(out, format); }

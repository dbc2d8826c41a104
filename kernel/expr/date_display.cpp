// Date display formats: the entry points through which the kernel parses
// and renders date formats, answering as "no date format known" until the
// date library installs its parser and formatter.
#include "kernel/expr/date_display.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/fmt_parse.h"
#include "kernel/output/numfmt.h"

// Date formats are parsed and rendered through two replaceable function pointers; with either one
// null, or a text the parser refuses, a value is shown by a general numeric format. The remaining
// functions handle no values: they derive one format text from another or from a width, and write
// it into the caller's buffer.
date_display_state date_display;

int dfmt_parse(date_format *out, const char *text)
{
    if (!out || !text) return 1;
    if (!date_display.parse) return 1;
    return date_display.parse(out, text);
}

char *dfmt_value(char *out, const char *format, double x)
{
    date_format f;
    if (format && date_display.format && dfmt_parse(&f, format) == 0)
        return date_display.format(out, &f, x);
    // dfmt_number is given no destination, so this path relies on its text landing in the shared
    // display buffer, which here is out itself.
    if (out == numfmt.display_buffer) {
        dfmt_number("%9.0g", x, 0);
        return out;
    }
    return dfmt_number_to(out, "%9.0g", x);
}

char *dfmt_string_like(const char *format, char *out, int ignored)
{
    fmt_spec fmt_rec;
    if (!format || fmt_parse(format, 3, &fmt_rec)) {
        std::strcpy(out, "%9s");
        return out;
    }
    std::snprintf(out, 16, "%%%ds", fmt_rec.justification * fmt_rec.width);
    return out;
}

char *dfmt_t_of_width(char *out, char type, int width)
{
    if (width < 9) width = 9;
    if (width > 79) width = 79;
    // For letter d, width 5 gives "%td09" and width 100 gives "%td079".
    std::snprintf(out, 16, "%%t%c0%d", type, width);
    return out;
}

char *dfmt_merge_widths(const char *wide, const char *fmt, char *out)
{
    // wide is copied first so that an early return already holds an answer. out must not overlap
    // either input, since both are parsed after this write.
    std::snprintf(out, FMT_TEXT_MAX + 1, "%s", wide);
    fmt_spec w, f;
    if (fmt_parse(wide, 3, &w) || fmt_parse(fmt, 3, &f)) return out;
    if (f.type == 't') {
        std::snprintf(out, FMT_TEXT_MAX + 1, "%s", fmt);
    } else if ((f.type == 'f' || f.type == 'g') && f.decimals < f.width) {
        // "%10.0g" as wide with "%8.2f" as fmt gives "%10.2f".
        std::snprintf(out, FMT_TEXT_MAX + 1, "%%%d.%d%c%s", w.width, f.decimals, f.type, f.comma == 'c' ? "c" : "");
    }
    return out;
}

char *dfmt_merge_widths_t(const char *wide, const char *fmt, char *out)
{
    dfmt_merge_widths(wide, fmt, out);
    fmt_spec w, f;
    if (fmt_parse(wide, 3, &w) || fmt_parse(fmt, 3, &f) || f.type != 't') return out;
    // A d format of width 20 against a wide of width 12 becomes "%td012" and loses its own detail
    // codes. The lower clamp of 9 still applies, so a narrower column gets width 9.
    if (f.width > w.width)
        dfmt_t_of_width(out, f.date_kind, w.width);
    else
        std::snprintf(out, FMT_TEXT_MAX + 1, "%s", fmt);
    return out;
}

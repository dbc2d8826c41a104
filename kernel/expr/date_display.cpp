// Date display formats: the entry points through which the kernel parses
// and renders date formats, answering as "no date format known" until the
// date library installs its parser and formatter.
#include "kernel/expr/date_display.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/fmt_parse.h"
#include "kernel/output/numfmt.h"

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

// Rendering values by date display formats, and the format helpers of the
// table printers. Everything works in fixed buffers of the shared display
// buffer's size and allocates nothing.
#include "kernel/expr/dates/date_display.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/data/store/vlab.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/expr/dates/date_names.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Appends the first n bytes of text, its first letter lower-cased when asked.
char *put_n(char *p, const char *text, size_t n, bool lower_first = false)
{
    std::memcpy(p, text, n);
    // The test on n keeps an empty text from having its first byte read, and bytes other than A-Z
    // stay as they are.
    if (lower_first && n && p[0] >= 'A' && p[0] <= 'Z') p[0] = static_cast<char>(p[0] - 'A' + 'a');
    return p + n;
}

// Appends text, its first letter lower-cased when asked.
char *put(char *p, const char *text, bool lower_first = false)
{
    return put_n(p, text, std::strlen(text), lower_first);
}

// Appends a day name padded with blanks to the longest, "Wednesday".
char *put_padded(char *p, const char *text)
{
    p = put(p, text);
    // "Monday" has 6 letters and gets 3 blanks. The 9 equals the width counted for DAYNAME, so
    // fields after the name line up.
    for (size_t n = std::strlen(text); n < 9; ++n) *p++ = ' ';
    return p;
}

// v (non-negative, below 10^9) in at least digits digits with leading zeros.
char *put_digits(char *p, int v, int digits)
{
    // Two digits (days, months, the halves of a year) and one.
    if (v < 100 && digits <= 2) {
        // With digits 2 the value 7 gives "07", with digits 1 it gives "7"; 12 gives "12" either
        // way.
        if (v >= 10 || digits == 2) {
            p[0] = static_cast<char>('0' + v / 10);
            p[1] = static_cast<char>('0' + v % 10);
            return p + 2;
        }
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    // Digits come out last first, so they are collected here and copied backwards: 5 in three
    // digits is stored as 5, 0, 0 and printed "005". The do loop gives a zero its one digit.
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < digits) tmp[n++] = '0';
    while (n > 0) *p++ = tmp[--n];
    return p;
}

// "%d", "%02d" and "%03d" of a value that may be negative.
char *put_int(char *p, const char *format, int v)
{
    // The format is never handed to printf; only its width is read from it. "%03d" gives 3, and
    // "%d" has no '0' in second place and gives 1.
    const int digits = format[1] == '0' ? format[2] - '0' : 1;
    if (v < 0) {
        *p++ = '-';
        // The minus sign uses up one of the places, as in printf: -5 by "%03d" is "-05" and by
        // "%02d" is "-5".
        return put_digits(p, -v, digits > 1 ? digits - 1 : 1);
    }
    return put_digits(p, v, digits);
}

// The texts of the parts of one day and time.
struct day_time {
    int32_t month, day, year;
    // The whole day number, kept beside its month, day and year because weekday, day of the year
    // and week are computed from it.
    double date;
    int32_t hour, minute, second, millisecond;
};

// Writes the text of each detail code in turn and ends it with a NUL. There is no length check:
// the details hold at most 79 bytes and a code prints at most a name or one int, far less than
// DFMT_BUFFER.
void render_codes(char *out, const unsigned char *details, const day_time &t)
{
    char *p = out;
    const int century = t.year / 100, yy = t.year - 100 * century;
    // Hours 0 and 12 both print as 12 and 13 prints as 1; pm comes from the 24-hour value, so noon
    // is pm and midnight am.
    const int hour12 = t.hour == 0 ? 12 : t.hour > 12 ? t.hour - 12 : t.hour;
    const bool pm = t.hour >= 12;
    const int dow = date_dow(t.date);
    // Codes start at 1, so a zero byte can only be the end of the details.
    for (const unsigned char *c = details; *c; ++c) {
        switch (*c) {
        case DC_CENTURY: p = put_int(p, "%02d", century); break;
        case DC_CENTURY_NZ: p = put_int(p, "%d", century); break;
        case DC_YEAR2: p = put_int(p, "%02d", yy); break;
        case DC_YEAR_NZ: p = put_int(p, "%d", yy); break;
        case DC_MON: p = put(p, date_month_abbrevs[t.month - 1]); break;
        case DC_MONTH: p = put(p, date_month_names[t.month - 1]); break;
        case DC_MON_LC: p = put(p, date_month_abbrevs[t.month - 1], true); break;
        case DC_MONTH_LC: p = put(p, date_month_names[t.month - 1], true); break;
        case DC_MONTHNUM: p = put_int(p, "%02d", t.month); break;
        case DC_MONTHNUM_NZ: p = put_int(p, "%d", t.month); break;
        case DC_DAY: p = put_int(p, "%02d", t.day); break;
        case DC_DAY_NZ: p = put_int(p, "%d", t.day); break;
        case DC_DOY:
        case DC_DOY_NZ: {
            // The days since 1 January plus one: 1 February gives 31 + 1 = 32.
            const int doy = static_cast<int>(t.date - date_of_mdy(1, 1, t.year) + 1);
            p = put_int(p, *c == DC_DOY ? "%03d" : "%d", doy);
            break;
        }
        case DC_HALF: p = put(p, t.month <= 6 ? "1" : "2"); break;
        // Months 1-3 give 1 and 4-6 give 2; for May, (5 - 1) / 3 + 1 = 2.
        case DC_QUARTER: p = put_int(p, "%d", (t.month - 1) / 3 + 1); break;
        case DC_WEEK:
        case DC_WEEK_NZ: {
            // date_wofd numbers weeks across years, so the number for 1 January of the same year
            // is subtracted to make that week 1.
            const int w = date_wofd(static_cast<int32_t>(t.date)) - date_wofd(date_of_mdy(1, 1, t.year)) + 1;
            p = put_int(p, *c == DC_WEEK ? "%02d" : "%d", w);
            break;
        }
        case DC_HOUR24: p = put_int(p, "%02d", t.hour); break;
        case DC_HOUR12: p = put_int(p, "%02d", hour12); break;
        case DC_HOUR24_NZ: p = put_int(p, "%d", t.hour); break;
        case DC_HOUR12_NZ: p = put_int(p, "%d", hour12); break;
        case DC_MINUTE: p = put_int(p, "%02d", t.minute); break;
        case DC_MINUTE_NZ: p = put_int(p, "%d", t.minute); break;
        case DC_SECOND: p = put_int(p, "%02d", t.second); break;
        case DC_SECOND_NZ: p = put_int(p, "%d", t.second); break;
        case DC_TENTHS: *p++ = '.'; p = put_int(p, "%d", t.millisecond / 100); break;
        // Tenths and hundredths are cut, not rounded: 987 milliseconds print as ".9", ".98" or
        // ".987". Rounding could need a carry into the seconds, which are already written.
        case DC_HUNDREDTHS: *p++ = '.'; p = put_int(p, "%02d", t.millisecond / 10); break;
        case DC_MILLIS: *p++ = '.'; p = put_int(p, "%03d", t.millisecond); break;
        case DC_LITERAL:
            // The loop pointer steps over the literal byte here, or that byte would next be read
            // as a code. The test stops the step from passing the terminator.
            if (c[1]) *p++ = static_cast<char>(*++c);
            break;
        case DC_DAYNAME_PAD: p = put_padded(p, date_day_names[dow]); break;
        case DC_DAYNAME: p = put(p, date_day_names[dow]); break;
        case DC_DAYNAME_LC: p = put(p, date_day_names[dow], true); break;
        case DC_DAYABBR: p = put(p, date_day_abbrevs[dow]); break;
        case DC_DAYABBR_LC: p = put(p, date_day_abbrevs[dow], true); break;
        case DC_DAY2: p = put_n(p, date_day_abbrevs[dow], 2); break;
        case DC_DAY2_LC: p = put_n(p, date_day_abbrevs[dow], 2, true); break;
        case DC_AMPM: p = put(p, pm ? "pm" : "am"); break;
        case DC_AMPM_DOTS: p = put(p, pm ? "p.m." : "a.m."); break;
        case DC_AMPM_UC: p = put(p, pm ? "PM" : "AM"); break;
        case DC_AMPM_UC_DOTS: p = put(p, pm ? "P.M." : "A.M."); break;
        default: break;   // DC_NOTHING
        }
    }
    *p = '\0';
}

// Text trimmed of blanks at both ends, moved to the start of the buffer.
size_t trim_in_place(char *text)
{
    const char *s = text_trim_blanks(text);
    const size_t n = std::strlen(s);
    // Source and target overlap, hence memmove; n + 1 takes the terminator along.
    std::memmove(text, s, n + 1);
    return n;
}

}  // namespace

char *dfmt_number_copy(char *out, const char *format, double x)
{
    return dfmt_number_into(out, format, x, 0);
}

char *dfmt_justify(char *text, int width, int justification)
{
    if (width >= DFMT_BUFFER) return text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    n -= lead;
    std::memmove(text, text + lead, n + 1);
    // A negative width counts as 0, since converting it straight to size_t would give a huge
    // number and a huge pad.
    if (n >= static_cast<size_t>(width < 0 ? 0 : width)) return text;
    const size_t pad = static_cast<size_t>(width) - n;
    // "abc" centred in 8 has a pad of 5, with 5 - 5 / 2 = 3 blanks in front and 2 behind.
    const size_t front = justification > 0 ? pad : justification < 0 ? 0 : pad - pad / 2;
    // The text has to move before the front is blanked, or the blanks would overwrite it.
    std::memmove(text + front, text, n + 1);
    std::memset(text, ' ', front);
    std::memset(text + front + n, ' ', pad - front);
    // The trailing blanks have overwritten the terminator that moved with the text, so a new one
    // is set at width.
    text[front + n + pad - front] = '\0';
    return text;
}

char *dfmt_date_number(char *out, const date_format *f, double x)
{
    // The clamp bounds only the numeric format. The result is still justified to the format's full
    // width, so a width of 18 prints by "%12.0g" within 18 columns.
    int w = f->width;
    if (w < 4) w = 4;
    if (w > 12) w = 12;
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%%d.0g", w);
    dfmt_number_copy(out, fmt, x);
    return dfmt_justify(out, f->width, f->justification);
}

// Each type is first brought to a daily date, which then takes one path: split into month, day and
// year, rendered by the detail codes, and justified. A step that fails prints the number instead.
char *dfmt_datetime(char *out, const date_format *f, double x)
{
    // Written as a negation so that a NaN, which compares false with everything, also takes the
    // fallback.
    if (!(x < DATE_MISSING)) return dfmt_date_number(out, f, x);
    // Zeroed because only the C and c types fill the clock fields; an hour code in a daily format
    // then prints 00.
    day_time t{};
    double day;
    switch (f->type) {
    case 'C':
    case 'c': {
        clock_parts c;
        if (time_clock_split(&c, x, f->type)) return dfmt_date_number(out, f, x);
        day = c.date;
        t.hour = c.hour;
        t.minute = c.minute;
        t.second = c.second;
        t.millisecond = c.millisecond;
        break;
    }
    case 'b':
        // A format can parse well though its calendar did not load; its values then print as
        // numbers.
        if (!f->calendar) return dfmt_date_number(out, f, x);
        day = bcal_convert(static_cast<const bcal *>(f->calendar), x);
        if (!(day < DATE_MISSING)) return dfmt_date_number(out, f, x);
        break;
    case 'g': return dfmt_number_copy(out, "%9.0g", x);
    case 'h': day = bif_dofh(x); break;
    case 'q': day = bif_dofq(x); break;
    case 'm': day = bif_dofm(x); break;
    case 'w': day = bif_dofw(x); break;
    // The value is itself the year, so 1 January stands for it.
    case 'y': day = date_mdy(1, 1, x); break;
    default: day = std::floor(x); break;   // d
    }
    if (date_split_mdy(day, &t.month, &t.day, &t.year)) return dfmt_date_number(out, f, x);
    t.date = std::floor(day);
    render_codes(out, f->details, t);
    // An explicit width is a limit on the text, while a default width is only a minimum that
    // longer text may exceed.
    if (f->explicit_width) {
        const int w = f->explicit_width;
        const size_t n = trim_in_place(out);
        if (n <= static_cast<size_t>(w)) return dfmt_justify(out, w, f->justification);
        if (w < DFMT_BUFFER) {
            out[w] = '\0';
            // The last two places of a cut text become dots: "07Mar2020 12:30:00" in 9 columns
            // becomes "07Mar20..".
            if (w >= 2) out[w - 1] = out[w - 2] = '.';
        }
        return out;
    }
    return dfmt_justify(out, f->width, f->justification);
}

char *dfmt_value(char *out, const char *format, double x)
{
    date_format f;
    if (format && dfmt_parse(&f, format) == 0) return dfmt_datetime(out, &f, x);
    return dfmt_number_copy(out, "%9.0g", x);
}

char *dfmt_string_like(const char *format, char *out, int ignored)
{
    (void)ignored;
    fmt_spec fmt_rec;
    if (!format || fmt_parse(format, 3, &fmt_rec)) {
        std::strcpy(out, "%9s");
        return out;
    }
    std::snprintf(out, 16, "%%%ds", fmt_rec.justification * fmt_rec.width);
    return out;
}

char *dfmt_merge_widths(const char *wide, const char *fmt, char *out)
{
    // Wide is copied first so that it is the answer at every early return and for every type not
    // handled below.
    std::snprintf(out, FMT_TEXT_MAX + 1, "%s", wide ? wide : "");
    fmt_spec w, f;
    if (!wide || !fmt || fmt_parse(wide, 3, &w) || fmt_parse(fmt, 3, &f)) return out;
    if (f.type == 't') {
        std::snprintf(out, FMT_TEXT_MAX + 1, "%s", fmt);
    } else if ((f.type == 'f' || f.type == 'g') && f.decimals < f.width) {
        // "%12.0g" as wide and "%9.2f" as fmt give "%12.2f".
        std::snprintf(out, FMT_TEXT_MAX + 1, "%%%d.%d%c%s", w.width, f.decimals, f.type, f.comma == 'c' ? "c" : "");
    }
    return out;
}

char *dfmt_merge_widths_t(const char *wide, const char *fmt, char *out)
{
    dfmt_merge_widths(wide, fmt, out);
    fmt_spec w, f;
    if (!wide || !fmt || fmt_parse(wide, 3, &w) || fmt_parse(fmt, 3, &f) || f.type != 't') return out;
    // dfmt_t_of_width raises widths under 9 to 9, so in a narrower column the format is still 9
    // wide.
    if (f.width > w.width) return dfmt_t_of_width(out, f.date_kind, w.width);
    std::snprintf(out, FMT_TEXT_MAX + 1, "%s", fmt);
    return out;
}

// Builds the cell in the shared display buffer, so whatever text was there is lost. A label is
// tried first, then the number; the text is padded to width and printed.
void dfmt_table_cell(const char *format, double x, const vlab_set *labels, int width, bool left, bool escape)
{
    char *buf = numfmt.display_buffer;
    constexpr int CELL = 80;
    bool labelled = false;
    if (labels && vlab_check_value(x, false) == 0) {
        char first[8];
        bool backslash = false;
        // Only the first character of the label is fetched, enough to decide on the backslash
        // before the label itself is written.
        if (escape && vlab_text(labels, x, first, 1, sizeof first) >= 0 && (first[0] == '_' || first[0] == '*'))
            backslash = true;
        if (backslash) {
            buf[0] = '\\';
            // The label starts one byte on, so the room passed is one byte less.
            labelled = vlab_text_utf8_checked(labels, x, buf + 1, width, CELL - 1);
        } else {
            labelled = vlab_text_utf8(labels, x, buf, width, CELL) >= 0;
        }
    }
    if (!labelled) {
        dfmt_number(format, x, 0);
        size_t n = std::strlen(buf);
        if (left && n < CELL) {
            size_t lead = 0;
            while (buf[lead] == ' ') ++lead;
            // Leading blanks go to the end, so "   12" becomes "12   " and the length stays the
            // same.
            std::memmove(buf, buf + lead, n - lead);
            std::memset(buf + n - lead, ' ', lead);
            buf[n] = '\0';
        }
    }
    // Columns are counted, not bytes, since a UTF-8 letter can take several. A label of 5 columns
    // in 6 bytes gets 3 blanks in a cell of 8 and ends up 9 bytes long.
    int64_t shown = ustr_display_width(buf, -1, 0);
    size_t n = std::strlen(buf);
    if (shown < 0) shown = static_cast<int64_t>(n);
    const int64_t p = width - shown;
    if (p > 0) {
        if (left) {
            if (n + static_cast<size_t>(p) < CELL) {
                std::memset(buf + n, ' ', static_cast<size_t>(p));
                buf[n + static_cast<size_t>(p)] = '\0';
            }
        } else {
            size_t keep = n;
            if (keep > static_cast<size_t>(CELL - 1 - p)) keep = static_cast<size_t>(CELL - 1 - p);
            std::memmove(buf + p, buf, keep);
            std::memset(buf, ' ', static_cast<size_t>(p));
            // The move above carries the text without its terminator, so it is set anew behind the
            // kept bytes.
            buf[p + static_cast<int64_t>(keep)] = '\0';
        }
    }
    disp_text(buf);
}

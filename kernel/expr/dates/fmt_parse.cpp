// Display-format parsing: the grammar of format texts and the shared
// fmt_spec record.
#include "kernel/expr/dates/fmt_parse.h"

#include <cstdio>
#include <cstring>

#include "kernel/data/store/varname.h"
#include "kernel/expr/dates/date_display.h"

// Digits after the fourth are still skipped but no longer counted into the value, so a long run
// cannot overflow the int: "12345" gives -1 with the returned position after the 5. Callers must
// test for -1 themselves.
const char *fmt_number_part(const char *text, int *out)
{
    // The digits are read from a bounded copy, so a format text without its
    // NUL inside the first 56 bytes is never read past them.
    char scratch[FMT_TEXT_MAX + 1];
    size_t n = 0;
    while (n < static_cast<size_t>(FMT_TEXT_MAX) && text[n]) {
        scratch[n] = text[n];
        ++n;
    }
    scratch[n] = '\0';
    size_t d = 0;
    int value = 0;
    while (scratch[d] >= '0' && scratch[d] <= '9') {
        if (d < 4) value = value * 10 + (scratch[d] - '0');
        ++d;
    }
    *out = (d >= 1 && d <= 4) ? value : -1;
    return text + d;
}

int fmt_justification(const char **p)
{
    if (**p == '-') {
        ++*p;
        return -1;
    }
    if (**p == '~') {
        ++*p;
        return 0;
    }
    return 1;
}

// The first character after the percent sign and any justification sign picks the branch: d or t
// goes to the date parser, all else is read as width and then type letter. On failure *out may
// already be partly written, so its fields count only when false is returned.
bool fmt_parse(const char *text, int mode, fmt_spec *out)
{
    fmt_spec scratch;
    fmt_spec *f = out ? out : &scratch;
    f->calendar = nullptr;
    f->comma = ' ';
    f->decimal_comma = 0;
    if (mode >= 10) mode -= 10;

    if (!text || text[0] != '%') return true;
    // Every accepted text therefore fits a buffer of FMT_TEXT_MAX + 1 bytes, which the copies in
    // fmt_widen rely on.
    if (std::strlen(text) > static_cast<size_t>(FMT_TEXT_MAX)) return true;

    const char *p = text + 1;
    // q only peeks past the sign; p stays on it because fmt_justification consumes it later.
    const char *q = (*p == '-' || *p == '~') ? p + 1 : p;
    if (*q == 'd' || *q == 't') {
        if (mode == 2) return true;
        date_format df;
        if (dfmt_parse(&df, text) != 0) return true;
        f->calendar = df.calendar;
        f->width = df.width;
        f->justification = df.justification == 0 ? 1 : df.justification;
        f->date_kind = df.type;
        f->decimals = 0;
        f->fclass = 'g';
        f->type = 't';
        return false;
    }

    f->date_kind = 0;
    f->justification = fmt_justification(&p);

    int width;
    p = fmt_number_part(p, &width);
    // This also catches the -1 for a missing width or one of more than four digits.
    if (width < 1 || width > 2045) return true;
    f->width = width;

    if (p[0] == 's' && p[1] == '\0') {
        if (mode == 1) return true;
        f->fclass = 's';
        f->type = 's';
        f->decimals = 0;
        return false;
    }
    // Past this point only numeric forms remain, and they cannot be centred: "%~12s" was accepted
    // above, "%~9.0g" fails here.
    if (mode == 2 || f->justification == 0) return true;

    if (p[0] == 'x' && p[1] == '\0') {
        if (width != 21) return true;
        f->fclass = 'g';
        f->type = 'x';
        f->decimals = 0;
        return false;
    }
    if ((p[0] == 'H' || p[0] == 'L') && p[1] == '\0') {
        if (width != 8 && width != 16) return true;
        f->fclass = 'g';
        f->type = p[0];
        f->decimals = 0;
        return false;
    }
    if (*p == ',' || *p == '.') {
        if (*p == ',') f->decimal_comma = 1;
        int dec;
        p = fmt_number_part(p + 1, &dec);
        // A missing decimals count arrives as -1 and fails too. The count must stay below the
        // width: "%9.8f" passes, "%9.9f" does not.
        if (dec < 0 || dec >= width) return true;
        char t = *p;
        if (t != 'e' && t != 'f' && t != 'g') return true;
        ++p;
        // A c after e is left unread, so "%9.2ec" fails the end-of-text test below.
        if (t != 'e' && *p == 'c') {
            f->comma = 'c';
            ++p;
        }
        if (*p != '\0') return true;
        f->decimals = dec;
        f->type = t;
        f->fclass = (t == 'f') ? 'f' : 'g';
        return false;
    }
    return true;
}

// Nothing is validated here: width and decimals are ignored and the ending decides, so a kind does
// not prove that fmt_parse accepts the text.
int fmt_kind(const char *text)
{
    if (!text || text[0] != '%' || text[1] == '\0') return FMT_KIND_NONE;
    const char *p = text + 1;
    if (*p == '-') ++p;
    if (*p != 't') {
        if (*p == 'd') return FMT_KIND_TD;
        size_t n = std::strlen(text);
        char last = text[n - 1];
        char before = n >= 2 ? text[n - 2] : '\0';
        switch (last) {
        case 'f': return FMT_KIND_FIXED;
        case 'g': return FMT_KIND_GENERAL;
        case 'e': return FMT_KIND_EXP;
        case 's': return FMT_KIND_STRING;
        case 'c':
            // With a trailing c the letter before it decides: "%9.0gc" is general.
            if (before == 'f') return FMT_KIND_FIXED;
            if (before == 'g') return FMT_KIND_GENERAL;
            return FMT_KIND_NONE;
        default: return FMT_KIND_NONE;
        }
    }
    // For a bare "%t" p[1] is the terminating NUL, which falls to the default.
    switch (p[1]) {
    case 'C': return FMT_KIND_TC_LEAP;
    case 'b': return FMT_KIND_TB;
    case 'c': return FMT_KIND_TC;
    case 'd': return FMT_KIND_TD;
    case 'h': return FMT_KIND_TH;
    case 'm': return FMT_KIND_TM;
    case 'q': return FMT_KIND_TQ;
    case 'w': return FMT_KIND_TW;
    case 'y': return FMT_KIND_TY;
    default: return FMT_KIND_NONE;
    }
}

bool fmt_is_date(const char *text)
{
    fmt_spec f;
    return !fmt_parse(text, 0, &f) && f.type == 't' && f.date_kind != 'g';
}

void fmt_widen(char *out, const char *text)
{
    static const char deflt[] = "%9.0g";
    fmt_spec f;
    if (fmt_parse(text, 3, &f)) {
        std::strcpy(out, deflt);
        return;
    }
    if (!f.decimal_comma) {
        if (f.justification == 1 && f.comma != 'c') {
            std::strcpy(out, text);
        } else if (f.type == 's' || f.type == 't') {
            // Drop the "-" or "~" after the "%".
            out[0] = text[0];
            std::strcpy(out + 1, text + 2);
        } else if (f.type == 'x' || f.type == 'H' || f.type == 'L') {
            // The byte images have no decimals: the right-justified form is
            // the width and the letter (%-21x becomes %21x).
            std::snprintf(out, FMT_TEXT_MAX + 1, "%%%d%c", f.width, f.type);
        } else {
            // Rebuilding from the parsed fields drops both the sign and the c: "%-12.2fc" becomes
            // "%12.2f".
            std::snprintf(out, FMT_TEXT_MAX + 1, "%%%d.%d%c", f.width, f.decimals, f.type);
        }
        return;
    }
    char copy[FMT_TEXT_MAX + 1];
    std::strcpy(copy, text);
    // A valid format holds a single comma, the decimal one, so replacing the first is enough; a
    // thousands c stays, as "%12,2fc" becomes "%12.2fc".
    if (char *c = std::strchr(copy, ',')) *c = '.';
    if (fmt_parse(copy, 3, nullptr)) {
        std::strcpy(out, deflt);
        return;
    }
    std::strcpy(out, copy);
}

void fmt_keep_or_default(char *slot, storage_type t)
{
    const bool is_string = storage_type_is_str(t) || storage_type_is_ref(t);
    // The mode follows the variable's type, so a valid "%9.0g" on a string variable is still
    // replaced.
    if (fmt_parse(slot, is_string ? 2 : 1, nullptr))
        varname_default_format(storage_type_is_ref(t) ? static_cast<storage_type>(ST_STRL) : t, slot);
}

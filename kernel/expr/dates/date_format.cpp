// The date-format parser: "%" [- or ~] "t" and a type letter (or the old
// "%d"), then the details in one of two syntaxes, or "0" and an explicit
// width. Business formats ("%tb") name their calendar, which is loaded on
// first use.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/fmt_parse.h"

namespace {

// The default details of the type letters, in the first syntax.
const char *default_details(char type)
{
    // "!" prints the next character as it is. In "CCYY!hh" the first h is therefore a letter and
    // the second the half-year code, giving 2024h1; "CCYY!www" likewise gives a letter w and the
    // week.
    switch (type) {
    case 'b':
    case 'd': return "DDmonCCYY";
    case 'h': return "CCYY!hh";
    case 'm': return "CCYY!mnn";
    case 'q': return "CCYY!qq";
    case 'w': return "CCYY!www";
    case 'y': return "CCYY";
    default: return "DDmonCCYY_HH:MM:SS";   // C, c and any other letter
    }
}

struct code_word {
    const char *text;
    unsigned char code;
    int width;
    // Stored with the word so that the matching loop needs no strlen for each word it tries.
    size_t len;
    constexpr code_word(const char *t, unsigned char c, int w)
        : text(t), code(c), width(w), len(std::char_traits<char>::length(t))
    {
    }
};

// The first syntax, longest words first so that words sharing a
// beginning match the longest one (Month before Mon before MM).
const code_word first_syntax[] = {
    {"DAYNAME", DC_DAYNAME_PAD, 9}, {"Dayname", DC_DAYNAME, 9}, {"dayname", DC_DAYNAME_LC, 9},
    {"Month", DC_MONTH, 9},         {"month", DC_MONTH_LC, 9},  {".sss", DC_MILLIS, 4},
    {"a.m.", DC_AMPM_DOTS, 4},      {"A.M.", DC_AMPM_UC_DOTS, 4}, {"Mon", DC_MON, 3},
    {"mon", DC_MON_LC, 3},          {"JJJ", DC_DOY, 3},         {"jjj", DC_DOY_NZ, 3},
    {".ss", DC_HUNDREDTHS, 3},      {"Day", DC_DAYABBR, 3},     {"day", DC_DAYABBR_LC, 3},
    {"CC", DC_CENTURY, 2},          {"cc", DC_CENTURY_NZ, 2},   {"YY", DC_YEAR2, 2},
    {"yy", DC_YEAR_NZ, 2},          {"NN", DC_MONTHNUM, 2},     {"nn", DC_MONTHNUM_NZ, 2},
    {"DD", DC_DAY, 2},              {"dd", DC_DAY_NZ, 2},       {"WW", DC_WEEK, 2},
    {"ww", DC_WEEK_NZ, 2},          {"HH", DC_HOUR24, 2},       {"Hh", DC_HOUR12, 2},
    {"hH", DC_HOUR24_NZ, 2},        {"hh", DC_HOUR12_NZ, 2},    {"MM", DC_MINUTE, 2},
    {"mm", DC_MINUTE_NZ, 2},        {"SS", DC_SECOND, 2},       {"ss", DC_SECOND_NZ, 2},
    {".s", DC_TENTHS, 2},           {"Da", DC_DAY2, 3},         {"da", DC_DAY2_LC, 3},
    {"am", DC_AMPM, 2},             {"AM", DC_AMPM_UC, 2},      {"h", DC_HALF, 1},
    {"q", DC_QUARTER, 1},
};

// The second, one-letter syntax.
const code_word letter_syntax[] = {
    {"C", DC_CENTURY, 2},    {"c", DC_CENTURY_NZ, 2}, {"Y", DC_YEAR2, 2},     {"y", DC_YEAR_NZ, 2},
    {"m", DC_MON, 3},        {"M", DC_MONTH, 9},      {"l", DC_MON_LC, 3},    {"L", DC_MONTH_LC, 9},
    {"N", DC_MONTHNUM, 2},   {"n", DC_MONTHNUM_NZ, 2}, {"D", DC_DAY, 2},      {"d", DC_DAY_NZ, 2},
    {"J", DC_DOY, 3},        {"j", DC_DOY_NZ, 3},     {"h", DC_HALF, 1},      {"q", DC_QUARTER, 1},
    {"W", DC_WEEK, 2},       {"w", DC_WEEK_NZ, 2},
};

// Appends code bytes; false when the details would reach 80 bytes.
bool append(date_format *f, int *n, unsigned char code, int extra, int width)
{
    // An extra of -1 means the code stands alone; 0 or more is the byte that follows DC_LITERAL.
    const int need = extra >= 0 ? 2 : 1;
    // Room is checked for both bytes at once, so a literal code is never stored without its byte.
    // Stopping at 79 leaves the last array byte for the terminator.
    if (*n + need > DFMT_DETAILS_MAX) return false;
    f->details[(*n)++] = code;
    if (extra >= 0) f->details[(*n)++] = static_cast<unsigned char>(extra);
    f->width += width;
    return true;
}

// Translates the text from left to right into code bytes. Widths are added to f->width, which is
// not cleared here: the caller must set it to 0 first.
int read_details(date_format *f, const char *text, const code_word *words, size_t nwords, bool first)
{
    int n = 0;
    f->details[0] = '\0';
    const char *p = text;
    while (*p) {
        const code_word *hit = nullptr;
        size_t hit_len = 0;
        for (size_t i = 0; i < nwords; ++i) {
            const char *w = words[i].text;
            if (w[0] != p[0]) continue;
            const size_t len = words[i].len;
            // The first match wins, so the order of the table decides: "Month" must be tried
            // before "Mon". strncmp stops at the end of the text and so never reads past it.
            if (std::strncmp(p, w, len) == 0) {
                hit = &words[i];
                hit_len = len;
                break;
            }
        }
        bool ok;
        if (hit) {
            ok = append(f, &n, hit->code, -1, hit->width);
            p += hit_len;
        } else if (first && *p == '+') {
            // "Da+yy" is the two-letter day and the year, while "Dayy" matches "Day" and then
            // fails on the single y.
            ++p;   // separates codes and prints nothing
            continue;
        } else if (*p == '!') {
            // A "!" at the end has no character to print and makes the format invalid.
            if (!p[1]) return 1;
            ok = append(f, &n, DC_LITERAL, static_cast<unsigned char>(p[1]), 1);
            p += 2;
        } else if (*p == '_') {
            ok = append(f, &n, DC_LITERAL, ' ', 1);
            ++p;
        } else if (std::strchr(first ? "',-/:\\." : "',-./:", *p)) {
            ok = append(f, &n, DC_LITERAL, static_cast<unsigned char>(*p), 1);
            ++p;
        } else {
            return 1;
        }
        if (!ok) return 2;
    }
    // Set only once the whole text has been read, so after a return of 1 or 2 the details are not
    // fit for rendering.
    f->details[n] = '\0';
    return 0;
}

}  // namespace

void dfmt_date_init(date_format *f, char type)
{
    // The default details of each letter, read once.
    struct defaults {
        date_format letter[128];
        defaults()
        {
            for (int c = 0; c < 128; ++c) {
                date_format &d = letter[c];
                // Clears the width, to which dfmt_date_details adds.
                d = date_format{};
                if (c == 'g') {
                    // A lone code that prints nothing, with the width of the "%9.0g" by which
                    // dfmt_datetime shows this type.
                    d.details[0] = DC_NOTHING;
                    d.details[1] = '\0';
                    d.width = 9;
                } else {
                    dfmt_date_details(&d, default_details(static_cast<char>(c)));
                }
            }
        }
    };
    // A local static is built on the first call, once even when several threads arrive together,
    // and is only read afterwards.
    static const defaults table;
    // The mask keeps the index within the 128 entries for any char value.
    const date_format &d = table.letter[static_cast<unsigned char>(type) & 127];
    // Calendar and justification are left alone, since dfmt_parse has already set them by the time
    // it calls here.
    std::memcpy(f->details, d.details, sizeof f->details);
    f->width = d.width;
    f->type = type;
    f->explicit_width = 0;
}

int dfmt_date_details(date_format *f, const char *details)
{
    return read_details(f, details, first_syntax, sizeof first_syntax / sizeof first_syntax[0], true);
}

int dfmt_date_details_letters(date_format *f, const char *details)
{
    return read_details(f, details, letter_syntax, sizeof letter_syntax / sizeof letter_syntax[0], false);
}

// Reads the sign, the type letter and, for b, the calendar name; what remains is empty (defaults),
// "0" with a width, or details. The record may be partly changed when the result is not 0.
int dfmt_parse(date_format *f, const char *text)
{
    if (!f || !text || text[0] != '%') return 1;
    f->calendar = nullptr;
    const char *p = text + 1;
    f->justification = fmt_justification(&p);
    char type;
    // p[1] is tested first because strchr also finds the terminating NUL, which would let a bare
    // "%t" through.
    if (p[0] == 't' && p[1] && std::strchr("Cbcdghmqwy", p[1])) {
        type = p[1];
        p += 2;
    } else if (p[0] == 'd') {
        type = 'd';
        p += 1;
    } else {
        return 1;
    }
    if (type == 'b') {
        // The text must begin with exactly "%tb", so a business format with a justification sign
        // is refused.
        if (std::strncmp(text, "%tb", 3) != 0) return 1;
        char name[BCAL_NAME_BUF];
        if (!bcal_format_name(name, text) || std::strcmp(name, "null") == 0) return 1;
        const char *colon = std::strchr(text, ':');
        // Without a colon p moves to the end of the text, and the default details are used below.
        p = colon ? colon + 1 : text + std::strlen(text);
        // The result is not tested: a null calendar still gives a valid format.
        f->calendar = bcal_load_by_name(text);
    }
    f->width = 0;
    f->explicit_width = 0;
    if (!*p) {
        dfmt_date_init(f, type);
        return 0;
    }
    if (*p == '0') {
        dfmt_date_init(f, type);
        const char *d = p + 1;
        int n = 0, w = 0;
        // Up to three digits are read so that a third one can be noticed and refused. In "%td012"
        // the 0 is the marker and 12 the width; "%td0123" is invalid.
        while (d[n] >= '0' && d[n] <= '9' && n < 3) {
            w = w * 10 + (d[n] - '0');
            ++n;
        }
        if (n < 1 || n > 2 || d[n]) return 1;
        // Widths are brought into 9-79 rather than refused, so "%td05" means 9.
        if (w < 9) w = 9;
        if (w > 79) w = 79;
        f->width = f->explicit_width = w;
        return 0;
    }
    if (type == 'g') return 1;
    f->type = type;
    const int rc = dfmt_date_details(f, p);
    // Only an unknown code leads to the second syntax; success and too long are final.
    if (rc != 1) return rc;
    // The failed first reading may have added widths. "D_m_Y" fails in the first syntax, and in
    // the second counts 2 + 1 + 3 + 1 + 2 = 9.
    f->width = 0;
    return dfmt_date_details_letters(f, p);
}

char *dfmt_t_of_width(char *out, char type, int width)
{
    if (width < 9) width = 9;
    if (width > 79) width = 79;
    // The "0" marks an explicit width for dfmt_parse: c and 12 give "%tc012". The clamp is the
    // same as the one there.
    std::snprintf(out, 16, "%%t%c0%d", type, width);
    return out;
}

// The three date-text readers. Each works on copies of its texts in fixed
// buffers (texts up to 2,047 bytes, the date-time reader keeps 243
// characters) and allocates nothing, so that generate may call them once
// per observation on several threads at once.
#include "kernel/expr/dates/date_parse.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/expr/dates/date_names.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"

namespace {

constexpr double MISS = DATE_MISSING;
constexpr int TEXT_BUF = 2048;          // texts and masks of at most 2,047 bytes
constexpr int DT_TEXT_KEEP = 243;       // characters the date-time reader reads
constexpr int DT_MASK_ELEMENTS = 79;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the n letters of w begin name (ASCII letters only), compared
// without regard to case: setting the 0x20 bit maps a letter of either
// case to the small one and no other byte to a letter.
bool name_begins(const char *name, const char *w, int n)
{
    if (static_cast<int>(std::strlen(name)) < n) return false;
    int i = 0;
    while (i < n && (w[i] | 0x20) == (name[i] | 0x20)) ++i;
    return i == n;
}

// The value of n digits; -1 when it does not fit an int.
int64_t digits_value(const char *p, int n)
{
    int64_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = v * 10 + (p[i] - '0');
        if (v > 2147483647) return -1;
    }
    return v;
}

// The topyear rule: absent ("." or above) gives *out -1; valid values lie
// in 1000-9999 after flooring (floor set) or as given (the date-time
// reader, which then truncates). False when the topyear is invalid.
bool read_topyear(double t, bool floor_first, int *out)
{
    *out = -1;
    if (!(t < MISS)) return true;
    const double v = floor_first ? std::floor(t) : t;
    if (!(v >= 1000 && v <= 9999)) return false;
    *out = static_cast<int>(v);
    return true;
}

// A two-digit year completed by the topyear.
int topyear_year(int yy, int topyear)
{
    const int c = 100 * (topyear / 100);
    return c + yy > topyear ? c + yy - 100 : c + yy;
}

// A copy of text with its leading and trailing blanks removed and each of
// ' , - . / : turned into a blank except at the first and last position.
void prepare_text(char *out, const char *text)
{
    while (*text == ' ') ++text;
    size_t n = std::strlen(text);
    if (n > TEXT_BUF - 1) n = TEXT_BUF - 1;
    while (n > 0 && text[n - 1] == ' ') --n;
    std::memcpy(out, text, n);
    out[n] = '\0';
    for (size_t i = 1; i + 1 < n; ++i)
        if (std::strchr("',-./:", out[i])) out[i] = ' ';
}

// A trimmed copy of a mask; false when it does not fit.
bool trimmed_mask(char *out, const char *mask, bool lower_case)
{
    const std::string_view m = text_trim_left_view(mask);
    if (m.size() > TEXT_BUF - 1) return false;
    const size_t n = text_trim_right_view(m).size();
    for (size_t i = 0; i < n; ++i) out[i] = lower_case ? lower(m[i]) : m[i];
    out[n] = '\0';
    return true;
}

// Century digits of the mask and period readers: the text of the digits
// (empty when none) completes two-digit years.
struct century_digits {
    char text[16];
};

inline void skip_blanks(const char *&p)
{
    while (*p == ' ') ++p;
}

// A run of digits at p after blanks: its value (-1 when it does not fit an
// int) and its length; length 0 when no digit comes.
int read_digits(const char *&p, int64_t *value)
{
    skip_blanks(p);
    const char *s = p;
    while (is_digit(*p)) ++p;
    const int n = static_cast<int>(p - s);
    *value = n > 0 ? digits_value(s, n) : -1;
    return n;
}

// The month element of the mask and period readers: a number or the
// beginning of a month name; 0 when unreadable.
int read_month_old(const char *&p)
{
    skip_blanks(p);
    if (is_digit(*p)) {
        int64_t v;
        read_digits(p, &v);
        return v <= 0 ? 0 : static_cast<int>(v);
    }
    const char *s = p;
    while (is_alpha(*p)) ++p;
    return date_parse_month_word(s, static_cast<int>(p - s), DATE_WORD_THREE);
}

// The year element of the mask and period readers; DATE_INVALID when
// unreadable.
int32_t read_year_old(const char *&p, int topyear, const century_digits &cd)
{
    int64_t v;
    const int n = read_digits(p, &v);
    if (n == 0 || v < 0) return DATE_INVALID;
    if (n != 2) return static_cast<int32_t>(v);
    if (topyear >= 0) return topyear_year(static_cast<int>(v), topyear);
    if (cd.text[0] == '0' || cd.text[0] == '\0') return DATE_INVALID;
    int64_t c = digits_value(cd.text, static_cast<int>(std::strlen(cd.text)));
    if (c < 0 || c > 100000) return DATE_INVALID;
    return static_cast<int32_t>(c * 100 + v);
}

// Reads century digits of a mask at p (directly followed by the year
// letter); false when they are not allowed or not followed by it.
bool mask_century(const char *&p, int topyear, century_digits *cd)
{
    if (topyear >= 0) return false;
    const char *s = p;
    while (is_digit(*p)) ++p;
    const size_t n = static_cast<size_t>(p - s);
    if (lower(*p) != 'y' || n >= sizeof cd->text) return false;
    std::memcpy(cd->text, s, n);
    cd->text[n] = '\0';
    return true;
}

// ---- the date-time reader's token reader ----------------------------------------------

enum : int { TK_END = 0, TK_WORD = 1, TK_NUMBER = 2, TK_UNREAD = 3 };

struct dtext_reader {
    char text[DT_TEXT_KEEP + 1];
    int pos = 0;
    int kind = TK_UNREAD;
    bool pending = false;
    char token[DT_TEXT_KEEP + 1];
    int toklen = 0;
    bool am = false, pm = false;
};

// The next token: a pending one again, else the next run of digits or of
// lower-case letters; punctuation separates tokens, and the first am or pm
// marker (a.m., p.m., or the letters am or pm) is noted and skipped.
int dtext_next_token(dtext_reader *r)
{
    if (r->pending) {
        r->pending = false;
        return r->kind;
    }
    if (r->kind == TK_END) return TK_END;
    const char *t = r->text;
    for (;;) {
        while (t[r->pos] == ' ') ++r->pos;
        while (t[r->pos] && !is_digit(t[r->pos]) && !(t[r->pos] >= 'a' && t[r->pos] <= 'z')) ++r->pos;
        if (!t[r->pos]) {
            r->kind = TK_END;
            r->toklen = 0;
            r->token[0] = '\0';
            return TK_END;
        }
        const int s = r->pos;
        const char c = t[s];
        if (is_digit(c)) {
            while (is_digit(t[r->pos])) ++r->pos;
            r->kind = TK_NUMBER;
        } else {
            if (!r->am && !r->pm && (c == 'a' || c == 'p')) {
                const int skip = std::strncmp(t + s + 1, ".m.", 3) == 0 ? 4 : t[s + 1] == 'm' ? 2 : 0;
                if (skip) {
                    (c == 'a' ? r->am : r->pm) = true;
                    r->pos += skip;
                    continue;
                }
            }
            while (t[r->pos] >= 'a' && t[r->pos] <= 'z') ++r->pos;
            r->kind = TK_WORD;
        }
        r->toklen = r->pos - s;
        std::memcpy(r->token, t + s, static_cast<size_t>(r->toklen));
        r->token[r->toklen] = '\0';
        return r->kind;
    }
}

// The first n characters of the current token into out; a longer token
// keeps its rest as a pending token of the same kind.
int dtext_take_chars(dtext_reader *r, int n, char *out)
{
    if (r->toklen <= n) {
        std::memcpy(out, r->token, static_cast<size_t>(r->toklen) + 1);
        return r->toklen;
    }
    std::memcpy(out, r->token, static_cast<size_t>(n));
    out[n] = '\0';
    std::memmove(r->token, r->token + n, static_cast<size_t>(r->toklen - n) + 1);
    r->toklen -= n;
    r->pending = true;
    return n;
}

// The next token as a number of at most n leading digits; -1 when it is
// not a number.
int dtext_number(dtext_reader *r, int n, int *ndigits = nullptr)
{
    if (dtext_next_token(r) != TK_NUMBER) return -1;
    char d[8];
    const int k = dtext_take_chars(r, n, d);
    if (ndigits) *ndigits = k;
    return static_cast<int>(digits_value(d, k));
}

struct dtext_parts {
    int month = 1, day = 1, year = 1960, hour = 0, minute = 0, second = 0, millisecond = 0;
    int topyear = -1, century = -1;
};

bool dtext_parse_month(dtext_reader *r, dtext_parts *p)
{
    const int k = dtext_next_token(r);
    if (k == TK_WORD) {
        p->month = date_parse_month_word(r->token, r->toklen, DATE_WORD_THREE);
        return p->month != 0;
    }
    if (k != TK_NUMBER) return false;
    char d[4];
    const int n = dtext_take_chars(r, 2, d);
    p->month = static_cast<int>(digits_value(d, n));
    return p->month >= 1 && p->month <= 12;
}

bool dtext_parse_year(dtext_reader *r, dtext_parts *p)
{
    if (dtext_next_token(r) != TK_NUMBER) return false;
    char d[8];
    int yy;
    if (p->topyear < 0 && p->century < 0) {
        const int n = dtext_take_chars(r, 4, d);
        p->year = static_cast<int>(digits_value(d, n));
        return p->year >= 100 && p->year <= 9999;
    }
    const int len = r->toklen;
    if (len == 1) return false;
    if (len == 3 || len == 4) {
        dtext_take_chars(r, 4, d);
        p->year = static_cast<int>(digits_value(d, len));
        return p->year >= 100 && p->year <= 9999;
    }
    dtext_take_chars(r, 2, d);
    yy = static_cast<int>(digits_value(d, 2));
    p->year = p->century >= 0 ? 100 * p->century + yy : topyear_year(yy, p->topyear);
    return p->year >= 100 && p->year <= 9999;
}

// Seconds, and the milliseconds after a point right behind them.
bool dtext_parse_seconds(dtext_reader *r, dtext_parts *p)
{
    p->second = dtext_number(r, 2);
    if (p->second < 0 || p->second > 60) return false;
    if (r->pending || r->text[r->pos] != '.') return true;
    const int k = dtext_next_token(r);
    if (k == TK_WORD) {
        r->pending = true;
        return true;
    }
    if (k != TK_NUMBER) return true;
    char d[4];
    const int n = dtext_take_chars(r, 3, d);
    const int v = static_cast<int>(digits_value(d, n));
    p->millisecond = n == 1 ? v * 100 : n == 2 ? v * 10 : v;
    return true;
}

}  // namespace

int date_parse_month_word(const char *w, int n, date_word_prefix prefix)
{
    static constexpr int unique[12] = {2, 1, 3, 2, 3, 3, 3, 2, 1, 1, 1, 1};
    if (prefix == DATE_WORD_THREE) {
        if (n < 3) return 0;
        for (int m = 0; m < 12; ++m)
            if (name_begins(date_month_names[m], w, n)) return m + 1;
        return 0;
    }
    for (int m = 0; m < 12; ++m)
        if (n >= unique[m] && name_begins(date_month_names[m], w, n)) return m + 1;
    return 0;
}

int date_parse_dow_word(const char *w, int n)
{
    static constexpr int unique[7] = {2, 1, 2, 1, 2, 1, 2};
    for (int d = 0; d < 7; ++d)
        if (n >= unique[d] && name_begins(date_day_names[d], w, n)) return d;
    return -1;
}

double date_parse_mask(const char *text, const char *mask, double topyear)
{
    if (!text || !mask) return MISS;
    int ty;
    if (!read_topyear(topyear, true, &ty)) return MISS;
    century_digits cd{};
    std::strcpy(cd.text, interp.version < 600 ? "19" : "00");

    char m[TEXT_BUF];
    if (!trimmed_mask(m, mask, false)) return MISS;
    char order[3];
    int n = 0;
    bool seen_m = false, seen_d = false, seen_y = false;
    for (const char *p = m; *p;) {
        char c = lower(*p);
        if (is_digit(*p)) {
            if (!mask_century(p, ty, &cd)) return MISS;
            c = 'y';
        }
        bool *seen = c == 'm' ? &seen_m : c == 'd' ? &seen_d : c == 'y' ? &seen_y : nullptr;
        if (!seen || *seen) return MISS;
        *seen = true;
        order[n++] = c;
        ++p;
    }
    if (n != 3) return MISS;

    char t[TEXT_BUF];
    prepare_text(t, text);
    const char *p = t;
    int32_t month = 0, day = 0, year = DATE_INVALID;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == 'm') {
            month = read_month_old(p);
            if (month <= 0) return MISS;
        } else if (order[i] == 'd') {
            int64_t v;
            if (read_digits(p, &v) == 0 || v < 0) return MISS;
            day = static_cast<int32_t>(v);
        } else {
            year = read_year_old(p, ty, cd);
            if (year == DATE_INVALID) return MISS;
        }
    }
    skip_blanks(p);
    if (*p) return MISS;
    const int32_t d = date_of_mdy(month, day, year);
    return d == DATE_INVALID ? MISS : d;
}

double date_parse_period(char kind, const char *text, const char *mask, double topyear)
{
    if (!text || !mask || !std::strchr("yhqmw", kind) || !kind) return MISS;
    int ty;
    if (!read_topyear(topyear, true, &ty)) return MISS;
    century_digits cd{};
    std::strcpy(cd.text, "00");

    char m[TEXT_BUF];
    if (!trimmed_mask(m, mask, true)) return MISS;
    char order[2];
    int n = 0;
    bool seen_p = false, seen_y = false;
    for (const char *p = m; *p; ++p) {
        char c = *p;
        if (is_digit(c)) {
            if (!mask_century(p, ty, &cd)) return MISS;
            c = 'y';
        }
        if (c == 'y' && !seen_y) {
            seen_y = true;
        } else if (kind != 'y' && c == kind && !seen_p) {
            seen_p = true;
        } else {
            return MISS;
        }
        order[n++] = c;
    }
    if (!seen_y || (kind != 'y' && !seen_p)) return MISS;

    char t[TEXT_BUF];
    prepare_text(t, text);
    const char *p = t;
    int32_t year = DATE_INVALID;
    int number = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // A letter directly followed by a digit is a marker (2001q3).
            while (*p && !is_digit(*p) && !(is_alpha(*p) && !is_digit(p[1]))) ++p;
        }
        if (order[i] == 'y') {
            year = read_year_old(p, ty, cd);
            if (year == DATE_INVALID) return MISS;
        } else if (kind == 'm') {
            number = read_month_old(p);
            if (number <= 0) return MISS;
        } else {
            int64_t v;
            if (read_digits(p, &v) == 0 || v < 0) return MISS;
            number = static_cast<int>(v);
        }
    }
    skip_blanks(p);
    if (*p) return MISS;

    switch (kind) {
    case 'y': return year >= 100 && year <= 9999 ? year : MISS;
    case 'h': {
        if (number < 1 || number > 2) return MISS;
        const int32_t d = date_of_mdy(number == 1 ? 1 : 7, 1, year);
        return d == DATE_INVALID ? MISS : bif_hofd(d);
    }
    case 'q': {
        if (number < 1 || number > 4) return MISS;
        const int32_t d = date_of_mdy(3 * (number - 1) + 1, 1, year);
        return d == DATE_INVALID ? MISS : bif_qofd(d);
    }
    case 'm': {
        if (number < 1 || number > 12) return MISS;
        const int32_t d = date_of_mdy(number, 1, year);
        return d == DATE_INVALID ? MISS : bif_mofd(d);
    }
    default:
        if (number < 1 || number > 52 || year < 100 || year > 9999) return MISS;
        return (year - 1960) * 52.0 + number - 1;
    }
}

double date_parse_datetime(const char *text, const char *mask, double topyear, char kind)
{
    if (!text || !mask) return MISS;
    while (*mask == ' ') ++mask;
    while (*text == ' ') ++text;
    if (!*mask || !*text) return MISS;
    dtext_parts parts;
    if (!read_topyear(topyear, false, &parts.topyear)) return MISS;

    // The mask: each of D M Y h m s at most once, # and ? any number of
    // times, blanks ignored, century digits 18-21 directly before Y.
    char elements[DT_MASK_ELEMENTS + 1];
    int n = 0;
    unsigned seen = 0;
    bool any_part = false;
    for (const char *p = mask; *p; ++p) {
        char c = *p;
        if (c == ' ') continue;
        if (is_digit(c)) {
            if (!is_digit(p[1]) || p[2] != 'Y' || parts.topyear >= 0 || (seen & 4)) return MISS;
            const int century = (c - '0') * 10 + (p[1] - '0');
            if (century < 18 || century > 21) return MISS;
            parts.century = century;
            p += 2;
            c = 'Y';
        }
        const char *letters = "DMYhms";
        const char *at = c ? std::strchr(letters, c) : nullptr;
        if (at) {
            const unsigned bit = 1u << (at - letters);
            if (seen & bit) return MISS;
            seen |= bit;
            any_part = true;
        } else if (c != '#' && c != '?') {
            return MISS;
        }
        if (n >= DT_MASK_ELEMENTS) return MISS;
        elements[n++] = c;
    }
    if (!any_part) return MISS;

    dtext_reader r;
    size_t len = std::strlen(text);
    if (len > DT_TEXT_KEEP) len = DT_TEXT_KEEP;
    for (size_t i = 0; i < len; ++i) r.text[i] = lower(text[i]);
    r.text[len] = '\0';

    for (int i = 0; i < n; ++i) {
        switch (elements[i]) {
        case 'D':
            parts.day = dtext_number(&r, 2);
            if (parts.day < 1 || parts.day > 31) return MISS;
            break;
        case 'M':
            if (!dtext_parse_month(&r, &parts)) return MISS;
            break;
        case 'Y':
            if (!dtext_parse_year(&r, &parts)) return MISS;
            break;
        case 'h':
            parts.hour = dtext_number(&r, 2);
            if (parts.hour < 0 || parts.hour > 23) return MISS;
            break;
        case 'm':
            parts.minute = dtext_number(&r, 2);
            if (parts.minute < 0) return MISS;
            break;
        case 's':
            if (!dtext_parse_seconds(&r, &parts)) return MISS;
            break;
        case '?':
            if (r.pending) {
                std::memmove(r.token, r.token + 1, static_cast<size_t>(r.toklen));
                if (--r.toklen == 0) r.pending = false;
            } else if (r.text[r.pos]) {
                ++r.pos;
            }
            break;
        default:   // '#'
            dtext_next_token(&r);
            break;
        }
    }
    if (elements[n - 1] != '#' && dtext_next_token(&r) != TK_END) return MISS;

    if (r.pm && parts.hour < 12) parts.hour += 12;
    if (r.am && parts.hour == 12) parts.hour = 0;
    if (parts.hour > 23) return MISS;
    return time_assemble(kind == 'C' || kind == 'd' ? kind : 'c', parts.year, parts.month, parts.day, parts.hour,
                         parts.minute, parts.second, parts.millisecond);
}

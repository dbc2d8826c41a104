// The business-calendar file reader: lines of at most 998 characters
// (continued with "///"), "*" comments, and the commands version, purpose,
// dateformat, range, centerdate and omit (date, dayofweek, dowinmonth),
// the last with an optional "from start to end:" window. A fault in the
// file stops the load at once with 197; nothing of the calendar is kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/expr/dates/bcal.h"
#include "kernel/expr/dates/bcal_build.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/textline_reader.h"

namespace {

// Marks a date that has not been set. The range and the centre start out as NODATE and the
// commands test for it to learn whether an earlier line set them; occurrence() returns it for a
// weekday the month does not have.
constexpr int32_t NODATE = BCAL_NODATE;
constexpr int LINE_BUF = BCAL_LINE_MAX + 2;   // 999 characters and a NUL
constexpr int MAX_OFFSETS = 100, MAX_YEARS = 100;
constexpr int PURPOSE_CHARS = 63;
// Characters that end a word. The colon, parentheses and ampersand also come back as words of
// their own, which lets the parser compare a word with "(" or "&". A tab is not among them, so
// read_file() turns tabs into blanks first.
constexpr char WORD_SEP[] = " :()&";

const char WHAT_WINDOW_END[] = "{it:fulldate} or {bf:.}";
const char WHAT_OFFSET[] = "{bf:+}{it:#} or {bf:-}{it:#}";
const char WHAT_CONDITION[] = "{bf:dow()}, {bf:month()}, or {bf:year()}";

// A list of distinct values with its limit and messages.
struct value_list {
    std::vector<int> items;
    // Set once a list was read, even an empty "()". in_list() depends on the difference: a list
    // that was not given accepts every value, a given but empty one accepts none.
    bool given = false;
};

// What one command line has said so far: its window, offsets and conditions. run_command() starts
// each line with a fresh one, so whatever must outlast the line belongs in loader.
struct line_context {
    bool from = false;
    // Both ends are inclusive. Without a "from" prefix window_prefix() sets them to the whole
    // range, so the omit commands loop over the window in either case.
    int32_t win_start = NODATE, win_end = NODATE;
    value_list offsets;
    bool has_if = false;
    value_list dows, months, years;
};

// State of one load, passed by reference to each command. The commands fill it line by line and
// bcal_load() checks it after the last line. The order of lines in the file matters: omit and
// centerdate need the range to be set already, and a dateformat applies to the dates read after
// it.
struct loader {
    parse_ctx tok{};
    bool messages = false;
    char dateformat[4] = "dmy";
    // Held in hundredths, so 1510 is 15.10.
    int version = 1510;
    std::string purpose;
    bool purpose_set = false;
    int32_t range_start = NODATE, range_end = NODATE, centre = NODATE;
    // Days omitted throughout the range; cmd_omit_dayofweek() keeps them sorted and without
    // repeats.
    std::vector<int32_t> dows;
    // Single omitted dates in the order found, possibly repeated, until bcal_load() sorts them and
    // drops the repeats.
    std::vector<int32_t> omitted;
    line_context lc;
};

int day_of_week_word(const char *w) { return date_parse_dow_word(w, static_cast<int>(std::strlen(w))); }

// A month number 1-12 or a month name at its shortest unique beginning.
int month_word(const char *w)
{
    char *end;
    // A word that is a number from end to end is settled here: "2" gives 2, while "0" and "13"
    // give 0, the mark for no month. Other words are looked up as names.
    const long v = std::strtol(w, &end, 10);
    if (end != w && !*end) return v >= 1 && v <= 12 ? static_cast<int>(v) : 0;
    return date_parse_month_word(w, static_cast<int>(std::strlen(w)), DATE_WORD_UNIQUE);
}

int32_t day_of_week(int32_t d)
{
    const int w = date_dow_int(d);
    return w == DATE_INT_MISSING ? -1 : w;
}


// ---- messages (each returns 197 and prints only with messages on) ------------------

struct reporter {
    const loader &l;
    // The code is returned whether or not anything is printed, so a command can return the call's
    // result directly and a silent load fails exactly as one with messages does.
    int kmcl(const std::string &text) const
    {
        if (l.messages) err_print_kmcl(text);
        return 197;
    }
    int nothing(const char *what) const
    {
        return kmcl(std::string("{p 0 4 2}\nnothing found where\n") + what + " expected\n{p_end}\n");
    }
    static std::string bold_word(const std::string &tok)
    {
        // The word comes from the calendar file, so it is escaped; a brace in it would otherwise
        // be taken for markup.
        return tok.empty() ? "nothing" : "\"{bf}" + kmcl_escape(tok) + "{rm}\"";
    }
    int wrong(const std::string &tok, const char *what) const
    {
        return kmcl("{p 0 4 2}\n" + bold_word(tok) + "\nfound where\n" + (what && *what ? what : "nothing") +
                    " expected\n{p_end}\n");
    }
    int extra(const std::string &tok) const
    {
        return kmcl("{p 0 4 2}\n" + bold_word(tok) + "\nwhere nothing expected\n{p_end}\n");
    }
    int not_a_date(const std::string &tok) const
    {
        wrong(tok, "date");
        return kmcl("{p 4 4 2}\nIf \"" + kmcl_escape(tok) + "\" looks like a date to you,\nuse {bf:dateformat}\n"
                    "to specify how you are formatting\ndates.\n{p_end}\n");
    }
    int range_needed(const char *what) const
    {
        return kmcl(std::string("{bf:range} undefined\n{p 4 4 2}\nThe default {it:range} must be defined using\n"
                                "the {bf:range} command before you can specify\n") +
                    what + ".\n{p_end}\n");
    }
    int prefix_refused(const char *command) const
    {
        return kmcl(std::string("{p 0 4 2}\n{bf:from} may not be combined with\n") + command + ".\n{p_end}\n");
    }
    int line(const char *text) const { return kmcl(std::string(text) + "\n"); }
};

// ---- words --------------------------------------------------------------------------

std::string next_word(loader &l) { return tok_next(&l.tok, WORD_SEP); }
// Makes the next next_word() return the same word again. There is one flag and no stack, so a word
// looked at in advance must be put back before another is read.
void put_back(loader &l) { l.tok.pushed_back = 1; }

// The commands call this after their last part and before they store their result, so a line with
// a stray word at its end adds nothing.
int end_of_line(loader &l)
{
    const std::string w = next_word(l);
    if (w.empty()) return 0;
    return reporter{l}.extra(w);
}

// A full date by the current date format; false when the word is none.
bool full_date(const loader &l, const std::string &w, int32_t *out)
{
    char mask[4];
    // The parser is given the order in capitals, so "mdy" becomes "MDY".
    for (int i = 0; i < 3; ++i) mask[i] = static_cast<char>(l.dateformat[i] - 'a' + 'A');
    mask[3] = '\0';
    const double d = date_parse_datetime(w.c_str(), mask, DATE_MISSING, 'd');
    // Written as a negated "less than" so that a NaN would be refused along with the missing
    // value.
    if (!(d < DATE_MISSING)) return false;
    *out = static_cast<int32_t>(d);
    return true;
}

// A date with "*" for its year: month and day, read in the leap year 1996.
bool partial_date(const loader &l, const std::string &w, int32_t *month, int32_t *day)
{
    const size_t star = w.find('*');
    if (star == std::string::npos) return false;
    std::string t = w;
    t.replace(star, 1, "1996");
    // Any leap year would do here: with an ordinary one "29feb*" would be refused. The year is
    // thrown away, and cmd_omit_date() skips the years that have no such day.
    int32_t d, y;
    if (!full_date(l, t, &d)) return false;
    return !date_split_mdy(d, month, day, &y);
}

// A full date word after its command; messages for a missing or bad one.
int read_full_date(loader &l, int32_t *out)
{
    const std::string w = next_word(l);
    if (w.empty()) return reporter{l}.nothing("{it:fulldate}");
    if (!full_date(l, w, out)) return reporter{l}.not_a_date(w);
    return 0;
}

// One window end: a full date or "." (*dot set).
int read_window_end(loader &l, int32_t *out, bool *dot)
{
    const std::string w = next_word(l);
    *dot = false;
    if (w.empty()) return reporter{l}.nothing(WHAT_WINDOW_END);
    // *out is left alone for a dot. window_prefix() puts in the end of the range later, once it
    // knows that a range is set.
    if (w == ".") {
        *dot = true;
        return 0;
    }
    if (!full_date(l, w, out)) return reporter{l}.wrong(w, WHAT_WINDOW_END);
    return 0;
}

int expect_word(loader &l, const char *want, const char *what)
{
    const std::string w = next_word(l);
    if (w == want) return 0;
    return w.empty() ? reporter{l}.nothing(what) : reporter{l}.wrong(w, what);
}

// Adds an item to a list; its limit and repeat messages.
int list_add(loader &l, value_list &list, int value, size_t limit, const char *too_many, const char *repeated)
{
    // The limit is tested before the repeat, so after seven different days an eighth gets the
    // "more than 7" message although it can only be a repeat.
    if (list.items.size() >= limit) return reporter{l}.line(too_many);
    if (std::find(list.items.begin(), list.items.end(), value) != list.items.end()) return reporter{l}.line(repeated);
    list.items.push_back(value);
    list.given = true;
    return 0;
}

// Reads one item (reader returns false for a bad word) or a parenthesised
// list of them.
template <typename Reader>
int read_list(loader &l, value_list &list, const char *what_missing, const char *what_wrong, Reader item,
              size_t limit, const char *too_many, const char *repeated)
{
    // Without an opening parenthesis exactly one item is read and the loop ends after it; with
    // one, items are read up to ")". A line that ends inside the parentheses gives an empty word
    // and so the "nothing found" message.
    std::string w = next_word(l);
    const bool paren = w == "(";
    if (paren) w = next_word(l);
    for (;;) {
        if (w.empty()) return reporter{l}.nothing(what_missing);
        if (paren && w == ")") break;
        int v;
        if (!item(w, &v)) return reporter{l}.wrong(w, what_wrong);
        if (int rc = list_add(l, list, v, limit, too_many, repeated)) return rc;
        if (!paren) break;
        w = next_word(l);
    }
    list.given = true;
    return 0;
}

// Reads a signed whole number from -31 to 31; the sign is required. Fractions are cut toward zero,
// so "-2.7" gives -2, and "+1.2" and "+1.9" in one list count as a repeat.
bool offset_item(const std::string &w, int *out)
{
    if (w.size() < 2 || (w[0] != '+' && w[0] != '-')) return false;
    char *end;
    const double v = std::strtod(w.c_str() + 1, &end);
    // The word after the sign must be a number to its last character. The negated test refuses a
    // second minus sign, as in "+-3", and a NaN as well.
    if (end == w.c_str() + 1 || *end || !(v >= 0)) return false;
    const double t = w[0] == '-' ? -std::trunc(v) : std::trunc(v);
    if (t < -31 || t > 31) return false;
    *out = static_cast<int>(t);
    return true;
}

int read_dow_list(loader &l, value_list &list)
{
    return read_list(
        l, list, "day of week", "day of week",
        [](const std::string &w, int *v) { return (*v = day_of_week_word(w.c_str())) >= 0; }, 7,
        "more than 7 days of week specified", "repeated day(s) in list");
}

int read_month_list(loader &l, value_list &list)
{
    return read_list(
        l, list, "month", "month of year", [](const std::string &w, int *v) { return (*v = month_word(w.c_str())) > 0; },
        12, "more than 12 months specified", "repeated month(s) in list");
}

int read_year_list(loader &l, value_list &list)
{
    char too_many[64];
    std::snprintf(too_many, sizeof too_many, "more than %d years specified", MAX_YEARS);
    return read_list(
        l, list, "year", "year",
        [](const std::string &w, int *v) {
            char *end;
            const long y = std::strtol(w.c_str(), &end, 10);
            // The whole word must be a number, so "2010x" is refused, as is a two-digit year such
            // as "98".
            if (end == w.c_str() || *end || y < 100 || y > 9999) return false;
            *v = static_cast<int>(y);
            return true;
        },
        MAX_YEARS, too_many, "repeated year(s) in list");
}

int read_offsets(loader &l)
{
    char too_many[64];
    std::snprintf(too_many, sizeof too_many, "more than %d +/- values specified", MAX_OFFSETS);
    return read_list(l, l.lc.offsets, WHAT_OFFSET, WHAT_OFFSET, offset_item, MAX_OFFSETS, too_many,
                     "repeated +/- values in list");
}

// "if" conditions: dow(), month() and year() joined by "&".
int read_conditions(loader &l)
{
    // Noted even before a condition is read, because cmd_omit_dayofweek() uses it to choose
    // between a calendar-wide rule and single dates.
    l.lc.has_if = true;
    for (;;) {
        const std::string w = next_word(l);
        if (w.empty()) return reporter{l}.nothing(WHAT_CONDITION);
        value_list *list;
        const char *bold;
        if (w == "dow") {
            list = &l.lc.dows;
            bold = "{bf:dow()}";
        } else if (w == "month") {
            list = &l.lc.months;
            bold = "{bf:month()}";
        } else if (w == "year") {
            list = &l.lc.years;
            bold = "{bf:year()}";
        } else {
            return reporter{l}.wrong(w, WHAT_CONDITION);
        }
        // The conditions are combined with "and", so two dow() lists on one line would have no
        // clear meaning; the second is refused rather than merged with the first.
        if (list->given) return reporter{l}.line((std::string(bold) + " defined more than once").c_str());
        int rc = list == &l.lc.dows ? read_dow_list(l, *list)
                 : list == &l.lc.months ? read_month_list(l, *list)
                                        : read_year_list(l, *list);
        if (rc) return rc;
        // An "&" demands another condition, and a line ending right after it is an error. Any
        // other word goes back for end_of_line() to judge.
        if (next_word(l) != "&") {
            put_back(l);
            return 0;
        }
    }
}

// The optional parts of an omit line, each recognised by its keyword.
int optional_and(loader &l)
{
    // When the keyword is absent the word is put back, so optional_if() and end_of_line() after it
    // see the same word. The order is fixed by the callers: "and" must come before "if".
    if (next_word(l) == "and") return read_offsets(l);
    put_back(l);
    return 0;
}

int optional_if(loader &l)
{
    if (next_word(l) == "if") return read_conditions(l);
    put_back(l);
    return 0;
}

// ---- adding omitted dates ---------------------------------------------------------------

bool in_list(const value_list &list, int v)
{
    return !list.given || std::find(list.items.begin(), list.items.end(), v) != list.items.end();
}

// True when the date passes each list of the "if" part. Lists that were not given pass everything,
// so a line without "if" accepts every date that can be split into month, day and year.
bool satisfies(const loader &l, int32_t d)
{
    int32_t m, day, y;
    if (date_split_mdy(d, &m, &day, &y)) return false;
    return in_list(l.lc.dows, day_of_week(d)) && in_list(l.lc.months, m) && in_list(l.lc.years, y);
}

// Takes 64 bits so that a date plus an offset can be tested before it is narrowed; a sum found in
// the range is certain to fit 32 bits.
bool in_range(const loader &l, int64_t d) { return d >= l.range_start && d <= l.range_end; }
bool in_window(const loader &l, int64_t d) { return d >= l.lc.win_start && d <= l.lc.win_end; }

// An omitted date and its offset dates, each kept when it lies in the range.
void add_with_offsets(loader &l, int32_t d)
{
    // The callers have already tested d against the window and the conditions. The offset dates
    // need only lie in the range: with +1 in the list, the day after the last day of a window is
    // still omitted if the range reaches it.
    if (in_range(l, d)) l.omitted.push_back(d);
    for (int o : l.lc.offsets.items)
        if (in_range(l, static_cast<int64_t>(d) + o)) l.omitted.push_back(d + o);
}

int32_t year_of(int32_t d)
{
    int32_t m, day, y;
    return date_split_mdy(d, &m, &day, &y) ? 0 : y;
}

// The k-th (k > 0) or k-th last (k < 0) weekday w of a month; NODATE when
// the month has none.
int32_t occurrence(int32_t year, int32_t month, int k, int w)
{
    const int32_t first = date_of_mdy(month, 1, year);
    // December is taken apart because month 13 does not exist; for the other months the last day
    // is the day before the first of the next.
    const int32_t last = (month == 12 ? date_of_mdy(12, 31, year) : date_of_mdy(month + 1, 1, year) - 1);
    // "+0" passes offset_item() but names no occurrence, so it yields no date.
    if (first == DATE_INVALID || k == 0) return NODATE;
    int64_t d;
    if (k > 0) {
        // Adding 7 before the remainder keeps it from going negative. If the first of the month
        // has weekday code 3 and w is 1, (1 - 3 + 7) % 7 = 5 puts the first match on the 6th and
        // the second, k = 2, on the 13th.
        d = first + (w - day_of_week(first) + 7) % 7 + 7 * static_cast<int64_t>(k - 1);
    } else {
        // The same count backwards from the last day. If that day has code 5 and w is 1, (5 - 1 +
        // 7) % 7 = 4, so k = -1 is four days before the end of the month and k = -2 eleven.
        d = last - (day_of_week(last) - w + 7) % 7 - 7 * static_cast<int64_t>(-k - 1);
    }
    // A large k runs out of the month: with a first match on the 6th, k = 5 would be day 34, which
    // gives NODATE and not a date in the next month.
    return d < first || d > last ? NODATE : static_cast<int32_t>(d);
}

// ---- commands ----------------------------------------------------------------------------

int cmd_omit_date(loader &l)
{
    reporter r{l};
    const std::string w = next_word(l);
    if (w.empty()) return r.nothing("full or partial date");
    int32_t full = 0, month = 0, day = 0;
    // The full date is tried first; the form with "*" is considered only when that fails.
    const bool is_full = full_date(l, w, &full);
    if (!is_full && !partial_date(l, w, &month, &day)) return r.wrong(w, "full or partial date");
    if (is_full && l.lc.from)
        return r.kmcl("{bf:from __ to __} serves no purpose\n{p 4 4 2}\nYou specified a full date right after\n"
                      "the {bf:omit date}.  Either specify\na partial date with the year specified\n"
                      "as {bf:*} or omit the\n{bf:from __ to __}.\n{p_end}\n");
    // The rest of the line is parsed to its end before a date is added. The offsets and conditions
    // land in l.lc, where the code below finds them.
    if (int rc = optional_and(l)) return rc;
    if (int rc = optional_if(l)) return rc;
    if (int rc = end_of_line(l)) return rc;
    if (is_full) {
        // The window needs no test here: a full date with "from" was refused above, so the window
        // is the whole range.
        if (in_range(l, full) && satisfies(l, full)) add_with_offsets(l, full);
        return 0;
    }
    // Tries the day in each year the window touches; in_window() then trims the first and last.
    // For "15feb*" in 01mar2010 to 31jan2012 the 2010 date is too early and the 2012 date too
    // late, which leaves 15feb2011.
    for (int32_t y = year_of(l.lc.win_start); y <= year_of(l.lc.win_end); ++y) {
        const int32_t d = date_of_mdy(month, day, y);
        // DATE_INVALID comes up for 29 February in ordinary years; those years are passed over
        // without a message.
        if (d != DATE_INVALID && in_window(l, d) && satisfies(l, d)) add_with_offsets(l, d);
    }
    return 0;
}

int cmd_omit_dayofweek(loader &l)
{
    value_list days;
    if (int rc = read_dow_list(l, days)) return rc;
    if (int rc = optional_if(l)) return rc;
    if (int rc = end_of_line(l)) return rc;
    // With neither window nor condition the days become a rule for the whole calendar. Otherwise
    // they hold for some weeks only and must be written out as single dates.
    if (!l.lc.from && !l.lc.has_if) {
        for (int w : days.items) l.dows.push_back(w);
        // Several omit lines may name the same day, so the merged list is put back in order and
        // its repeats dropped.
        std::sort(l.dows.begin(), l.dows.end());
        l.dows.erase(std::unique(l.dows.begin(), l.dows.end()), l.dows.end());
        return 0;
    }
    for (int w : days.items) {
        const int32_t start = l.lc.win_start;
        // Starts at the first such weekday on or after the window's start and goes on by weeks. If
        // the start has code 4 and w is 2, (2 - 4 + 7) % 7 = 5 days are added. The 64-bit counter
        // lets the last step pass the window's end without overflow.
        for (int64_t d = start + (w - day_of_week(start) + 7) % 7; d <= l.lc.win_end; d += 7)
            if (satisfies(l, static_cast<int32_t>(d)) && in_range(l, d)) l.omitted.push_back(static_cast<int32_t>(d));
    }
    return 0;
}

int cmd_omit_dowinmonth(loader &l)
{
    reporter r{l};
    std::string w = next_word(l);
    int k;
    if (w.empty()) return r.nothing(WHAT_OFFSET);
    // The signed number is the occurrence here and not a shift in days: "+1" is the first such
    // weekday of the month, "-1" the last.
    if (!offset_item(w, &k)) return r.wrong(w, WHAT_OFFSET);
    w = next_word(l);
    if (w.empty()) return r.nothing("day of week");
    const int dow = day_of_week_word(w.c_str());
    if (dow < 0) return r.wrong(w, "day of week");
    value_list months;
    // "of" with its months is optional; without it the word is put back and all twelve months are
    // used below.
    if (next_word(l) == "of") {
        if (int rc = read_month_list(l, months)) return rc;
    } else {
        put_back(l);
    }
    if (int rc = optional_and(l)) return rc;
    if (int rc = optional_if(l)) return rc;
    if (int rc = end_of_line(l)) return rc;
    std::vector<int> order = months.items;
    if (!months.given)
        for (int m = 1; m <= 12; ++m) order.push_back(m);
    // Whole years are walked, so months outside the window come up too; in_window() drops their
    // dates.
    for (int32_t y = year_of(l.lc.win_start); y <= year_of(l.lc.win_end); ++y)
        for (int m : order) {
            const int32_t d = occurrence(y, m, k, dow);
            if (d != NODATE && in_window(l, d) && satisfies(l, d)) add_with_offsets(l, d);
        }
    return 0;
}

int cmd_omit(loader &l)
{
    reporter r{l};
    // Omitted dates are filtered by the range as they are read, so a range that came later in the
    // file could not be applied to them.
    if (l.range_start == NODATE) return r.range_needed("{bf:omit}");
    const std::string sub = next_word(l);
    if (sub.empty()) return r.nothing("subcommand");
    if (sub == "date") return cmd_omit_date(l);
    if (sub == "dayofweek") return cmd_omit_dayofweek(l);
    if (sub == "dowinmonth") return cmd_omit_dowinmonth(l);
    return r.kmcl("{bf}" + kmcl_escape(sub) + "{rm} invalid {bf:omit} subcommand\n");
}

int cmd_centerdate(loader &l)
{
    reporter r{l};
    if (l.range_start == NODATE) return r.range_needed("centerdate");
    // Checked before the date is read, so a second centerdate is refused whatever follows it.
    if (l.centre != NODATE) return r.line("{bf:centerdate} has already been set");
    int32_t d;
    if (int rc = read_full_date(l, &d)) return rc;
    if (int rc = end_of_line(l)) return rc;
    if (!in_range(l, d)) return r.line("{it:centerdate} out of range");
    l.centre = d;
    return 0;
}

int cmd_dateformat(loader &l)
{
    reporter r{l};
    const std::string w = next_word(l);
    if (w.empty()) return r.nothing("date format");
    std::string sorted = w;
    // Sorting the letters tests for a permutation: "ymd" and "mdy" both become "dmy", while "ddm"
    // or "dm" do not.
    std::sort(sorted.begin(), sorted.end());
    if (sorted != "dmy") return r.wrong(w, "{bf:dmy}, {bf:mdy}, {bf:ymd}, {it:etc.}");
    if (int rc = end_of_line(l)) return rc;
    // The test above has fixed the length at three, so four bytes copy the letters and the closing
    // NUL.
    std::memcpy(l.dateformat, w.c_str(), 4);
    return 0;
}

int cmd_purpose(loader &l)
{
    reporter r{l};
    // A quoted text (its opening quote dropped), or one word that ends at
    // the first blank, quote or punctuation character.
    std::string w = tok_next(&l.tok, TOK_SEP_COMMAND);
    if (!w.empty() && w[0] == '"') w.erase(0, 1);
    if (l.purpose_set) return r.line("{bf:purpose} has already been defined");
    // This limit counts characters, the cut further down counts bytes, since one UTF-8 character
    // may take several.
    if (ustr_len(w.c_str(), static_cast<int64_t>(w.size())) > PURPOSE_CHARS) {
        char m[160];
        std::snprintf(m, sizeof m,
                      "{it:purpose} too long\n{p 4 4 2}\n{it:purpose} is limited to\n%d characters.\n{p_end}\n",
                      PURPOSE_CHARS);
        return r.kmcl(m);
    }
    if (int rc = end_of_line(l)) return rc;
    if (w.size() > static_cast<size_t>(BCAL_PURPOSE_MAX)) w.resize(BCAL_PURPOSE_MAX);
    l.purpose = w;
    l.purpose_set = true;
    return 0;
}

int cmd_range(loader &l)
{
    reporter r{l};
    // The range can be set once: centre and omitted dates already accepted were checked against
    // it.
    if (l.range_start != NODATE) return r.line("{bf:range} has already been set");
    int32_t a, b;
    if (int rc = read_full_date(l, &a)) return rc;
    if (int rc = read_full_date(l, &b)) return rc;
    if (int rc = end_of_line(l)) return rc;
    // Both limits are exclusive, and equal dates are refused, so a range spans at least two days.
    // Nothing is stored until both dates have passed.
    if (!(a < b) || a <= DATE_FIRST_DAY || b >= DATE_LAST_DAY)
        return r.kmcl("dates out of range\n{p 4 4 2}\nDates must be within the exclusive\nrange " +
                      bcal_td_text(DATE_FIRST_DAY) + " and " + bcal_td_text(DATE_LAST_DAY) +
                      " and\nthe top date must be after the\nbottom date.\n{p_end}\n");
    l.range_start = a;
    l.range_end = b;
    return 0;
}

// One or two digits, then optionally a point and at most two digits; a
// single fractional digit counts tenths.
bool version_number(const std::string &w, int *out)
{
    // Returns hundredths: "12" gives 1200, "15.1" gives 1510 and "12.05" gives 1205. A bare point,
    // as in "12.", counts as no fraction. Whether the version is an accepted one is left to
    // cmd_version().
    size_t i = 0;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
    if (i < 1 || i > 2) return false;
    int v = std::atoi(w.substr(0, i).c_str()) * 100;
    if (i == w.size()) {
        *out = v;
        return true;
    }
    if (w[i] != '.') return false;
    const std::string frac = w.substr(i + 1);
    if (frac.size() > 2) return false;
    for (char c : frac)
        if (c < '0' || c > '9') return false;
    if (frac.size() == 1) v += (frac[0] - '0') * 10;
    if (frac.size() == 2) v += std::atoi(frac.c_str());
    *out = v;
    return true;
}

int cmd_version(loader &l)
{
    reporter r{l};
    const std::string w = next_word(l);
    if (w.empty()) return r.nothing("version number");
    int v;
    if (!version_number(w, &v)) return r.wrong(w, "version number");
    if (v < 1200 || v > 1510) {
        char m[200];
        std::snprintf(m, sizeof m,
                      "version number out of range\n{p 4 4 2}\nversion number must be between 12 and\n%d.%02d\n"
                      "{p_end}\n",
                      15, 10);
        return r.kmcl(m);
    }
    if (int rc = end_of_line(l)) return rc;
    l.version = v;
    return 0;
}

// The optional window prefix "from start to end :".
int window_prefix(loader &l)
{
    reporter r{l};
    // Runs before the command word is known, so it also runs for lines that come before the range
    // command. The window is then copied as NODATE, which does no harm, as cmd_omit() refuses to
    // work without a range.
    if (next_word(l) != "from") {
        put_back(l);
        l.lc.win_start = l.range_start;
        l.lc.win_end = l.range_end;
        return 0;
    }
    l.lc.from = true;
    int32_t start = 0, end = 0;
    bool start_dot, end_dot;
    if (int rc = read_window_end(l, &start, &start_dot)) return rc;
    if (int rc = expect_word(l, "to", "{bf:to}")) return rc;
    if (int rc = read_window_end(l, &end, &end_dot)) return rc;
    if (int rc = expect_word(l, ":", "colon")) return rc;
    // Must come before the dots are replaced and the dates compared, as both need real range ends.
    if (l.range_start == NODATE) return r.range_needed("{bf:from}");
    if (start_dot) start = l.range_start;
    if (end_dot) end = l.range_end;
    // The window must lie inside the range, and its two ends may be the same day. The year loops
    // of the omit commands rely on this order.
    if (!(l.range_start <= start && start <= end && end <= l.range_end))
        return r.kmcl("specified date range invalid\n{p 4 4 2}\nDates must be in the range specified\n"
                      "by the {bf:range} command -- " +
                      bcal_td_text(l.range_start) + " and\n" + bcal_td_text(l.range_end) +
                      " -- and the from date must be <=\nto the to date.\n{p_end}\n");
    l.lc.win_start = start;
    l.lc.win_end = end;
    return 0;
}

int run_command(loader &l, char *text)
{
    // Clears the window, offsets and conditions of the preceding line; left in place, they would
    // apply to this one too.
    l.lc = line_context{};
    parse_ctx_point(&l.tok, text);
    // The parse context is reused from line to line, so a word put back earlier must not turn up
    // at the start of this one.
    l.tok.pushed_back = 0;
    reporter r{l};
    if (int rc = window_prefix(l)) return rc;
    const std::string cmd = next_word(l);
    if (cmd.empty()) return r.nothing("{bf:krbcal} command");
    // A new command needs an entry here. takes_prefix tells whether "from ... to ... :" may stand
    // before it; names are compared in full, without abbreviations.
    static const struct {
        const char *word;
        int (*run)(loader &);
        bool takes_prefix;
    } commands[] = {
        {"centerdate", cmd_centerdate, false}, {"dateformat", cmd_dateformat, false}, {"omit", cmd_omit, true},
        {"purpose", cmd_purpose, false},       {"range", cmd_range, false},           {"version", cmd_version, false},
    };
    for (const auto &c : commands) {
        if (cmd != c.word) continue;
        if (l.lc.from && !c.takes_prefix) return r.prefix_refused(c.word);
        return c.run(l);
    }
    return r.kmcl(kmcl_escape(cmd) + " invalid krbcal command\n");
}

// ---- lines -----------------------------------------------------------------------------

void echo(const loader &l, int number, const char *text)
{
    if (!l.messages) return;
    // The output level is global to the interpreter. It is changed for the line number and again
    // for the text, so it must be restored before returning.
    const uint8_t saved = interp.output_level;
    char num[16];
    if (number > 0) std::snprintf(num, sizeof num, "%6d. ", number);
    else std::strcpy(num, "        ");
    interp.output_level = 1;
    disp_text(num);
    interp.output_level = 0;
    disp_text(text);
    disp_newline();
    interp.output_level = saved;
}

// Removes the line end and trailing tabs, CRs and blanks.
size_t strip_end(char *s)
{
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) --n;
    s[n] = '\0';
    return n;
}

int too_long(const loader &l)
{
    char m[96];
    std::snprintf(m, sizeof m, "\nline too long\n    Maximum line length is %d characters.\n", BCAL_LINE_MAX);
    if (l.messages) err_print(m);
    return 197;
}

// Reads one physical line without its line end; 0 at the end of the
// file, -1 after a read error, -2 when it is longer than the limit, else 1.
int physical_line(textline_reader *r, char *buf)
{
    const int n = textline_read_nonblank(r, buf, LINE_BUF);
    if (n == 0) return 0;
    if (n < 0) return -1;
    // The buffer holds one character more than the limit, so a line of 998 characters passes and
    // one of 999 is seen to be too long.
    return n == 2 || std::strlen(buf) > static_cast<size_t>(BCAL_LINE_MAX) ? -2 : 1;
}

int read_file(loader &l, textline_reader *r)
{
    char line[LINE_BUF], more[LINE_BUF];
    int number = 0;
    for (;;) {
        int n = physical_line(r, line);
        if (n == 0) return 0;
        // A stopped read returns 1 without a message here; other read errors give 691.
        if (n == -1) return r->stopped ? 1 : l.messages ? err_report(691) : 691;
        ++number;
        // Shown before the length check and before tabs are replaced, so the line at fault appears
        // as it was read, above its message.
        echo(l, number, line);
        if (n == -2) return too_long(l);
        for (char *p = line; *p; ++p)
            if (*p == '\t') *p = ' ';
        size_t len = strip_end(line);
        // Continuation lines.
        while (len >= 3 && std::strcmp(line + len - 3, "///") == 0) {
            // The marker and the blanks before it give way to a single blank, which keeps the last
            // word of this line apart from the first of the next. The loop then tests the joined
            // line, so a continuation may itself be continued.
            len -= 3;
            while (len > 0 && line[len - 1] == ' ') --len;
            line[len++] = ' ';
            line[len] = '\0';
            n = physical_line(r, more);
            if (n == -1) return r->stopped ? 1 : l.messages ? err_report(691) : 691;
            if (n == 0) return too_long(l);
            ++number;
            echo(l, 0, more);
            if (n == -2) return too_long(l);
            for (char *p = more; *p; ++p)
                if (*p == '\t') *p = ' ';
            const size_t m = strip_end(more);
            // The limit holds for the joined line as well. This also keeps the copy below, with
            // its NUL, within the buffer.
            if (len + m > static_cast<size_t>(BCAL_LINE_MAX)) return too_long(l);
            std::memcpy(line + len, more, m + 1);
            len += m;
        }
        char *p = line;
        while (*p == ' ') ++p;
        // Tested after joining, so a comment that ends in "///" takes the following line with it.
        if (*p == '\0' || *p == '*') continue;
        if (int rc = run_command(l, p)) return rc;
    }
}

}  // namespace

bcal_state bcal_sys;

int bcal_load(const char *path, const char *name, bool messages, bool debug)
{
    try {
        loader l;
        l.messages = messages;
        textline_reader r;
        if (textline_open(&r, path, TEXTLINE_READ, 0)) {
            if (messages && r.irregular) file_error_msg(path, "is not a regular file");
            else if (messages) err_print(std::string(path) + " could not be opened for read\n");
            return 601;
        }
        ++bcal_sys.files_read;
        const int rc = read_file(l, &r);
        // Closed before the result is looked at, so a fault in the file also gets here with the
        // file closed.
        textline_close(&r);
        if (rc) return rc;
        reporter rep{l};
        // Whether the required commands were present can be told only at the end of the file. A
        // load that fails here or earlier has stored nothing under the name.
        if (l.range_start == NODATE) return rep.line("{bf}range{rm} undefined");
        if (l.centre == NODATE) return rep.line("{bf}centerdate{rm} undefined");
        // bcal_source promises sorted dates without repeats, but several omit lines can produce
        // the same date, and offsets can put dates out of order.
        std::sort(l.omitted.begin(), l.omitted.end());
        l.omitted.erase(std::unique(l.omitted.begin(), l.omitted.end()), l.omitted.end());
        l.omitted.shrink_to_fit();
        if (messages && debug)
            if (bcal_debug_dump(l.range_start, l.centre, l.range_end, l.omitted.data(),
                                static_cast<int32_t>(l.omitted.size()), l.dows.data(),
                                static_cast<int32_t>(l.dows.size())))
                return 1;
        // src only points into the loader's vectors, so they must stay alive and unchanged until
        // bcal_build_store() has returned.
        bcal_source src{l.range_start, l.range_end, l.centre, l.dows.data(), static_cast<int32_t>(l.dows.size()),
                        l.omitted.data(), static_cast<int32_t>(l.omitted.size())};
        return bcal_build_store(name, l.purpose.c_str(), src, messages);
    } catch (const std::bad_alloc &) {
        if (messages) err_report(950);
        return 950;
    }
}

// Leap-second tables from leapseconds.maint, the conversions between the
// two clock timescales, and the clock built-ins.
#include "kernel/expr/dates/date_clock.h"

#include <cmath>
#include <cstring>

#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/textline_reader.h"

// Converts clock values between a plain and a leap-second timescale, and builds them from or
// splits them into dates and times of day. Leap-aware calls go through ensure_loaded, which reads
// the leap days and derives two tables of seconds from them, one per timescale. Conversions count
// the table entries that lie before a value and shift it by that many seconds. The split and the
// assembling functions treat second 60 apart, because the plain timescale has no value for it.
leap_tables_state leap_tables;

namespace {

constexpr double MISS = DATE_MISSING;
constexpr int LINE_USED = 119;   // characters of a line that are read

// Values from "." upwards count as missing, and so does NaN, for which the comparison is false.
inline bool missing(double x) { return !(x < MISS); }

// Loads the tables when flag k asks for it; true when they are not there.
bool ensure_loaded(int k)
{
    // False means that the tables are ready; callers give their own failure result on true.
    if (!leap_tables.need_load[k]) return false;
    return leap_tables_load();
}

int entry_count()
{
    int n = 0;
    while (n < LEAP_MAX_DAYS && leap_tables.days[n] < LEAP_END_MARKER) ++n;
    return n;
}

// One token of the file: a leap day, or its message.
void take_token(const char *token, int *count)
{
    const double d = date_parse_mask(token, "dmy", MISS);
    // A day at or above the marker would read as the end of the list. A refused token is only
    // reported: reading goes on and the load can still succeed.
    if (missing(d) || d >= LEAP_END_MARKER) {
        err_print("invalid token in system file leapseconds.maint\n");
        return;
    }
    // The array has one slot more than this limit, kept for the end marker.
    if (*count >= LEAP_MAX_DAYS) {
        err_print("system file leapseconds.maint too long\n");
        return;
    }
    leap_tables.days[(*count)++] = static_cast<int32_t>(d);
}

// The tokens of one line (tabs already blanked); comments hold none.
void take_line(char *line, int *count)
{
    char *p = line;
    while (*p == ' ') ++p;
    // A star makes a comment only as the first nonblank character of the line.
    if (*p == '\0' || *p == '*') return;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        char *start = p;
        while (*p && *p != ' ') ++p;
        // The token is ended in place for the parser and the character then put back; otherwise
        // the outer loop would meet the NUL and drop the rest of the line.
        const char keep = *p;
        *p = '\0';
        take_token(start, count);
        *p = keep;
    }
}

// The plain-timescale split of kind c.
bool split_plain(clock_parts *out, double x)
{
    // Flooring at every level keeps the parts non-negative before 1960: x = -1 gives s, m, h and d
    // all -1, hence 31dec1959 23:59:59.999.
    const double s = std::floor(x / 1000), m = std::floor(s / 60), h = std::floor(m / 60), d = std::floor(h / 24);
    if (!(d >= DATE_FIRST_DAY && d <= DATE_LAST_DAY)) return true;
    out->date = d;
    out->hour = static_cast<int32_t>(h - 24 * d);
    out->minute = static_cast<int32_t>(m - 60 * h);
    out->second = static_cast<int32_t>(s - 60 * m);
    out->millisecond = static_cast<int32_t>(std::trunc(x - 1000 * s));
    return false;
}

double part_of(double x, char kind, int which)
{
    clock_parts p;
    if (time_clock_split(&p, x, kind)) return MISS;
    switch (which) {
    case 0: return p.hour;
    case 1: return p.minute;
    case 2: return p.second + p.millisecond / 1000.0;
    default: return p.date;
    }
}

}  // namespace

bool leap_file_read()
{
    char path[PATH_BUF_SIZE];
    // Emptying the list first means that a failed read leaves no entries in force.
    leap_tables.days[0] = LEAP_END_MARKER;
    if (!adopath_find("leapseconds", "maint", 1, path)) {
        err_print("system file leapseconds.maint not found\n");
        return true;
    }
    textline_reader r;
    if (textline_open(&r, path, TEXTLINE_READ, 0)) {
        err_print("system file leapseconds.maint could not be opened\n");
        return true;
    }
    int count = 0;
    char line[LINE_USED + 1];
    // The rest of a line longer than 119 characters is read and ignored.
    while (textline_read_nonblank(&r, line, sizeof line) > 0) {
        for (char *p = line; *p; ++p)
            if (*p == '\t') *p = ' ';
        take_line(line, &count);
    }
    textline_close(&r);
    // A file without a usable token gives an empty list and still counts as read, so the
    // conversions then add no seconds.
    leap_tables.days[count] = LEAP_END_MARKER;
    return false;
}

bool leap_tables_load()
{
    if (leap_file_read()) return true;
    const int n = entry_count();
    // Filling the unused entries with "." lets the scans below stop there, since no value that is
    // not missing reaches it.
    for (int k = 0; k < LEAP_MAX_DAYS; ++k)
        leap_tables.plain_seconds[k] = k < n ? (static_cast<double>(leap_tables.days[k]) + 1) * 86400 : MISS;
    for (int k = 0; k < LEAP_MAX_DAYS; ++k) {
        const double p = leap_tables.plain_seconds[k];
        if (missing(p)) {
            leap_tables.leap_seconds[k] = MISS;
            continue;
        }
        // Each earlier leap second pushes this one a second later. A first day 30jun1972 (4564)
        // gives 4565 * 86400 = 394416000 in both tables; a second entry gets one second more in
        // leap_seconds.
        int below = 0;
        for (int j = 0; j < n; ++j)
            if (leap_tables.plain_seconds[j] < p) ++below;
        leap_tables.leap_seconds[k] = p + below;
    }
    // The flags are cleared only once both tables are complete.
    std::memset(leap_tables.need_load, 0, sizeof leap_tables.need_load);
    return false;
}

bool leap_is_leap_day(double d)
{
    // Testing the range first avoids a needless load and makes the cast below fit; for d of 0 or
    // more the cast equals a floor.
    if (!(d >= 0 && d <= LEAP_END_MARKER)) return false;
    if (ensure_loaded(0)) return false;
    const int32_t day = static_cast<int32_t>(d);
    for (int k = 0; k < LEAP_MAX_DAYS && leap_tables.days[k] < LEAP_END_MARKER; ++k)
        if (leap_tables.days[k] == day) return true;
    return false;
}

double time_Cofc(double x)
{
    if (missing(x)) return MISS;
    if (ensure_loaded(1)) return MISS;
    const double a = std::floor(x), s = std::floor(a / 1000);
    int c = 0;
    // With <=, the midnight after a leap second is already shifted: 394416000 becomes 394416001,
    // leaving 394416000 free for 23:59:60. The scan stops at the first later entry, so it relies
    // on ascending leap days.
    for (int k = 0; k < LEAP_MAX_DAYS && leap_tables.plain_seconds[k] <= s; ++k) ++c;
    return a + 1000.0 * c;
}

double bif_cofC(double x)
{
    if (missing(x)) return MISS;
    if (ensure_loaded(2)) return MISS;
    const double a = std::floor(x), s = std::floor(a / 1000);
    int c = 0;
    // With <, the leap second itself is not yet counted, so 394416000 and 394416001 both give the
    // plain midnight 394416000.
    for (int k = 0; k < LEAP_MAX_DAYS && leap_tables.leap_seconds[k] < s; ++k) ++c;
    return a - 1000.0 * c;
}

bool time_clock_split(clock_parts *out, double x, char kind)
{
    *out = clock_parts{0, 0, 0, 0, 0};
    if (missing(x)) return true;
    if (kind == 'C') {
        if (ensure_loaded(2)) return true;
        const double s = std::floor(x / 1000);
        int k = 0;
        while (k < LEAP_MAX_DAYS && leap_tables.leap_seconds[k] < s) ++k;
        const double plain = bif_cofC(x);
        // Inside a leap second bif_cofC gives the following midnight. Going back 1000 ms yields
        // 23:59:59 of the leap day with the right milliseconds, and the second is then set to 60.
        if (k < LEAP_MAX_DAYS && leap_tables.leap_seconds[k] == s) {
            if (split_plain(out, plain - 1000)) return true;
            out->second = 60;
            return false;
        }
        return split_plain(out, plain);
    }
    return split_plain(out, x);
}

double time_hms(double d, double h, double m, double s)
{
    if (!(d >= DATE_FIRST_DAY && d <= DATE_LAST_DAY) || !(h >= 0 && h < 24) || !(m >= 0 && m < 60) ||
        !(s >= 0 && s < 60))
        return MISS;
    // Only the seconds keep a fraction, to the millisecond: 30.25 gives 30250.
    return ((std::floor(d) * 24 + std::floor(h)) * 60 + std::floor(m)) * 60 * 1000 + std::floor(1000 * s);
}

double time_Chms(double d, double h, double m, double s)
{
    if (!(d >= DATE_FIRST_DAY && d <= DATE_LAST_DAY) || !(h >= 0 && h < 24) || !(m >= 0 && m < 60) ||
        !(s >= 0 && s < 61))
        return MISS;
    const double D = std::floor(d), H = std::floor(h), M = std::floor(m);
    double S = std::floor(s);
    // The added S * 2^-52 keeps fractions such as 30.7 seconds from losing
    // a millisecond to rounding.
    const double ms = std::floor(1000 * (s - S + S * 0x1p-52));
    double extra = 0;
    if (S == 60) {
        // Second 60 exists only at 23:59 of a listed leap day. The cheap tests come first, so
        // other times do not load the tables here.
        if (H != 23 || M != 59 || !leap_is_leap_day(D)) return MISS;
        // Converting 23:59:59 and adding 1000 ms afterwards lands on the leap second; converting
        // second 60 directly would give the next midnight, already shifted past it.
        S = 59;
        extra = 1000;
    }
    const double c = time_Cofc((((D * 24 + H) * 60 + M) * 60 + S) * 1000 + ms);
    return missing(c) ? MISS : c + extra;
}

double time_assemble(char kind, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second, int32_t millisecond)
{
    // The parts are non-negative by contract, so only upper limits are tested.
    if (hour > 23) return MISS;
    const double date = date_mdy(month, day, year);
    if (missing(date)) return MISS;
    double extra = 0;
    if (kind == 'C') {
        if (second > 60) return MISS;
        if (second == 60) {
            // The date must be known to be valid by now, as it decides whether second 60 exists.
            if (hour != 23 || minute != 59 || !leap_is_leap_day(date)) return MISS;
            second = 59;
            extra = 1000;
        }
    } else if (second >= 60) {
        return MISS;
    }
    if (minute >= 60) return MISS;
    // A daily date drops the time only after checking it, so a text with minute 75 gives "." here
    // too.
    if (kind == 'd') return date;
    const double value = (((date * 24 + hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    if (kind != 'C') return value;
    const double c = time_Cofc(value);
    return missing(c) ? MISS : c + extra;
}

// Missing must be tested first in these kernels: dividing "." would give a huge but ordinary
// number.
double time_hours(double x) { return missing(x) ? MISS : x / 3600000; }
double time_minutes(double x) { return missing(x) ? MISS : x / 60000; }
double time_seconds(double x) { return missing(x) ? MISS : x / 1000; }
double time_msofhours(double h) { return missing(h) ? MISS : h * 3600000; }
double time_msofminutes(double m) { return missing(m) ? MISS : m * 60000; }
double time_msofseconds(double s) { return missing(s) ? MISS : s * 1000; }

double bif_hh(double x) { return part_of(x, 'c', 0); }
double bif_mm(double x) { return part_of(x, 'c', 1); }
double bif_ss(double x) { return part_of(x, 'c', 2); }
double bif_hhC(double x) { return part_of(x, 'C', 0); }
double bif_mmC(double x) { return part_of(x, 'C', 1); }
double bif_ssC(double x) { return part_of(x, 'C', 2); }
double bif_dofc(double x) { return part_of(x, 'c', 3); }
double bif_dofC(double x) { return part_of(x, 'C', 3); }

double bif_cofd(double d)
{
    if (!(d >= DATE_FIRST_DAY && d <= DATE_LAST_DAY)) return MISS;
    // The day is not floored, so 0.5 gives 43200000, noon of 01jan1960.
    return d * 86400000;
}

double bif_Cofd(double d)
{
    if (!(d >= DATE_FIRST_DAY && d <= DATE_LAST_DAY)) return MISS;
    return time_Cofc(d * 86400000);
}

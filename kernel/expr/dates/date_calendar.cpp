// Calendar arithmetic: the day-number formulas of Fliegel and Van Flandern
// (1968) shifted to the 1960 origin, and the conversions between daily
// dates and the coarser periods.
#include "kernel/expr/dates/date_calendar.h"

#include <cmath>

namespace {

// Floor division and a remainder taken non-negative.
inline int64_t floor_div(int64_t a, int64_t b)
{
    // C++ division truncates towards zero, so an inexact negative quotient is lowered by one: -1 /
    // 12 gives 0 and becomes -1. Periods before 1960 depend on this.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
// For a positive b the result lies in 0 to b - 1: -1 and 12 give 11, which first_of_month turns
// into December 1959.
inline int64_t floor_mod(int64_t a, int64_t b) { return a - b * floor_div(a, b); }

// Without this test the int sentinel would enter expressions as an ordinary negative number.
inline double as_date(int32_t d) { return d == DATE_INVALID ? DATE_MISSING : static_cast<double>(d); }

// The daily date of 1 January of year y (int64 so that any year can be
// asked), or DATE_INVALID.
int32_t jan1(int64_t y)
{
    // The range test comes before the narrowing cast, so a far-off year cannot wrap into a valid
    // one.
    if (y < 100 || y > 9999) return DATE_INVALID;
    return date_of_mdy(1, 1, static_cast<int32_t>(y));
}

// The first day of a month counted from January 1960: year 1960 + the
// whole years, month the rest.
double first_of_month(int64_t months_since_1960)
{
    const int64_t year = 1960 + floor_div(months_since_1960, 12);
    const int64_t month = floor_mod(months_since_1960, 12) + 1;
    if (year < 100 || year > 9999) return DATE_MISSING;
    return as_date(date_of_mdy(static_cast<int32_t>(month), 1, static_cast<int32_t>(year)));
}

// Months since January 1960 of the first month of period p, k periods a year.
double first_day_of_period(double p, int k)
{
    int32_t n;
    if (date_floor_int(p, &n)) return DATE_MISSING;
    // Periods are 12 / k months long, so k must divide 12. Quarter -1 gives -1 * 12 + 3 * 3 = -3,
    // which is October 1959.
    const int64_t months = floor_div(n, k) * 12 + floor_mod(n, k) * (12 / k);
    return first_of_month(months);
}

// (Y - 1960) * k + n - 1 for Y in 1000-9999 and n in 1-k, in doubles.
double period_of_year(double y, double n, double k)
{
    // The negated ranges also turn away NaN. Fractions inside them are kept: yq(2000, 1.5) is 40 *
    // 4 + 0.5 = 160.5, while quarter 4.5 exceeds k and gives ".".
    if (!(y >= 1000 && y <= 9999) || !(n >= 1 && n <= k)) return DATE_MISSING;
    return (y - 1960) * k + n - 1;
}

}  // namespace

bool date_valid_mdy(int32_t month, int32_t day, int32_t year)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999) return false;
    if (month == 4 || month == 6 || month == 9 || month == 11) return day <= 30;
    if (month == 2) {
        // The century rule makes 1900 a common year and 2000 a leap year.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return day <= (leap ? 29 : 28);
    }
    return true;
}

int32_t date_of_mdy(int32_t month, int32_t day, int32_t year)
{
    if (!date_valid_mdy(month, day, year)) return DATE_INVALID;
    const int64_t m = month, d = day, y = year;
    // Truncation makes a -1 for January and February and 0 for the other months, so those two
    // count as the end of the year before and a leap day falls last.
    const int64_t a = (m - 14) / 12;
    // The integer divisions truncate one by one, so the terms must not be regrouped. For 01jan1960
    // they give 2468724 + 336 - 51 + 1 - 2469010 = 0.
    return static_cast<int32_t>(1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - 12 * a) / 12 -
                                3 * ((y + 4900 + a) / 100) / 4 + d - 2469010);
}

bool date_floor_int(double x, int32_t *out)
{
    const double f = std::floor(x);
    // The negated test catches NaN as well, and it must precede the cast, which is undefined for a
    // value that an int cannot hold.
    if (!(f >= -2147483648.0 && f <= 2147483647.0)) {
        *out = 0;
        return true;
    }
    *out = static_cast<int32_t>(f);
    return false;
}

bool date_split_mdy(double x, int32_t *month, int32_t *day, int32_t *year)
{
    int32_t n;
    *month = *day = *year = DATE_INVALID;
    // The inverse formula holds for positive day numbers only; the range
    // test keeps it there.
    if (date_floor_int(x, &n) || n < DATE_FIRST_DAY || n > DATE_LAST_DAY) return true;
    // The offset keeps l positive over the whole range: the first valid day gives 1826154. The
    // order of the steps matters, since l is reused with a new meaning each time.
    int64_t l = static_cast<int64_t>(n) + 2505504;
    // A 400-year Gregorian cycle has 146097 days, so big_n counts centuries. For n = 0, l is
    // 2505504, big_n is 68 and 21855 days remain.
    const int64_t big_n = 4 * l / 146097;
    l = l - (146097 * big_n + 3) / 4;
    // i is the year within the century; for n = 0 it is 59, and l becomes 337.
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    // j numbers the months from March as 1, so January is 11 and February 12. An l of 337 gives j
    // = 11 and d = 1.
    const int64_t j = 80 * l / 2447;
    const int64_t d = l - 2447 * j / 80;
    // l is now 1 for January and February only, taking 12 off the month and adding a year: m = 11
    // + 2 - 12 = 1 and y = 100 * 19 + 59 + 1 = 1960.
    l = j / 11;
    const int64_t m = j + 2 - 12 * l;
    const int64_t y = 100 * (big_n - 49) + i + l;
    if (!date_valid_mdy(static_cast<int32_t>(m), static_cast<int32_t>(d), static_cast<int32_t>(y)))
        return true;
    *month = static_cast<int32_t>(m);
    *day = static_cast<int32_t>(d);
    *year = static_cast<int32_t>(y);
    return false;
}

int32_t date_part(double x, int which)
{
    int32_t m, d, y;
    if (date_split_mdy(x, &m, &d, &y)) return DATE_INVALID;
    return which == 1 ? m : which == 2 ? d : y;
}

double date_mdy(double month, double day, double year)
{
    int32_t m, d, y;
    if (date_floor_int(month, &m) || date_floor_int(day, &d) || date_floor_int(year, &y)) return DATE_MISSING;
    return as_date(date_of_mdy(m, d, y));
}

int32_t date_wofd(int32_t d)
{
    int32_t m, day, y;
    if (date_split_mdy(d, &m, &day, &y)) return DATE_INVALID;
    int32_t w = (d - date_of_mdy(1, 1, y)) / 7;
    // Days 357 and later of a year stay in its week 51 (counted from 0). The last week thus has 8
    // days, or 9 in a leap year, and a year holds exactly 52 weeks.
    if (w > 51) w = 51;
    return (y - 1960) * 52 + w;
}

double date_wofd_real(double x)
{
    int32_t d;
    if (date_floor_int(x, &d)) return DATE_MISSING;
    return as_date(date_wofd(d));
}

// ---- built-ins ----------------------------------------------------------------------

double bif_day(double x) { return as_date(date_part(x, 2)); }
double bif_month(double x) { return as_date(date_part(x, 1)); }
double bif_year(double x) { return as_date(date_part(x, 3)); }

double bif_dow(double x)
{
    const int d = date_dow(x);
    return d == DATE_INT_MISSING ? DATE_MISSING : d;
}

double bif_doy(double x)
{
    int32_t m, d, y;
    if (date_split_mdy(x, &m, &d, &y)) return DATE_MISSING;
    return std::floor(x) - date_of_mdy(1, 1, y) + 1;
}

double bif_week(double x)
{
    int32_t m, d, y;
    if (date_split_mdy(x, &m, &d, &y)) return DATE_MISSING;
    // Both weeks lie in one year, so they differ by 0 to 51. The floor must match the one in the
    // split: a bare cast would take -0.5 to day 0, in 1960 instead of 1959.
    return date_wofd(static_cast<int32_t>(std::floor(x))) - date_wofd(date_of_mdy(1, 1, y)) + 1;
}

double bif_quarter(double x)
{
    const int32_t m = date_part(x, 1);
    return m == DATE_INVALID ? DATE_MISSING : (m - 1) / 3 + 1;
}

double bif_halfyear(double x)
{
    const int32_t m = date_part(x, 1);
    return m == DATE_INVALID ? DATE_MISSING : (m <= 6 ? 1 : 2);
}

double bif_dofy(double y)
{
    int32_t n;
    if (date_floor_int(y, &n)) return DATE_MISSING;
    return as_date(jan1(n));
}

double bif_dofh(double h) { return first_day_of_period(h, 2); }
double bif_dofq(double q) { return first_day_of_period(q, 4); }
double bif_dofm(double m) { return first_day_of_period(m, 12); }

double bif_dofw(double w)
{
    int32_t n;
    if (date_floor_int(w, &n)) return DATE_MISSING;
    const int32_t j = jan1(1960 + floor_div(n, 52));
    if (j == DATE_INVALID) return DATE_MISSING;
    // Week -1 is week 51 of 1959: -365 + 7 * 51 = -8, or 24dec1959, which date_wofd turns back
    // into -1.
    return static_cast<double>(j) + 7.0 * static_cast<double>(floor_mod(n, 52));
}

double bif_hofd(double x)
{
    int32_t m, d, y;
    if (date_split_mdy(x, &m, &d, &y)) return DATE_MISSING;
    // 3920 is 2 * 1960, so the first half of 1960 is 0.
    return 2.0 * y + (m > 6 ? 1 : 0) - 3920;
}

double bif_qofd(double x)
{
    int32_t m, d, y;
    if (date_split_mdy(x, &m, &d, &y)) return DATE_MISSING;
    return 4.0 * y + (m - 1) / 3 - 7840;
}

double bif_mofd(double x)
{
    int32_t m, d, y;
    if (date_split_mdy(x, &m, &d, &y)) return DATE_MISSING;
    // 23521 is 12 * 1960 + 1; the extra one is there because m starts at 1.
    return 12.0 * y + m - 23521;
}

double bif_yh(double y, double h) { return period_of_year(y, h, 2); }
double bif_yq(double y, double q) { return period_of_year(y, q, 4); }
double bif_ym(double y, double m) { return period_of_year(y, m, 12); }
double bif_yw(double y, double w) { return period_of_year(y, w, 52); }

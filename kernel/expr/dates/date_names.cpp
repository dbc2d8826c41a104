// The month and day names, and the day-month-year text built from them.
#include "kernel/expr/dates/date_names.h"

#include <cstdio>
#include <cstring>
#include <ctime>

const char *const date_month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
const char *const date_month_abbrevs[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const date_day_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const date_day_abbrevs[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool date_dmy_text(char *buffer, int month, int day, int year)
{
    // Checked before the month is used as an index. The year limits fit its five columns, so the
    // text is 11 characters long, as is the error text.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < -999 || year > 9999) {
        std::strcpy(buffer, " invld date");
        return true;
    }
    // Day 7, month 3 and year 2020 give " 7 Mar 2020"; the blank before the year comes from "%5d".
    std::sprintf(buffer, "%2d %s%5d", day, date_month_abbrevs[month - 1], year);
    return false;
}

char *date_today_text(char *buffer)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // std::tm counts months from 0 and years from 1900, hence the two additions.
    date_dmy_text(buffer, t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return buffer;
}

// The time stamp text written into dataset files.
#include "kernel/data/dta/dta_format.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "kernel/expr/dates/date_names.h"

// Formats the current local time as day, month, year, hour and minute, cuts the text at 17
// characters and copies it with its terminator to buf.
void dta_timestamp_text(char *buf)
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char date[32];
    date_dmy_text(date, t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d:%02d", date, t.tm_hour, t.tm_min);
    text[DTA_TIMESTAMP_MAX] = 0;
    std::memcpy(buf, text, std::strlen(text) + 1);
}

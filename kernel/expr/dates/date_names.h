// The names of the months and of the days of the week, capitalised as
// displays print them, and the short day-month-year text of listings and
// file stamps (" 7 Mar 2020"). Readers of month and day words (date texts,
// calendar files) compare against these same names without regard to case;
// printers that want another case change the letters they copy.
#pragma once

// Month 1 at index 0: "January" .. "December", "Jan" .. "Dec".
extern const char *const date_month_names[12];
extern const char *const date_month_abbrevs[12];
// Sunday at index 0: "Sunday" .. "Saturday", "Sun" .. "Sat".
extern const char *const date_day_names[7];
extern const char *const date_day_abbrevs[7];

// " 7 Mar  2020" style: the day as "%2d ", the month's abbreviation and the
// year as "%5d". False on success; true with " invld date" otherwise.
// buffer holds at least 16 bytes.
bool date_dmy_text(char *buffer, int month, int day, int year);
// Today's local date by date_dmy_text. Returns buffer (at least 16 bytes).
char *date_today_text(char *buffer);

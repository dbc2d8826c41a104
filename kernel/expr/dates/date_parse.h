// Reading date and time texts by mask into date and clock values, and the
// month and day words they are written with. Three readers: the mask date reader (date() compiled under version 9 and
// below, the leap-second file), the date-time reader (clock(), Clock(),
// date() from version 10) and the period reader (yearly() .. weekly()).
// Each is a pure function of its arguments, apart from the version in
// force (two-digit years of the mask reader) and the leap-second tables
// (Clock()); every failure gives the system missing value "." and prints
// nothing. topyear is "." when the caller has none.
#pragma once

// A daily date read by the mask reader (masks of D, M and Y in either
// case, century digits before the Y), or missing.
double date_parse_mask(const char *text, const char *mask, double topyear);
// A clock value (kind 'c' plain, 'C' leap-second timescale) or a daily date
// (kind 'd') read by the date-time reader, or missing.
double date_parse_datetime(const char *text, const char *mask, double topyear, char kind);
// A yearly, half-yearly, quarterly, monthly or weekly date (kind 'y', 'h',
// 'q', 'm' or 'w'), or missing.
double date_parse_period(char kind, const char *text, const char *mask, double topyear);

// How short a month or day word may be: at least three letters (date
// texts), or the shortest beginning that names one month or day alone
// ("ja" January, "f" February, "jun" June; "m" Monday, "tu" Tuesday), the
// form business-calendar files write.
enum date_word_prefix { DATE_WORD_THREE, DATE_WORD_UNIQUE };
// The month (1-12) whose name the n letters of w begin, compared without
// regard to case, the first in calendar order; 0 when none. A word longer
// than the name is none.
int date_parse_month_word(const char *w, int n, date_word_prefix prefix);
// The day of the week (0 Sunday .. 6 Saturday) whose name the n letters of
// w begin, by the shortest beginning that names one day alone; -1 when none.
int date_parse_dow_word(const char *w, int n);

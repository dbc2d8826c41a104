// Reading date and time texts by mask into date and clock values. Three
// readers: the mask date reader (date() compiled under version 9 and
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

// Reading date and time texts by mask into date and clock values.
#pragma once

// A daily date read by the mask parser (masks of D, M and Y), or missing.
double date_parse_mask(const char *text, const char *mask, double topyear);
// A clock value (kind 'c' plain, 'C' leap-second timescale) or a daily date
// (kind 'd') read by the date-time parser, or missing.
double date_parse_datetime(const char *text, const char *mask, double topyear, char kind);
// A yearly, half-yearly, quarterly, monthly or weekly date (kind 'y', 'h',
// 'q', 'm' or 'w'), or missing.
double date_parse_period(char kind, const char *text, const char *mask, double topyear);

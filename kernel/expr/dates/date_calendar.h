// Date values and calendar conversions. Every date is a double counting
// from the start of 1960: days (01jan1960 = 0), weeks (exactly 52 per
// year), months, quarters, half-years, or the year number itself. The
// calendar is the Gregorian one, applied to every year from 100 to 9999;
// a day outside 01jan0100 .. 31dec9999 is no date.
//
// Inside the kernels dates are 32-bit ints, and a kernel with no date to
// give returns DATE_INVALID; the double kernels and the built-ins give the
// system missing value "." instead. Nothing here prints, allocates or reads
// global state, so every kernel may run on any thread.
#pragma once
#include <cstdint>

#include "kernel/interp/core/utilities.h"

constexpr int32_t DATE_INVALID = DATE_INT_MISSING;   // the most negative int plus one
constexpr int32_t DATE_FIRST_DAY = -679350;          // 01jan0100
constexpr int32_t DATE_LAST_DAY = 2936549;           // 31dec9999
constexpr double DATE_MISSING = 0x1p1023;            // "."

// ---- integer kernels ----------------------------------------------------------------

// Month 1-12, day 1-31 and existing in that month, year 100-9999.
bool date_valid_mdy(int32_t month, int32_t day, int32_t year);
// The daily date, or DATE_INVALID.
int32_t date_of_mdy(int32_t month, int32_t day, int32_t year);
// Floors x and splits it into month, day and year; true (all three set to
// DATE_INVALID) when x is outside the int range or outside the date range.
bool date_split_mdy(double x, int32_t *month, int32_t *day, int32_t *year);
// Month (which 1), day (2) or year (3) of x; DATE_INVALID when the split fails.
int32_t date_part(double x, int which);
// Floors x into *out; true (with *out 0) when the floored value does not
// fit an int (missing values included).
bool date_floor_int(double x, int32_t *out);
// The weekly date of daily date d, or DATE_INVALID outside the date range.
int32_t date_wofd(int32_t d);

// ---- double kernels -----------------------------------------------------------------

// mdy(M, D, Y) with each argument floored; "." when one does not fit an
// int or the date is not valid.
double date_mdy(double month, double day, double year);
// wofd of a double: floored, then date_wofd; "." when either fails.
double date_wofd_real(double x);

// ---- built-ins (x a daily date unless said otherwise) ---------------------------------

double bif_day(double x);
double bif_month(double x);
double bif_year(double x);
double bif_dow(double x);
double bif_doy(double x);
double bif_week(double x);
double bif_quarter(double x);
double bif_halfyear(double x);
double bif_dofy(double y);
double bif_dofh(double h);
double bif_dofq(double q);
double bif_dofm(double m);
double bif_dofw(double w);
double bif_hofd(double x);
double bif_qofd(double x);
double bif_mofd(double x);
// yh(Y, H), yq(Y, Q), ym(Y, M), yw(Y, W): computed in doubles without
// flooring; years 1000-9999.
double bif_yh(double y, double h);
double bif_yq(double y, double q);
double bif_ym(double y, double m);
double bif_yw(double y, double w);

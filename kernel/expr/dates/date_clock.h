// Clock values and leap seconds. A clock value counts milliseconds from
// 01jan1960 00:00:00.000 on one of two timescales: the plain one (%tc),
// where every day has 86,400,000 ms, and the leap-second one (%tC), where
// a day at whose end a leap second was inserted runs to 23:59:60.999. The
// leap days come from the system file leapseconds.maint, found along the
// ado-path and read on the first leap-aware call; while it cannot be read
// every such call tries again, prints its message again and gives ".".
//
// The tables are process-wide and written only by the load, which takes
// no lock: the built-ins that can load them clear the compiled record's
// parallel_safe flag, so the load runs on the kernel's thread. Once
// loaded the tables are read-only and stay until the program exits.
#pragma once
#include <cstdint>

constexpr int LEAP_MAX_DAYS = 200;
constexpr int32_t LEAP_END_MARKER = 2936530;   // above every real entry

struct leap_tables_state {
    // Leap days in file order, then the end marker.
    int32_t days[LEAP_MAX_DAYS + 1] = {LEAP_END_MARKER};
    // Entry k: (day + 1) * 86400, the plain seconds of the midnight after the
    // leap second; "." after the last entry.
    double plain_seconds[LEAP_MAX_DAYS] = {};
    // Entry k: plain seconds + k, the leap-timescale seconds of 23:59:60 of
    // that day; "." after the last entry.
    double leap_seconds[LEAP_MAX_DAYS] = {};
    // Need-load flags of the leap-day test, of the plain-to-leap conversion,
    // and of the leap-to-plain conversion, the leap-aware split and the %tC
    // renderer; set at start-up, all cleared by a successful load.
    uint8_t need_load[3] = {1, 1, 1};
};
extern leap_tables_state leap_tables;

// A clock value split into its parts; second is 60 only inside a leap second.
struct clock_parts {
    double date;
    int32_t hour, minute, second, millisecond;
};

// Reads leapseconds.maint into the leap-day list; true when it failed
// (after its message).
bool leap_file_read();
// Reads the file and builds the tables; true when it failed.
bool leap_tables_load();
// Whether the integer part of d is a listed leap day (false when the
// tables cannot be loaded).
bool leap_is_leap_day(double d);

// Plain to leap-second timescale (Cofc) and back (cofC); "." for a missing
// value (without loading) or when the tables cannot be loaded.
double time_Cofc(double x);
double bif_cofC(double x);
// Splits x of kind 'c' (plain) or 'C' (leap-second timescale); true when
// it failed (x missing, its day outside the date range, or for 'C' the
// tables not loaded).
bool time_clock_split(clock_parts *out, double x, char kind);
// dhms(d, h, m, s) and Cdhms(d, h, m, s).
double time_hms(double d, double h, double m, double s);
double time_Chms(double d, double h, double m, double s);
// The last step of the date-time reader: a clock value of kind 'c' or
// 'C', or a daily date of kind 'd', from non-negative parts; "." when a
// part is out of range.
double time_assemble(char kind, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second, int32_t millisecond);

// One-argument kernels (no flooring, no range check).
double time_hours(double x);
double time_minutes(double x);
double time_seconds(double x);
double time_msofhours(double h);
double time_msofminutes(double m);
double time_msofseconds(double s);

// Built-ins of clock values.
double bif_hh(double x);
double bif_mm(double x);
double bif_ss(double x);
double bif_hhC(double x);
double bif_mmC(double x);
double bif_ssC(double x);
double bif_dofc(double x);
double bif_dofC(double x);
double bif_cofd(double d);
double bif_Cofd(double d);

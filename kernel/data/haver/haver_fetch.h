// One series of the vendor's database, converted by its library to a
// target frequency, placed into a new double variable beside a time
// variable and a marker variable that the caller prepared (the back end of
// Kavu's _haver_load_data()). No observations are added.
#pragma once
#include <vector>
#include <cstdint>
#include <string>

#include "kernel/data/haver/haver_dlx.h"

// Codes: 0 stored; -1 a null text, the library not bound, a target of 0 or
// an unusable time or marker variable; 3 the new variable could not be
// made; 4 the series' frequency is below the target (or the target is
// unknown); 5 no data; 6 no observations; others the library's status.
int32_t haver_get_series(const char *database, const char *series, const char *newvar, double lower, double upper,
                         double target, double na_value, int32_t time_var, int32_t marker_var);

// The characteristics and label of a variable made from a series (the
// record's long source is filled from the short one when empty); the
// variable's number, or -1.
int haver_series_var_create(const char *database, const char *newvar, haver_series_info *rec, bool friday);

// A value area for the periods from first to last of the frequency, filled
// with the sentinel: one double per period of the span, or the library's
// observation count when that is more (a count is only the library's word:
// it counts for no more than the periods the calendar holds), and one more
// for the sentinel that ends the data; never fewer than floor. 0, or 5 when
// the periods give no span (not dates of the calendar, or the last before
// the first: nothing may be asked for), or 909 when the memory is refused.
int haver_value_area(int32_t first, int32_t last, int32_t code, int32_t count, size_t floor,
                     std::vector<double> *area);

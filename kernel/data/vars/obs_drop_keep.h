// Dropping and keeping observations: drop if, drop in, keep if and keep in,
// plain and under the by prefix. The observations to remove are marked in a
// scratch byte variable and removed in one pass after the last group.
#pragma once
#include <cstdint>

// Mode of obs_drop_keep.
enum : int { OBS_DROP = 0, OBS_KEEP = 1 };

// Removes the observations the current syntax context's if expression and
// in range select (mode OBS_DROP) or do not select (OBS_KEEP), and reports
// the count. Under by each group marks its own observations and the removal
// happens after the last group. 0; 900 when the marker variable cannot be
// made; the code of a failed evaluation of the if expression, in which case
// nothing is removed (the whole by run included).
int obs_drop_keep(int mode);

// Prints "(n observation(s) deleted)" unless output is suppressed and, when
// set_r is non-zero and the version in force is above 15.00, clears r() and
// stores r(N_drop).
void obs_drop_report(int64_t dropped, int set_r);

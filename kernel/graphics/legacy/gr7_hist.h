#pragma once
// The version-7 histogram: counts of one variable in equal-width bins over
// its range (frequencies, fractions or percentages, optionally weighted),
// an optional normal density curve, and a histogram per by-group.

// The histogram over the running command's parsed syntax; 0 or a code.
int graph7_histogram();

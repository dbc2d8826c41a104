#pragma once
// The version-7 box plot: per group one box per plotted variable (lower
// adjacent value, quartiles, median, upper adjacent value) with the values
// outside the adjacent values as markers or texts.

// The box plot over the running command's parsed syntax; 0 or a code.
int graph7_box();

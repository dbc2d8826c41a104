#pragma once
// The version-7 bar chart: per group of observations one bar per plotted
// variable, its height the variable's sum or mean over the group.

// The bar chart over the running command's parsed syntax; 0 or a code.
int graph7_bar();

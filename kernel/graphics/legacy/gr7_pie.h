#pragma once
// The version-7 pie chart: the plotted variables' totals as the slices of
// one pie, or of one pie per by-group, with a legend of each variable's
// share of the whole sample.

// The pie chart over the running command's parsed syntax; 0 or a code.
int graph7_pie();

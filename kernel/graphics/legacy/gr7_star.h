#pragma once
// The version-7 star plot: one star per observation, each ray one
// variable's value rescaled to the variable's range, on a square grid of
// cells with a legend of the rays.

// The star plot over the running command's parsed syntax; 0 or a code.
int graph7_star();

#pragma once
// User-to-device coordinate maps and the rounding to device units.
struct gr_device;

// ln first under the ln transform (a non-positive value gives -749.5),
// then times beta plus alpha, held within 32 bits (a NaN gives 0); the
// scale forms without alpha, unheld.
double gr_map_x(const gr_device *dev, double x);
double gr_map_y(const gr_device *dev, double y);
double gr_scale_x(const gr_device *dev, double x);
double gr_scale_y(const gr_device *dev, double y);
// Rounds to the nearest integer, halves upward; a missing value stays
// missing (as a double). The int form holds a number beyond int at its
// ends (NaN gives 0).
double gdi_round_d(double v);
int gdi_round(double v);
// A whole number of device units (floored, ceiled or rounded already) as an
// int: beyond int held at its ends, NaN 0.
int gr_whole_units(double v);

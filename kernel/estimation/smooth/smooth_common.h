// Pieces the smoothing and filter commands share: reading and writing a
// numeric cell by its storage type, the numeric-variable check of a
// varlist entry and the by-group treatment of an empty sample.
#pragma once
#include <cstdint>

constexpr double SMOOTH_MISSING = 0x1p1023;   // "."; .a to .z lie above it

// The value of numeric variable v (1-based) at observation obs (1-based).
double smooth_value(int v, int64_t obs);
// Stores x into variable v at observation obs with its storage type's
// conversion.
void smooth_store(int v, int64_t obs, double x);
// 0 when v is numeric; else "'name' found where numeric variable
// expected" and 7.
int smooth_require_numeric(int v);
// Under a by prefix, no observations (2000) and insufficient observations
// (2001) in one group end that group quietly: 0. Other codes pass; a
// negative code from the sample marker is 2000.
int smooth_by_quiet(int rc);

// Fresh jitter seeds for graphs: the c(jitterseed) value and the gdi
// parameter newjitterseed. The jitter of a point itself is jitter_point
// (kernel/graphics/device/gr_serset_draw.h).
#pragma once
#include <cstdint>

// The next seed of the process-wide sequence (1001 at start, two steps of
// the multiplicative generator per call): an odd number from 10001 to
// 999999.
double jitter_seed_new();

// The edition this program was built as (CMake's KORVA_EDITION) and the
// limits that set it apart: VX (3) is the largest and runs the heavy loops on
// several threads, VY (2) the middle one, VZ (1) the smallest.
#pragma once
#include <cstdint>

#ifndef KORVA_EDITION
#define KORVA_EDITION 3
#endif

namespace edition {

constexpr int code = KORVA_EDITION;
constexpr bool is_vx = code == 3;
constexpr bool is_vy_or_vx = code >= 2;
constexpr const char *name = code == 3 ? "VX" : code == 2 ? "VY" : "VZ";

// Largest maxvar (VZ's is fixed at its smallest value).
constexpr int32_t maxvar_max = code == 3 ? 120000 : code == 2 ? 32767 : 2048;
constexpr int32_t maxvar_min = 2048;
// Largest matsize.
constexpr int32_t matsize_max = code == 1 ? 800 : 11000;
// Most observations a dataset may hold.
constexpr int64_t obs_max = code == 3 ? 1099511627775LL : 2147483620LL;

}  // namespace edition

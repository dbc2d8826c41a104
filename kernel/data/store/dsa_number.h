// Numeric cells as doubles: the one conversion by storage type that every
// reader of values shares. A current type's missing codes become the double
// missing value of the same letter (".", ".a" ... ".z"); the older types
// have the single missing value "." at their maximum (every float or double
// from "." upward); a string cell reads ".".
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/gen_promote.h"

// "." plus k steps: ".a" is k = 1.
inline double dsa_missing_k(uint64_t k) { return std::bit_cast<double>(MV_DOUBLE_BITS + k * MV_DOUBLE_STEP); }

// A float cell as a double: its missing codes become the double codes of
// the same letter. A float whose exponent is that of the missing values is
// missing whatever its sign (a cell read from a file may hold one).
inline double dsa_float_number(float f)
{
    const double d = f;
    if (!(std::fabs(f) < 0x1p127f) && !std::isnan(f))
        return std::bit_cast<double>((std::bit_cast<uint64_t>(d) & 0x000FFFFFFFFFFFFFull) | MV_DOUBLE_BITS);
    return d;
}

// The cell at p of a variable of storage type t.
inline double dsa_cell_number(storage_type t, const char *p)
{
    constexpr double MISS = 0x1p1023;
    switch (t) {
    case ST_DOUBLE: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    case ST_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return dsa_float_number(f);
    }
    case ST_LONG: {
        int32_t x;
        std::memcpy(&x, p, sizeof x);
        return x >= MV_LONG ? dsa_missing_k(static_cast<uint64_t>(x - MV_LONG)) : x;
    }
    case ST_INT: {
        int16_t x;
        std::memcpy(&x, p, sizeof x);
        return x >= MV_INT ? dsa_missing_k(static_cast<uint64_t>(x - MV_INT)) : x;
    }
    case ST_BYTE: {
        int8_t x;
        std::memcpy(&x, p, sizeof x);
        return x >= MV_BYTE ? dsa_missing_k(static_cast<uint64_t>(x - MV_BYTE)) : x;
    }
    case ST_OLD_DOUBLE: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d >= MISS ? MISS : d;
    }
    case ST_OLD_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return f >= 0x1p127f ? MISS : static_cast<double>(f);
    }
    case ST_OLD_LONG: {
        int32_t x;
        std::memcpy(&x, p, sizeof x);
        return x == 2147483647 ? MISS : x;
    }
    case ST_OLD_INT: {
        int16_t x;
        std::memcpy(&x, p, sizeof x);
        return x == 32767 ? MISS : x;
    }
    case ST_OLD_BYTE: {
        int8_t x;
        std::memcpy(&x, p, sizeof x);
        return x == 127 ? MISS : x;
    }
    default: return MISS;
    }
}

// The values of variable v (1-based) of s at observations lo..hi into
// out[0 .. hi-lo], as dsa_cell_number gives them; the records are walked
// along their segments.
inline void dsa_read_numbers(const dsa_store *s, int v, int64_t lo, int64_t hi, double *out)
{
    const storage_type t = s->typ[v - 1];
    switch (t) {
    case ST_DOUBLE:
        dsa_for_cells(s, v, lo, hi, [&](const char *p, int64_t k) { std::memcpy(out + k, p, sizeof(double)); });
        break;
    case ST_FLOAT:
        dsa_for_cells(s, v, lo, hi, [&](const char *p, int64_t k) { out[k] = dsa_cell_number(ST_FLOAT, p); });
        break;
    case ST_LONG:
        dsa_for_cells(s, v, lo, hi, [&](const char *p, int64_t k) { out[k] = dsa_cell_number(ST_LONG, p); });
        break;
    case ST_INT:
        dsa_for_cells(s, v, lo, hi, [&](const char *p, int64_t k) { out[k] = dsa_cell_number(ST_INT, p); });
        break;
    case ST_BYTE:
        dsa_for_cells(s, v, lo, hi, [&](const char *p, int64_t k) { out[k] = dsa_cell_number(ST_BYTE, p); });
        break;
    default:
        dsa_for_cells(s, v, lo, hi, [&](const char *p, int64_t k) { out[k] = dsa_cell_number(t, p); });
        break;
    }
}

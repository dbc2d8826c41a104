// The write rule of a double into a numeric cell; see the header.
#include "kernel/data/store/dsa_number_put.h"

#include <bit>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"

namespace {

inline unsigned exponent_of(double x) { return static_cast<unsigned>((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF); }

constexpr unsigned MISSING_EXPONENT = 2046;

// One rule for the three current integer widths: limit the exponent from
// which the magnitude no longer fits, dot the type's ".".
template <typename T>
T current_integer(double x, unsigned limit, int64_t dot)
{
    const unsigned e = exponent_of(x);
    if (e == MISSING_EXPONENT) {
        const unsigned k = static_cast<unsigned>((std::bit_cast<uint64_t>(x) >> 40) & 0xFF);
        return static_cast<T>(k > 26 ? dot : dot + k);
    }
    if (e >= limit) return static_cast<T>(dot);
    const int64_t t = static_cast<int64_t>(x);  // truncates towards zero
    return static_cast<T>(t > dot - 1 ? dot : t);
}

// An old integer type: x truncated below the exponent limit, else the
// type's one missing value.
template <typename T>
T old_integer(double x, unsigned limit, T missing)
{
    return exponent_of(x) < limit ? static_cast<T>(static_cast<int32_t>(x)) : missing;
}

float old_float(double x)
{
    const unsigned e = exponent_of(x);
    if (e < 903) return 0.0f;
    return e <= 1147 ? static_cast<float>(x) : 0x1p127f;
}

template <typename T>
void put(char *cell, T y)
{
    std::memcpy(cell, &y, sizeof y);
}

}  // namespace

int8_t dsa_number_to_byte(double x) { return current_integer<int8_t>(x, 1030, MV_BYTE); }
int16_t dsa_number_to_int(double x) { return current_integer<int16_t>(x, 1038, MV_INT); }
int32_t dsa_number_to_long(double x) { return current_integer<int32_t>(x, 1054, MV_LONG); }

int dsa_number_to_float(double x, float *out)
{
    const uint64_t b = std::bit_cast<uint64_t>(x);
    const unsigned e = exponent_of(x);
    if (e >= 1150) {
        if (e == MISSING_EXPONENT) {
            // The same fraction (so the same letter) at the exponent of 2^127.
            *out = static_cast<float>(std::bit_cast<double>((b & 0x000FFFFFFFFFFFFFull) | (1150ull << 52)));
        } else {
            *out = std::bit_cast<float>(MV_FLOAT_BITS);
        }
        return 1;
    }
    if (e < 896) {
        *out = 0.0f;
        return 0;
    }
    *out = static_cast<float>(x);
    // A negative x just above -2^127 rounds to -2^127, whose exponent is
    // that of the missing values: it is stored as "." so that every reader
    // of the cell, which tests floats against 2^127, sees the same missing
    // value as for the positive side.
    if (*out <= -0x1p127f) {
        *out = std::bit_cast<float>(MV_FLOAT_BITS);
        return 1;
    }
    return 0;
}

void dsa_put_number_at(char *cell, storage_type t, double x)
{
    switch (t) {
    case ST_DOUBLE:
    case ST_OLD_DOUBLE: put(cell, x); break;
    case ST_FLOAT: {
        float f;
        dsa_number_to_float(x, &f);
        put(cell, f);
        break;
    }
    case ST_LONG: put(cell, dsa_number_to_long(x)); break;
    case ST_INT: put(cell, dsa_number_to_int(x)); break;
    case ST_BYTE: put(cell, dsa_number_to_byte(x)); break;
    case ST_OLD_FLOAT: put(cell, old_float(x)); break;
    case ST_OLD_LONG: put(cell, old_integer<int32_t>(x, 1054, 2147483647)); break;
    case ST_OLD_INT: put(cell, old_integer<int16_t>(x, 1038, 32767)); break;
    case ST_OLD_BYTE: put(cell, old_integer<int8_t>(x, 1030, 127)); break;
    default: break;  // strings
    }
}

void dsa_put_number(dsa_store *s, int v, uint64_t r, storage_type t, double x)
{
    if (storage_type_is_numeric(t)) dsa_put_number_at(dsa_cell_at(s, v, r), t, x);
}

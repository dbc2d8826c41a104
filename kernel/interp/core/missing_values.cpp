// The missing values of each numeric type.
#include "kernel/interp/core/missing_values.h"

#include <cstring>

// A code outside 0 to 26 becomes 0, so the sums below cannot pass a type's last missing value:
// MV_LONG + 26 is 2147483647, the largest int32_t.
static int clamp_code(int k) { return (k < 0 || k > 26) ? 0 : k; }

double missing_double(int k)
{
    // For k = 3 the bits are 0x7FE0030000000000, which lets double_missing_code read the code back
    // from one byte.
    uint64_t b = MV_DOUBLE_BITS + static_cast<uint64_t>(clamp_code(k)) * MV_DOUBLE_STEP;
    double v;
    std::memcpy(&v, &b, 8);
    return v;
}

float missing_float(int k)
{
    uint32_t b = MV_FLOAT_BITS + static_cast<uint32_t>(clamp_code(k)) * MV_FLOAT_STEP;
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}

int32_t missing_long(int k) { return MV_LONG + clamp_code(k); }
int16_t missing_int(int k) { return static_cast<int16_t>(MV_INT + clamp_code(k)); }
int8_t missing_byte(int k) { return static_cast<int8_t>(MV_BYTE + clamp_code(k)); }

// Does not test that v is missing: 1.0 also yields 0, the code of ".".
int double_missing_code(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return static_cast<int>((b >> 40) & 0xFF);
}

// k above 26 falls back to ".".
static int missing_k(double v)
{
    int k = double_missing_code(v);
    return k > 26 ? 0 : k;
}

int32_t double_missing_to_long(double v) { return MV_LONG + missing_k(v); }
int16_t double_missing_to_int(double v) { return static_cast<int16_t>(MV_INT + missing_k(v)); }
int8_t double_missing_to_byte(double v) { return static_cast<int8_t>(MV_BYTE + missing_k(v)); }

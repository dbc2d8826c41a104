// The missing values of the numeric storage types and of doubles: the
// codes of each type, the value of ".", ".a" .. ".z" in each, the tests
// and the conversions of a double missing value to the integer types.
#pragma once
#include <cstdint>

// Every numeric type keeps 27 missing values, "." and ".a" to ".z"; any
// value at or above "." is missing.
enum : int32_t {
    MV_BYTE = 101,          // .a..z are 102..127
    MV_INT = 32741,         // .a..z are 32742..32767
    MV_LONG = 2147483621,   // .a..z are 2147483622..2147483647
};
constexpr uint32_t MV_FLOAT_BITS = 0x7F000000u;            // 2^127
constexpr uint32_t MV_FLOAT_STEP = 0x800u;
constexpr uint64_t MV_DOUBLE_BITS = 0x7FE0000000000000ull; // 2^1023
constexpr uint64_t MV_DOUBLE_STEP = 1ull << 40;

// The missing value of a type: k = 0 is ".", 1..26 are ".a" to ".z".
double missing_double(int k);
float missing_float(int k);
int32_t missing_long(int k);
int16_t missing_int(int k);
int8_t missing_byte(int k);

inline bool double_is_missing(double v)
{
    // Written as "not below" so that a NaN is never taken for a number.
    return !(v < 0x1p1023);
}
inline bool float_is_missing(float v) { return !(v < 0x1p127f); }
inline bool long_is_missing(int32_t v) { return v > 2147483620; }
inline bool int_is_missing(int16_t v) { return v > 32740; }
inline bool byte_is_missing(int8_t v) { return v > 100; }

// The extended code k (0 for ".", 1..26 for ".a".."z") of a double missing
// value: its bits 40 to 47.
int double_missing_code(double v);

// A double missing value converted to an integer type gives the type's "."
// plus k (k above 26 gives ".").
int32_t double_missing_to_long(double v);
int16_t double_missing_to_int(double v);
int8_t double_missing_to_byte(double v);

// The missing values of the numeric storage types and of doubles: the
// codes of each type, the value of ".", ".a" .. ".z" in each, the tests
// and the conversions of a double missing value to the integer types.
#pragma once
#include <cstdint>
#include <cstring>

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

// Whether v is one of the 27 double missing values exactly.
inline bool double_is_missing_code(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b >= MV_DOUBLE_BITS && b <= MV_DOUBLE_BITS + 26 * MV_DOUBLE_STEP && (b - MV_DOUBLE_BITS) % MV_DOUBLE_STEP == 0;
}

// The value of a number written as decimal text, as a cell may hold it: a
// number from the largest double's negative to the largest double
// (8.988465674311579e307) is itself; one past them (9e307, 1e308, an
// overflow to infinity) lies among or beyond the missing codes, is no
// value a cell can hold, and is "." (with either sign, as an expression
// reads -1e308 as the negation of 1e308).
inline double double_from_decimal(double v)
{
    return v >= -0x1.fffffffffffffp1022 && v <= 0x1.fffffffffffffp1022 ? v : 0x1p1023;
}

// The value of a double given by its bits (the hexadecimal form): a number
// or one of the 27 missing values is itself; any other pattern at or above
// "." (between the missing codes, infinity, NaN) is ".".
inline double double_from_bits(double v)
{
    return v < 0x1p1023 || double_is_missing_code(v) ? v : 0x1p1023;
}

// The value an expression hands out: a finite number below "." or one of
// the 27 missing values is itself; anything else (a sum or product past
// the largest double, an infinity, NaN, a pattern between the missing
// codes) is ".", so that no cell, scalar or result holds a pattern that is
// neither a number nor a missing value.
inline double double_result_clean(double v)
{
    return (v >= -0x1.fffffffffffffp1023 && v < 0x1p1023) || double_is_missing_code(v) ? v : 0x1p1023;
}

// A double missing value converted to an integer type gives the type's "."
// plus k (k above 26 gives ".").
int32_t double_missing_to_long(double v);
int16_t double_missing_to_int(double v);
int8_t double_missing_to_byte(double v);

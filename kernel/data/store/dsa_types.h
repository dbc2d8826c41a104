// Storage types of dataset variables and their missing-value codes.
//
// A storage type is an unsigned 16-bit code: 1..2045 is a fixed string of
// that many bytes, 0x7FFF a strL reference, 0x8000 the internal
// file-position variable of a partial load, and the codes from 0xFFF6 up
// the numeric types (0xFFFB..0xFFFF the old one-missing-value types).
#pragma once
#include <cstdint>
#include <cstring>

using storage_type = uint16_t;

enum : storage_type {
    ST_STR_MAX = 2045,
    ST_STRL = 0x7FFF,
    ST_FILEPOS = 0x8000,
    ST_DOUBLE = 0xFFF6,
    ST_FLOAT = 0xFFF7,
    ST_LONG = 0xFFF8,
    ST_INT = 0xFFF9,
    ST_BYTE = 0xFFFA,
    ST_OLD_DOUBLE = 0xFFFB,
    ST_OLD_FLOAT = 0xFFFC,
    ST_OLD_LONG = 0xFFFD,
    ST_OLD_INT = 0xFFFE,
    ST_OLD_BYTE = 0xFFFF,
};

// strL and the file-position type both hold an 8-byte reference or key;
// they are tested together as (type - 0x7FFF) below 2, unsigned 16-bit.
inline bool storage_type_is_ref(storage_type t)
{
    return static_cast<uint16_t>(t - ST_STRL) < 2;
}
inline bool storage_type_is_str(storage_type t) { return t >= 1 && t <= ST_STR_MAX; }
inline bool storage_type_is_numeric(storage_type t) { return t > ST_FILEPOS; }

// Width in the record of a variable of the given type (0 for code 0).
int storage_type_width(storage_type t);
// Type name to code: "float", "double", "int", "long", "byte", "strL" or
// "str#" with # in 1..2045; anything else gives 0.
storage_type storage_type_code(const char *name);
// Code to type name: "double", "float", "long", "int", "byte", "strL" (also
// for the file-position type, which holds strL keys), or "str#" for a
// fixed string type, in a static buffer.
const char *storage_type_name(storage_type t);

// ---- missing values -----------------------------------------------------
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

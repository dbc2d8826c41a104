// Storage types of a dataset's variables, as the store codes them and the
// desktop's windows read them: an unsigned 16-bit code, 1..2045 a fixed
// string of that many bytes, 0x7FFF a strL reference, 0x8000 the internal
// file-position variable of a partial load, and the codes from 0xFFF6 up
// the numeric types (0xFFFB..0xFFFF the old one-missing-value types).
#pragma once
#include <cstdint>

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

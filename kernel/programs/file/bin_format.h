// The binary formats of file read and file write: %1b %2b %4b (integers
// coded as the byte, int and long storage types, missing values
// included), %1bs %2bs %4bs (raw two's complement), %1bu %2bu %4bu
// (unsigned), %4z and %8z (floating point; %4z coded as the float type)
// and %#s (a fixed-width string).
#pragma once
#include <cstdint>

struct bin_format {
    int32_t width;      // bytes; the string width for strings
    char kind;          // 's' string, 'z' floating point, ' ' integer
    uint8_t is_signed;  // 1 unless the suffix "u" was given
    uint8_t coded;      // 1 for %1b, %2b and %4b
};

// Parses a format token; false when it is not one of the formats above
// (string widths from 1 to string_max). *out is set only on success.
bool bin_format_parse(const char *text, int64_t string_max, bin_format *out);

// The one-to-one byte tables between ASCII and EBCDIC: the conversions of
// filefilter and the EBCDIC data files that dictionaries read.
#pragma once
#include <array>
#include <cstdint>

using ebcdic_table = std::array<uint8_t, 256>;

// ASCII to EBCDIC; EBCDIC to ASCII, its exact inverse (the EBCDIC blank 0x40
// becomes the space, 0x25 the line feed and 0xF0 to 0xF9 the digits).
const ebcdic_table &ascii_to_ebcdic();
const ebcdic_table &ebcdic_to_ascii();

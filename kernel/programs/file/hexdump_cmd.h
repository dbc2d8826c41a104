// The hexdump command: the bytes of a file (or of a range of it, or of a
// named object's payload) as a hexadecimal listing with a character
// column, or, with analyze, a report that classifies the bytes, measures
// the lines and tells ASCII, extended ASCII and binary files apart, its
// figures also left in r().
#pragma once
#include <cstdint>
#include <string>

// The analysis of a stream of bytes.
struct hexdump_analysis {
    int64_t counts[256] = {};
    int64_t pairs = 0;          // CR LF pairs
    int64_t shortest = -1;      // line lengths; -1 for none
    int64_t longest = -1;
    int64_t first[5] = {-1, -1, -1, -1, -1};
    int64_t lines_seen = 0;
    int64_t total = 0;
    bool ends_with_eol = false;

    // Internal state of the line measurement.
    int64_t current = 0;
    bool after_cr = false;
    uint8_t last = 0;

    void add(uint8_t c);
    // Closes the last line; call once after the last byte.
    void finish();
    // "BINARY", "EXTENDED ASCII" or "ASCII".
    const char *format() const;
    // Windows + Mac + Unix, plus 1 for a last line without a line end.
    int64_t line_count() const;
};

// The name of a byte value in the "Observed were" list and the table.
std::string hexdump_byte_name(int c, bool extended);

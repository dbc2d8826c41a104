// filefilter: copies one file to another, replacing every occurrence of a
// byte sequence by another, or translating every byte between ASCII and
// EBCDIC. The sequences are option texts in which backslash codes stand
// for bytes that cannot be typed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Longest pattern after decoding, in bytes.
constexpr int FILEFILTER_PATTERN_MAX = 1023;

// Decodes the backslash codes of a from() or to() text into out; a decoded
// zero byte ends the pattern. 0, or 198 after the message of a bad code or
// of a pattern longer than FILEFILTER_PATTERN_MAX bytes (what names the
// option in that message).
int filefilter_decode(const std::string &text, const char *what, std::string *out);

// Conversions.
enum filefilter_conversion { FF_NONE = 0, FF_ASCII2EBCDIC, FF_ASCII2ALTEBCDIC, FF_EBCDIC2ASCII };

// The streaming copies between two open descriptors: every occurrence of
// from (not empty) replaced by to, left to right without overlaps, or every
// byte translated by the conversion's table. *count gets the replacements
// (or the bytes the table changed). Break is asked before every read.
// 0, 692 when a read fails, 693 when a write fails, 1 after Break; nothing
// is printed.
int filefilter_replace(int in, int out, const std::string &from, const std::string &to, int64_t *count);
int filefilter_translate(int in, int out, filefilter_conversion conversion, int64_t *count);

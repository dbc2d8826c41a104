// Numbers by display format: general ("%9.0g", "%9.3g"), fixed ("%10.2f"),
// exponential ("%10.3e"), thousands separators ("c") and decimal commas,
// missing values, the byte images "%21x", "%16H"/"%16L" and "%8H"/"%8L",
// and widening formats; dates through the date formats of the language
// floor (output_hooks.h).
//
// Every formatter leaves its result, NUL-terminated, in the one shared
// display buffer; the "_to" variants copy it out and put back what the
// buffer held before. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int DISPLAY_BUFFER_SIZE = 5300;

// The number formatter's global state.
struct numfmt_state {
    char display_buffer[DISPLAY_BUFFER_SIZE] = {};
    // "set dp comma": every numeric format writes "," as its decimal point
    // and "." between thousands.
    uint8_t dp_comma = 0;
};
extern numfmt_state numfmt;

// Set on a thread while it formats with the decimal-comma setting off
// (string() does so): the formatters of that thread write "." whatever
// dp_comma says, and the setting itself is not touched, so other threads
// keep it.
extern thread_local uint8_t numfmt_point_only;

// A numeric format text parsed for formatting (made fresh for every call).
struct number_format {
    int32_t justification;   // 1 right, -1 left
    int32_t width;           // at most 26
    int32_t decimals;        // after the point (f, e) or significant digits (g)
    int32_t extra;           // how far the written width exceeded 26
    uint8_t leading_zeros;   // "%0...", kept for type f without thousands only
    uint8_t thousands;       // 'c' or ' '
    uint8_t decimal_comma;   // the format's own "," or the dp setting
    uint8_t own_comma;       // the format itself writes "," before the decimals
    char type;               // 'f', 'g', 'e' (any other letter formats as 'e')
};

// The first 19 significant digits of ax (not negative, not missing) as
// printf's "%.18e" rounds them, into out[0..18]; returns E, the value being
// 0.d1d2... x 10^E (1 for zero).
int dfmt_sig_digits(double ax, char *out);

// Parses a numeric format text into *out; every text gives some record.
void number_format_parse(number_format *out, const char *format);

// Formats x into the display buffer and returns it. string_flag is handed
// to the string format used for missing values.
const char *dfmt_number(const char *format, double x, int string_flag);

// The same written into out (at least DISPLAY_BUFFER_SIZE bytes unless the
// result is known to be shorter); the display buffer is not touched, so
// threads may format at once (business-calendar formats must have been
// loaded before).
char *dfmt_number_into(char *out, const char *format, double x, int string_flag);

// A plain e, f or g format parsed once for many numbers: true with *out
// filled, false for a format that needs dfmt_number (dates, byte images,
// hexadecimal). dfmt_number_prepared then formats a number that is not
// missing exactly as dfmt_number_into does, on any thread.
bool dfmt_number_prepare(const char *format, number_format *out);
char *dfmt_number_prepared(char *out, const number_format &f, double x);
// The text of dfmt_number_prepared without its leading blanks, written to
// out (at least DISPLAY_BUFFER_SIZE bytes) without a NUL; its length.
size_t dfmt_number_trimmed(char *out, const number_format &f, double x);

// The same copied into dest (at least DISPLAY_BUFFER_SIZE bytes unless the
// result is known to be shorter); the display buffer keeps its content.
char *dfmt_number_to(char *dest, const char *format, double x);

// The same cut to fit dest of n bytes with its NUL.
char *dfmt_number_field(char *dest, size_t n, const char *format, double x);

// text written in the width and side of the display format (in the
// string format of the same width, as a missing value is), measured in
// display columns; a wider text is not cut. out holds at least
// DISPLAY_BUFFER_SIZE bytes. Returns out.
char *dfmt_text_field(char *out, const char *format, const char *text);
// The width of a display format's field: its digits after "%", held to
// the widest field (2045), which is also the width of a format that gives
// none.
int dfmt_field_width(const char *format);

// Keeps the display buffer's content across the formatter calls of its
// scope: the "_to" and "_field" variants put back what it held.
struct numfmt_keep {
    char saved[DISPLAY_BUFFER_SIZE];
    numfmt_keep() { std::memcpy(saved, numfmt.display_buffer, DISPLAY_BUFFER_SIZE); }
    ~numfmt_keep() { std::memcpy(numfmt.display_buffer, saved, DISPLAY_BUFFER_SIZE); }
};
// The display buffer cut to fit dest of n bytes (n at least 1) with its
// NUL. Returns dest.
char *dfmt_buffer_field(char *dest, size_t n);

// Rewrites a numeric format text in place (at least 57 bytes, the
// longest format text and its NUL) so that its width is at least width
// (at most 2045). Returns 1 when the text was rewritten, 0 when it was
// left as it was.
int dfmt_widen_for(char *format, int width);

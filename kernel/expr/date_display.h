// Date display formats as the rest of the kernel reaches them: the parsed
// date-format record, its parser, the value formatter that takes any display
// format, and the string format of the same width as a display format.
//
// The date and time library is not part of this build yet. Until it is,
// dfmt_parse recognises no date format (every text is "not recognised"), so
// dfmt_value shows every value by "%9.0g", the answer it gives for a format
// that does not parse. The date library installs its parser and formatter
// in date_display; tests install small ones of their own.
#pragma once
#include <cstdint>

// A parsed date display format.
struct date_format {
    char type;                  // letter after %t: C b c d g h m q w y (d for the old %d)
    unsigned char details[80];  // detail codes, NUL-terminated
    int32_t width;              // default or explicit width
    int32_t explicit_width;     // non-zero when the format gave its own width
    int32_t justification;      // 1 right, -1 left, 0 centred
    void *calendar;             // business calendar of a %tb format, may be null
};

struct date_display_state {
    // Parser of date formats; null while no date library is present.
    int (*parse)(date_format *out, const char *text) = nullptr;
    // Formatter of a value by a parsed date format into out; null while no
    // date library is present.
    char *(*format)(char *out, const date_format *f, double x) = nullptr;
};
extern date_display_state date_display;

// 0 when the text is a valid date format (record filled), non-zero when not.
int dfmt_parse(date_format *out, const char *text);

// Formats x by any display format into out (at least 5,300 bytes): a valid
// date format by the date formatter, anything else by "%9.0g". Returns out.
char *dfmt_value(char *out, const char *format, double x);

// The string format of the same width and side as a display format: "%",
// the justification times the width, "s" ("%12s", "%-12s"; "%0s" for a
// centred format); "%9s" for a text that is no valid format. The third
// argument is not read. Returns out (at least 16 bytes).
char *dfmt_string_like(const char *format, char *out, int ignored);

// A date format of the type letter with its default details and an
// explicit width ("%t", the letter, "0" and the width clamped to 9..79,
// such as "%td012"). Returns out (at least 16 bytes).
char *dfmt_t_of_width(char *out, char type, int width);

// The cell format of a table column of wide's width for a variable of
// format fmt: an f or g format of fmt (with fewer decimals than its width)
// takes wide's width with fmt's decimals, letter and thousands flag; a
// date format is copied; anything else, or a text that does not parse,
// gives wide. Returns out (at least FMT_TEXT_MAX + 1 bytes).
char *dfmt_merge_widths(const char *wide, const char *fmt, char *out);
// The same, except that a date format wider than wide is replaced by a
// date format of its letter and wide's width.
char *dfmt_merge_widths_t(const char *wide, const char *fmt, char *out);

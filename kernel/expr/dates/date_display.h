// Date display formats: the parsed date-format record and its parser
// ("%td", "%-tcHH:MM", "%tbmycal:DD/NN/CCYY", the old "%d" form), the
// renderer that turns a value and a format into text, and the small format
// helpers that table printers share (the string format of the same width,
// widening a format to a column, one labelled cell).
//
// The renderers parse the format text at every call (string(), which
// renders the same format at observation after observation, keeps the
// parse of its last date format itself and calls dfmt_datetime). Output
// goes to the shared display buffer (5,300 bytes) or to a caller's buffer
// of that size.
#pragma once
#include <cstdint>

struct vlab_set;

constexpr int DFMT_DETAILS_MAX = 79;    // code bytes of the details
constexpr int DFMT_BUFFER = 5300;       // the size of every rendering buffer

// Detail codes: one byte each in the details; DC_LITERAL is followed by
// the byte it prints.
enum dfmt_code : unsigned char {
    DC_CENTURY = 1, DC_CENTURY_NZ, DC_YEAR2, DC_YEAR_NZ, DC_MON, DC_MONTH, DC_MON_LC, DC_MONTH_LC,
    DC_MONTHNUM, DC_MONTHNUM_NZ, DC_DAY, DC_DAY_NZ, DC_DOY, DC_DOY_NZ, DC_HALF, DC_QUARTER,
    DC_WEEK, DC_WEEK_NZ, DC_HOUR24, DC_HOUR12, DC_HOUR24_NZ, DC_HOUR12_NZ, DC_MINUTE, DC_MINUTE_NZ,
    DC_SECOND, DC_SECOND_NZ, DC_TENTHS, DC_HUNDREDTHS, DC_MILLIS, DC_LITERAL, DC_NOTHING,
    DC_DAYNAME_PAD, DC_DAYNAME, DC_DAYNAME_LC, DC_DAYABBR, DC_DAYABBR_LC, DC_DAY2, DC_DAY2_LC,
    DC_AMPM, DC_AMPM_DOTS, DC_AMPM_UC, DC_AMPM_UC_DOTS,
};

// A parsed date display format.
struct date_format {
    void *calendar;             // business calendar of a %tb format (a bcal), may be null
    int32_t width;              // default width (sum of the codes' widths) or the explicit width
    int32_t explicit_width;     // 0 unless the format gave its width (%td012)
    int32_t justification;      // 1 right, -1 left, 0 centred
    char type;                  // C b c d g h m q w y (d for the old %d)
    unsigned char details[DFMT_DETAILS_MAX + 1];  // detail codes, NUL-terminated
};

// ---- parsing --------------------------------------------------------------------------

// 0 when the text is a valid date format (record filled); 1 for a code or
// form not recognised, 2 when the details need 80 or more code bytes.
int dfmt_parse(date_format *out, const char *text);
// Type letter, cleared widths, and the letter's default details and width.
void dfmt_date_init(date_format *f, char type);
// The two syntaxes of the details: 0, 1 (a code not recognised) or 2 (too
// long); the width grows by each code's width.
int dfmt_date_details(date_format *f, const char *details);
int dfmt_date_details_letters(date_format *f, const char *details);
// "%t", the letter, "0" and the width clamped to 9-79 (the default details
// with an explicit width, "%td012"). Returns out (at least 16 bytes).
char *dfmt_t_of_width(char *out, char type, int width);

// ---- rendering ------------------------------------------------------------------------

// x by any display format: a valid date format through dfmt_datetime,
// anything else by "%9.0g". Returns out (DFMT_BUFFER bytes).
char *dfmt_value(char *out, const char *format, double x);
// x by a parsed date format; the numeric fallback when x is missing or is
// no date of the format's kind. Returns out (DFMT_BUFFER bytes).
char *dfmt_datetime(char *out, const date_format *f, double x);
// The numeric fallback: "%W.0g" (W the format's width within 4..12),
// justified to the format's width.
char *dfmt_date_number(char *out, const date_format *f, double x);
// Justifies text in place to width (1 right, -1 left, 0 centred, the odd
// blank in front); a text as long or longer loses its leading blanks and is
// not cut; a width of 5,300 or more leaves the text alone.
char *dfmt_justify(char *text, int width, int justification);
// dfmt_number into a caller's buffer, the shared buffer kept; when out is
// the shared buffer, dfmt_number itself.
char *dfmt_number_copy(char *out, const char *format, double x);

// ---- format helpers -------------------------------------------------------------------

// The string format of the same width and side as a display format: "%",
// the justification times the width, "s" ("%12s", "%-12s"; "%0s" for a
// centred format); "%9s" for a text that is no valid format. The third
// argument is not read. Returns out (at least 16 bytes).
char *dfmt_string_like(const char *format, char *out, int ignored);
// A cell format for fmt in a column of wide's width: a date format as it
// is; an f or g format with wide's width and fmt's decimals, letter and
// comma flag; otherwise wide. Returns out (at least 57 bytes).
char *dfmt_merge_widths(const char *wide, const char *fmt, char *out);
// As dfmt_merge_widths; a date format wider than wide becomes the default
// format of its kind cut to wide's width.
char *dfmt_merge_widths_t(const char *wide, const char *fmt, char *out);
// Prints x (or its value label from labels, which may be null) in a cell
// width display columns wide, left- or right-justified; with escape set a
// label beginning with "_" or "*" gets a backslash in front.
void dfmt_table_cell(const char *format, double x, const vlab_set *labels, int width, bool left, bool escape);

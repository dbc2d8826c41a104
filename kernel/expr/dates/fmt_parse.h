// Display formats: the grammar of format texts ("%9.0g", "%-12s", "%td",
// "%21x" ...), the parsed record every subsystem shares, classification of
// a format by kind, and the export form of a format.
#pragma once
#include <cstdint>

// Longest format text, in bytes.
constexpr int FMT_TEXT_MAX = 56;

// A parsed display format.
struct fmt_spec {
    void *calendar;         // business calendar of a %tb format, else null
    int32_t justification;  // 1 right, -1 left ("%-"), 0 centred ("%~", strings only)
    int32_t width;          // 1 to 2045
    int32_t decimals;       // digits after the point; 0 for s, t, x, H, L
    char fclass;            // 'f' fixed, 'g' every other numeric format, 's' string
    char type;              // 'e' 'f' 'g' 's' 't' (dates) 'x' (hexadecimal) 'H' 'L' (binary)
    char date_kind;         // letter after %t (d for the old %d form); 0 otherwise
    char comma;             // 'c' with thousands separators, else ' '
    uint8_t decimal_comma;  // 1 when the format writes "," as its decimal point
};

// Format kinds returned by fmt_kind.
enum fmt_kind_code {
    FMT_KIND_NONE = 0,
    FMT_KIND_STRING = 1,
    FMT_KIND_FIXED = 2,
    FMT_KIND_GENERAL = 3,
    FMT_KIND_EXP = 4,
    FMT_KIND_TC_LEAP = 5,   // %tC
    FMT_KIND_TC = 6,        // %tc
    FMT_KIND_TD = 7,        // %td and the old %d
    FMT_KIND_TW = 8,
    FMT_KIND_TM = 9,
    FMT_KIND_TQ = 10,
    FMT_KIND_TH = 11,
    FMT_KIND_TY = 12,
    FMT_KIND_TB = 13,
};

// Parses a format text. Mode 1 accepts numeric and date formats only, mode
// 2 string formats only, modes 0 and 3 any format; modes 10 to 13 act as 0
// to 3. Returns true when the text is NOT a valid format in the mode, false
// with *out filled. out may be null (validation only).
bool fmt_parse(const char *text, int mode, fmt_spec *out);

// The justification that a format's "-" (left, -1) or "~" (centred, 0)
// right after its "%" asks for, else 1 (right); *p moves past the sign.
int fmt_justification(const char **p);

// Reads the digits at the start of text: *out gets their value when there
// are 1 to 4 of them, else -1. Returns the position after the digits.
const char *fmt_number_part(const char *text, int *out);

// The kind of a format text, from the text alone (fmt_kind_code).
int fmt_kind(const char *text);

// Writes into out (at least FMT_TEXT_MAX + 1 bytes) the form of a format
// that text export uses: right-justified, without thousands separators
// unless the format has its own decimal comma; "%9.0g" for an invalid
// format.
void fmt_widen(char *out, const char *text);

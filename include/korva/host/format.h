// Display formats ("%9.0g", "%-12s", "%td", ...): their parsed record and
// kinds, the check of a format text; the kernel's number texts; and the
// UTF-8 text helpers the windows need.
#pragma once
#include <cstdint>
#include <string>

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

// Format kinds returned by fmt_kind and host_fmt_kind.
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

// Checks a format text: mode 1 accepts numeric and date formats only, mode
// 2 string formats only, modes 0 and 3 any format. 0 with *out filled (out
// may be null) when the text is a format in the mode, else 1.
int host_fmt_parse(const char *text, int mode, fmt_spec *out);
// The kind of a format text, from the text alone (fmt_kind_code).
int host_fmt_kind(const char *text);
// Bytes of a business calendar's name: 10 characters of at most 4 bytes,
// and a NUL.
constexpr int BCAL_NAME_BUF = 41;
// The calendar name of a calendar text (a plain name, or a "%tb" format
// whose name runs to the first ":") copied into out (BCAL_NAME_BUF bytes);
// null when the text begins with "%" but not "%tb", or the name breaks the
// rules of calendar names.
char *host_fmt_bcal_name(char *out, const char *text);

// Numbers are written with a decimal comma (set dp comma).
int host_fmt_decimal_comma();
// A count in decimal with a separator after every third digit from the
// right, as the kernel writes counts; buffer needs 27 bytes.
char *host_fmt_count(char *buffer, uint64_t value);

// Number of valid UTF-8 characters of s (len bytes, negative: up to the
// NUL); *invalid (may be null) receives the number of invalid sequences.
int64_t host_utf8_count_chars(const char *s, int64_t len, int64_t *invalid);
// The text with each invalid sequence replaced by repl, newly allocated
// (free with host_utf8_free), or s itself when it has none; null on
// failure. *out_len gets its length; size_limit negative: no limit.
char *host_utf8_fix_invalid(const char *s, int64_t len, const char *repl, int64_t *out_len, int64_t size_limit);
// Frees a text from host_utf8_fix_invalid; null is ignored.
void host_utf8_free(void *p);
// The UTF-16 form of a UTF-8 text; invalid bytes are replaced first when
// the conversion yields nothing.
void host_utf8_to_utf16(std::u16string *out, const char *text);

// The first character of a UTF-8 text: 0 with its code point and byte
// count; -1 with code point -1 and count 1 for an invalid sequence; -1
// with count 0 for null or an empty text.
int host_utf8_next_char(const char *s, int64_t len, int32_t *cp, int *nbytes);
// 1 when the text begins with a letter, 0 not a letter or empty, -1 an
// invalid sequence or null.
int host_utf8_starts_with_letter(const char *s, int64_t len);
// Valid characters plus invalid sequences; -1 for null.
int64_t host_utf8_length(const char *s, int64_t len);
// The columns the text takes on screen, and the bytes of its first n
// columns.
int64_t host_utf8_display_width(const char *s, int64_t len);
int64_t host_utf8_bytes_for_columns(const char *s, int64_t len, int64_t n);

// A number in a display format (such as "%10.0g"), as the kernel shows it.
std::string host_fmt_number(double x, const char *format);
// Bytes a number's text in a display format may take, with its NUL.
constexpr int HOST_FMT_TEXT_BUF = 5300;
// host_fmt_number written into dest (HOST_FMT_TEXT_BUF bytes unless the
// text is known to be shorter), for callers that must not allocate; dest.
char *host_fmt_number_to(char *dest, const char *format, double x);
// The number x in the display format, with its label from the set (may be
// null) where it has one, into dest (HOST_FMT_TEXT_BUF bytes); dest.
struct vlab_set;
char *host_fmt_value_labeled(char *dest, const char *format, double x, const vlab_set *set);
// The shown form of a text of n bytes (binary bytes written as escapes)
// fitted to width columns, into out; 0, or 1 when memory ran short.
int host_fmt_fit_width(const char *text, int64_t n, int64_t width, std::string &out);
// The name of the locale the kernel's collation and case rules use ("" for
// the root locale).
std::string host_fmt_locale();

// ---- the Data Editor's clipboard --------------------------------------------
// The form of a display format that text export uses (right-justified,
// without thousands separators unless it has its own decimal comma;
// "%9.0g" for an invalid format), into out (FMT_TEXT_MAX + 1 bytes).
void host_fmt_widen(char *out, const char *format);

// Names, confidence levels and numeric literals.
#include "kernel/interp/core/names.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/missing_values.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// The 30 characters no name may contain.
constexpr char kSpecial[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";

constexpr const char *kSyntaxWords[] = {"with", "using", "if", "in", "%", "=", ","};
constexpr const char *kReserved[] = {"_pred", "_b",     "_n",    "_N",   "float",
                                     "double", "int",   "long",  "_uniform",
                                     "_coef", "_rc",    "_pi",   "byte", "strL"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c)
{
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Characters of a name: valid characters plus invalid sequences.
int64_t name_chars(const char *name)
{
    int64_t invalid = 0;
    int64_t valid = ustr_count_chars(name, -1, &invalid);
    return valid + invalid;
}

bool has_special(const char *s)
{
    // The special characters are ASCII, so a byte scan finds them inside
    // UTF-8 text without mistaking a continuation byte for one.
    return std::strpbrk(s, kSpecial) != nullptr;
}

bool in_table(const char *name, const char *const *table, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(name, table[i]) == 0) return true;
    return false;
}

bool is_reserved(const char *name)
{
    return in_table(name, kReserved, sizeof kReserved / sizeof kReserved[0]);
}
bool is_syntax_word(const char *name)
{
    return in_table(name, kSyntaxWords, sizeof kSyntaxWords / sizeof kSyntaxWords[0]);
}

// The hexadecimal form: 1 when the text has one of its two exact shapes.
bool hex_form(const char *s)
{
    const char *p = s;
    if (*p == '+' || *p == '-') ++p;
    if (p[0] == '0' && p[1] == '.' && p[2] == '0') {
        p += 3;
        int zeros = 0;
        while (*p == '0' && zeros <= 12) {
            ++p;
            ++zeros;
        }
        if (zeros > 12) return false;
        return (p[0] == 'X' || p[0] == 'x') && p[1] == '-' && p[2] == '3' &&
               (p[3] == 'F' || p[3] == 'f') && (p[4] == 'F' || p[4] == 'f') && p[5] == '\0';
    }
    if (p[0] != '1' || p[1] != '.') return false;
    p += 2;
    int digits = 0;
    while (is_hex(*p)) {
        ++p;
        ++digits;
    }
    if (digits < 1 || digits > 13) return false;
    if (*p != 'X' && *p != 'x') return false;
    ++p;
    if (*p != '+' && *p != '-') return false;
    ++p;
    int edigits = 0;
    const char *e = p;
    while (is_hex(*p)) {
        ++p;
        ++edigits;
    }
    if (edigits < 1 || edigits > 3 || *p != '\0') return false;
    if (edigits == 3 && !(e[0] >= '0' && e[0] <= '3')) return false;
    return true;
}

// Text-to-double of a decimal literal (checked by dec_text_check) whose
// "d" exponent letter (when there is one) is read as "e". The common form
// goes through the correctly rounded from_chars, which gives what strtod
// gives; a value beyond the double range is left to strtod, which rounds
// it to infinity or to zero and the subnormals as it always has. A number
// past the largest double is "." (double_from_decimal).
double decimal_value(const char *text, const char *dletter)
{
    if (!dletter) {
        const char *p = text;
        while (is_blank(*p)) ++p;
        if (*p == '+') ++p;
        double x;
        const char *end = p + std::strlen(p);
        const std::from_chars_result r = std::from_chars(p, end, x);
        if (r.ec == std::errc() && r.ptr == end) return double_from_decimal(x);
        return double_from_decimal(std::strtod(text, nullptr));
    }
    std::string copy(text);
    copy[static_cast<size_t>(dletter - text)] = 'e';
    return double_from_decimal(std::strtod(copy.c_str(), nullptr));
}

// The common forms read in one pass: an optional sign, digits with an
// optional point and an optional e or E exponent, nothing else. Up to 18
// digits without a point or an exponent are exact integers; the rest goes
// through from_chars. False (nothing written) for any other text, which
// the full check then reads.
bool plain_decimal(const char *text, double *out)
{
    const char *p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char *digits = p;
    uint64_t v = 0;
    while (is_digit(*p)) v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    if (*p == '\0' && p > digits && p - digits <= 18) {
        *out = negative ? -static_cast<double>(v) : static_cast<double>(v);
        return true;
    }
    bool any = p > digits;
    if (*p == '.') {
        ++p;
        while (is_digit(*p)) ++p, any = true;
    }
    if (!any) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!is_digit(*p)) return false;
        while (is_digit(*p)) ++p;
    }
    if (*p != '\0') return false;
    const char *from = text[0] == '+' ? text + 1 : text;
    double x;
    const std::from_chars_result r = std::from_chars(from, p, x);
    if (r.ec != std::errc() || r.ptr != p) return false;
    *out = double_from_decimal(x);
    return true;
}

int level_parse_common(double *out, const char *text, bool noisy, const char *word)
{
    const char *s = text ? text : "";
    while (*s == ' ') ++s;
    size_t n = std::strlen(s);
    if (n > 128) {
        if (noisy) {
            err_print(std::string(word) + " too long\n");
            disp_flush();
        }
        return 198;
    }
    char copy[130];
    std::memcpy(copy, s, n + 1);
    while (n > 0 && copy[n - 1] == ' ') copy[--n] = '\0';
    const char *p = copy;
    bool skipped = false;
    if (*p == '+') {
        ++p;
        skipped = true;
    }
    const char *after_sign = p;
    while (*p == '0') {
        ++p;
        skipped = true;
    }

    // Exactly two digits, then optionally "." and up to two more.
    if (is_digit(p[0]) && is_digit(p[1])) {
        const char *r = p + 2;
        bool ok = false;
        if (*r == '\0') {
            ok = true;
        } else if (*r == '.') {
            ++r;
            int k = 0;
            while (k < 2 && is_digit(*r)) {
                ++r;
                ++k;
            }
            ok = (*r == '\0');
        }
        if (ok) {
            *out = std::strtod(p, nullptr);
            return 0;
        }
    }
    if (!noisy) return 198;

    bool bad = false;
    int points = 0;
    for (const char *c = p; *c; ++c) {
        if (is_digit(*c)) continue;
        if (*c == '.' && ++points == 1) continue;
        if (*c == '-' && !skipped) continue;
        bad = true;
        break;
    }
    double v = 0;
    // The skipped zeros do not change the value, and keeping them lets a
    // text of zeros alone read as 0.
    if (!bad && num_text_to_double_opt(after_sign, &v, true)) bad = true;
    if (bad) {
        err_print(std::string(p) + " found where number expected\n");
        return 198;
    }
    interp.output_level = 3;
    disp_set_style();
    disp_kmcl(std::string("{bf:").append(word).append("()}").c_str());
    if (v < 10 || v > 99.99 || std::isnan(v))
        disp_text(" must be between 10 and 99.99 inclusive\n");
    else
        disp_text(" can have at most two digits after the decimal point\n");
    return 198;
}

}  // namespace

int err_nothing_found_name(const char *text)
{
    if (!text || !*text) {
        err_print("nothing found where name expected\n");
        return 198;
    }
    return err_name_msg(1, text);
}

int name_check(const char *name, bool noisy)
{
    bool ok = name && *name && name_chars(name) <= NAME_MAX_CHARS && !has_special(name) &&
              (name[0] == '_' || ustr_starts_with_letter(name, -1) == 1);
    if (ok) return 0;
    if (noisy) return err_nothing_found_name(name ? name : "");
    return 198;
}

bool name_fits_width(const char *name, int n)
{
    return name && name_chars(name) <= n;
}

int name_check_local(char *dst, const char *name)
{
    char scratch[NAME_LOCAL_STORED_SIZE];
    if (!dst) dst = scratch;
    if (!name || !*name) {
        err_print("nothing found where local macro name expected\n");
        return 198;
    }
    if (name_chars(name) >= NAME_MAX_CHARS) {
        err_print(std::string("local macro name ") + name + " too long\n");
        return 198;
    }
    // At most 31 characters of at most 6 bytes each: the stored form fits.
    dst[0] = '_';
    std::strcpy(dst + 1, name);
    if (has_special(dst)) return err_nothing_found_name(dst);
    return 0;
}

int name_check_reserved(const char *name)
{
    if (name && is_reserved(name)) {
        err_print(std::string(name) + " invalid name (reserved word)\n");
        return 198;
    }
    return 0;
}

int name_check_reserved_obj(const char *name)
{
    if (name && (is_syntax_word(name) || is_reserved(name))) {
        err_print(std::string(name) + " invalid name (reserved word)\n");
        return 198;
    }
    return 0;
}

int name_is_reserved_word(const char *name)
{
    return (name && (is_syntax_word(name) || is_reserved(name))) ? 198 : 0;
}

name_verdict name_rule_label(const char *name)
{
    if (!name || name_check(name, false) != 0) return NAME_INVALID;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        if (*p <= ' ' || *p == 0x7f) return NAME_INVALID;
    return NAME_OK;
}

bool name_is_str_type_word(const char *name)
{
    if (!name || std::strncmp(name, "str", 3) != 0 || !name[3]) return false;
    // Leading zeros too: the storage-type reader takes str05 for str5.
    bool nonzero = false;
    for (const char *p = name + 3; *p; ++p) {
        if (!is_digit(*p)) return false;
        nonzero = nonzero || *p != '0';
    }
    return nonzero;
}

name_verdict name_rule_var(const char *name)
{
    if (name_rule_label(name) != NAME_OK) return NAME_INVALID;
    // "_all" stands for every variable in a varlist, so a variable of that
    // name could never be named alone.
    if (name_is_reserved_word(name) != 0 || std::strcmp(name, "_cons") == 0 || std::strcmp(name, "_all") == 0 ||
        name_is_str_type_word(name))
        return NAME_RESERVED;
    return NAME_OK;
}

std::string name_shown(const char *name)
{
    std::string out = name ? name : "";
    for (char &c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    return out;
}

bool name_check_strict(char *text, bool keep_case)
{
    if (!text) return false;
    size_t len = std::strlen(text);
    int64_t invalid = 0;
    int64_t valid = ustr_count_chars(text, -1, &invalid);
    if (invalid == 0 && static_cast<size_t>(valid) == len) {
        char work[320];
        size_t n = 0;
        const char *p = text;
        while (*p == ' ' || is_digit(*p)) ++p;
        for (; *p && n < sizeof work; ++p) {
            char c = *p;
            if (c >= 'A' && c <= 'Z') {
                work[n++] = keep_case ? c : static_cast<char>(c - 'A' + 'a');
            } else if ((c >= 'a' && c <= 'z') || is_digit(c) || c == '_') {
                work[n++] = c;
            }
        }
        if (n > static_cast<size_t>(NAME_MAX_CHARS)) n = NAME_MAX_CHARS;
        std::memcpy(text, work, n);
        text[n] = '\0';
    } else {
        char work[321];
        if (ustr_name_chars(text, work) != 0) {
            text[0] = '\0';
        } else {
            size_t n = std::strlen(work);
            if (n >= static_cast<size_t>(NAME_MAX_CHARS)) {
                int64_t cut = ustr_char_offset(work, static_cast<int64_t>(n), NAME_MAX_CHARS);
                if (cut >= 0 && static_cast<size_t>(cut) < n) n = static_cast<size_t>(cut);
            }
            // Characters are only dropped, so the result is never longer.
            std::memcpy(text, work, n);
            text[n] = '\0';
        }
    }
    return name_check(text, false) == 0;
}

int int_text_check(const char *text)
{
    const char *p = text;
    while (is_blank(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!is_digit(*p)) return 2;
    while (is_digit(*p)) ++p;
    return *p == '\0' ? 0 : 1;
}

int dec_text_check(const char *text, const char **exponent_letter)
{
    if (exponent_letter) *exponent_letter = nullptr;
    const char *p = text;
    while (is_blank(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (is_digit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (is_digit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return 2;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char *letter = p;
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!is_digit(*p)) return 1;
        while (is_digit(*p)) ++p;
        if (exponent_letter && (*letter == 'd' || *letter == 'D')) *exponent_letter = letter;
    }
    return *p == '\0' ? 0 : 1;
}

int64_t num_text_integer(const char *text)
{
    const double d = text ? std::atof(text) : 0;
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775808.0)
        return INT64_MAX;
    if (d < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

int num_text_check(const char *text, const char **exponent_letter)
{
    if (dec_text_check(text, exponent_letter) == 0) return 0;
    if (exponent_letter) *exponent_letter = nullptr;
    return hex_form(text) ? 1 : 2;
}

void num_from_text(double *out, const char *text)
{
    const char *p = text;
    uint64_t sign = 0;
    if (*p == '+' || *p == '-') {
        if (*p == '-') sign = 1;
        ++p;
    }
    uint64_t bits;
    if (p[0] == '0') {
        bits = sign << 63;
    } else {
        p += 2;  // "1."
        uint64_t mant = 0;
        int shift = 48;
        while (is_hex(*p)) {
            mant |= static_cast<uint64_t>(hex_value(*p)) << shift;
            shift -= 4;
            ++p;
        }
        ++p;  // "X"
        bool negative = (*p == '-');
        ++p;
        int64_t e = 0;
        while (is_hex(*p)) {
            e = e * 16 + hex_value(*p);
            ++p;
        }
        if (negative) e = -e;
        uint64_t biased = static_cast<uint64_t>(e + 1023) & 0x7FF;
        bits = (sign << 63) | (biased << 52) | mant;
    }
    std::memcpy(out, &bits, sizeof bits);
}

// Every number read from a text is one a cell can hold: a decimal past the
// largest double, and a hexadecimal form of a pattern above it that is no
// missing code, give ".".
bool num_text_to_double_opt(const char *text, double *out, bool allow_missing)
{
    if (!text) return true;
    if (plain_decimal(text, out)) return false;
    const char *dletter = nullptr;
    switch (num_text_check(text, &dletter)) {
    case 0:
        *out = decimal_value(text, dletter);
        return false;
    case 1:
        // The bits of a missing code give that code; any other pattern
        // above the largest double gives ".".
        num_from_text(out, text);
        *out = double_from_bits(*out);
        return false;
    default:
        break;
    }
    if (!allow_missing || text[0] != '.') return true;
    if (text[1] == '\0') {
        *out = missing_double(0);
        return false;
    }
    if (text[1] >= 'a' && text[1] <= 'z' && text[2] == '\0') {
        *out = missing_double(text[1] - 'a' + 1);
        return false;
    }
    return true;
}

int num_text_to_double(const char *text, int32_t *out)
{
    double v;
    if (num_text_to_double_opt(text, &v, false)) return 1;
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 2;
    *out = static_cast<int32_t>(v);  // truncates toward zero
    return 0;
}

bool uint_text_parse(uint32_t *out, const char *text)
{
    const char *p = text;
    while (is_blank(*p)) ++p;
    if (!is_digit(*p)) return true;
    while (*p == '0') ++p;
    uint64_t v = 0;
    int significant = 0;
    while (is_digit(*p)) {
        if (++significant > 10) return true;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        ++p;
    }
    while (is_blank(*p)) ++p;
    if (*p != '\0' || v > 4294967295ull) return true;
    *out = static_cast<uint32_t>(v);
    return false;
}

bool int_text_parse_signed(int64_t *out, const char *text)
{
    const char *p = text;
    while (is_blank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (!is_digit(*p)) return true;
    while (*p == '0') ++p;
    const char *first = p;
    while (is_digit(*p)) ++p;
    const char *end = p;
    while (is_blank(*p)) ++p;
    if (*p != '\0') return true;
    if (end - first > 19) return true;
    // The digits are accumulated from the last to the first with the sign
    // of the text; leaving the range of a signed 64-bit integer shows as an
    // overflow of the sum or of the power of ten.
    int64_t v = 0;
    int64_t power = 1;
    for (const char *d = end; d > first;) {
        --d;
        int64_t term;
        if (__builtin_mul_overflow(static_cast<int64_t>(*d - '0'), power, &term)) return true;
        if (negative) term = -term;
        if (__builtin_add_overflow(v, term, &v)) return true;
        if (d > first && __builtin_mul_overflow(power, int64_t{10}, &power)) return true;
    }
    *out = v;
    return false;
}

int level_parse(double *out, const char *text, bool noisy)
{
    return level_parse_common(out, text, noisy, "level");
}

int clevel_parse(double *out, const char *text, bool noisy)
{
    return level_parse_common(out, text, noisy, "clevel");
}

char *fmt_level_text(char *dst, double level)
{
    uint8_t saved = numfmt.dp_comma;
    numfmt.dp_comma = 0;
    char text[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(text, "%6.2f", level);
    numfmt.dp_comma = saved;

    char *s = text;
    while (*s == ' ') ++s;
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
    // Only a plain fixed fraction loses its zeros; an exponential text
    // (a value far outside the levels) keeps its exponent digits.
    char *point = std::strchr(s, '.');
    if (point && std::strspn(point + 1, "0123456789") == std::strlen(point + 1)) {
        if (std::strcmp(point + 1, "00") == 0)
            *point = '\0';
        else if (n > 0 && s[n - 1] == '0')
            s[n - 1] = '\0';
    }
    if (std::strlen(s) >= static_cast<size_t>(LEVEL_TEXT_SIZE))
        std::strcpy(dst, "00");
    else
        std::strcpy(dst, s);
    return dst;
}

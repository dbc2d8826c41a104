// Kavu output built-ins: displayas (the output level, and so the style, of
// what follows), display (lines of KMCL or plain text), displayflush, and
// printf, errprintf and sprintf over one format engine. The engine copies
// literal text, turns "\\", "\n", "\r", "\t" and "%%" into their bytes and
// converts values by "%" conversions: numeric ones are the package's
// display formats (so %9.2f or %td format exactly as the display format
// does), string ones pad to a width counted in bytes (s), characters (us)
// or display columns (uds), left (-), centred (~) or right.
#include <cctype>
#include <cstring>
#include <string>

#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// These values go into interp.output_level just before disp_set_style() is called. They leave out
// 2, so kbi_displayas takes its argument 1 to 4 through a table rather than using the number
// itself.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3, LEVEL_INPUT = 4;
// sprintf's text stays below the command-line size of the edition.
constexpr size_t KBI_SPRINTF_SIZE = edition::code >= 2 ? 645200 : 264392;
// Longest "%" conversion, "%" included.
constexpr size_t KBI_SPEC_MAX = 78;

// The text of string element (i, j): an array's stored bytes, a view's
// cell (empty beyond the dataset).
std::string text_at(const KavuValue *v, int64_t i, int64_t j)
{
    if (v->view) return kv_sview_get_at(v, i, j);
    // Elements lie in row-major order, so (i, j) is i * cols + j. The stored length goes with the
    // bytes, so a zero byte inside the element is kept; callers that want C-string text cut it
    // themselves.
    const void *e = static_cast<void *const *>(v->data)[i * v->cols + j];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// Where the engine's pieces go: the output stream, or sprintf's buffer.
struct Sink {
    // False sends pieces straight to the display stream, true collects them in text; kbi_sprintf
    // sets it before the engine runs.
    bool buffered = false;
    std::string text;

    int kmcl(const std::string &piece)
    {
        if (buffered) {
            // The text has to stay strictly below the limit. A piece that would reach it is
            // refused whole, so text is unchanged when 3492 comes back; the stream side of this
            // method returns only 0.
            if (text.size() + piece.size() >= KBI_SPRINTF_SIZE) return 3492;
            text += piece;
            return 0;
        }
        if (!piece.empty()) disp_text_mode(piece.c_str(), 1);
        return 0;
    }
    int blanks(size_t n)
    {
        // Buffered padding goes through kmcl so that it is held to the same size limit as the
        // text.
        if (buffered) return kmcl(std::string(n, ' '));
        // The cast cannot overflow for a string conversion, since convert_string refuses a width
        // above 1000000000.
        disp_repeat_char(' ', static_cast<int>(n));
        return 0;
    }
};

// The end of the conversion starting with the "%" at p, or 0 when it
// is invalid; *string_kind tells an s conversion from a numeric one.
size_t scan_conversion(const std::string &f, size_t p, bool *string_kind)
{
    const size_t n = f.size();
    auto letter = [&](size_t i) { return i < n && std::isalpha(static_cast<unsigned char>(f[i])); };
    auto digits = [&](size_t i) {
        while (i < n && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
        return i;
    };
    // The kind a final letter at i gives, and the end after it.
    auto judge = [&](size_t i) -> size_t {
        if (f[i] == 'u') {
            if (i + 1 < n && f[i + 1] == 's') return *string_kind = true, i + 2;
            if (i + 2 < n && f[i + 1] == 'd' && f[i + 2] == 's') return *string_kind = true, i + 3;
            return 0;
        }
        if (f[i] == 's') return *string_kind = true, i + 1;
        *string_kind = false;
        // Any letter but s and u counts as numeric here, with an optional c after it, so "%9.2fc"
        // is taken whole. Whether it is a real display format is left to fmt_parse in
        // convert_number.
        return i + 1 < n && f[i + 1] == 'c' ? i + 2 : i + 1;
    };
    size_t i = p + 1, end;
    if (i < n && f[i] == '~') {
        // A centred conversion must have a width and must be a string one: "%~12s" is accepted,
        // "%~s" and "%~9.2f" are not.
        const size_t d = digits(i + 1);
        if (d == i + 1) return 0;
        if (d < n && f[d] == 's') end = d + 1;
        else if (f.compare(d, 2, "us") == 0) end = d + 2;
        else if (f.compare(d, 3, "uds") == 0) end = d + 3;
        else return 0;
        *string_kind = true;
    } else {
        if (i < n && f[i] == '-') ++i;
        if (i < n && (f[i] == 'd' || f[i] == 't')) {
            // A d or t conversion has no fixed last letter, so it runs on to a blank, a newline or
            // an escape. In "%td, %9.2f" the comma therefore belongs to the first conversion,
            // which is "%td,".
            end = i;
            while (end < n && f[end] != ' ' && f[end] != '\n') {
                if (f[end] == '\\' && end + 1 < n) {
                    const char c = f[end + 1];
                    // The escapes \t, \r and \n end the conversion and are left for the engine to
                    // convert. A \n followed by a second n does not end it: those characters stay
                    // part of the format.
                    if (c == 't' || c == 'r' || (c == 'n' && !(end + 2 < n && f[end + 2] == 'n'))) break;
                }
                ++end;
            }
            *string_kind = false;
            if (f[i] == 'd') {
                if (!letter(end - 1)) return 0;
                if (f[end - 1] == 's') *string_kind = true;
            }
        } else {
            i = digits(i);
            // A comma may stand in place of the decimal point, as in "%9,2f".
            if (i < n && (f[i] == ',' || f[i] == '.')) i = digits(i + 1);
            if (!letter(i)) return 0;
            end = judge(i);
            if (end == 0) return 0;
        }
    }
    // The limit matters mostly for the d and t forms, which take in everything up to the next
    // blank.
    return end - p > KBI_SPEC_MAX ? 0 : end;
}

int convert_number(Sink &out, const std::string &conv, const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    const double x = kbi_real_at(v, 0, 0);
    std::string use = conv;
    // Only these three forms, without a width, lose their padding below; "%9.2f" keeps the blanks
    // that line up columns. "%f" and "%g" alone use one format and so give the same text.
    const bool bare = conv == "%f" || conv == "%g" || conv == "%e";
    if (conv == "%f" || conv == "%g") use = "%11.0g";
    // "%e" alone shows eight decimals whatever room a width of 11 leaves
    // (1.23450000e+04): the display format is made wide enough for them
    // and the blanks are stripped below.
    if (conv == "%e") use = "%20.8e";
    if (use.size() >= 80 || fmt_parse(use.c_str(), 1, nullptr)) return 3302;
    std::string text = dfmt_number(use.c_str(), x, 0);
    if (bare) {
        const size_t a = text.find_first_not_of(' ');
        const size_t b = text.find_last_not_of(' ');
        text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    }
    return out.kmcl(text);
}

int convert_string(Sink &out, const std::string &conv, const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    size_t i = 1;
    int just = 1;
    if (i < conv.size() && conv[i] == '-') just = -1, ++i;
    else if (i < conv.size() && conv[i] == '~') just = 0, ++i;
    size_t width = 0;
    bool has_width = false;
    while (i < conv.size() && std::isdigit(static_cast<unsigned char>(conv[i]))) {
        has_width = true;
        width = width * 10 + static_cast<size_t>(conv[i] - '0');
        // Testing after each digit stops the loop long before a long run of digits could overflow
        // width.
        if (width > 1000000000) return 3302;
        ++i;
    }
    const std::string unit = conv.substr(i);
    // scan_conversion lets a precision through before an s, but none is supported: "%9.2s" leaves
    // ".2s" here and ends with 3302.
    if (unit != "s" && unit != "us" && unit != "uds") return 3302;
    std::string text = text_at(v, 0, 0);
    // The text is cut at its first zero byte before it is measured, so the padding matches what is
    // written.
    text.resize(std::strlen(text.c_str()));
    const int64_t len = static_cast<int64_t>(text.size());
    int64_t measure = len;
    if (unit == "us") measure = ustr_len(text.data(), len);
    if (unit == "uds") measure = ustr_display_width(text.data(), len, 0);
    // A negative measure falls back to the byte count, which keeps the subtraction below from
    // going wrong.
    if (measure < 0) measure = len;
    size_t before = 0, after = 0;
    // Text wider than the field is written whole, never cut.
    if (has_width && static_cast<int64_t>(width) > measure) {
        const size_t pad = width - static_cast<size_t>(measure);
        if (just == 1) before = pad;
        else if (just == -1) after = pad;
        else after = pad / 2, before = pad - pad / 2;
    }
    if (before)
        if (int rc = out.blanks(before)) return rc;
    if (int rc = out.kmcl(text)) return rc;
    if (after)
        if (int rc = out.blanks(after)) return rc;
    return 0;
}

// Runs the format of argument 1 over arguments 2..n: 0 or the error code.
int format_engine(int32_t n, Sink &out)
{
    const KavuValue *fv = kv_arg(n, 1);
    if (int rc = kbi_need_value(fv)) return rc;
    if (int rc = kbi_need_string(fv)) return rc;
    if (int rc = kbi_need_scalar(fv)) return rc;
    if (int rc = kbi_need_array(fv)) return rc;
    const std::string f = text_at(fv, 0, 0);
    int32_t used = 0;
    const int32_t values = n - 1;
    size_t p = 0;
    std::string run;
    // Ordinary characters gather in run and leave as one piece. The run has to be flushed before
    // anything else is written, or the output would come out of order.
    auto flush = [&]() -> int {
        const int rc = out.kmcl(run);
        run.clear();
        return rc;
    };
    while (p < f.size()) {
        const char c = f[p];
        if (c != '%' && c != '\\' && c != '\n') {
            run += c;
            ++p;
            continue;
        }
        if (int rc = flush()) return rc;
        if (c == '\n') {
            if (int rc = out.kmcl("\n")) return rc;
            ++p;
        } else if (c == '\\') {
            // A backslash at the very end of the format reads as '\0' here, matches no escape and
            // is copied as it is.
            const char d = p + 1 < f.size() ? f[p + 1] : '\0';
            const char *esc = d == '\\' ? "\\" : d == 'n' ? "\n" : d == 'r' ? "\r" : d == 't' ? "\t" : nullptr;
            if (esc) {
                if (int rc = out.kmcl(esc)) return rc;
                p += 2;
            } else {
                run += '\\';
                ++p;
                // An unknown escape keeps both characters, and the second is consumed here without
                // being looked at: "\%" gives a backslash and a percent sign and starts no
                // conversion.
                if (p < f.size()) run += f[p++];
            }
        } else if (p + 1 < f.size() && f[p + 1] == '%') {
            run += '%';
            p += 2;
        } else {
            // This test comes before the scan, so a malformed conversion with no value left gives
            // 3001, not 3302.
            if (used == values) return 3001;
            bool string_kind = false;
            const size_t end = scan_conversion(f, p, &string_kind);
            if (end == 0) return 3302;
            const std::string conv = f.substr(p, end - p);
            // Values start at argument 2, after the format, and are used strictly from left to
            // right.
            const KavuValue *v = kv_arg(n, 2 + used++);
            if (int rc = string_kind ? convert_string(out, conv, v) : convert_number(out, conv, v)) return rc;
            p = end;
        }
    }
    if (int rc = flush()) return rc;
    // Left-over values are noticed only at the end. By then printf has already shown its text,
    // whereas sprintf drops its buffer and returns no string.
    return used < values ? 3001 : 0;
}

void print_body(int32_t n, bool to_error)
{
    const char *name = to_error ? "errprintf()" : "printf()";
    kv_vm.running_builtin = name;
    if (to_error) {
        // The error level is not put back afterwards, so later output keeps it until something
        // sets another level.
        interp.output_level = LEVEL_ERROR;
        disp_set_style();
    }
    Sink out;
    if (int rc = format_engine(n, out)) return kbi_fail(rc);
    if (interp.break_flag) {
        kv_vm.running_builtin = name;
        return kbi_fail(1);
    }
    kbi_return_empty(n);
}

void kbi_printf(int32_t n, int32_t) { print_body(n, false); }
void kbi_errprintf(int32_t n, int32_t) { print_body(n, true); }

void kbi_sprintf(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sprintf()";
    Sink out;
    out.buffered = true;
    if (int rc = format_engine(n, out)) return kbi_fail(rc);
    // The length is passed along, so the result does not depend on a terminating zero.
    kbi_return_text(n, out.text.data(), out.text.size());
}

// "result" (at least "res"), "text" or "txt", "error" (at least "err"),
// "input" (at least "inp"); -1 otherwise.
int level_word(const std::string &s)
{
    // The length test matters for a string holding a zero byte, where strncmp would stop early and
    // report a match. The comparison is case-sensitive: "erro" matches error, "er" and "Err" do
    // not.
    auto abbrev = [&](const char *word) { return s.size() >= 3 && std::strncmp(word, s.c_str(), s.size()) == 0 && s.size() <= std::strlen(word); };
    if (abbrev("result")) return LEVEL_RESULT;
    if (s == "text" || s == "txt") return LEVEL_TEXT;
    if (abbrev("error")) return LEVEL_ERROR;
    if (abbrev("input")) return LEVEL_INPUT;
    return -1;
}

void kbi_displayas(int32_t n, int32_t)
{
    kv_vm.running_builtin = "displayas()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    int level;
    if (v->eltype == KV_REAL) {
        const double x = kv_real(const_cast<KavuValue *>(v))[0];
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (!(x >= 1 && x <= 4)) return kbi_fail(3300);
        static const int levels[] = {LEVEL_RESULT, LEVEL_TEXT, LEVEL_ERROR, LEVEL_INPUT};
        // Fractions are cut: 2.9 becomes 2 and picks LEVEL_TEXT. The range test above keeps the
        // index within 0 to 3.
        level = levels[static_cast<int>(x) - 1];
    } else if (v->eltype == KV_STRING) {
        level = level_word(text_at(v, 0, 0));
        if (level < 0) return kbi_fail(3300);
    } else {
        return kbi_fail(3255);
    }
    // The level must be stored first, because disp_set_style() is given no argument.
    interp.output_level = static_cast<uint8_t>(level);
    disp_set_style();
    kbi_return_empty(n);
}

void kbi_displayflush(int32_t n, int32_t)
{
    disp_flush();
    kbi_return_empty(n);
}

void kbi_display(int32_t n, int32_t)
{
    kv_vm.running_builtin = "display()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    // Only a column is accepted, one line per row. The shape is tested before the type, so a 1 x 2
    // real gives 3203; a column with no rows prints nothing.
    if (v->cols != 1) return kbi_fail(3203);
    if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    bool plain = false;
    if (n == 2) {
        const KavuValue *f = kv_arg(n, 2);
        if (int rc = kbi_need_value(f)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(f)) return kbi_fail(rc);
        if (int rc = kbi_need_real(f)) return kbi_fail(rc);
        // A nonzero second argument shows the lines as plain text, without reading KMCL.
        plain = kbi_real_at(f, 0, 0) != 0;
    }
    for (int64_t i = 0; i < v->rows; ++i) {
        std::string line = text_at(v, i, 0);
        line.resize(std::strlen(line.c_str()));
        disp_text_mode(line.c_str(), plain ? 0 : 1);
        disp_newline();
        // Break is looked at after each line, so the lines already shown stay and the rest are
        // skipped.
        if (interp.break_flag) return kbi_fail(1);
    }
    kbi_return_empty(n);
}

}  // namespace

// The two numbers are the fewest and most arguments. The format counts as one of the 200, which
// leaves room for 199 values.
const KavuBuiltinImpl kbi_family_output[] = {
    {"displayas", kbi_displayas, 1, 1},
    {"displayflush", kbi_displayflush, 0, 0},
    {"display", kbi_display, 1, 2},
    {"printf", kbi_printf, 1, 200},
    {"errprintf", kbi_errprintf, 1, 200},
    {"sprintf", kbi_sprintf, 1, 200},
    {nullptr, nullptr},
};

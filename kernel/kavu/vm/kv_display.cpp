// Display of a statement's value (opcode 41): a scalar as two blanks and
// the element, a matrix as a boxed table in panels that fit the line.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_ops.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// These levels are handed to the display routines piece by piece, so one table line mixes
// text-level borders with result-level elements.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int WIDTH_CAP = 1000;

// The formatted number is trimmed, so callers can measure its own length and add whatever padding
// their column needs.
std::string number_text(const char *fmt, double x) { return text_trim(dfmt_number(fmt, x, 0)); }

// The text of element (i, j) of a value that is not a string.
std::string element_text(const KavuValue *v, int64_t i, int64_t j)
{
    // Elements lie row by row: with 3 columns, element (1, 2) is at 1 * 3 + 2 = 5.
    const int64_t k = i * v->cols + j;
    switch (v->eltype) {
    case KV_REAL: {
        const double x = v->view ? kv_view_get(v, i, j) : static_cast<const double *>(v->data)[k];
        return number_text("%12.0g", x);
    }
    case KV_COMPLEX: {
        const double *d = static_cast<const double *>(v->data);
        // Imaginary parts follow the whole block of real parts: in a 2 by 3 matrix, k = 4 takes
        // its real part from slot 4 and its imaginary part from slot 6 + 4 = 10.
        double re = d[k], im = d[v->rows * v->cols + k];
        // A missing value held alike in both parts prints once, and a zero imaginary part prints
        // as a plain real. This comes before the test for a zero real part, so 0 + 0i shows as 0
        // and not as 0i.
        if ((re >= MATH_MISSING && im == re) || im == 0) return number_text("%11.0g", re);
        if (re == 0) return number_text("%11.0g", im) + "i";
        // The sign moves into the separator, so 3 with -2 gives "3 - 2i" and not "3 + -2i".
        const bool neg = im < 0;
        if (neg) im = -im;
        return number_text("%11.0g", re) + (neg ? " - " : " + ") + number_text("%11.0g", im) + "i";
    }
    default: {
        char buf[40];
        const void *p = static_cast<void *const *>(v->data)[k];
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
        return buf;
    }
    }
}

std::string string_element(const KavuValue *v, int64_t i, int64_t j)
{
    if (v->view) return kv_sview_get_at(v, i, j);
    // A null element is the empty string; the two accessors give "" and length 0 for it, so no
    // test is needed here.
    const void *e = static_cast<void *const *>(v->data)[i * v->cols + j];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// Length of the UTF-8 sequence starting at s[0] (0 when invalid).
int utf8_len(const unsigned char *s, size_t left, uint32_t *cp)
{
    const unsigned char c = s[0];
    int n;
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    // The lead byte gives the length and the top bits of the code point, and each continuation
    // byte adds six more: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9. When 0 is returned, cp may be unset
    // or half built, so callers must test the length first.
    if ((c & 0xE0) == 0xC0) n = 2, *cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, *cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, *cp = c & 0x07;
    else return 0;
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the
    // string is not followed past it.
    if (static_cast<size_t>(n) > left) return 0;
    for (int k = 1; k < n; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        *cp = (*cp << 6) | (s[k] & 0x3F);
    }
    return n;
}

bool printable(uint32_t cp) { return cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0); }

// One character of a string as it is shown: its text and columns, and
// whether it is an escape.
struct shown_char {
    std::string text;
    int width;
    bool escape;
    // Bytes of the source string consumed, which differs from both width and text.size() for
    // escapes. It is at least 1, so loops that add it to their position advance.
    size_t bytes;
};

// The position must be below s.size(), because the first byte is read without a test.
shown_char next_char(const std::string &s, size_t at)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()) + at;
    uint32_t cp = 0;
    const int n = utf8_len(p, s.size() - at, &cp);
    char buf[16];
    if (n == 0) {
        // Only one byte is consumed here, so decoding resumes at the very next byte after a bad
        // one.
        std::snprintf(buf, sizeof buf, "\\x%02x", p[0]);
        return {buf, 4, true, 1};
    }
    if (!printable(cp)) {
        std::snprintf(buf, sizeof buf, "\\u%x", cp);
        return {buf, static_cast<int>(std::strlen(buf)), true, static_cast<size_t>(n)};
    }
    // Code points from 0x2E80 up count as two columns, except the replacement character 0xFFFD.
    const int w = cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1;
    return {s.substr(at, static_cast<size_t>(n)), w, false, static_cast<size_t>(n)};
}

int string_width(const std::string &s)
{
    int w = 0;
    for (size_t at = 0; at < s.size();) {
        const shown_char c = next_char(s, at);
        w += c.width;
        at += c.bytes;
        // Measuring stops at the cap, so a result of WIDTH_CAP means that many columns or more and
        // a huge string costs little.
        if (w >= WIDTH_CAP) return WIDTH_CAP;
    }
    return w;
}

int element_width(const KavuValue *v, int64_t i, int64_t j)
{
    if (v->eltype == KV_STRING) return string_width(string_element(v, i, j));
    return static_cast<int>(element_text(v, i, j).size());
}

// Writes element (i, j) right-justified in w columns.
int write_element(const KavuValue *v, int64_t i, int64_t j, int w)
{
    if (v->eltype != KV_STRING) {
        const std::string t = element_text(v, i, j);
        const int pad = w - static_cast<int>(t.size());
        return disp_kmcl_at(LEVEL_RESULT, std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ') + t);
    }
    const std::string s = string_element(v, i, j);
    std::string out;
    int width = 0;
    bool cut = false;
    for (size_t at = 0; at < s.size();) {
        const shown_char c = next_char(s, at);
        // Both tests matter: a string 999 columns wide is written whole, while one of 1000 or more
        // stops by column 998 to leave room for the two dots. The full width is measured only once
        // the limit is near.
        if (width + c.width > 998 && string_width(s) >= WIDTH_CAP) {
            cut = true;
            break;
        }
        out += c.text;
        width += c.width;
        at += c.bytes;
    }
    const int shown = cut ? WIDTH_CAP : width;
    int rc = disp_kmcl_at(LEVEL_RESULT, std::string(w > shown ? static_cast<size_t>(w - shown) : 0, ' ') + out);
    if (cut) rc = disp_text_at(LEVEL_TEXT, "..");
    return rc;
}

// The bytes of a plain string with bytes outside 0x20-0x7F shown as \x%02x
// in italics.
int write_ctrl_text(const std::string &s)
{
    size_t at = 0;
    while (at < s.size()) {
        size_t end = at;
        const bool plain = static_cast<unsigned char>(s[at]) >= 0x20 && static_cast<unsigned char>(s[at]) <= 0x7F;
        // The run takes in neighbours of the same class as its first byte. That byte matches
        // itself, so end moves past at and the outer loop makes progress.
        while (end < s.size() && (static_cast<unsigned char>(s[end]) >= 0x20 &&
                                  static_cast<unsigned char>(s[end]) <= 0x7F) == plain)
            ++end;
        if (plain) {
            disp_text_at(LEVEL_RESULT, s.substr(at, end - at));
        } else {
            std::string esc;
            for (size_t k = at; k < end; ++k) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(s[k]));
                esc += buf;
            }
            disp_kmcl_at(LEVEL_TEXT, "{it}" + kmcl_escape(esc) + "{rm}");
        }
        at = end;
        if (interp.break_flag) break;
    }
    return disp_kmcl_at(LEVEL_RESULT, "\n");
}

void display_scalar(const KavuValue *v, int64_t i, int64_t j)
{
    interp.output_level = LEVEL_RESULT;
    if (v->eltype != KV_STRING) {
        write_element(v, i, j, element_width(v, i, j));
        disp_kmcl_at(LEVEL_RESULT, "\n");
    } else {
        const std::string s = string_element(v, i, j);
        bool ascii = true;
        for (unsigned char c : s)
            if (c >= 0x80) ascii = false;
        if (ascii) {
            write_ctrl_text(s);
        } else {
            // Tracks whether italics are on, so that a run of adjacent escapes shares one pair of
            // directives.
            bool italic = false;
            for (size_t at = 0; at < s.size();) {
                const shown_char c = next_char(s, at);
                if (c.escape && !italic) {
                    disp_kmcl_at(LEVEL_TEXT, "{it}");
                    italic = true;
                } else if (!c.escape && italic) {
                    disp_kmcl_at(LEVEL_TEXT, "{rm}");
                    italic = false;
                }
                disp_text_at(c.escape ? LEVEL_TEXT : LEVEL_RESULT, c.text);
                at += c.bytes;
                if (interp.break_flag) break;
            }
            // Reached with italics on when the string ends in an escape or a break stops the loop
            // there; without this the italics would carry on into later output.
            if (italic) disp_kmcl_at(LEVEL_TEXT, "{rm}");
            disp_kmcl_at(LEVEL_RESULT, "\n");
        }
    }
    // A break only ends the writing loops; setting the error word here is what lets display_matrix
    // stop its listing.
    if (interp.break_flag) kv_vm.error_word = 1;
}

int digits(int64_t x) { return static_cast<int>(std::to_string(x).size()); }

std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

std::string rjust(const std::string &t, int w) { return blanks(w - static_cast<int>(t.size())) + t; }

// Settles the tag, then one common column width, then prints. For a tagged matrix both the
// measuring and the printing cover the lower triangle only.
void display_matrix(const KavuValue *v)
{
    const int wr = digits(v->rows), wc = digits(v->cols);
    const char *tag = nullptr;
    if (v->eltype == KV_COMPLEX) {
        if (kv_issymmetric(v)) tag = "[Hermitian]";
        else if (kv_issymmetriconly(v)) tag = "[symmetriconly]";
    } else if (kv_issymmetric(v)) {
        tag = "[symmetric]";
    }
    const bool sym = tag != nullptr;
    if (tag && interp.quiet_level <= 1) disp_text_at(LEVEL_TEXT, std::string(tag) + "\n");
    // Starting from the widest column number keeps the headings within their columns even when the
    // elements are narrower.
    int w = wc;
    for (int64_t i = 0; i < v->rows; ++i)
        for (int64_t j = 0; j < v->cols && (!sym || j <= i); ++j) {
            const int ew = element_width(v, i, j);
            if (ew > w) w = ew;
        }
    // Columns per panel. With linesize 80, 10 rows (wr = 2) and w = 5 this is (80 - 2 - 6) / 8 =
    // 9, and the boxed line is then 5 + 1 + 73 + 1 = 80 wide.
    const int n = (interp.linesize - wr - 6) / (w + 3);
    // When not even one column fits, the elements are listed one to a line with their subscripts.
    if (n < 1) {
        for (int64_t i = 0; i < v->rows; ++i)
            for (int64_t j = 0; j < v->cols && (!sym || j <= i); ++j) {
                disp_text_at(LEVEL_TEXT, "  [" + rjust(std::to_string(i + 1), wr) + ", " +
                                             rjust(std::to_string(j + 1), wc) + "] = ");
                display_scalar(v, i, j);
                if (kv_vm.error_word) return;
            }
        return;
    }
    for (int64_t f = 0; f < v->cols; f += n) {
        const int64_t e = f + n < v->cols ? f + n : v->cols;
        // The left border belongs to the first panel and the right one to the last, so a table
        // that fits in one panel gets both.
        const bool first = f == 0, last = e == v->cols;
        std::string head = blanks(wr + 6);
        for (int64_t j = f; j < e; ++j) {
            if (j > f) head += "   ";
            head += rjust(std::to_string(j + 1), w);
        }
        disp_text_at(LEVEL_TEXT, head + "\n");
        // Two columns of width 5 need 2 * 8 + 1 = 17: two blanks at each side, the elements and
        // the three blanks between them.
        const std::string line = "{hline " + std::to_string((e - f) * (w + 3) + 1) + "}";
        disp_kmcl_at(LEVEL_TEXT,
                     blanks(wr + 3) + (first ? "{c TLC}" : " ") + line + (last ? "{c TRC}" : "") + "\n");
        // Rows above f have no lower-triangle element in this panel, so a symmetric table skips
        // them.
        for (int64_t i = sym ? f : 0; i < v->rows; ++i) {
            disp_text_at(LEVEL_TEXT, rjust(std::to_string(i + 1), wr + 2));
            disp_kmcl_at(LEVEL_TEXT, std::string(" ") + (first ? "{c |}" : " ") + "  ");
            for (int64_t j = f; j < e; ++j) {
                if (j > f) disp_kmcl_at(LEVEL_TEXT, "   ");
                // Blanks of the full width stand in for the upper triangle and keep the right
                // border aligned.
                if (sym && j > i)
                    disp_kmcl_at(LEVEL_RESULT, blanks(w));
                else
                    write_element(v, i, j, w);
                // The broken line is ended before returning, so later output starts on a fresh
                // one.
                if (interp.break_flag) {
                    disp_kmcl_at(LEVEL_TEXT, "\n");
                    kv_vm.error_word = 1;
                    return;
                }
            }
            if (last) disp_kmcl_at(LEVEL_TEXT, "  {c |}");
            disp_kmcl_at(LEVEL_TEXT, "\n");
        }
        disp_kmcl_at(LEVEL_TEXT,
                     blanks(wr + 3) + (first ? "{c BLC}" : " ") + line + (last ? "{c BRC}" : "") + "\n");
    }
}

}  // namespace

// The value is read from the top of the stack and not popped here. Functions are refused before
// anything looks at dimensions or elements.
void kv_op_display()
{
    KavuValue *v = *kv_vm.top;
    if (kv_is_function(v)) {
        disp_text_at(LEVEL_ERROR, std::string(v->name ? v->name->name : "<tmp>") + " is not a matrix\n");
        kv_vm.error_word = 1;
        return;
    }
    // A view over time-series-operated variables reads through the current
    // time-series settings: without them nothing is listed.
    if (kv_view_prepare(v)) return;
    if (v->rows == 0 || v->cols == 0) return;
    interp.output_level = LEVEL_TEXT;
    // Under this quiet level nothing is listed, but pending window events are still pumped.
    if (interp.quiet_level > 1) {
        win_pump_pending(winpoll.pollrate[0]);
        return;
    }
    if (v->rows == 1 && v->cols == 1) {
        disp_kmcl_at(LEVEL_RESULT, "  ");
        display_scalar(v, 0, 0);
        return;
    }
    display_matrix(v);
}

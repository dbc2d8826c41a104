// Substrings by characters, byte positions moved onto character
// boundaries, and abbreviation to display columns with a marker.
#include <algorithm>
#include <cstring>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Cuts text by characters and converts between 1-based positions, as callers give them, and the
// 0-based byte offsets of the UTF-8 routines. usubstr() has its own loop with shortcuts for starts
// from the front and for ASCII text, while ustrleft() and ustrright() share left_right, which
// counts the text and uses char_range. The three byte-position built-ins are one template with a
// different routine plugged in. _stringabbrevatetocol() differs from the rest: it writes its text
// into its third argument and returns only a status.
int need_real_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_real(v);
}

// The characters first..last (1-based, inclusive) of a text of c
// characters as a byte range.
void char_range(kbi_text t, int64_t first, int64_t last, int64_t *from, int64_t *to)
{
    *from = first > 1 ? ustr_char_offset(t.p, t.n, first - 1) : 0;
    *to = ustr_char_offset(t.p, t.n, last);
}

void kbi_usubstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "usubstr()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *a = kv_arg(n, 2), *b = kv_arg(n, 3);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = need_real_arg(a)) return kbi_fail(rc);
    if (int rc = need_real_arg(b)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, a)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, b)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    // A scalar start or length serves all elements, so it is read once, before the loop.
    const bool a1 = a->rows == 1 && a->cols == 1, b1 = b->rows == 1 && b->cols == 1;
    const double a0 = kbi_real_flat(a, 0), b0 = kbi_real_flat(b, 0);
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const double x1 = a1 ? a0 : kbi_real_flat(a, k);
        const double x2 = b1 ? b0 : kbi_real_flat(b, k);
        // Only a missing start is skipped here; a missing length goes through kbi_pos_unicode like
        // any other value.
        if (kbi_missing(x1)) continue;
        const int64_t n1 = kbi_pos_unicode(x1), n2 = kbi_pos_unicode(x2);
        // Positions start at 1 or count back from -1, so 0 names no character. The element stays
        // as created.
        if (n2 <= 0 || n1 == 0) continue;
        const kbi_text t = kbi_text_at(s, k);
        if (n1 > 0) {
            // From a start counted from the front, n2 characters or the
            // rest: no need to count the whole text.
            const int64_t from = ustr_char_offset(t.p, t.n, n1 - 1);
            // The end is measured from the start, not from the front of the text. For "héllo" with
            // start 2 and length 3, from is 1 and "éll" takes 4 bytes, so to is 5. A start past
            // the end gives an empty range.
            const int64_t to = from < t.n ? from + ustr_char_offset(t.p + from, t.n - from, n2) : from;
            if (to > from && !kbi_put_text(r, k, t.p + from, to - from)) return (void)kv_free_value(r);
            continue;
        }
        // ASCII text: characters are bytes.
        const bool ascii = bytes_are_ascii(t.p, t.n);
        // A start counted from the end needs the total number of characters.
        const int64_t c = ascii ? t.n : ustr_len(t.p, t.n);
        if (n1 < -c || n1 > c) continue;
        // -1 is the last character: with c = 5, a start of -3 gives first = 3.
        const int64_t first = n1 > 0 ? n1 : c + n1 + 1;
        // n2 is capped at c, and the end at the last character. With c = 5, first = 3 and n2 = 2,
        // last is 4; with n2 = 9 it is 5.
        const int64_t last = std::min(c, first + std::min(c, n2) - 1);
        int64_t from, to;
        if (ascii) {
            // first is 1-based and last is inclusive, while from is 0-based and to is exclusive:
            // characters 3 to 4 are bytes 2 up to 4.
            from = first - 1;
            to = last;
        } else {
            from = ustr_char_offset(t.p, t.n, first - 1);
            // Scanning resumes at from, so the bytes before it are not walked twice.
            to = from + ustr_char_offset(t.p + from, t.n - from, last - first + 1);
        }
        if (to > from && !kbi_put_text(r, k, t.p + from, to - from)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

// The first (right 0) or last (right 1) n characters.
void left_right(int32_t n, int right)
{
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *a = kv_arg(n, 2);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = need_real_arg(a)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, a)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        // kbi_same_index picks the count for element k, whether a is a scalar or has the shape of
        // s.
        const int64_t w = kbi_pos_unicode(kbi_real_flat(a, kbi_same_index(a, k)));
        const kbi_text t = kbi_text_at(s, k);
        const int64_t c = ustr_len(t.p, t.n);
        if (w <= 0 || c <= 0) continue;
        // Asking for more characters than there are gives the whole text.
        const int64_t take = std::min(c, w);
        int64_t from, to;
        // With 5 characters and a count of 2, the right side takes characters 4 to 5 and the left
        // side 1 to 2.
        if (right) char_range(t, c - take + 1, c, &from, &to);
        else char_range(t, 1, take, &from, &to);
        if (to > from && !kbi_put_text(r, k, t.p + from, to - from)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_ustrleft(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrleft()";
    left_right(n, 0);
}
void kbi_ustrright(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrright()";
    left_right(n, 1);
}

// A byte position through one of the 0-based routines of the UTF-8 layer;
// the position is computed in 64 bits, so every n below 1 gives -1.
template <int64_t (*F)(const char *, int64_t, int64_t)>
void byte_position(int32_t n)
{
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *a = kv_arg(n, 2);
    if (int rc = kbi_need_string_scalar(s)) return kbi_fail(rc);
    if (int rc = kbi_need_real_scalar(a)) return kbi_fail(rc);
    const kbi_text t = kbi_text_at(s, 0);
    const int64_t p = static_cast<int64_t>(kbi_pos_unicode(kbi_scalar_value(a))) - 1;
    int64_t r = -1;
    // F is called only with a position of 0 or more. There is no upper check here; F gets the text
    // length to judge that itself.
    if (p >= 0) r = F(t.p, p, t.n);
    // Back to 1-based: offset 0 is returned as 1, and a negative result as -1.
    KavuValue *v = kv_new_real(r >= 0 ? static_cast<double>(r + 1) : -1.0);
    if (v) kv_builtin_return(n, v);
}
void kbi_byte_to_charlead(int32_t n, int32_t)
{
    kv_vm.running_builtin = "byte_to_charlead()";
    byte_position<ustr_byte_pos>(n);
}
void kbi_byte_to_charend(int32_t n, int32_t)
{
    kv_vm.running_builtin = "byte_to_charend()";
    byte_position<ustr_char_end>(n);
}
void kbi_byteleftadj(int32_t n, int32_t)
{
    kv_vm.running_builtin = "byteleftadj()";
    byte_position<ustr_left_adjust>(n);
}

void kbi__stringabbrevatetocol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_stringabbrevatetocol()";
    if (kbi_arity(n, 6, 6)) return;
    KavuValue *s = kv_arg(n, 1), *len = kv_arg(n, 2), *res = kv_arg(n, 3), *size = kv_arg(n, 4),
              *cols = kv_arg(n, 5), *marker = kv_arg(n, 6);
    if (int rc = kbi_need_string_scalar(s)) return kbi_fail(rc);
    if (int rc = kbi_need_real_scalar(len)) return kbi_fail(rc);
    if (int rc = kbi_need_string_scalar(res)) return kbi_fail(rc);
    // The result is written into res: a view cannot take it.
    if (int rc = kbi_need_array(res)) return kbi_fail(rc);
    if (int rc = kbi_need_real_scalar(size)) return kbi_fail(rc);
    if (int rc = kbi_need_real_scalar(cols)) return kbi_fail(rc);
    if (int rc = kbi_need_string_scalar(marker)) return kbi_fail(rc);
    const kbi_text t = kbi_text_at(s, 0);
    int64_t L = kbi_pos_bytes(kbi_scalar_value(len));
    // len is clamped to the text: the routine never reads past it.
    if (L < 0 || L > t.n) L = t.n;
    const int64_t sz = kbi_pos_bytes(kbi_scalar_value(size));
    const int64_t w = kbi_pos_bytes(kbi_scalar_value(cols));
    // Only the first byte of marker is used.
    const char mk = kbi_text_at(marker, 0).p[0];
    double answer = -1;
    // The limit keeps the output within out, whose extra byte stays zero as a terminator. A larger
    // size is not an error: the answer is -1 and res is left unchanged.
    if (sz <= 2048) {
        // The copy ends in a NUL right after L bytes, which the element itself need not do when
        // len is shorter than the text.
        std::string text(t.p, static_cast<size_t>(L));
        char out[2049] = {};
        if (ustr_cut_columns(text.c_str(), L, out, sz, w, mk) == 0) {
            // res belongs to the caller, so unlike a fresh result it is not freed when storing
            // fails.
            if (!kbi_put_cstr(res, 0, out)) return;
            answer = 0;
        }
    }
    KavuValue *v = kv_new_real(answer);
    if (v) kv_builtin_return(n, v);
}

}  // namespace

// The null pair marks the end of the table and must stay last.
const KavuBuiltinImpl kbi_family_upos[] = {
    {"usubstr", kbi_usubstr},
    {"ustrleft", kbi_ustrleft},
    {"ustrright", kbi_ustrright},
    {"byte_to_charlead", kbi_byte_to_charlead},
    {"byte_to_charend", kbi_byte_to_charend},
    {"byteleftadj", kbi_byteleftadj},
    {"_stringabbrevatetocol", kbi__stringabbrevatetocol},
    {nullptr, nullptr},
};

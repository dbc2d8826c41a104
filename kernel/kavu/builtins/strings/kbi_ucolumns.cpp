// Display columns, bytes and single characters: widths, substrings by
// columns and by bytes that never end inside a character, characters
// replaced in place, one-character strings from code points, the last
// character, the ASCII test and names made from Unicode text.
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"

namespace {

// Measures, cuts and changes strings by display columns, bytes or characters. Most handlers check
// their arguments, make a new matrix and walk it in row-major order, skipping an element to leave
// it empty. ubsubstr differs in conforming its operands to a common size, and _usubstr in writing
// into its first argument and returning a 0 x 0 matrix. Positions count from 1, and in the
// substring built-ins negative ones count from the end, while the offsets used inside count from
// 0.
int need_string_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_string(v);
}
int need_real_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_real(v);
}

void kbi_udstrlen(int32_t n, int32_t)
{
    kv_vm.running_builtin = "udstrlen()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        // An empty text is 0 columns wide without a call to the layer.
        kv_real(r)[k] = t.n ? static_cast<double>(ustr_display_width(t.p, t.n, 0)) : 0;
    }
    kv_builtin_return(n, r);
}

void kbi_udsubstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "udsubstr()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *a = kv_arg(n, 2), *w = kv_arg(n, 3);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    if (int rc = need_real_arg(a)) return kbi_fail(rc);
    if (int rc = need_real_arg(w)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, a)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, w)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        // Truncated toward zero, so 2.9 starts at character 2. A missing width becomes 2147483647
        // columns and thus takes the rest of the text.
        const int64_t start = kbi_pos_unicode(kbi_real_flat(a, kbi_same_index(a, k)));
        const int64_t cols = kbi_pos_unicode(kbi_real_flat(w, kbi_same_index(w, k)));
        const kbi_text t = kbi_text_at(s, k);
        const int64_t c = ustr_len(t.p, t.n);
        if (cols <= 0 || start == 0 || start > c) continue;
        // Counts from the end: with 5 characters, -2 gives 5 - 2 + 1 = 4, and -7 gives -1, which
        // the next line turns into an empty element.
        const int64_t first = start > 0 ? start : c + start + 1;
        if (first < 1) continue;
        // first counts from 1 but the offset call wants the characters to skip, hence first - 1.
        // start is in characters, only the width is in columns.
        const int64_t from = ustr_char_offset(t.p, t.n, first - 1);
        const int64_t len = ustr_bytes_for_columns(t.p + from, t.n - from, cols, 0);
        if (len > 0 && !kbi_put_text(r, k, t.p + from, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

// The conformed size of the byte-substring operands (3200 otherwise).
int common_size(std::initializer_list<const KavuValue *> ops, int64_t *rows, int64_t *cols)
{
    // Takes the larger of the rows and of the columns separately: a 3 x 1 and a 1 x 4 operand give
    // 3 x 4. An absent count is a null operand and is passed over in both loops.
    int64_t r = 0, c = 0;
    for (const KavuValue *v : ops)
        if (v) r = std::max(r, v->rows), c = std::max(c, v->cols);
    for (const KavuValue *v : ops)
        if (v && !kv_c_conformable(r, c, v)) return 3200;
    *rows = r;
    *cols = c;
    return 0;
}

void kbi_ubsubstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ubsubstr()";
    if (kbi_arity(n, 2, 3)) return;
    KavuValue *s = kv_arg(n, 1), *a = kv_arg(n, 2), *c = n > 2 ? kv_arg(n, 3) : nullptr;
    // The checks run by kind over the operands, not operand by operand, so the order of the loops
    // decides which code a call with several faults gets.
    for (KavuValue *v : {s, a, c})
        if (v)
            if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    // The loop below reads a and c straight through kv_real, so they must hold their own data; s
    // may be a view, since kbi_text_at reads it.
    for (KavuValue *v : {a, c})
        if (v)
            if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    for (KavuValue *v : {a, c})
        if (v)
            if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    int64_t rows, cols;
    if (int rc = common_size({s, a, c}, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            // kv_c_index maps the result's row and column to the operand's own element, which lets
            // a smaller operand be used again across the result.
            const kbi_text t = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const int64_t h = t.n;
            int64_t p = kbi_pos_bytes(kv_real(a)[kv_c_index(rows, cols, i, j, a)]);
            int64_t from = 0, to = 0;
            if (c) {
                int64_t count = kbi_pos_bytes(kv_real(c)[kv_c_index(rows, cols, i, j, c)]);
                if (p == 0) continue;
                if (p < 0) {
                    // With 5 bytes, -2 gives 4, the last byte but one; -6 gives 0 and the element
                    // stays empty.
                    p += h + 1;
                    if (p < 1) continue;
                } else if (p > h) {
                    continue;
                }
                // Limits the count to the bytes left from p on. A missing count is 2147483647 here
                // and so means all of them; in this branch a NUL is an ordinary byte.
                count = std::min(count, h - p + 1);
                if (count <= 0) continue;
                from = p - 1;
                to = from + count;
                // A character that starts in the range and goes on past it
                // is left out.
                if (to < h && (static_cast<unsigned char>(t.p[to]) & 0xC0) == 0x80) {
                    // For the bytes 61 C3 A9 and a count of 2 from position 1, to is 2 and points
                    // at A9. The character's lead is at 1, so to moves back and only 61 is stored.
                    const int64_t lead = ustr_byte_pos(t.p, to, h);
                    if (lead > from) to = lead;
                }
            } else {
                // A position before the first byte becomes 0 and is skipped with the zero
                // position: with 5 bytes, -9 gives 0 and -1 gives 5.
                if (p < 0) p = p + h + 1 < 1 ? 0 : p + h + 1;
                if (p == 0 || p > h) continue;
                from = p - 1;
                // Without a count the text runs to the first NUL at or after the start, or to the
                // end if there is none. A start on the NUL itself gives an empty range.
                const void *nul = std::memchr(t.p + from, 0, static_cast<size_t>(h - from));
                to = nul ? static_cast<const char *>(nul) - t.p : h;
            }
            if (to > from && !kbi_put_text(r, i * cols + j, t.p + from, to - from)) return (void)kv_free_value(r);
        }
    kv_builtin_return(n, r);
}

void kbi__usubstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_usubstr()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *rep = kv_arg(n, 2), *pos = kv_arg(n, 3);
    for (KavuValue *v : {s, rep, pos})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(s)) return kbi_fail(rc);
    // The new text is written through kbi_elements(s), which needs an array with its own element
    // blocks, not a view.
    if (int rc = kbi_need_array(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(rep)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(rep)) return kbi_fail(rc);
    if (int rc = kbi_need_real(pos)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(pos)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(pos)) return kbi_fail(rc);
    const kbi_text st = kbi_text_at(s, 0), rt = kbi_text_at(rep, 0);
    // An empty replacement leaves s as it is, and the position is then not checked against the
    // text.
    if (rt.n > 0) {
        const double x = kbi_scalar_value(pos);
        if (x < -2147483647.0) return kbi_fail(3300);
        const int64_t p = kbi_pos_bytes(x);
        // Only a first bound, in bytes; the position itself counts characters and is tested
        // against chars below.
        if (p <= 0 || p > st.n) return kbi_fail(3300);
        const int64_t chars = ustr_len(st.p, st.n), m = ustr_len(rt.p, rt.n);
        // The replacement must fit, as it never lengthens the text in characters. In a text of 5
        // characters, position 4 leaves 5 - 4 + 1 = 2, so 3 characters are refused with 3300.
        if (chars - p + 1 < m) return kbi_fail(3300);
        icu::UnicodeString u, v;
        uni_from_utf8(u, st.p, static_cast<int32_t>(st.n));
        uni_from_utf8(v, rt.p, static_cast<int32_t>(rt.n));
        if (u.isBogus() || v.isBogus()) return kbi_fail(3900);
        // UnicodeString is indexed by UTF-16 units, and a character above U+FFFF takes two.
        // moveIndex32 steps by characters, so a and b enclose exactly the m characters to replace
        // without splitting a pair.
        const int32_t a = u.moveIndex32(0, static_cast<int32_t>(p - 1));
        const int32_t b = u.moveIndex32(a, static_cast<int32_t>(m));
        u.replace(a, b - a, v);
        int32_t len = -1;
        // kbi_put_layer would store a null block as an empty string and wipe s, so a null is
        // refused here and the block is freed by hand.
        char *out = uni_to_utf8(u, &len);
        if (!out) return kbi_fail(3900);
        // Characters may change their byte length, so the whole element is stored again. st can
        // point into the old element and must not be read after this.
        const bool ok = kbi_put_text(s, 0, out, len);
        delete[] out;
        if (!ok) return;
    }
    // The change has been made in s; the 0 x 0 matrix only says that there is no value.
    KavuValue *r = kbi_new_reals(0, 0);
    if (r) kv_builtin_return(n, r);
}

void kbi_uchar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "uchar()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *c = kv_arg(n, 1);
    if (int rc = need_real_arg(c)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(c->rows, c->cols);
    if (!r) return;
    for (int64_t k = 0, m = c->rows * c->cols; k < m; ++k) {
        const int32_t cp = kbi_pos_unicode(kbi_real_flat(c, k));
        // Zero, negatives, surrogates and numbers above the last code point give the empty string.
        // A missing value is 2147483647 by now and falls out here too.
        if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        char buf[4];
        int32_t len = 0;
        UBool bad = false;
        // Writes 1 to 4 bytes and moves len on: 233 becomes C3 A9 with len 2. No NUL is added, so
        // the length has to be passed on.
        U8_APPEND(reinterpret_cast<uint8_t *>(buf), len, 4, cp, bad);
        if (!bad && !kbi_put_text(r, k, buf, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_ustrlastchar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrlastchar()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        const int64_t c = t.n ? ustr_len(t.p, t.n) : 0;
        if (c <= 0) continue;
        // Skips all characters but one and takes every byte after them, so a last character of
        // several bytes stays whole.
        const int64_t from = ustr_char_offset(t.p, t.n, c - 1);
        if (!kbi_put_text(r, k, t.p + from, t.n - from)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_isascii(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isascii()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        kv_real(r)[k] = bytes_are_ascii(t.p, t.n) ? 1 : 0;
    }
    kv_builtin_return(n, r);
}

void kbi_ustrtoname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrtoname()";
    if (kbi_arity(n, 1, 2)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    int prefix = 1;
    if (n == 2) {
        KavuValue *p = kv_arg(n, 2);
        if (int rc = kbi_need_real_scalar(p)) return kbi_fail(rc);
        // Any value but zero asks for the prefix, 0.5 and a missing value included; without the
        // argument it stays 1.
        prefix = kbi_scalar_value(p) != 0;
    }
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        // The name is made from the text before the first NUL, so a text that starts with one
        // gives an empty element.
        const int64_t L = static_cast<int64_t>(strnlen(t.p, static_cast<size_t>(t.n)));
        if (L == 0) continue;
        // Cut by characters, not bytes, so the 32nd is not split. The copy also supplies the
        // ending NUL that t.p + offset would lack.
        const std::string first32(t.p, static_cast<size_t>(ustr_char_offset(t.p, L, 32)));
        char out[129] = {};
        // A text no name can be made from leaves its element empty and the others go on.
        if (ustr_make_name(first32.c_str(), out, prefix) != 0) continue;
        if (!kbi_put_cstr(r, k, out)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

}  // namespace

// The row of nulls ends the table, so new built-ins go above it.
const KavuBuiltinImpl kbi_family_ucolumns[] = {
    {"udstrlen", kbi_udstrlen},       {"udsubstr", kbi_udsubstr}, {"ubsubstr", kbi_ubsubstr},
    {"_usubstr", kbi__usubstr},       {"uchar", kbi_uchar},       {"ustrlastchar", kbi_ustrlastchar},
    {"isascii", kbi_isascii},         {"ustrtoname", kbi_ustrtoname},
    {nullptr, nullptr},
};

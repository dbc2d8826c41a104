// Byte-string built-ins: lengths, substrings, overwriting in place, byte
// codes, searches, case, trimming, reversal and proper case. Positions and
// lengths count bytes; a blank is the byte 0x20; case changes touch only
// the ASCII letters.
#include <algorithm>
#include <cstring>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The conformed shape of up to three operands (null ones skipped): 3200
// unless each is r x c, 1 x 1, r x 1 or 1 x c.
int conformed(const KavuValue *a, const KavuValue *b, const KavuValue *c, int64_t *rows, int64_t *cols)
{
    // Null operands stay in the list and are skipped by both loops, so callers can pass nullptr
    // for an argument that was left out.
    const KavuValue *ops[3] = {a, b, c};
    int64_t r = 0, k = 0;
    for (const KavuValue *v : ops)
        if (v) {
            // The result takes the largest row count and the largest column count separately, so a
            // 3 x 1 and a 1 x 4 operand give 3 x 4.
            r = std::max(r, v->rows);
            k = std::max(k, v->cols);
        }
    // The second pass needs the final maxima, hence the separate loop. A 2 x 3 operand beside a 3
    // x 3 one fails here, because 2 rows are neither 3 nor 1. On failure *rows and *cols stay
    // unwritten.
    for (const KavuValue *v : ops)
        if (v && !kv_c_conformable(r, k, v)) return 3200;
    *rows = r;
    *cols = k;
    return 0;
}

// Hands r back as the result of the call with n arguments. A null r returns nothing, which lets
// callers such as kbi_bufsub pass a fresh allocation straight in without testing it.
void answer(int32_t n, KavuValue *r)
{
    if (r) kv_builtin_return(n, r);
}

// strlen(s) and bstrlen(s): bytes per element.
void byte_lengths(int32_t n)
{
    KavuValue *s = kv_arg(n, 1);
    // The value check comes before the string check, and the second one is skipped once rc is set,
    // so the first failure decides the code.
    int rc = kbi_need_value(s);
    if (!rc) rc = kbi_need_string(s);
    if (rc) {
        // The name is cleared before kbi_fail, so a bad argument is raised with no running
        // built-in set. A wrong argument count is caught earlier, in the callers, and keeps the
        // name.
        kv_vm.running_builtin = nullptr;
        return kbi_fail(rc);
    }
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    const int64_t m = s->rows * s->cols;
    // Uses the stored byte count, so NUL bytes inside an element are counted and a two-byte UTF-8
    // letter counts as 2.
    for (int64_t k = 0; k < m; ++k) kv_real(r)[k] = static_cast<double>(kbi_text_at(s, k).n);
    answer(n, r);
}
void kbi_strlen(int32_t n, int32_t)
{
    // The name is set before the arity check; otherwise a failure there would still find the name
    // of whichever built-in ran before. The other entry points keep this order too.
    kv_vm.running_builtin = "strlen()";
    if (kbi_arity(n, 1, 1)) return;
    byte_lengths(n);
}
void kbi_bstrlen(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bstrlen()";
    if (kbi_arity(n, 1, 1)) return;
    byte_lengths(n);
}

// The bytes substr() takes from a text of L bytes: start b (1-based, < 0
// from the end) and length l; *from gets the 0-based start. False: none.
bool substr_range(int64_t L, int32_t b, int32_t l, int64_t *from, int64_t *count)
{
    // Position 0 lies neither at the front nor at the end, so it selects nothing.
    if (b == 0) return false;
    int64_t start, rest;
    if (b < 0) {
        // With L = 6, b = -3 gives start = 4 and rest = 3, the last three bytes; b = -7 gives
        // start = 0 and is refused. Widening b to 64 bits first keeps both the sum and the
        // negation below from overflowing, even for the smallest int32_t.
        start = static_cast<int64_t>(b) + L + 1;
        if (start < 1) return false;
        rest = -static_cast<int64_t>(b);
    } else {
        // Here b is at least 1, so an empty text (L = 0) ends at this test. With L = 6 and b = 2,
        // rest is 5, and a length of 9 is later cut to 5.
        if (b > L) return false;
        start = b;
        rest = L - b + 1;
    }
    // A zero or negative length selects nothing and leaves *from and *count untouched, so callers
    // may use them only after a true result.
    if (l <= 0) return false;
    *from = start - 1;
    *count = l > rest ? rest : l;
    return true;
}

// Shared body of substr() and bsubstr(), which differ only in the name they set. Checks the
// arguments, conforms them to one shape and builds a new string array from the ranges that
// substr_range finds.
void substr_kernel(int32_t n)
{
    KavuValue *s = kv_arg(n, 1), *b = kv_arg(n, 2), *l = n > 2 ? kv_arg(n, 3) : nullptr;
    for (int k = 1; k <= n; ++k)
        if (int rc = kbi_need_value(kv_arg(n, k))) return kbi_fail(rc);
    // The order of these checks decides which code is reported when several arguments are wrong:
    // missing values first, then the array form of b and l, then the element types.
    if (int rc = kbi_need_array(b)) return kbi_fail(rc);
    if (l)
        if (int rc = kbi_need_array(l)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_real(b)) return kbi_fail(rc);
    if (l)
        if (int rc = kbi_need_real(l)) return kbi_fail(rc);
    int64_t rows, cols;
    if (int rc = conformed(s, b, l, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    // With scalar b and l the result has exactly the shape of s, so one flat index k serves both s
    // and r and no per-operand index is needed.
    if (l && b->rows * b->cols == 1 && l->rows * l->cols == 1) {
        // One start and one length for every element: converted once.
        const int32_t bb = kbi_pos_bytes(kv_real(b)[0]), ll = kbi_pos_bytes(kv_real(l)[0]);
        for (int64_t k = 0, m = rows * cols; k < m; ++k) {
            const kbi_text t = kbi_text_at(s, k);
            int64_t from = 0, count = 0;
            // A false range is no error: element k simply stays as kbi_new_strings made it. Only a
            // failed kbi_put_text abandons the call, and then r must be freed here because it was
            // not yet returned.
            if (substr_range(t.n, bb, ll, &from, &count) && !kbi_put_text(r, k, t.p + from, count))
                return (void)kv_free_value(r);
        }
        return answer(n, r);
    }
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            // kv_c_index turns the result cell (i, j) into the flat index of each operand's own
            // element, so a 1 x 1, row or column operand is reused across the result. The result
            // itself is filled row by row at i * cols + j.
            const kbi_text t = kbi_text_at(s, kv_c_index(rows, cols, i, j, s));
            const int32_t bb = kbi_pos_bytes(kv_real(b)[kv_c_index(rows, cols, i, j, b)]);
            int64_t from = 0, count = 0;
            bool any;
            if (l) {
                const int32_t ll = kbi_pos_bytes(kv_real(l)[kv_c_index(rows, cols, i, j, l)]);
                any = substr_range(t.n, bb, ll, &from, &count);
            } else {
                // To the end of the text: the first NUL from the start on.
                any = substr_range(t.n, bb, 2147483647, &from, &count);
                if (any) {
                    // Only the form without a length stops at a NUL. For the four bytes a, b, NUL,
                    // c and start 1 it yields "ab", while an explicit length of 4 keeps all four
                    // bytes.
                    const void *nul = std::memchr(t.p + from, 0, static_cast<size_t>(count));
                    if (nul) count = static_cast<const char *>(nul) - (t.p + from);
                }
            }
            if (any && !kbi_put_text(r, i * cols + j, t.p + from, count)) return (void)kv_free_value(r);
        }
    answer(n, r);
}
void kbi_substr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "substr()";
    if (kbi_arity(n, 2, 3)) return;
    substr_kernel(n);
}
void kbi_bsubstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bsubstr()";
    if (kbi_arity(n, 2, 3)) return;
    substr_kernel(n);
}

// The writable bytes of the one element of a string array.
char *element_bytes(KavuValue *s)
{
    // The text starts 4 bytes into the element's storage. A null element has no bytes to write, so
    // callers must have established a position inside a non-empty text before adding an offset to
    // the result.
    void *e = kbi_elements(s)[0];
    return e ? static_cast<char *>(e) + 4 : nullptr;
}

// _substr(s, t, b): t written over s from byte b; s keeps its length.
void kbi__substr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_substr()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *t = kv_arg(n, 2), *b = kv_arg(n, 3);
    // All three values are checked before any type, and nothing in s is changed until every check
    // has passed.
    for (KavuValue *v : {s, t, b})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(s)) return kbi_fail(rc);
    if (int rc = kbi_need_array(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(t)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(t)) return kbi_fail(rc);
    if (int rc = kbi_need_real(b)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(b)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(b)) return kbi_fail(rc);
    // An empty t skips the whole block, so in that case the position is not range-checked and s is
    // left alone.
    const kbi_text tt = kbi_text_at(t, 0);
    if (tt.n > 0) {
        const int64_t L = kv_str_len(kbi_elements(s)[0]);
        const int64_t p = kbi_pos_bytes(kbi_scalar_value(b));
        // The whole of t must fit. With L = 6 and a two-byte t, p = 5 passes since 6 - 5 + 1 = 2,
        // while p = 6 fails with 3300.
        if (p < 1 || p > L || L - p + 1 < tt.n) return kbi_fail(3300);
        // Writes into the argument's own storage, not into a copy. memmove is needed because t may
        // be the same element as s, which makes the two ranges overlap.
        std::memmove(element_bytes(s) + p - 1, tt.p, static_cast<size_t>(tt.n));
    }
    // The effect is on s; the call itself yields only an empty 0 x 0 real.
    KavuValue *r = kbi_new_reals(0, 0);
    answer(n, r);
}

// bufsub(s, b, t): the bytes of t over s from byte b, cut at s's end.
void kbi_bufsub(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bufsub()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *b = kv_arg(n, 2), *t = kv_arg(n, 3);
    for (KavuValue *v : {s, b, t})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    // The array form is required of all three arguments here, before their types are looked at.
    for (KavuValue *v : {s, b, t})
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_real(b)) return kbi_fail(rc);
    if (int rc = kbi_need_string(t)) return kbi_fail(rc);
    for (KavuValue *v : {s, b, t})
        if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    const kbi_text tt = kbi_text_at(t, 0);
    const int64_t L = kv_str_len(kbi_elements(s)[0]);
    const int64_t p = kbi_pos_bytes(kv_real(b)[0]);
    // Unlike _substr(), a position outside 1..L is silently ignored and an overlong t is cut: with
    // L = 6, p = 5 and a four-byte t, min(4, 2) writes two bytes. The test on p also keeps an
    // empty s from being written to.
    if (tt.n > 0 && p >= 1 && p <= L)
        std::memmove(element_bytes(s) + p - 1, tt.p, static_cast<size_t>(std::min(tt.n, L - p + 1)));
    answer(n, kbi_new_reals(0, 0));
}

// ascii(s): the bytes as numbers in a row.
void kbi_ascii(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ascii()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(s)) return kbi_fail(rc);
    const kbi_text t = kbi_text_at(s, 0);
    // An empty string gives a 1 x 0 row.
    KavuValue *r = kbi_new_reals(1, t.n);
    if (!r) return;
    // The cast through unsigned char keeps the codes in 0..255; where char is signed, a byte such
    // as 0xE9 would otherwise come out negative instead of 233.
    for (int64_t k = 0; k < t.n; ++k) kv_real(r)[k] = static_cast<unsigned char>(t.p[k]);
    answer(n, r);
}

// char(v): the leading elements of v that are bytes, as a string.
void kbi_char(int32_t n, int32_t)
{
    kv_vm.running_builtin = "char()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    // Only a row is accepted, the shape that ascii() produces; a 1 x 0 row passes and yields an
    // empty string.
    if (v->rows != 1) return kbi_fail(3202);
    std::string out;
    for (int64_t k = 0; k < v->cols; ++k) {
        const double x = kv_real(v)[k];
        // The negated form also stops on a NaN, for which both comparisons are false. Conversion
        // ends at the first unfit element: 72, 105, 300, 33 gives "Hi", and the 33 is not reached.
        if (!(x >= 0 && x < 256)) break;
        // The fraction is dropped, so 65.9 becomes byte 65. A 0 is a valid byte and is stored as a
        // NUL, which is why the length is passed along explicitly below.
        out.push_back(static_cast<char>(static_cast<int>(x)));
    }
    KavuValue *r = kbi_new_strings(1, 1);
    if (!r) return;
    if (!kbi_put_text(r, 0, out.data(), static_cast<int64_t>(out.size()))) return (void)kv_free_value(r);
    answer(n, r);
}

// The searches: 1 first occurrence, 2 last, 3 first byte not in t.
int64_t search(kbi_text h, kbi_text t, int how, int64_t from)
{
    // Tested before the needle, so an empty text gives 0 even for an empty t.
    if (h.n == 0) return 0;
    if (how == 3) {
        // With no bytes to exclude, the first byte already qualifies.
        if (t.n == 0) return 1;
        bool in[256] = {};
        // A lookup table with one flag per byte value makes the scan linear in h and t together.
        // The unsigned cast keeps the index from going negative.
        for (int64_t i = 0; i < t.n; ++i) in[static_cast<unsigned char>(t.p[i])] = true;
        for (int64_t p = 0; p < h.n; ++p)
            if (!in[static_cast<unsigned char>(h.p[p])]) return p + 1;
        return 0;
    }
    if (t.n == 0) return 1;
    if (how == 1) {
        // Keeps h.n - from positive; as a size_t a negative difference would become a huge length.
        if (from >= h.n) return 0;
        const void *at = memmem(h.p + from, static_cast<size_t>(h.n - from), t.p, static_cast<size_t>(t.n));
        // The offset is taken from h.p and not from the start of the scan, so positions always
        // refer to the whole text: "bc" in "abcabc" with from = 2 gives 5.
        return at ? static_cast<const char *>(at) - h.p + 1 : 0;
    }
    // Starts at the last place where t still fits. "bc" in "abcabc" begins at p = 4 and returns 5
    // at once; a t longer than h makes p negative and the loop does not run.
    for (int64_t p = h.n - t.n; p >= 0; --p)
        if (h.p[p] == t.p[0] && std::memcmp(h.p + p, t.p, static_cast<size_t>(t.n)) == 0) return p + 1;
    return 0;
}

// Shared body of the four searches; how is passed on to search(). The start argument b exists only
// for the three-argument call and must be a scalar, so it takes no part in the conformed shape.
void search_kernel(int32_t n, int how)
{
    KavuValue *h = kv_arg(n, 1), *t = kv_arg(n, 2), *b = n > 2 ? kv_arg(n, 3) : nullptr;
    for (KavuValue *v : {h, t})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    for (KavuValue *v : {h, t})
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    int64_t from = 0;
    if (b) {
        if (int rc = kbi_need_value(b)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(b)) return kbi_fail(rc);
        if (int rc = kbi_need_real(b)) return kbi_fail(rc);
        // A start below 1 searches from the first byte.
        from = std::max<int64_t>(kbi_pos_bytes(kbi_scalar_value(b)), 1) - 1;
    }
    int64_t rows, cols;
    if (int rc = conformed(h, t, nullptr, &rows, &cols)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(rows, cols);
    if (!r) return;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const kbi_text ht = kbi_text_at(h, kv_c_index(rows, cols, i, j, h));
            const kbi_text tt = kbi_text_at(t, kv_c_index(rows, cols, i, j, t));
            int64_t p = search(ht, tt, how, from);
            // A start beyond the text finds nothing; an empty needle is
            // found at 1 wherever the search starts.
            if (b && from >= ht.n && tt.n > 0) p = 0;
            // Positions are exact 1-based byte counts, with 0 for not found.
            kv_real(r)[i * cols + j] = static_cast<double>(p);
        }
    answer(n, r);
}
void kbi_strpos(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strpos()";
    if (kbi_arity(n, 2, 2)) return;
    search_kernel(n, 1);
}
void kbi__strpos_start(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_strpos_start()";
    if (kbi_arity(n, 3, 3)) return;
    search_kernel(n, 1);
}
void kbi_strrpos(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strrpos()";
    if (kbi_arity(n, 2, 2)) return;
    search_kernel(n, 2);
}
void kbi_indexnot(int32_t n, int32_t)
{
    kv_vm.running_builtin = "indexnot()";
    if (kbi_arity(n, 2, 2)) return;
    search_kernel(n, 3);
}

// The one-argument rewrites: checks value and string, then each element.
template <class F>
void rewrite(int32_t n, F f)
{
    // f receives the bytes of one element and a string to fill. It returns true when it has filled
    // the string, and false when it has left it unwritten, as trim() does for a text with nothing
    // to cut.
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    kbi_map_strings(n, s, f);
}

// Works on single bytes, so the bytes of a multi-byte UTF-8 letter fall outside 'A'..'Z' and pass
// through unchanged. The length stays the same.
void kbi_strlower(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strlower()";
    if (kbi_arity(n, 1, 1)) return;
    rewrite(n, [](kbi_text t, std::string &out) {
        out.assign(t.p, static_cast<size_t>(t.n));
        for (char &c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return true;
    });
}
void kbi_strupper(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strupper()";
    if (kbi_arity(n, 1, 1)) return;
    rewrite(n, [](kbi_text t, std::string &out) {
        out.assign(t.p, static_cast<size_t>(t.n));
        for (char &c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return true;
    });
}

// Trims: which 1 leading, 2 trailing, 3 both.
void trim(int32_t n, int which)
{
    rewrite(n, [which](kbi_text t, std::string &out) {
        // The kept range is [a, e). "  ab " has t.n = 5 and ends with a = 2 and e = 4, which
        // leaves "ab". For a text of blanks alone both ends meet and the result is empty.
        int64_t a = 0, e = t.n;
        // The value is a pair of bits, 1 for the front and 2 for the back, so 3 runs both loops.
        if (which & 1)
            while (a < e && t.p[a] == ' ') ++a;
        if (which & 2)
            while (e > a && t.p[e - 1] == ' ') --e;
        // Nothing was cut, so the copy into out is skipped.
        if (a == 0 && e == t.n) return false;
        out.assign(t.p + a, static_cast<size_t>(e - a));
        return true;
    });
}
void kbi_strltrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strltrim()";
    if (kbi_arity(n, 1, 1)) return;
    trim(n, 1);
}
void kbi_strrtrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strrtrim()";
    if (kbi_arity(n, 1, 1)) return;
    trim(n, 2);
}
void kbi_strtrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strtrim()";
    if (kbi_arity(n, 1, 1)) return;
    trim(n, 3);
}

void kbi_stritrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "stritrim()";
    if (kbi_arity(n, 1, 1)) return;
    rewrite(n, [](kbi_text t, std::string &out) {
        // The text up to its first NUL, with the expression layer's itrim.
        out.assign(t.p, std::strlen(t.p) < static_cast<size_t>(t.n) ? std::strlen(t.p) : static_cast<size_t>(t.n));
        // Works in place on the copy's buffer, so the std::string still has its old size
        // afterwards; the resize below brings it down to the new NUL-terminated length.
        text_itrim(out.data());
        out.resize(std::strlen(out.c_str()));
        return true;
    });
}

void kbi_strreverse(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strreverse()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    // Declared outside the loop so that its buffer is reused from one element to the next.
    std::string out;
    for (int64_t k = 0; k < s->rows * s->cols; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        out.assign(t.p, static_cast<size_t>(t.n));
        // Reverses bytes, not characters: a two-byte UTF-8 letter ends up with its bytes swapped.
        // NUL bytes are moved like any other, since the length t.n is given explicitly below.
        std::reverse(out.begin(), out.end());
        if (!kbi_put_text(r, k, out.data(), t.n)) return (void)kv_free_value(r);
    }
    answer(n, r);
}

void kbi_strproper(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strproper()";
    if (kbi_arity(n, 1, 1)) return;
    rewrite(n, [](kbi_text t, std::string &out) {
        out.assign(t.p, static_cast<size_t>(t.n));
        // Changes the copy in place and is given its length; out keeps the size t.n.
        bif_proper(out.data(), t.n);
        return true;
    });
}

}  // namespace

// Pairs each built-in's name with its entry point. The array carries no count, so the null pair
// must stay last to mark its end.
const KavuBuiltinImpl kbi_family_bytes[] = {
    {"strlen", kbi_strlen},       {"bstrlen", kbi_bstrlen},
    {"substr", kbi_substr},       {"bsubstr", kbi_bsubstr},
    {"_substr", kbi__substr},     {"bufsub", kbi_bufsub},
    {"ascii", kbi_ascii},         {"char", kbi_char},
    {"strpos", kbi_strpos},       {"_strpos_start", kbi__strpos_start},
    {"strrpos", kbi_strrpos},     {"indexnot", kbi_indexnot},
    {"strlower", kbi_strlower},   {"strupper", kbi_strupper},
    {"strltrim", kbi_strltrim},   {"strrtrim", kbi_strrtrim},
    {"strtrim", kbi_strtrim},     {"stritrim", kbi_stritrim},
    {"strreverse", kbi_strreverse}, {"strproper", kbi_strproper},
    {nullptr, nullptr},
};

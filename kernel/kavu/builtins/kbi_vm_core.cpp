// Built-ins that work on values as the virtual machine keeps them: the
// sweep inverse invsym() and _invsym(), the in-place transposes
// _transposeonly(), _transpose() and _conj(), and the token scanner
// _tokenget().
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_invsym.h"
#include "kernel/kavu/vm/kv_order.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// The handlers here work directly on the values the virtual machine holds for the current call.
// Each one first puts its name in kv_vm.running_builtin, then checks its arguments; a refusal sets
// kv_vm.error_word through fail() and returns without a result. invsym() sweeps a copy, while
// _invsym(), the transposes and _conj() change the caller's argument and return an empty real 0 x
// 0. _tokenget() returns the token as a string and writes the position after it into its second
// argument, so repeated calls walk through a text.
constexpr double M = MATH_MISSING;
// A pivot order of fewer than this many entries sits in a stack array; a longer one takes work
// memory, which every exit must then free.
constexpr int64_t ORDER_ROOM = 100;

// The result is constantly true so that a bool check can set the code and refuse in one
// expression, return !fail(code). The void handlers ignore it.
bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

bool is_vector(const KavuValue *v) { return v->rows == 1 || v->cols == 1; }

// ---- invsym() and _invsym()

// The 0-based pivot order from the order argument, ended by -1; false with
// the error word set when the argument is refused.
bool read_order(KavuValue *o, int64_t n, int64_t *out)
{
    if (kv_is_function(o)) return !fail(3102);
    if (o->eltype != KV_REAL) return !fail(3253);
    // A 1 x 0 order passes and yields just the closing -1, but 0 x 0 has neither one row nor one
    // column and is refused.
    if (!is_vector(o)) return !fail(3201);
    if (o->view) return !fail(3103);
    const int64_t m = o->rows * o->cols;
    if (m > n) return !fail(3300);
    for (int64_t k = 0; k < m; ++k) {
        const double x = kv_real(o)[k];
        // Written as a negated range test so that a NaN fails too. A fraction is cut, not refused:
        // 2.7 becomes pivot 2, stored as 1.
        if (!(x >= 1 && x <= static_cast<double>(n))) return !fail(3300);
        const int64_t c = static_cast<int64_t>(x) - 1;
        // A pivot may be named once only. With n = 3, the order (3, 1) is stored as 2, 0, -1,
        // while (3, 3) stops here.
        for (int64_t q = 0; q < k; ++q)
            if (out[q] == c) return !fail(3300);
        out[k] = c;
    }
    // The order may be shorter than the matrix, so its end has to be marked; out therefore needs m
    // + 1 slots.
    out[m] = -1;
    return true;
}

// Shared body of both forms. The checks run before anything is copied or changed, then the sweep
// works on W, which is the argument itself or a duplicate of it.
void invsym_common(int32_t n, bool in_place)
{
    kv_vm.running_builtin = in_place ? "_invsym()" : "invsym()";
    if (n != 1 && n != 2) {
        fail(3001);
        return;
    }
    KavuValue *A = kv_arg(n, 1);
    if (kv_is_function(A)) {
        fail(3102);
        return;
    }
    if (A->eltype != KV_REAL) {
        fail(3253);
        return;
    }
    if (A->rows != A->cols) {
        fail(3205);
        return;
    }
    if (A->view) {
        fail(3103);
        return;
    }
    if (A->rows > 2147483646) {
        fail(3209);
        return;
    }
    const int64_t dim = A->rows;
    int64_t room[ORDER_ROOM + 1];
    int64_t *order = nullptr;
    if (n == 2) {
        KavuValue *o = kv_arg(n, 2);
        const int64_t m = o->rows * o->cols;
        // One slot more than m is needed for the closing -1: 99 entries use 100 slots of room, and
        // 100 entries allocate 101 * 8 = 808 bytes.
        order = m < ORDER_ROOM ? room : static_cast<int64_t *>(kv_work_alloc(static_cast<uint64_t>(m + 1) * 8));
        if (!order) return;
        if (!read_order(o, dim, order)) {
            if (order != room) mem_free(order);
            return;
        }
    }
    KavuValue *W = in_place ? A : kv_dup_value(A);
    bool failed = W == nullptr;
    if (!failed && dim > 0) {
        // A matrix with a missing value never reaches the sweep. Both calls report failure as
        // true, and a 0 x 0 matrix skips them and is returned as it is. Without a second argument
        // order is null.
        if (kv_has_missing(W, true))
            failed = kv_clear_elements(W);
        else
            failed = kv_invsym_sweep(kv_real(W), dim, order);
    }
    // The order is needed only by the sweep, so it is freed here, ahead of the success and failure
    // paths alike. The stack array must not reach mem_free.
    if (order && order != room) mem_free(order);
    if (failed) {
        // A copy that did not become the result goes now.
        if (W && W != A) kv_free_value(W);
        return;
    }
    if (in_place) {
        KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
        if (e) kv_builtin_return(n, e);
        return;
    }
    kv_builtin_return(n, W);
}

void kbi_invsym(int32_t n, int32_t) { invsym_common(n, false); }
void kbi_invsym_inplace(int32_t n, int32_t) { invsym_common(n, true); }

// ---- _transposeonly(), _transpose(), _conj()

void conjugate(KavuValue *v, bool all)
{
    const int64_t n = v->rows * v->cols;
    // The n real parts are stored first and the n imaginary parts after them, so element k is
    // re[k] and re[n + k].
    double *re = kv_real(v), *im = re + n;
    for (int64_t k = 0; k < n; ++k) {
        // Missing values are M or larger, and negating one would turn it into an ordinary negative
        // number. With all false, an element whose real part is missing is left alone as well.
        if (im[k] >= M || (!all && re[k] >= M)) continue;
        im[k] = -im[k];
    }
}

void return_empty(int32_t n)
{
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

void transpose_common(int32_t n, bool conj)
{
    kv_vm.running_builtin = conj ? "_transpose()" : "_transposeonly()";
    if (n != 1) {
        fail(3001);
        return;
    }
    KavuValue *x = kv_arg(n, 1);
    // True means failure, and the shape must then stay as it was. The dimensions are swapped by
    // the caller, here, once the elements have been moved.
    if (kv_transpose_inplace(x)) return;
    std::swap(x->rows, x->cols);
    if (conj && x->eltype == KV_COMPLEX) conjugate(x, true);
    return_empty(n);
}

void kbi_transposeonly(int32_t n, int32_t) { transpose_common(n, false); }
void kbi_transpose(int32_t n, int32_t) { transpose_common(n, true); }

void kbi_conj(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_conj()";
    if (n != 1) {
        fail(3001);
        return;
    }
    KavuValue *x = kv_arg(n, 1);
    if (kv_is_function(x)) {
        fail(3102);
        return;
    }
    if (x->eltype != KV_REAL && x->eltype != KV_COMPLEX) {
        fail(3251);
        return;
    }
    // A real argument is its own conjugate, so it passes the checks and stays unchanged.
    if (x->eltype == KV_COMPLEX) conjugate(x, false);
    return_empty(n);
}

// ---- _tokenget()

std::string text_of(const KavuValue *v, int64_t k)
{
    const void *e = static_cast<void *const *>(v->data)[k];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// The checks of one argument: string or real, scalar or row vector.
bool check_arg(const KavuValue *v, bool string, bool row_vector)
{
    if (kv_is_function(v)) return !fail(3102);
    if (string ? v->eltype != KV_STRING : v->eltype != KV_REAL) return !fail(string ? 3254 : 3253);
    // A row vector may be empty, since only more than one row is refused; the scalar arguments
    // must be exactly 1 x 1, which lets kbi_tokenget read element 0 without a further test.
    if (row_vector ? v->rows > 1 : (v->rows != 1 || v->cols != 1)) return !fail(row_vector ? 3202 : 3204);
    if (v->view) return !fail(3103);
    return true;
}

// Holds the text and the settings of one call. The methods only look: given a position they report
// a match as a length, an end or a string, with 0, npos, null or the empty text for none. Moving
// the position is left to kbi_tokenget, which must set mode before number_at is used.
struct scanner {
    std::string text, white, delims;
    std::vector<std::string> parse, quotes;
    int mode;

    bool delim(char c) const { return !delims.empty() && delims.find(c) != std::string::npos; }
    bool at_end_or_delim(size_t q) const { return q >= text.size() || delim(text[q]); }

    // The quote pair that opens at p, or null.
    const std::string *quote_at(size_t p) const
    {
        for (const std::string &q : quotes) {
            // Two characters are a one-character opener and closer, four are two of each; a string
            // of another length never matches. The first pair in list order wins.
            if (q.size() == 2 && text[p] == q[0]) return &q;
            if (q.size() == 4 && p + 1 < text.size() && text.compare(p, 2, q, 0, 2) == 0) return &q;
        }
        return nullptr;
    }
    // The end (inclusive) of the quote q opening at p, or npos.
    size_t quote_end(const std::string &q, size_t p) const
    {
        const size_t w = q.size() / 2;
        const std::string open = q.substr(0, w), close = q.substr(w);
        // With equal opener and closer nesting cannot be told apart, so the next occurrence
        // closes: for "ab" in double quotes at 0 the end is 3.
        if (open == close) {
            const size_t e = text.find(close, p + w);
            return e == std::string::npos ? e : e + w - 1;
        }
        // Different marks nest. In `a`b'c' the depth goes 1, 2, 1, 0, and the end is the last
        // character, at 6.
        int depth = 1;
        for (size_t i = p + w; i + w <= text.size();) {
            if (text.compare(i, w, close) == 0) {
                if (--depth == 0) return i + w - 1;
                i += w;
            } else if (text.compare(i, w, open) == 0) {
                ++depth;
                i += w;
            } else {
                ++i;
            }
        }
        return std::string::npos;
    }
    // The parse string that matches at p (its first four characters), or
    // the empty text.
    std::string parse_at(size_t p) const
    {
        for (const std::string &s : parse) {
            // List order decides, not length: with < listed before <=, the text <= gives <.
            const std::string op = s.substr(0, 4);
            if (!op.empty() && text.compare(p, op.size(), op) == 0) return op;
        }
        return "";
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    static bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    size_t decimal_at(size_t p) const
    {
        size_t q = p;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        size_t digits = 0;
        while (q < text.size() && digit(text[q])) ++q, ++digits;
        if (q < text.size() && text[q] == '.') {
            size_t after = q + 1;
            while (after < text.size() && digit(text[after])) ++after, ++digits;
            // The point is taken only if a digit stands on either side, so 5. and .5 are numbers
            // and a lone point is not.
            if (digits > 0) q = after;
        }
        if (digits == 0) return 0;
        if (q < text.size() && (text[q] == 'e' || text[q] == 'E')) {
            size_t e = q + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
            size_t n = 0;
            while (e + n < text.size() && digit(text[e + n])) ++n;
            // An exponent needs one to three digits. Otherwise q stays on the e, and the number
            // fails unless e is itself a delimiter.
            if (n >= 1 && n <= 3) q = e + n;
        }
        // A number must run up to a delimiter or the end. In 12ab the scan stops at a, the result
        // is 0, and the caller goes on to read a word.
        return at_end_or_delim(q) ? q - p : 0;
    }
    size_t hex_at(size_t p) const
    {
        size_t q = p;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        // The accepted form is an optional sign, 0 or 1, a point, hex digits, X or x, a signed
        // exponent of one to three hex digits. 1.8X+3 matches with length 6.
        if (q >= text.size() || (text[q] != '0' && text[q] != '1')) return 0;
        if (++q >= text.size() || text[q] != '.') return 0;
        size_t n = 0;
        while (++q < text.size() && hex(text[q])) ++n;
        if (n == 0 || q >= text.size() || (text[q] != 'X' && text[q] != 'x')) return 0;
        if (++q >= text.size() || (text[q] != '+' && text[q] != '-')) return 0;
        n = 0;
        while (++q < text.size() && hex(text[q])) ++n;
        if (n < 1 || n > 3) return 0;
        return at_end_or_delim(q) ? q - p : 0;
    }
    size_t number_at(size_t p) const
    {
        if (mode == 2) return hex_at(p);
        const size_t d = decimal_at(p);
        if (d || mode != 3) return d;
        return hex_at(p);
    }
};

// Skips white space, then tries a quoted string, a parse string, a number and last a plain word.
// The first two are tried only when the character at the position is a delimiter.
void kbi_tokenget(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_tokenget()";
    if (n != 7) {
        fail(3001);
        return;
    }
    const bool is_string[7] = {true, false, true, true, true, true, false};
    const bool is_row[7] = {false, false, false, true, true, false, false};
    for (int k = 0; k < 7; ++k)
        if (!check_arg(kv_arg(n, k + 1), is_string[k], is_row[k])) return;
    scanner sc;
    sc.text = text_of(kv_arg(n, 1), 0);
    KavuValue *offset = kv_arg(n, 2);
    sc.white = text_of(kv_arg(n, 3), 0);
    for (int k : {4, 5}) {
        KavuValue *v = kv_arg(n, k);
        for (int64_t i = 0; i < v->rows * v->cols; ++i) (k == 4 ? sc.parse : sc.quotes).push_back(text_of(v, i));
    }
    sc.delims = text_of(kv_arg(n, 6), 0);
    const double mode = kv_real(kv_arg(n, 7))[0];
    sc.mode = mode == 3 ? 3 : mode == 2 ? 2 : 1;

    const size_t L = sc.text.size();
    const double x = kv_real(offset)[0];
    // The tests come before the cast, so missing or huge offsets become L and negative ones 0.
    // Offsets count from 0 and are cut: 2.9 starts at 2.
    size_t p = x >= M || x >= static_cast<double>(L) ? L : x < 0 ? 0 : static_cast<size_t>(x);
    std::string token;
    bool write_back = true;
    if (sc.white.size() >= 2) {
        while (p < L && sc.white.find(sc.text[p]) != std::string::npos) ++p;
    } else if (sc.white.size() == 1) {
        while (p < L && sc.text[p] == sc.white[0]) ++p;
    }
    if (p >= L) {
        // At the end of the text the token is empty. The offset is moved to L only if white space
        // is in use; without any, the caller's value stays.
        write_back = !sc.white.empty();
    } else {
        bool found = false;
        if (sc.delim(sc.text[p])) {
            if (const std::string *q = sc.quote_at(p)) {
                const size_t e = sc.quote_end(*q, p);
                if (e != std::string::npos) {
                    token = sc.text.substr(p, e - p + 1);
                    found = true;
                }
            }
            if (!found) {
                token = sc.parse_at(p);
                found = !token.empty();
            }
        }
        if (!found) {
            if (const size_t len = sc.number_at(p)) {
                token = sc.text.substr(p, len);
                found = true;
            }
        }
        if (!found) {
            size_t c = p;
            for (; c < L; ++c) {
                // A delimiter ends a word only if it is also white space, opens a quote or starts
                // a parse string. With delimiters - and blank, blank as white space and no parse
                // strings, ab-c d gives ab-c and offset 4.
                if (!sc.delim(sc.text[c])) continue;
                if (sc.white.find(sc.text[c]) != std::string::npos || sc.quote_at(c) || !sc.parse_at(c).empty())
                    break;
            }
            token = sc.text.substr(p, c - p);
        }
    }
    KavuValue *out = kv_new_matrix(KV_STRING, 1, 1);
    if (!out) return;
    if (!token.empty() &&
        kv_str_set(static_cast<void **>(out->data), 0, token.data(), static_cast<int32_t>(token.size()))) {
        kv_free_value(out);
        return;
    }
    // Written only after the result string exists, so a failed allocation leaves the caller's
    // offset where it was.
    if (write_back) kv_real(offset)[0] = static_cast<double>(p + token.size());
    kv_builtin_return(n, out);
}

}  // namespace

// These rows carry no argument counts, so each handler checks n itself.
const KavuBuiltinImpl kbi_family_vm_core[] = {
    {"invsym", kbi_invsym},
    {"_invsym", kbi_invsym_inplace},
    {"_transposeonly", kbi_transposeonly},
    {"_transpose", kbi_transpose},
    {"_conj", kbi_conj},
    {"_tokenget", kbi_tokenget},
    {nullptr, nullptr},
};

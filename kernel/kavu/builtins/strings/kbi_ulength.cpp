// Unicode lengths, trimming, repair and escapes: characters and invalid
// units per element, blank characters trimmed, invalid units replaced,
// escape sequences read and written.
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Argument handling follows one pattern here: check the count, fetch arguments by position,
// validate them, build a result with the rows and columns of the first argument and hand it to
// kv_builtin_return. A nonzero rc from a check ends the call through kbi_fail before any result
// exists. Lengths and trims are thin wrappers that set kv_vm.running_builtin and pass a selector
// to counts or trim; the other built-ins do their own work per element. Elements that cannot be
// converted do not fail the call, they come out empty or as kbi_new_strings made them.
int need_string_arg(KavuValue *s)
{
    if (int rc = kbi_need_value(s)) return rc;
    return kbi_need_string(s);
}

// Characters (which 0) or invalid units (which 1) per element.
void counts(int32_t n, int which)
{
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        int64_t bad = 0;
        // One scan gives both numbers: valid characters as the return value, invalid units through
        // bad.
        const int64_t good = ustr_count_chars(t.p, t.n, &bad);
        // An invalid unit counts as one character for ustrlen(): with 3 valid characters and 1
        // invalid unit it gives 4, and ustrinvalidcnt() gives 1. The max keeps a negative sum from
        // showing.
        kv_real(r)[k] = static_cast<double>(which ? bad : std::max<int64_t>(good + bad, 0));
    }
    kv_builtin_return(n, r);
}
void kbi_ustrlen(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrlen()";
    counts(n, 0);
}
void kbi_ustrinvalidcnt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrinvalidcnt()";
    counts(n, 1);
}

// Trims: which 1 leading, 2 trailing, 3 both.
void trim(int32_t n, int which)
{
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    // The callback returns true when out holds the new text and false, leaving out alone, when
    // there is nothing to trim.
    kbi_map_strings(n, s, [which](kbi_text t, std::string &out) {
        int64_t a = 0, e = t.n;
        if (which & 1) a = ustr_ltrim_pos(t.p, t.n);
        // An empty or wholly blank element ends here, so the trailing trim never gets an empty
        // range.
        if (a >= e) return out.clear(), true;
        // The trailing trim sees only the text from a on, so its length is relative and a is added
        // back. Two blanks, "ab" and a blank are 5 bytes: a is 2, the trimmed length is 2, e is 4,
        // and bytes 2 to 3 are kept.
        if (which & 2) e = a + ustr_rtrim_len(t.p + a, t.n - a);
        if (a == 0 && e == t.n) return false;
        out.assign(t.p + a, static_cast<size_t>(e - a));
        return true;
    });
}
void kbi_ustrltrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrltrim()";
    trim(n, 1);
}
void kbi_ustrrtrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrrtrim()";
    trim(n, 2);
}
void kbi_ustrtrim(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrtrim()";
    trim(n, 3);
}

// The unescaped text of t (up to its first NUL), or false for an empty
// element: an ill-formed escape, an unpaired surrogate or a UTF-8 form
// longer than 2047 bytes.
bool unescape(kbi_text t, std::string &out)
{
    const int64_t L = static_cast<int64_t>(strnlen(t.p, static_cast<size_t>(t.n)));
    if (L == 0) return false;
    icu::UnicodeString in;
    // Bytes are widened one to one, with no UTF-8 decoding. The unsigned char cast keeps byte 0xE9
    // at U+00E9; a signed char would be extended to 0xFFE9.
    for (int64_t i = 0; i < L; ++i) in.append(static_cast<char16_t>(static_cast<unsigned char>(t.p[i])));
    const icu::UnicodeString u = in.unescape();
    // ICU returns an empty string for an ill-formed escape, so this test catches that failure.
    if (u.isEmpty()) return false;
    const char16_t *p = u.getBuffer();
    const int32_t m = u.length();
    for (int32_t i = 0; i < m; ++i) {
        // A lead followed by its trail is a valid pair and both units are passed over; a surrogate
        // that reaches the test below has no partner.
        if (U16_IS_LEAD(p[i]) && i + 1 < m && U16_IS_TRAIL(p[i + 1])) {
            ++i;
            continue;
        }
        if (U16_IS_SURROGATE(p[i])) return false;
    }
    char buf[2048] = {};
    const int64_t len = ustr_from_wide_n(p, m, buf, 2048);
    // The limit of 2047 leaves room for the final NUL in the 2048-byte buffer.
    if (len < 0 || len > 2047) return false;
    // An escape can itself produce a NUL, and the result then ends before it.
    out.assign(buf, strnlen(buf, static_cast<size_t>(len)));
    return true;
}

void kbi_ustrunescape(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrunescape()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    kbi_map_strings(n, s, [](kbi_text t, std::string &out) {
        // A failed element becomes an empty string and the loop goes on; it is not an error of the
        // call.
        if (!unescape(t, out)) out.clear();
        return true;
    });
}

void kbi_ustrfix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrfix()";
    if (kbi_arity(n, 1, 2)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    // At most 4 of the 5 bytes are filled, so repl stays NUL-terminated. Four bytes is also the
    // longest UTF-8 character; a 6-byte replacement argument is cut to its first 4 bytes.
    char repl[5] = {};
    // Stays null when no replacement is given, which tells ustr_fix_invalid_new apart from a call
    // with an explicit one, even an empty one.
    const char *rp = nullptr;
    if (n == 2) {
        KavuValue *r = kv_arg(n, 2);
        if (int rc = kbi_need_string(r)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(r)) return kbi_fail(rc);
        const kbi_text rt = kbi_text_at(r, 0);
        std::memcpy(repl, rt.p, static_cast<size_t>(std::min<int64_t>(rt.n, 4)));
        rp = repl;
    }
    kbi_map_strings(n, s, [rp](kbi_text t, std::string &out) {
        int64_t bad = 0;
        ustr_count_chars(t.p, t.n, &bad);
        if (bad == 0) return false;
        int64_t len = -1;
        char *fixed = ustr_fix_invalid_new(t.p, t.n, rp, &len, -1);
        if (fixed && len > 0) out.assign(fixed, static_cast<size_t>(len));
        // The routine may hand back the input pointer itself, which must not be freed. The copy
        // into out has to come before this line.
        if (fixed && fixed != t.p) xfree(fixed);
        return true;
    });
}

void kbi_ustrtohex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrtohex()";
    if (kbi_arity(n, 1, 2)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    bool none = false;
    int64_t first = 1;
    if (n == 2) {
        KavuValue *f = kv_arg(n, 2);
        if (int rc = kbi_need_real_scalar(f)) return kbi_fail(rc);
        const double x = kbi_scalar_value(f);
        // The range is tested before the cast, since converting an out-of-range double is
        // undefined. The bounds allow for truncation: 2147483647.5 passes and becomes 2147483647.
        if (kbi_missing(x) || x <= -2147483649.0 || x >= 2147483648.0) none = true;
        else first = static_cast<int64_t>(x);
    }
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    // With none set the loop does not run, and the strings go back as they were created.
    for (int64_t k = 0, m = s->rows * s->cols; k < m && !none; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        const int64_t c = ustr_len(t.p, t.n);
        // first is a 1-based character position. With 3 characters, a start of 4 skips the
        // element, while 3 still converts the last one.
        if (first < 1 || c <= 0 || c < first) continue;
        char out[2048] = {};
        if (ustr_escape_u(t.p, t.n, first, out) != 0) continue;
        if (!kbi_put_cstr(r, k, out)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

}  // namespace

// The null pair ends the table, so new rows go above it.
const KavuBuiltinImpl kbi_family_ulength[] = {
    {"ustrlen", kbi_ustrlen},       {"ustrinvalidcnt", kbi_ustrinvalidcnt}, {"ustrltrim", kbi_ustrltrim},
    {"ustrrtrim", kbi_ustrrtrim},   {"ustrtrim", kbi_ustrtrim},             {"ustrunescape", kbi_ustrunescape},
    {"ustrfix", kbi_ustrfix},       {"ustrtohex", kbi_ustrtohex},
    {nullptr, nullptr},
};

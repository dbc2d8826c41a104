// Code pages: converter names and aliases, the validity of a name, strings
// converted from and into a named encoding, and whole files converted
// (ufileconv, through uni_file_convert).
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "kernel/expr/unicode/uni_fileconv.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Answers questions about ICU converters and converts strings or files between encodings. The name
// lists are built by name_column, while ustrfrom and ustrto share convert, which measures each
// text before it fills a buffer. _ustrfromstop drives the converter itself, because it keeps the
// text before a bad byte and writes a flag per element into its third argument. Arguments are
// checked before a result is made, and an element that cannot be converted by convert stays empty
// instead of raising an error.
int need_string_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_string(v);
}

// A column of names; name(i) may give null (an empty row).
template <class F>
void name_column(int32_t n, int32_t rows, F name)
{
    KavuValue *r = kbi_new_strings(rows, 1);
    if (!r) return;
    for (int32_t i = 0; i < rows; ++i) {
        const char *t = name(i);
        // A null name leaves its row as the empty string, so row i still matches index i.
        if (t && !kbi_put_text(r, i, t, static_cast<int64_t>(strnlen(t, 5286)))) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_getconverter(int32_t n, int32_t)
{
    kv_vm.running_builtin = "getconverter()";
    if (kbi_arity(n, 0, 0)) return;
    const int32_t count = ucnv_countAvailable();
    // An ICU without converters ends in 3001, not in a matrix without rows.
    if (count <= 0) return kbi_fail(3001);
    name_column(n, count, [](int32_t i) { return ucnv_getAvailableName(i); });
}

void kbi_getaliases(int32_t n, int32_t)
{
    kv_vm.running_builtin = "getaliases()";
    if (kbi_arity(n, 1, 1)) return;
    char buf[2048];
    const char *name;
    if (int rc = kbi_option_text(n, 1, buf, &name)) return kbi_fail(rc);
    UErrorCode err = U_ZERO_ERROR;
    // An ambiguous alias is only a warning to ICU, which U_FAILURE does not count, so its list is
    // still given.
    const uint16_t count = ucnv_countAliases(name, &err);
    if (U_FAILURE(err)) return kbi_fail(3001);
    // A name ICU does not know has zero aliases; the answer is then a single empty string, 1 x 1.
    if (count == 0) {
        KavuValue *r = kbi_new_strings(1, 1);
        if (r) kv_builtin_return(n, r);
        return;
    }
    // The lambda holds a pointer into buf, which lives until name_column has returned. count is a
    // uint16_t, so casting i back to that type loses nothing.
    name_column(n, count, [name](int32_t i) {
        UErrorCode e = U_ZERO_ERROR;
        const char *a = ucnv_getAlias(name, static_cast<uint16_t>(i), &e);
        return U_FAILURE(e) ? nullptr : a;
    });
}

void kbi_isvalidconverter(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isvalidconverter()";
    if (kbi_arity(n, 1, 1)) return;
    char buf[2048];
    const char *name;
    if (int rc = kbi_option_text(n, 1, buf, &name)) return kbi_fail(rc);
    UErrorCode err = U_ZERO_ERROR;
    // Opening the converter is the test itself. ucnv_open hands ownership to its caller, so the
    // converter is closed at once, whatever err says.
    UConverter *c = ucnv_open(name, &err);
    const bool ok = c && U_SUCCESS(err);
    if (c) ucnv_close(c);
    KavuValue *r = kv_new_real(ok ? 1 : 0);
    if (r) kv_builtin_return(n, r);
}

// ustrfrom (to 0) and ustrto (to 1).
void convert(int32_t n, int to)
{
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *m = kv_arg(n, 3);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    char name[2048];
    const char *enc;
    if (int rc = kbi_option_text(n, 2, name, &enc)) return kbi_fail(rc);
    if (int rc = kbi_need_real_scalar(m)) return kbi_fail(rc);
    // A missing mode becomes 2147483647 and 1.9 becomes 1; the meaning of the number is left to
    // the conversion calls.
    const int32_t mode = kbi_pos_unicode(kbi_scalar_value(m));
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    std::vector<char> out;
    for (int64_t k = 0, cnt = s->rows * s->cols; k < cnt; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        if (t.n == 0) continue;
        // The first pass has no buffer and only gives the length; the second, with the same
        // arguments, writes the bytes.
        const int64_t len = to ? ustr_convert_to(name, t.p, t.n, nullptr, 0, mode)
                               : ustr_convert_from(name, t.p, t.n, nullptr, 0, mode);
        // A failure, an empty result or a length too long for an element leaves this element
        // empty, and the loop goes on with the next.
        if (len <= 0 || len >= 2147483647) continue;
        out.assign(static_cast<size_t>(len) + 1, '\0');
        const int64_t got = to ? ustr_convert_to(name, t.p, t.n, out.data(), len + 1, mode)
                               : ustr_convert_from(name, t.p, t.n, out.data(), len + 1, mode);
        // out holds len + 1 bytes, so a second pass that reports more than the len bytes measured
        // is dropped and not read.
        if (got < 0 || got >= len + 1) continue;
        if (!kbi_put_text(r, k, out.data(), got)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}
void kbi_ustrfrom(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrfrom()";
    convert(n, 0);
}
void kbi_ustrto(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrto()";
    convert(n, 1);
}

void kbi__ustrfromstop(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_ustrfromstop()";
    if (kbi_arity(n, 3, 3)) return;
    KavuValue *s = kv_arg(n, 1), *bad = kv_arg(n, 3);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    char name[2048];
    const char *enc;
    if (int rc = kbi_option_text(n, 2, name, &enc)) return kbi_fail(rc);
    if (int rc = kbi_need_value(bad)) return kbi_fail(rc);
    if (int rc = kbi_need_real(bad)) return kbi_fail(rc);
    if (int rc = kbi_need_array(bad)) return kbi_fail(rc);
    const int64_t rows = s->rows, cols = s->cols;
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    // The texts are read before bad changes: bad may be s's own record only
    // when s is real, which the checks refuse.
    if (kv_value_reshape(bad, KV_REAL, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols))) {
        kv_free_value(r);
        return;
    }
    std::u16string units;
    for (int64_t k = 0, m = rows * cols; k < m; ++k) {
        // Starts at 1, so a name without a converter flags every element and leaves every text
        // empty.
        double flag = 1;
        UConverter *cnv = ustr_converter(name, CONV_STOP);
        const kbi_text t = kbi_text_at(s, k);
        if (cnv) {
            // The converter is not closed here and may have served an earlier text, so its state
            // is cleared before each element and again after it.
            ucnv_resetToUnicode(cnv);
            // A first guess, not a limit: 10 bytes start with 36 units.
            units.assign(static_cast<size_t>(t.n) * 2 + 16, u'\0');
            size_t done = 0;
            const char *src = t.p;
            UErrorCode err;
            do {
                // A buffer that fills up is doubled and the conversion goes on.
                if (done == units.size()) units.resize(units.size() * 2, u'\0');
                char16_t *tgt = units.data() + done;
                // ICU returns at once when err already holds a failure, so the overflow of the
                // last pass must be cleared. src and the converter keep their place between
                // passes, and done tells where the next units go; a reset inside the loop would
                // lose units the converter still holds.
                err = U_ZERO_ERROR;
                ucnv_toUnicode(cnv, &tgt, units.data() + units.size(), &src, t.p + t.n, nullptr, true, &err);
                done = static_cast<size_t>(tgt - units.data());
            } while (err == U_BUFFER_OVERFLOW_ERROR);
            // If the converter stops after ab, done is 2: ab is stored as the element and the flag
            // is 1.
            flag = U_FAILURE(err) ? 1 : 0;
            icu::UnicodeString u(units.data(), static_cast<int32_t>(done));
            ucnv_resetToUnicode(cnv);
            int32_t len = -1;
            char *out = u.isEmpty() ? nullptr : uni_to_utf8(u, &len);
            if (!kbi_put_layer(r, k, out, len)) {
                kv_free_value(r);
                return;
            }
        }
        kv_real(bad)[k] = flag;
    }
    kv_builtin_return(n, r);
}

void kbi_ufileconv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ufileconv()";
    if (kbi_arity(n, 10, 10)) return;
    std::vector<std::string> texts;
    for (int32_t k = 1; k <= 7; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = kbi_need_string_scalar(v)) return kbi_fail(rc);
        const kbi_text t = kbi_text_at(v, 0);
        // Each text is copied and cut at its first NUL, because uni_file_convert takes C strings
        // and a view's text lives only in the shared ring.
        texts.emplace_back(t.p, strnlen(t.p, static_cast<size_t>(t.n)));
    }
    for (int32_t k = 8; k <= 10; ++k)
        if (int rc = kbi_need_real_scalar(kv_arg(n, k))) return kbi_fail(rc);
    const double b = kbi_scalar_value(kv_arg(n, 9));
    // Only the sign counts and nothing is truncated first: 0.5 or a missing value gives 1, 0 gives
    // 0 and -3 gives -1.
    const int32_t bom = kbi_missing(b) || b > 0 ? 1 : b < 0 ? -1 : 0;
    // The texts are not passed in argument order: arguments 1, 3 and 5 come first, then 2, 4 and
    // 6.
    const int32_t rc = uni_file_convert(texts[0].c_str(), texts[2].c_str(), texts[4].c_str(), texts[1].c_str(),
                                        texts[3].c_str(), texts[5].c_str(), bom);
    // The code of the conversion is handed back as a number and not through kbi_fail, so the Kavu
    // caller has to test it.
    KavuValue *r = kv_new_real(rc);
    if (r) kv_builtin_return(n, r);
}

}  // namespace

const KavuBuiltinImpl kbi_family_ucodepage[] = {
    {"getconverter", kbi_getconverter},   {"getaliases", kbi_getaliases}, {"isvalidconverter", kbi_isvalidconverter},
    {"ustrfrom", kbi_ustrfrom},           {"ustrto", kbi_ustrto},         {"_ustrfromstop", kbi__ustrfromstop},
    {"ufileconv", kbi_ufileconv},
    {nullptr, nullptr},
};

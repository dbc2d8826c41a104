// Words by the locale's word-break rules and Unicode normalisation, over
// the Unicode layer's kept iterator and normalisers.
#include <cstring>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The value check runs before the string check, the reverse of the order in kbi_xl_text. The first
// failing code is returned for the caller to hand to kbi_fail; 0 means both passed.
int need_string_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_string(v);
}

// The result has the shape of the text argument, one count per element. The locale is resolved
// once, before the loop, and holds for the whole matrix.
void word_count(int32_t n)
{
    kv_vm.running_builtin = "ustrwordcnt()";
    if (kbi_arity(n, 1, 2)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    char buf[2048];
    const char *loc;
    bool bad;
    if (int rc = kbi_locale_arg(n, 2, buf, &loc, &bad)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        // An empty text counts 0 even when the locale is bad; a non-empty one then gives -1. With
        // a bad locale, {"", "a b"} becomes {0, -1}.
        kv_real(r)[k] = t.n == 0 ? 0 : bad ? -1 : uni_word_count(t.p, static_cast<int32_t>(t.n), loc);
    }
    kv_builtin_return(n, r);
}
void kbi_ustrwordcount(int32_t n, int32_t) { word_count(n); }

void kbi_ustrword(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrword()";
    if (kbi_arity(n, 2, 3)) return;
    KavuValue *s = kv_arg(n, 1), *w = kv_arg(n, 2);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    if (int rc = kbi_need_value(w)) return kbi_fail(rc);
    if (int rc = kbi_need_real(w)) return kbi_fail(rc);
    char buf[2048];
    const char *loc;
    bool bad;
    if (int rc = kbi_locale_arg(n, 3, buf, &loc, &bad)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, w)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    // A bad locale is not an error here: the loop is skipped and the matrix goes back as
    // kbi_new_strings made it.
    for (int64_t k = 0, m = s->rows * s->cols; k < m && !bad; ++k) {
        const int32_t which = kbi_pos_unicode(kbi_real_flat(w, kbi_same_index(w, k)));
        const kbi_text t = kbi_text_at(s, k);
        // Position 0 and an empty text leave the element as it was made, without asking the
        // Unicode layer.
        if (which == 0 || t.n == 0) continue;
        int32_t len = -1;
        char *out = uni_word(t.p, static_cast<int32_t>(t.n), loc, which, &len);
        // r has not been handed over yet, so a failed store must free it here.
        if (!kbi_put_layer(r, k, out, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

// The normalisation form of a word: 1 nfc, 2 nfd, 3 nfkc, 4 nfkd, 5
// nfkcc, -1 any other text.
int32_t norm_form(kbi_text t)
{
    static const char *const words[] = {"nfc", "nfd", "nfkc", "nfkd", "nfkcc"};
    // The text ends at its first zero byte, if it has one. The length is compared before memcmp,
    // so "nfk" does not match "nfkc" and no byte past the word is read.
    const size_t len = strnlen(t.p, static_cast<size_t>(t.n));
    for (int32_t i = 0; i < 5; ++i)
        if (std::strlen(words[i]) == len && std::memcmp(words[i], t.p, len) == 0) return i + 1;
    return -1;
}

void kbi_ustrnormalize(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrnormalize()";
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *f = kv_arg(n, 2);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    if (int rc = need_string_arg(f)) return kbi_fail(rc);
    if (int rc = kbi_need_same_or_scalar(s, f)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        // The form is read again for each element, so a matrix of forms can normalise each text
        // differently.
        const int32_t form = norm_form(kbi_text_at(f, kbi_same_index(f, k)));
        const kbi_text t = kbi_text_at(s, k);
        // An unknown form is no error; it leaves the element as made, just as an empty text does.
        if (form < 0 || t.n == 0) continue;
        int32_t len = -1;
        char *out = uni_normalize(t.p, static_cast<int32_t>(t.n), form, &len);
        if (!kbi_put_layer(r, k, out, len))
            return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

}  // namespace

// The null pair ends the table. Both word count names share one function, so running_builtin reads
// ustrwordcnt() under either.
const KavuBuiltinImpl kbi_family_uwords[] = {
    {"ustrwordcount", kbi_ustrwordcount},
    {"ustrwordcnt", kbi_ustrwordcount},
    {"ustrword", kbi_ustrword},
    {"ustrnormalize", kbi_ustrnormalize},
    {nullptr, nullptr},
};

// Collation and sort keys by a locale through the Unicode layer's one kept
// collator, shared with the expression functions that compare strings.
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Compares strings and builds sort keys by a locale, element by element. The plain and the ex
// built-ins share compare and sortkey, where ex selects the arity, the reading of seven more
// attributes and the layer function called. Arguments are checked in order before the result is
// made, so a refused call allocates nothing. A locale name that is too long is no error:
// comparisons then give UNI_FAILED and sort keys come out empty.
int need_string_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_string(v);
}

// The seven attribute arguments from argument k on: each a value, 1 x 1
// and real, then converted.
int attributes(int32_t n, int32_t k, int32_t a[7])
{
    // All seven are checked before the first is converted, so a refused argument leaves a
    // untouched.
    for (int i = 0; i < 7; ++i)
        if (int rc = kbi_need_real_scalar(kv_arg(n, k + i))) return rc;
    for (int i = 0; i < 7; ++i) a[i] = kbi_pos_unicode(kbi_scalar_value(kv_arg(n, k + i)));
    return 0;
}

// ustrcompare (ex 0) and ustrcompareex (ex 1).
void compare(int32_t n, int ex)
{
    if (ex ? kbi_arity(n, 10, 10) : kbi_arity(n, 2, 3)) return;
    KavuValue *s1 = kv_arg(n, 1), *s2 = kv_arg(n, 2);
    if (int rc = need_string_arg(s1)) return kbi_fail(rc);
    if (int rc = need_string_arg(s2)) return kbi_fail(rc);
    char buf[2048];
    const char *loc;
    bool bad;
    if (int rc = kbi_locale_arg(n, 3, buf, &loc, &bad)) return kbi_fail(rc);
    int32_t a[7] = {};
    if (ex)
        if (int rc = attributes(n, 4, a)) return kbi_fail(rc);
    // The result has the shape of s1, so only s2 may be the scalar: a 3 x 1 s1 with a 1 x 1 s2
    // passes, the reverse gives 3200.
    if (int rc = kbi_need_same_or_scalar(s1, s2)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(s1->rows, s1->cols);
    if (!r) return;
    for (int64_t k = 0, m = s1->rows * s1->cols; k < m; ++k) {
        // For views these are two ring reads per element, so x is still valid once y has been
        // read.
        const kbi_text x = kbi_text_at(s1, k), y = kbi_text_at(s2, kbi_same_index(s2, k));
        const int32_t xn = static_cast<int32_t>(x.n), yn = static_cast<int32_t>(y.n);
        // bad is tested first, which keeps an overlong name away from the layer. Empty texts are
        // compared like others, not skipped as in sortkey.
        kv_real(r)[k] = bad  ? UNI_FAILED
                        : ex ? uni_compare_ex(x.p, xn, y.p, yn, loc, a[0], a[1], a[2], a[3], a[4], a[5], a[6])
                             : uni_compare(x.p, xn, y.p, yn, loc);
    }
    kv_builtin_return(n, r);
}
void kbi_ustrcompare(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrcompare()";
    compare(n, 0);
}
void kbi_ustrcompareex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrcompareex()";
    compare(n, 1);
}

void sortkey(int32_t n, int ex)
{
    if (ex ? kbi_arity(n, 9, 9) : kbi_arity(n, 1, 2)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = need_string_arg(s)) return kbi_fail(rc);
    char buf[2048];
    const char *loc;
    bool bad;
    if (int rc = kbi_locale_arg(n, 2, buf, &loc, &bad)) return kbi_fail(rc);
    int32_t a[7] = {};
    if (ex)
        if (int rc = attributes(n, 3, a)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    // With bad set no key is made and every element stays empty.
    for (int64_t k = 0, m = s->rows * s->cols; k < m && !bad; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        if (t.n == 0) continue;
        int32_t len = -1;
        const int32_t tn = static_cast<int32_t>(t.n);
        // Assigned before kbi_put_layer is called, so that len is already set when it is passed
        // on.
        char *key = ex ? uni_sortkey_ex(t.p, tn, loc, &len, a[0], a[1], a[2], a[3], a[4], a[5], a[6])
                       : uni_sortkey(t.p, tn, loc, &len);
        if (!kbi_put_layer(r, k, key, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}
void kbi_ustrsortkey(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrsortkey()";
    sortkey(n, 0);
}
void kbi_ustrsortkeyex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrsortkeyex()";
    sortkey(n, 1);
}

}  // namespace

// Handlers with and without ex need their own rows, since the name alone decides which arity is
// checked. The row of nulls ends the table.
const KavuBuiltinImpl kbi_family_ucollate[] = {
    {"ustrcompare", kbi_ustrcompare},
    {"ustrcompareex", kbi_ustrcompareex},
    {"ustrsortkey", kbi_ustrsortkey},
    {"ustrsortkeyex", kbi_ustrsortkeyex},
    {nullptr, nullptr},
};

// Unicode search, replacement and reversal over ICU strings: positions
// count UTF-16 code units.
#include <unicode/unistr.h>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Searches, replaces and reverses text through the ICU string layer, one result element per
// element of the first argument. Four search built-ins share find: two names search forward and
// two backward, and the names in each pair differ only in what they set as running_builtin.
// Searching takes one scalar needle for the whole matrix, whereas usubinstr() lets the old text,
// new text and count vary by element. New strings go into the result through kbi_put_layer, and a
// failure there frees the result and ends the call.
void find(int32_t n, int forward)
{
    if (kbi_arity(n, 2, 3)) return;
    KavuValue *s = kv_arg(n, 1), *sub = kv_arg(n, 2);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string_scalar(sub)) return kbi_fail(rc);
    // Without a third argument a forward search starts at position 1 and a backward one at the
    // largest int32_t, beyond any text.
    int32_t from = forward ? 1 : 2147483647;
    if (n == 3) {
        KavuValue *a = kv_arg(n, 3);
        if (int rc = kbi_need_real_scalar(a)) return kbi_fail(rc);
        from = kbi_pos_unicode(kbi_scalar_value(a));
    }
    const kbi_text st = kbi_text_at(sub, 0);
    KavuValue *r = kbi_new_reals(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        int32_t p = -1;
        // An empty needle is never searched for and gives 0. So does a backward search from 0 or
        // below; a forward one passes such a start on to uni_find.
        if (st.n > 0 && (forward || from > 0))
            p = uni_find(t.p, static_cast<int32_t>(t.n), from, st.p, static_cast<int32_t>(st.n), forward);
        // Found positions are 1-based, so 0 is free to mean not found, and -1 is folded into it.
        kv_real(r)[k] = p > 0 ? p : 0;
    }
    kv_builtin_return(n, r);
}
void kbi_ustrpos(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrpos()";
    find(n, 1);
}
void kbi_ustrfindfirst(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrfindfirst()";
    find(n, 1);
}
void kbi_ustrrpos(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrrpos()";
    find(n, 0);
}
void kbi_ustrfindlast(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrfindlast()";
    find(n, 0);
}

void kbi_usubinstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "usubinstr()";
    if (kbi_arity(n, 4, 4)) return;
    KavuValue *s = kv_arg(n, 1), *o = kv_arg(n, 2), *w = kv_arg(n, 3), *c = kv_arg(n, 4);
    for (KavuValue *v : {s, o, w}) {
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    }
    if (int rc = kbi_need_value(c)) return kbi_fail(rc);
    if (int rc = kbi_need_real(c)) return kbi_fail(rc);
    // Shapes are compared only after all four types have passed, so a type error is reported
    // first.
    for (KavuValue *v : {o, w, c})
        if (int rc = kbi_need_same_or_scalar(s, v)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k), ot = kbi_text_at(o, kbi_same_index(o, k)),
                       wt = kbi_text_at(w, kbi_same_index(w, k));
        const double x = kbi_real_flat(c, kbi_same_index(c, k));
        // Nothing can be replaced in an empty text, so the element stays as created.
        if (t.n == 0) continue;
        int32_t len = -1;
        // A missing count sets the flag before the count to 1; a number sets it to 0 and is passed
        // as the count.
        char *out = uni_subinstr(t.p, static_cast<int32_t>(t.n), ot.p, static_cast<int32_t>(ot.n), wt.p,
                                 static_cast<int32_t>(wt.n), kbi_missing(x) ? 1 : 0, kbi_pos_unicode(x), &len);
        if (!kbi_put_layer(r, k, out, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_ustrreverse(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrreverse()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    for (int64_t k = 0, m = s->rows * s->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        if (t.n == 0) continue;
        icu::UnicodeString u;
        uni_from_utf8(u, t.p, static_cast<int32_t>(t.n));
        // ICU marks a string bogus when it holds no valid value; such an element is left as
        // created.
        if (u.isBogus()) continue;
        // ICU keeps surrogate pairs in order, so characters beyond U+FFFF survive. Combining marks
        // are separate characters, though: "e" followed by U+0301 comes out with the mark first.
        u.reverse();
        int32_t len = -1;
        char *out = uni_to_utf8(u, &len);
        if (!kbi_put_layer(r, k, out, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

}  // namespace

// Each name needs its own row even where two functions do the same search; the null pair ends the
// table.
const KavuBuiltinImpl kbi_family_usearch[] = {
    {"ustrpos", kbi_ustrpos},         {"ustrfindfirst", kbi_ustrfindfirst}, {"ustrrpos", kbi_ustrrpos},
    {"ustrfindlast", kbi_ustrfindlast}, {"usubinstr", kbi_usubinstr},     {"ustrreverse", kbi_ustrreverse},
    {nullptr, nullptr},
};

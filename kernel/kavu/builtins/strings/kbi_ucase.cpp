// Case mapping by locale (upper, lower, title) through the Unicode layer,
// and the parts of a locale name.
#include <unicode/uloc.h>

#include <cstring>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// kind 1 upper, 0 lower, 2 title.
void case_map(int32_t n, int kind)
{
    if (kbi_arity(n, 1, 2)) return;
    KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    char buf[2048];
    const char *loc;
    bool bad;
    // With one argument loc stays null and goes to the layer as it is.
    if (int rc = kbi_locale_arg(n, 2, buf, &loc, &bad)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    // A locale name over KBI_LOCALE_MAX sets bad, so the loop never runs and the result keeps its
    // new, empty elements; no error is raised.
    for (int64_t k = 0, m = s->rows * s->cols; k < m && !bad; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        if (t.n == 0) continue;
        int32_t len = -1;
        const int32_t tn = static_cast<int32_t>(t.n);
        // The call stands in its own statement because it sets len: inside the argument list of
        // kbi_put_layer, len could be read first, while it is still -1.
        char *out = kind == 2 ? uni_title(t.p, tn, loc, &len) : uni_case_map(t.p, tn, loc, &len, kind);
        if (!kbi_put_layer(r, k, out, len)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}
void kbi_ustrupper(int32_t n, int32_t)
{
    // Set before case_map, whose arity and type checks can already fail.
    kv_vm.running_builtin = "ustrupper()";
    case_map(n, 1);
}
void kbi_ustrlower(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrlower()";
    case_map(n, 0);
}
void kbi_ustrtitle(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ustrtitle()";
    case_map(n, 2);
}

// kind 0 country, 1 language, 2 ISO3 country, 3 ISO3 language.
void locale_part(int32_t n, int kind)
{
    if (kbi_arity(n, 1, 1)) return;
    char buf[2048];
    const char *loc;
    if (int rc = kbi_option_text(n, 1, buf, &loc)) return kbi_fail(rc);
    // One byte more than the 5286 handed to the calls, and zeroed: neither strncpy nor the ICU
    // getters write a NUL when the text fills the limit exactly, so the last byte ends it.
    char out[5287] = {};
    if (loc[0]) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t len = 0;
        // For de_AT the kinds 0 to 3 give AT, de, AUT and deu.
        switch (kind) {
        case 0: len = uloc_getCountry(loc, out, 5286, &err); break;
        case 1: len = uloc_getLanguage(loc, out, 5286, &err); break;
        case 2: std::strncpy(out, uloc_getISO3Country(loc), 5286); break;
        default: std::strncpy(out, uloc_getISO3Language(loc), 5286); break;
        }
        // Only the two getters that take err can fail here, since kinds 2 and 3 leave err and len
        // as set above. An overflow gives the empty string rather than a cut name.
        if (U_FAILURE(err) || len < 0) out[0] = '\0';
    }
    KavuValue *r = kbi_new_strings(1, 1);
    if (!r) return;
    if (!kbi_put_cstr(r, 0, out)) return (void)kv_free_value(r);
    kv_builtin_return(n, r);
}
void kbi__get_country(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_get_country()";
    locale_part(n, 0);
}
void kbi__get_language(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_get_language()";
    locale_part(n, 1);
}
void kbi__get_ISO3_country(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_get_ISO3_country()";
    locale_part(n, 2);
}
void kbi__get_ISO3_language(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_get_ISO3_language()";
    locale_part(n, 3);
}

}  // namespace

// The handlers are local to the namespace above, so this table is how they are reached. The row of
// nulls marks the end and must stay last.
const KavuBuiltinImpl kbi_family_ucase[] = {
    {"ustrupper", kbi_ustrupper},
    {"ustrlower", kbi_ustrlower},
    {"ustrtitle", kbi_ustrtitle},
    {"_get_country", kbi__get_country},
    {"_get_language", kbi__get_language},
    {"_get_ISO3_country", kbi__get_ISO3_country},
    {"_get_ISO3_language", kbi__get_ISO3_language},
    {nullptr, nullptr},
};

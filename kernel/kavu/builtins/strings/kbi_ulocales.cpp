// Locale lists as tables of code, language and country (the library's
// locales, its collation locales, the interface language packages) and
// whether two paths name one file.
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cstring>
#include <set>
#include <string>

#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "platform/process.h"

namespace {

// Builds string tables of three columns (code, language name, country name) and compares two
// paths. put_row writes one row and gets the English names from display_name. The two ICU lists
// reach it through locale_table, which takes a count and a function from index to code;
// getlangpackage() walks a set of codes instead, after the interface resources have been loaded.
// Tables are filled by flat index, three elements to a row, and a table that cannot be completed
// is freed and not returned.
constexpr int32_t FIELD_MAX = 5286;

// The English display name of a locale's language (country 0) or country
// (country 1) as UTF-8; empty when it cannot be had.
std::string display_name(const char *code, int country)
{
    UErrorCode err = U_ZERO_ERROR;
    // The first call has no buffer and only measures: ICU returns the needed length and sets
    // U_BUFFER_OVERFLOW_ERROR, which is therefore accepted below.
    const int32_t len = country ? uloc_getDisplayCountry(code, "en", nullptr, 0, &err)
                                : uloc_getDisplayLanguage(code, "en", nullptr, 0, &err);
    if (len <= 0 || (U_FAILURE(err) && err != U_BUFFER_OVERFLOW_ERROR)) return {};
    std::u16string buf(static_cast<size_t>(len) + 1, u'\0');
    // ICU functions do nothing when err already holds a failure, so the overflow from the
    // measuring call must be cleared before the second call.
    err = U_ZERO_ERROR;
    if (country) uloc_getDisplayCountry(code, "en", buf.data(), len + 1, &err);
    else uloc_getDisplayLanguage(code, "en", buf.data(), len + 1, &err);
    if (U_FAILURE(err)) return {};
    int32_t n = -1;
    char *u8 = uni_to_utf8(icu::UnicodeString(buf.data(), len), &n);
    // A name longer than FIELD_MAX bytes is dropped, not cut, so no character is split. The copy
    // is made before the buffer is deleted.
    std::string out = u8 && n > 0 && n <= FIELD_MAX ? std::string(u8, static_cast<size_t>(n)) : std::string();
    delete[] u8;
    return out;
}

// A table row: the code, and the display names of names_of.
bool put_row(KavuValue *r, int64_t row, const char *code, const char *names_of)
{
    // Elements are numbered along the rows: row 2 fills elements 6, 7 and 8.
    if (!kbi_put_text(r, row * 3, code, static_cast<int64_t>(strnlen(code, FIELD_MAX)))) return false;
    const std::string lang = display_name(names_of, 0), country = display_name(names_of, 1);
    return kbi_put_text(r, row * 3 + 1, lang.data(), static_cast<int64_t>(lang.size())) &&
           kbi_put_text(r, row * 3 + 2, country.data(), static_cast<int64_t>(country.size()));
}

// code maps an index from 0 to count - 1 to a locale code. Its result serves both as the first
// column and as the locale whose names are looked up.
template <class F>
void locale_table(int32_t n, int32_t count, F code)
{
    if (count <= 0) return kbi_fail(3001);
    KavuValue *r = kbi_new_strings(count, 3);
    if (!r) return;
    for (int32_t i = 0; i < count; ++i) {
        const char *c = code(i);
        // A null code leaves its row as created; the table still has count rows.
        if (!c) continue;
        if (!put_row(r, i, c, c)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_getlocale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "getlocale()";
    if (kbi_arity(n, 1, 1)) return;
    if (int rc = kbi_need_real_scalar(kv_arg(n, 1))) return kbi_fail(rc);
    locale_table(n, uloc_countAvailable(), [](int32_t i) { return uloc_getAvailable(i); });
}

void kbi_icu_col_locale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "icu_col_locale()";
    if (kbi_arity(n, 0, 0)) return;
    locale_table(n, ucol_countAvailable(), [](int32_t i) { return ucol_getAvailable(i); });
}

void kbi_getlangpackage(int32_t n, int32_t)
{
    kv_vm.running_builtin = "getlangpackage()";
    if (kbi_arity(n, 0, 0)) return;
    static bool loaded = false;
    // Only success is remembered, so a failed load is tried again on the next call.
    if (!loaded) loaded = ui_resources_load();
    if (!loaded) return kbi_fail(3001);
    // Works on a copy, so adding "default" does not change the shared l10n.languages. The set also
    // keeps the codes sorted and unique, and its size gives the exact number of rows.
    std::set<std::string> codes = l10n.languages;
    codes.insert("default");
    KavuValue *r = kbi_new_strings(static_cast<int64_t>(codes.size()), 3);
    if (!r) return;
    int64_t row = 0;
    for (const std::string &c : codes) {
        // "default" is not a locale code, so its names come from ICU's default locale while the
        // first column still reads "default".
        const char *names_of = c == "default" ? uloc_getDefault() : c.c_str();
        if (!put_row(r, row++, c.c_str(), names_of)) return (void)kv_free_value(r);
    }
    kv_builtin_return(n, r);
}

void kbi_issamefile(int32_t n, int32_t)
{
    kv_vm.running_builtin = "issamefile()";
    if (kbi_arity(n, 2, 2)) return;
    std::string path[2];
    for (int32_t k = 0; k < 2; ++k) {
        const KavuValue *v = kv_arg(n, k + 1);
        if (int rc = kbi_need_string_scalar(v)) return kbi_fail(rc);
        const kbi_text t = kbi_text_at(v, 0);
        // Cut at the first NUL, because the path goes on as a C string below.
        path[k].assign(t.p, strnlen(t.p, static_cast<size_t>(t.n)));
    }
    // Runs after both arguments are read, so a wrong type in the second is reported before a bad
    // length in the first.
    for (const std::string &p : path)
        if (p.empty() || p.size() > 5287) return kbi_fail(3602);
    // Typed names, as every file built-in reads them: a leading ~ is the
    // home folder.
    std::string local[2];
    // A path that file_local_path refuses ends the chain, and the answer is 0 rather than an
    // error.
    const bool same = file_local_path(path[0].c_str(), &local[0]) && file_local_path(path[1].c_str(), &local[1]) &&
                      plat_same_file(local[0], local[1]);
    KavuValue *r = kv_new_real(same ? 1 : 0);
    if (r) kv_builtin_return(n, r);
}

}  // namespace

// Ended by the null pair; new rows go before it.
const KavuBuiltinImpl kbi_family_ulocales[] = {
    {"getlocale", kbi_getlocale},
    {"icu_col_locale", kbi_icu_col_locale},
    {"getlangpackage", kbi_getlangpackage},
    {"issamefile", kbi_issamefile},
    {nullptr, nullptr},
};

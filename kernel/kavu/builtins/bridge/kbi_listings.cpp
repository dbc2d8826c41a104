// Name listings from Kavu: kr_dir() lists the names of macros, scalars,
// matrices, stored results, characteristics and saved estimation objects
// that match a pattern; kr_char_dir() lists every characteristic and
// kr_char_rm() removes them all.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/strings/str_names.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// Kinds of the objects listed by type.
constexpr int KIND_EST_OBJECT = 5;
constexpr int KIND_EST_STRIPE = 49;
constexpr int KIND_VLAB_COPY = 60;

// The copy takes the full counted length first and is then cut at its first zero byte, so a 5-byte
// text "ab\0cd" comes back as "ab". Measuring the copy rather than t.p keeps strlen inside a
// terminated buffer.
std::string c_text(const KavuValue *v)
{
    const kbi_text t = kbi_text_at(v, 0);
    std::string s(t.p, static_cast<size_t>(t.n));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Returns the code of the first check that fails and reports nothing itself; the caller hands the
// code to kbi_fail. The checks must pass before c_text reads the argument.
int text_checks(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    return kbi_need_scalar(v);
}

// The result: a column of the texts.
void return_column(int32_t n, const std::vector<std::string> &texts)
{
    // With no texts this is a column of 0 rows, so a listing that finds nothing still returns a
    // value and not an error.
    KavuValue *r = kv_new_matrix(KV_STRING, texts.size(), 1);
    if (!r) return;
    for (size_t k = 0; k < texts.size(); ++k)
        if (!texts[k].empty() && kv_str_set(static_cast<void **>(r->data), static_cast<int64_t>(k), texts[k].data(),
                                            static_cast<int32_t>(texts[k].size()))) {
            // Until kv_builtin_return gets it, r belongs to this function, so it has to be freed
            // before the failure is reported.
            kv_free_value(r);
            return kbi_fail(3900);
        }
    kv_builtin_return(n, r);
}

// Names of the objects of a kind in list order; which 0 all, 1 attribute
// 0 only (numeric scalars), 2 attribute not 0 (string scalars).
std::vector<std::string> kind_names(int kind, int which)
{
    std::vector<std::string> out;
    // The kind indexes kind_heads directly, so one outside the table gives an empty list here
    // instead of a read past the array.
    if (kind < 0 || kind >= NOBJ_KINDS) return out;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) {
        if (which == 1 && r->attribute != 0) continue;
        if (which == 2 && r->attribute == 0) continue;
        out.push_back(r->name);
    }
    return out;
}

// The characteristics of one owner (or of all owners), as (owner, name).
std::vector<std::pair<std::string, std::string>> characteristics(const char *owner)
{
    // A null owner takes every record; otherwise the owner must match exactly, without wildcards.
    std::vector<std::pair<std::string, std::string>> out;
    for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_CHAR]; r; r = r->kind_next) {
        if (owner && std::strcmp(r->name, owner) != 0) continue;
        const char *field = static_cast<const char *>(nobj_payload(r));
        // The name sits at the start of the payload in a field of CHAR_NAME_FIELD bytes. The
        // bounded length stops at the field's end even when no zero byte comes before it.
        out.emplace_back(r->name, std::string(field, strnlen(field, CHAR_NAME_FIELD)));
    }
    return out;
}

// The results of a class and type as result_dir lists them; false with
// the error word set when the list cannot be made.
bool result_names(int cls, int type, std::vector<std::string> *out)
{
    // result_dir is given no size, so the area must be large enough beforehand. The zero fill
    // makes an area it leaves untouched read as an empty list.
    std::vector<char> area(mac_capacity() + 1, '\0');
    if (int rc = result_dir(cls, type, area.data())) {
        kv_vm.error_word = rc;
        return false;
    }
    const char *p = area.data();
    // Splits the list at blanks. For " b V " the passes give "b", then "V", then an empty piece
    // after the last blank, which the e > p test drops.
    while (*p) {
        while (*p == ' ') ++p;
        const char *e = p;
        while (*e && *e != ' ') ++e;
        if (e > p) out->emplace_back(p, static_cast<size_t>(e - p));
        p = e;
    }
    return true;
}

// Builds two lists in step: names holds the bare names that the pattern is tested against, shown
// holds the texts to return. Whatever adds to one must add to the other at the same position,
// because the final filter uses one index for both.
void kbi_dir(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_dir()";
    for (int k = 1; k <= 3; ++k)
        if (int rc = text_checks(kv_arg(n, k))) return kbi_fail(rc);
    bool adorn = false;
    if (n == 4) {
        KavuValue *a = kv_arg(n, 4);
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_real(a)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
        if (int rc = kbi_need_plain_view(a)) return kbi_fail(rc);
        adorn = kbi_scalar_value(a) != 0.0;
    }
    const std::string cat = c_text(kv_arg(n, 1)), type = c_text(kv_arg(n, 2)), pattern = c_text(kv_arg(n, 3));
    const bool is_char = cat == "char";
    // Stays 0 for local, global and char. The branches below use a nonzero cls to mean a
    // stored-result class, both to choose the lookup and to decide on adornment.
    int cls = 0;
    if (cat == "r()") cls = RESULT_CLASS_R;
    else if (cat == "e()") cls = RESULT_CLASS_E;
    else if (cat == "s()") cls = RESULT_CLASS_S;
    else if (cat != "local" && cat != "global" && !is_char) return kbi_fail(3300);
    std::vector<std::string> names, shown;
    if (is_char) {
        // For characteristics the second argument is the owner, not an object type: either one
        // valid name without blanks, or _dta for the dataset.
        const bool plain = type.find(' ') == std::string::npos && name_check(type.c_str(), false) == 0;
        if (!plain && type != "_dta") return kbi_fail(3300);
        for (const auto &c : characteristics(type.c_str())) {
            names.push_back(c.second);
            // With adorn on, owner "x" and name "unit" show as "x[unit]", while the pattern still
            // sees only "unit".
            shown.push_back(adorn ? c.first + "[" + c.second + "]" : c.second);
        }
    } else {
        static const char *const types[] = {"macro", "numscalar", "strscalar", "matrix",
                                            "typeusb", "typeusbstripe", "typeusbvlab"};
        // An unknown type is an error, but a known type that does not fit the category, such as
        // "matrix" under "local", passes here, matches no branch below and ends as an empty
        // column.
        bool known = false;
        for (const char *t : types) known = known || type == t;
        if (!known) return kbi_fail(3300);
        if (cat == "local" && type == "macro") {
            // Local macros are listed without one leading underscore: a stored "_i" is listed as
            // "i", and "__i" as "_i".
            for (std::string &s : kind_names(interp.local_kind, 0))
                names.push_back(s.empty() || s[0] != '_' ? s : s.substr(1));
        } else if (cat == "global") {
            if (type == "macro") names = kind_names(NOBJ_GLOBAL_MACRO, 0);
            else if (type == "numscalar") names = kind_names(NOBJ_SCALAR, 1);
            else if (type == "strscalar") names = kind_names(NOBJ_SCALAR, 2);
            else if (type == "matrix") names = kind_names(MAT_CLASS_GLOBAL, 0);
            else if (type == "typeusb") names = kind_names(KIND_EST_OBJECT, 0);
            else if (type == "typeusbstripe") names = kind_names(KIND_EST_STRIPE, 0);
            else names = kind_names(KIND_VLAB_COPY, 0);
        } else if (cls) {
            // Remains 0 for a type the class does not list, and then result_names is not called.
            // The s() class takes only "macro"; r() and e() also take "numscalar" and "matrix".
            int rtype = 0;
            if (type == "macro") rtype = 2;
            else if (cls != RESULT_CLASS_S && type == "numscalar") rtype = 1;
            else if (cls != RESULT_CLASS_S && type == "matrix") rtype = 3;
            // result_names has already set the error word, so a plain return is enough.
            if (rtype && !result_names(cls, rtype, &names)) return;
        }
        // The first letter of the category: "r()" gives "r", so the name "mean" is shown as
        // "r(mean)". Global and local names stay bare even with adorn on, since cls is 0 for them.
        const std::string stem = cat.substr(0, 1);
        for (const std::string &s : names) shown.push_back(adorn && cls ? stem + "(" + s + ")" : s);
    }
    std::vector<std::string> out;
    // The match is on the bare name, so the pattern "m*" finds "mean" although "r(mean)" is what
    // is returned.
    for (size_t k = 0; k < names.size(); ++k)
        if (ustr_wildcard_match(names[k].c_str(), -1, pattern.c_str(), -1)) out.push_back(shown[k]);
    return_column(n, out);
}

void kbi_char_dir(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_char_dir()";
    std::vector<std::string> out;
    // Always in the owner[name] form, for all owners in list order.
    for (const auto &c : characteristics(nullptr)) out.push_back(c.first + "[" + c.second + "]");
    return_column(n, out);
}

void kbi_char_rm(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_char_rm()";
    // Frees the whole kind at once, so the characteristics of the dataset and of every variable go
    // together.
    nobj_free_kind(NOBJ_CHAR);
    kbi_return_empty(n);
}

}  // namespace

// The two numbers are the fewest and most arguments. kbi_dir reads arguments 1 to 3 without
// testing n and relies on the minimum of 3 here; the null row ends the table.
const KavuBuiltinImpl kbi_family_listings[] = {
    {"kr_dir", kbi_dir, 3, 4},
    {"kr_char_dir", kbi_char_dir, 0, 0},
    {"kr_char_rm", kbi_char_rm, 0, 0},
    {nullptr, nullptr},
};
